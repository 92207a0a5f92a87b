// A started machine under hostile files and faults, through the built
// programs: what the machine reads is checked before it is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/cross_machine.h"

using crosstest::ProgramRun;
using win32::Edition;

namespace {

namespace fs = std::filesystem;

const std::string kBin = TARNET_TEST_BIN_DIR;
const std::string kConsole = kBin + "/QCKIV52";
const std::string kConfigSmoke = CONFIGAPI_SMOKE_PATH;

struct Machine : crosstest::CrossMachine {
    Machine() : crosstest::CrossMachine(Edition::WinXP, kBin) {}
    fs::path dir() const { return root / "machine"; }
    fs::path scenario() const { return dir() / "radio.scenario"; }
    void addToScenario(const std::string& text) const {
        std::ofstream(scenario(), std::ios::app) << text;
    }
};

struct OddFile {
    const char* what;
    void (*make)(const fs::path& path);
    const char* said;
};

const OddFile kOddFiles[] = {
    {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "not a regular file"},
    {"a link to the zero device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
     "not a regular file"},
    {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
    {"a sparse file of 2 GB",
     [](const fs::path& p) {
         { std::ofstream(p.c_str()); }
         fs::resize_file(p, uintmax_t{2} << 30);
     },
     "too large"},
    {"a link that leads nowhere",
     [](const fs::path& p) { fs::create_symlink("nowhere.scenario", p); }, "no scenario file"},
};

TEST(HostileMachine, AScenarioThatIsNoRegularFileOfASaneSizeStopsTheStartAtOnce) {
    for (const OddFile& f : kOddFiles) {
        Machine m;
        fs::remove(m.scenario());
        f.make(m.scenario());
        const auto begin = std::chrono::steady_clock::now();
        const ProgramRun started = m.tool({"start"});
        const auto took = std::chrono::steady_clock::now() - begin;
        EXPECT_NE(started.exit, 0) << f.what << ": " << started.output;
        EXPECT_NE(started.output.find(f.said), std::string::npos)
            << f.what << ": " << started.output;
        EXPECT_LT(took, std::chrono::seconds(20)) << f.what;
        // No host was left behind for stop to miss.
        const ProgramRun stopped = m.tool({"stop"});
        EXPECT_NE(stopped.output.find("no host runs"), std::string::npos)
            << f.what << ": " << stopped.output;
    }
}

// The scenario's faults reach a started machine: show lists a lossy plan as
// the host reads it, and with every tenth message duplicated (the message
// fault that costs the driver no waiting) the tools and the configuration
// library still get every answer. The lossy plan's answers after a loss wait
// the driver's ticks on the real clock here; lossy_scenario_test gets them
// through it in-process on the simulated clock.
TEST(HostileMachine, TheScenariosFaultsMakeTheStartedMachineMisbehaveAsTold) {
    Machine m;
    std::ifstream in(m.scenario());
    const std::string plain{std::istreambuf_iterator<char>(in), {}};
    m.addToScenario(
        "\n[faults]\nseed = 3\ndrop = 5% in\nduplicate = 10%\nreorder = 10% out\nunplug = 600s\n");
    const ProgramRun shown = m.tool({"show"});
    EXPECT_NE(shown.output.find(
                  "every adapter: seed = 3, drop = 5% in, duplicate = 10% out, duplicate = 10% in, "
                  "reorder = 10% out, unplug = 600s"),
              std::string::npos)
        << shown.output;
    std::ofstream(m.scenario(), std::ios::trunc)
        << plain << "\n[faults]\nseed = 3\nduplicate = 10%\nunplug = 600s\n";
    const ProgramRun started = m.tool({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    for (int i = 0; i < 2; ++i) {
        const ProgramRun mac = m.program(kConsole, {"M"});
        EXPECT_EQ(mac.exit, 0) << i << ": " << mac.output;
        EXPECT_EQ(mac.output.size(), 12u) << mac.output;
        EXPECT_EQ(mac.output.find('X'), std::string::npos) << mac.output;
        const ProgramRun session = m.program(kConfigSmoke, {std::to_string(3 + i)});
        EXPECT_EQ(session.exit, 0) << i << ": " << session.output;
    }
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
}

// The unplug comes at its time from the host's start, not sooner: the test
// waits for the first run that finds no adapter.
TEST(HostileMachine, ATimedUnplugTakesTheAdapterAwayAtItsTime) {
    using namespace std::chrono_literals;
    constexpr auto kUnplug = 1500ms;
    Machine m;
    m.addToScenario("\n[faults]\nadapter = 1\nunplug = 1500ms\n");
    const auto begin = std::chrono::steady_clock::now();
    const ProgramRun started = m.tool({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    if (std::chrono::steady_clock::now() - begin < kUnplug / 2) {
        const ProgramRun before = m.program(kConsole, {"M"});
        EXPECT_EQ(before.exit, 0) << before.output;
    }
    ProgramRun after = m.program(kConsole, {"M"});
    for (; after.exit == 0 && std::chrono::steady_clock::now() - begin < 20s;
         after = m.program(kConsole, {"M"}))
        std::this_thread::sleep_for(20ms);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, kUnplug);
    EXPECT_EQ(after.exit, 6) << after.output;
    EXPECT_EQ(after.output, "XXXXXXXXXXXX");
}

// The console utility's open and its own connect leave a gap in which
// another tool may take the driver: eight of them at once wait for it as the
// open does. A run may still find the driver taken for the open's whole
// bound of ten tries, but never gives up sooner.
TEST(HostileMachine, EightConsoleUtilitiesInALoopWaitForTheDriverAsTheOpenDoes) {
    constexpr int kLoops = 8, kRunsEach = 30;
    Machine m;
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    std::atomic<int> runs{0}, noDriver{0}, early{0};
    std::vector<std::thread> loops;
    for (int t = 0; t < kLoops; ++t)
        loops.emplace_back([&] {
            for (int i = 0; i < kRunsEach; ++i) {
                const auto begin = std::chrono::steady_clock::now();
                const ProgramRun r = m.program(kConsole, {"M"});
                ++runs;
                if (r.exit != 6) continue;
                ++noDriver;
                if (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(900))
                    ++early;
            }
        });
    for (auto& l : loops) l.join();
    EXPECT_EQ(runs.load(), kLoops * kRunsEach);
    EXPECT_EQ(early.load(), 0) << noDriver.load() << " of " << runs.load()
                               << " runs found no driver";
    RecordProperty("runs", runs.load());
    RecordProperty("noDriver", noDriver.load());
}

}  // namespace

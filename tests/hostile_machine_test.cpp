// A started machine under hostile files and faults, through the built
// programs: what the machine reads is checked before it is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/cross_machine.h"

using crosstest::ProgramRun;
using win32::Edition;

namespace {

namespace fs = std::filesystem;

const std::string kBin = TARNET_TEST_BIN_DIR;

struct Machine : crosstest::CrossMachine {
    Machine() : crosstest::CrossMachine(Edition::WinXP, kBin) {}
    fs::path dir() const { return root / "machine"; }
    fs::path scenario() const { return dir() / "radio.scenario"; }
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

}  // namespace

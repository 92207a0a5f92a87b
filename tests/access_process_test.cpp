// The whole stack across processes: tarnet-machine start runs the host with
// the edition's real driver and the simulated adapter, and a tool process
// (access-tool, tarnet-machine demo) reaches it through the access library
// over the host's socket.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "machine/create_machine.h"
#include "machine/demo_command.h"
#include "machine/monitor_demo.h"
#include "tests/cross_machine.h"

using crosstest::CrossMachine;
using crosstest::ProgramRun;
using win32::Edition;

namespace {

const std::string kBin = TARNET_TEST_BIN_DIR;

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(AccessProcess, ToolProcessRunsItsSessionAgainstTheStartedHost) {
    CrossMachine m(Edition::WinXP, kBin);
    const ProgramRun started = m.tool({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    EXPECT_TRUE(holds(started.output, "driver QLKIV51B.SYS: registered as NDIS 5.1\n"))
        << started.output;

    const ProgramRun run = m.program(ACCESS_TOOL_PATH, {"KIV", "11"});
    EXPECT_EQ(run.exit, 0) << run.output;
    EXPECT_TRUE(holds(run.output, "connect 0 put 0 get 0 channel 11 action 0 disconnect 0\n"))
        << run.output;

    const ProgramRun stopped = m.tool({"stop"});
    EXPECT_EQ(stopped.exit, 0) << stopped.output;
    // With the host gone there is no adapter to reach.
    const ProgramRun after = m.program(ACCESS_TOOL_PATH, {"KIV"});
    EXPECT_EQ(after.exit, 1);
    EXPECT_TRUE(holds(after.output, "connect 5 ")) << after.output;
}

// The demo's own run in this process, on a timeline that makes the air's
// changes close together: its host, SMKIV and SMKIV /q are processes of
// their own, with the machine's environment.
struct DemoRun {
    int exit;
    std::string output;
};

DemoRun runShortDemo(const CrossMachine& m) {
    for (const std::string& variable : m.env) {
        const size_t eq = variable.find('=');
        ::setenv(variable.substr(0, eq).c_str(), variable.substr(eq + 1).c_str(), 1);
    }
    const machine::MonitorDemoTimeline timeline = machine::monitorDemoTimeline(
        {std::chrono::milliseconds(2000), std::chrono::milliseconds(3500),
         std::chrono::milliseconds(5000), std::chrono::milliseconds(6000)},
        std::chrono::seconds(8));
    std::ostringstream out, err;
    const int exit = machine::runDemo(timeline, out, err);
    return {exit, out.str() + err.str()};
}

// What a demo run prints.
void expectDemoRuns(const CrossMachine& m) {
    const DemoRun demo = runShortDemo(m);
    ASSERT_EQ(demo.exit, 0) << demo.output;
    for (const char* line :
         {"created a Windows XP machine in ", "adapter 1 through the access library:\n",
          "  MAC address  02:54:4E:06:30:01\n",
          "  driver       component 51, variant 2, version 7.64\n",
          "  link         joined \"tarnet", "\"SMKIV /q\" ends it 8 s after the host started\n",
          "tip: norvex wireless networking - Funkverbindung: Nicht mehr in Reic\n",
          "SMKIV /q: exit 0\n", "SMKIV: exit 0\n", "the host has stopped\n"})
        EXPECT_TRUE(holds(demo.output, line)) << line << "\nin\n" << demo.output;
    // Offscreen, each tip's pictures: the status window and the tray's icon.
    const size_t shot = demo.output.find("shot: ");
    ASSERT_NE(shot, std::string::npos) << demo.output;
    const size_t end = demo.output.find('\n', shot);
    const std::filesystem::path picture = demo.output.substr(shot + 6, end - shot - 6);
    EXPECT_EQ(picture.extension(), ".png");
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
    EXPECT_TRUE(holds(demo.output, "/demo-shots/tip-3/")) << demo.output;
}

// A fresh machine and the demo's own earlier one are two tests, so that their
// timelines run side by side.
TEST(AccessProcess, DemoShowsTheAdapterThroughTheLibrary) {
    CrossMachine m(Edition::WinXP, kBin);
    std::filesystem::remove_all(m.root / "machine");
    expectDemoRuns(m);
}

TEST(AccessProcess, DemoReplacesItsOwnMachine) {
    CrossMachine m(Edition::WinXP, kBin);
    // The machine an earlier demo left: made as the demo makes it, with its
    // air, its host started and stopped.
    const std::filesystem::path dir = m.root / "machine";
    std::filesystem::remove_all(dir);
    machine::CreateOptions o;
    o.force = true;
    o.demo = true;
    const machine::CreateResult made = machine::createMachine(dir, o);
    ASSERT_TRUE(made.ok) << made.error;
    ASSERT_TRUE(sim::air::writeScenario(dir, machine::monitorDemoTimeline().scenario));
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    ASSERT_EQ(m.tool({"stop"}).exit, 0);
    expectDemoRuns(m);
}

}  // namespace

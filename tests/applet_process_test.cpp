// The applet across processes: tarnet-machine start runs the host with the
// real driver and a fresh simulated adapter, and a tool process loads
// QNKIV51B.CPL by its system-folder path and calls its exports.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/cross_machine.h"

namespace {

using crosstest::CrossMachine;
using crosstest::ProgramRun;

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// With nothing stored the editor opens (the tool cancels it), and its
// "Default" is stored: from then on the fresh adapter is applied silently.
TEST(AppletProcess, AToolLoadsTheAppletAndAFreshAdapterOpensTheEditorFirst) {
    CrossMachine m(win32::Edition::WinXP, TARNET_TEST_BIN_DIR);
    const ProgramRun started = m.tool({"start"});
    ASSERT_EQ(started.exit, 0) << started.output;
    const ProgramRun run =
        m.program(APPLET_TOOL_PATH, {"QNKIV51B.CPL", "0x400", "0x500", "0x700", "0x600", "0x100"});
    EXPECT_EQ(run.exit, 0) << run.output;
    for (const char* line : {"SMConfigure 0x400 = 0x1\n", "SMConfigure 0x500 = 0x2\n",
                             "SMConfigure 0x700 = 0x1\n", "SMConfigure 0x600 = 0x1\n",
                             "SMConfigure 0x100 = 0x0\n", "TarnetConfigure = 1 STATUS_SUCCESSFUL\n",
                             "dialog \"Add/Edit Configuration Profile\" cancelled\n"})
        EXPECT_TRUE(holds(run.output, line)) << line << "\nin\n" << run.output;
    EXPECT_FALSE(holds(run.output, "box ")) << run.output;
    // The set-up program's entry applied the stored "Default" silently.
    const ProgramRun shown = m.tool({"reg", "export"});
    EXPECT_TRUE(holds(shown.output, "\"APMode\"")) << shown.output;
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
}

TEST(AppletProcess, TheControlPanelOpensTheAppletAndExitsZero) {
    CrossMachine m(win32::Edition::WinXP, TARNET_TEST_BIN_DIR);
    ASSERT_EQ(m.tool({"start"}).exit, 0);
    // A stored current profile, so that the double-click needs no one.
    const std::string profile = (m.root / "profile.reg").string();
    std::ofstream(profile) << "REGEDIT4\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\norvex wireless networking\\Driver]\n"
                              "\"Config01\"=\"office\"\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\norvex wireless networking\\Driver\\"
                              "Config01]\n\"ConfigName\"=\"office\"\n";
    ASSERT_EQ(m.tool({"reg", "import", profile}).exit, 0);
    std::vector<std::string> env = m.env;
    env.push_back("TARNET_UI=offscreen");
    const ProgramRun run = crosstest::runProgram(std::string(TARNET_TEST_BIN_DIR) + "/control.exe",
                                                 {"QNKIV51B.CPL"}, env);
    EXPECT_EQ(run.exit, 0) << run.output;
    // The fresh adapter was applied silently.
    EXPECT_TRUE(holds(m.tool({"reg", "export"}).output, "\"APMode\"")) << run.output;
    EXPECT_EQ(m.tool({"stop"}).exit, 0);
}

}  // namespace

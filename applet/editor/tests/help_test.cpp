// The help file the applet names and what its help calls hand WinHelp.
#include "applet/editor/help.h"

#include <filesystem>

#include "applet/tests/applet_fixture.h"
#include "platform/ui/shell.h"

namespace applettest {
namespace {

using namespace win32;
namespace fs = std::filesystem;

class Help : public ::testing::Test {
  protected:
    win32::testing::TempMachine machine_{
        win32::testing::TempMachine::Options{Edition::WinXP, true}};
    sched::Scheduler cpu_{sched::Scheduler::Clock::Simulated};
    ui::Desktop desk_;
};

TEST_F(Help, TheLanguageHelpFileIsNamedOnlyWhenTheSystemFolderHasIt) {
    // The path is looked up at each call: the same call gives the other name once the file exists.
    EXPECT_EQ(applet::HelpFilePath(), "QNKIV.HLP");
    machine_.write("bin/QNKIVNLS.HLP", "help");
    EXPECT_EQ(applet::HelpFilePath(), "QNKIVNLS.HLP");
}

TEST_F(Help, ContextsAndTablesReachWinHelp) {
    // The handle belongs to no window; the desktop only records the calls.
    HWND window = reinterpret_cast<HWND>(0x10);
    applet::ShowHelp(window, applet::kHelpSecurityPage);
    applet::ShowContextHelp(window, applet::contextHelpTable(1204));
    ASSERT_EQ(desk_.helpCalls().size(), 2u);
    EXPECT_EQ(desk_.helpCalls()[0].command, HELP_CONTEXT);
    EXPECT_EQ(desk_.helpCalls()[0].data, 112u);
    EXPECT_EQ(desk_.helpCalls()[0].file, "QNKIV.HLP");
    EXPECT_EQ(desk_.helpCalls()[1].command, HELP_WM_HELP);
    // Pairs of control id and context. 1204 is 0x4B4, so the context is 0x80000000 + 0x4B4 *
    // 0x10000 + the control id.
    EXPECT_EQ(desk_.helpCalls()[1].idPairs,
              (std::vector<uint32_t>{2121, 0x84B40000u + 2121, 2122, 0x84B40000u + 2122}));
    const auto dialog = applet::contextHelpTable(1200);
    // Six pairs, the last of them the zero pair that ends a WinHelp table, so five controls have
    // help.
    ASSERT_EQ(dialog.size(), 12u);
    EXPECT_EQ(dialog[0], 2110u);
    EXPECT_EQ(dialog[1], 0x80000000u + 1200u * 0x10000u + 2110u);
    EXPECT_EQ(dialog[10], 0u);
    EXPECT_EQ(dialog[11], 0u);
    // A dialog number without a table gives an empty one, not an error.
    EXPECT_TRUE(applet::contextHelpTable(4711).empty());
}

}  // namespace
}  // namespace applettest

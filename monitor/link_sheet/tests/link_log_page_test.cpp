// The link test's log behind the log page: a new file name mid-session
// ends the old session in its own file first.
#include <gtest/gtest.h>

#include "monitor/link_sheet/link_log.h"
#include "monitor/tests/log_page_fixture.h"

namespace monitor {
namespace {

using sched::ms;
using testing::kLog;
using testing::LogPage;

TEST_F(LogPage, ANewFileNameEndsTheOldSessionInItsOwnFileFirst) {
    LinkLog log(toolHost, parts.linkTest(), s, {});
    open();
    click(1240);
    apply();
    onCpu([&] { log.ProcessPending(); });
    const std::string begun = file(kLog);
    cpu.runFor(ms(60'000));
    setName("log\\other.log");
    apply();
    // The old file has its end at once; the new one its header at the next tick.
    EXPECT_EQ(file(kLog), begun + "\r\nEnd Link Test Log Session\r\n2026/03/14-09:27\r\n");
    EXPECT_EQ(file("log\\other.log"), "");
    onCpu([&] { log.ProcessPending(); });
    EXPECT_EQ(file("log\\other.log").rfind("norvex wireless networking Stelmon Protokoll\r\n", 0),
              0u);
    EXPECT_EQ(file(kLog).find("End Link Test Log Session"), file(kLog).rfind("End Link"));
    // A name refused at its file check, then taken: the old session ended once.
    s.started = false;
    put("log\\third.log", "alt\r\n");
    setName("log\\third.log");
    apply();
    ASSERT_NE(desk.activeModal(), sheetWindow);
    user.clickButton(desk.activeModal(), 1041);
    settle();
    EXPECT_EQ(s.openFileName, "");
    apply();
    user.clickButton(desk.activeModal(), 1048);
    settle();
    EXPECT_EQ(s.openFileName, "log\\third.log");
    const std::string other = file("log\\other.log");
    EXPECT_EQ(other.find("End Link Test Log Session"), other.rfind("End Link"));
    EXPECT_NE(other.find("End Link Test Log Session"), std::string::npos);
    // Each validated name is listed once, typing adds none.
    win32::SendMessage(ctl(1040), win32::WM_COMMAND, win32::MAKEWPARAM(1040, win32::CBN_EDITCHANGE),
                       reinterpret_cast<win32::LPARAM>(ctl(1040)));
    leave();
    user.clickTab(sheetWindow, 0);
    settle();
    EXPECT_EQ(comboCount(), 3);
}

}  // namespace
}  // namespace monitor

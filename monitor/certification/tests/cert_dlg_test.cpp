// The certification dialog against a scripted driver: the result text it
// builds from a station's counts, searches that must end although the
// driver's queue cannot be read, and what its close puts back.
#include "monitor/certification/cert_dlg.h"

#include <gtest/gtest.h>

#include "monitor/app.h"
#include "monitor/main_window.h"
#include "monitor/monitor_areas.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

using sched::ms;

TEST(CertResultText, ShowsTheRateAndEachRatesCounts) {
    struct Case {
        uint32_t sent, lost;
        const char* head;
    } cases[] = {
        {40, 2, "FER: 5 % of 40 frames"}, {0, 0, "FER: 0 % of 0 frames"},
        {0, 3, "FER: 0 % of 0 frames"},  // nothing sent: no division
        {7, 3, "FER: 42 % of 7 frames"},  {12, 0, "FER: 0 % of 12 frames"},
    };
    for (const Case& c : cases) {
        LinkTestStation s;
        s.sent = c.sent;
        s.lost = c.lost;
        const std::string text = CertResultText(s);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.head) << c.sent << "/" << c.lost;
    }
    // 11, 5.5, 2 and 1 Mbit/s are the counters 5, 3, 1 and 0.
    LinkTestStation s;
    s.localRates = {1, 2, 900, 4, 900, 6};
    s.remoteRates = {10, 20, 900, 40, 900, 123456};
    EXPECT_EQ(CertResultText(s),
              "FER: 0 % of 0 frames\n\t\tlocal\tremote"
              "\n11\tMbps\t     6,\t123456"
              "\n5.5\tMbps\t     4,\t    40"
              "\n2\tMbps\t     2,\t    20"
              "\n1\tMbps\t     1,\t    10");
}

class CertDialog : public ::testing::Test, private testing::BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    ui::User user;
    testing::FakeSeam seam;
    MonitorAreas parts;
    std::unique_ptr<StartServices> services = makeProcessStartServices();

    void SetUp() override {
        seam.healthyAdapter();
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
        cpu.spawn(
            [this] {
                RunStatusMonitor({testing::kProgram, testing::kProgram}, seam, parts, *services);
            },
            {"ui"});
        cpu.runFor(ms(1500));
    }
    ~CertDialog() override {
        desk.shutdown();
        cpu.runFor(ms(100));
    }
    win32::HWND dialog() const { return desk.findTopLevel("Zertifizierung"); }
    bool enabled(int id) const { return win32::IsWindowEnabled(win32::GetDlgItem(dialog(), id)); }
};

// The engine ends a search only while it reads the queue: a read that fails,
// or a driver held by another tool, must not hold the dialog for good.
TEST_F(CertDialog, EndsWithoutTheQueue) {
    struct Case {
        const char* what;
        uint32_t connect, queueRead;
    } cases[] = {{"failed read", 0, 4}, {"driver in use", 68, 0}};
    for (const Case& c : cases) {
        // Another tool may hold the driver when the dialog opens.
        seam.connectResult = c.connect;
        seam.getResults.erase(0x0820);
        win32::PostMessage(parts.monitor()->mainWindow, win32::WM_COMMAND, cmd::Certification, 0);
        cpu.runFor(ms(50));
        ASSERT_TRUE(dialog()) << c.what;
        if (c.queueRead) seam.getResults[0x0820] = c.queueRead;
        ASSERT_TRUE(user.clickButton(dialog(), certctl::Search)) << c.what;
        const sched::Nanos start = cpu.now();
        cpu.runFor(ms(10));
        EXPECT_FALSE(enabled(certctl::Search)) << c.what;
        ASSERT_TRUE(cpu.runUntil([&] { return enabled(certctl::Search); }, ms(4000))) << c.what;
        EXPECT_LE(cpu.now() - start, ms(2600)) << c.what;
        EXPECT_FALSE(enabled(certctl::Start)) << c.what;
        ASSERT_TRUE(user.clickButton(dialog(), win32::IDCANCEL)) << c.what;
        cpu.runFor(ms(50));
        EXPECT_FALSE(dialog()) << c.what;
    }
}

// The close puts back what the user had: the port type and channel read at
// the start, port type 1 when it could not be read.
TEST_F(CertDialog, CloseRestoresThePortTypeAndChannelReadAtTheStart) {
    struct Case {
        const char* what;
        bool readable;
        std::vector<std::vector<uint16_t>> restored;
    } cases[] = {
        {"read", true, {{2, 0xFC00, 3}, {2, 0xFC03, 7}}},
        {"unreadable", false, {{2, 0xFC00, 1}}},
    };
    for (const Case& c : cases) {
        seam.setWords(0xFC00, {3});
        seam.setWords(0xFC03, {7});
        if (!c.readable) {
            seam.getResults[0xFC00] = 4;
            seam.getResults[0xFC03] = 4;
        }
        win32::PostMessage(parts.monitor()->mainWindow, win32::WM_COMMAND, cmd::Certification, 0);
        cpu.runFor(ms(50));
        ASSERT_TRUE(dialog()) << c.what;
        seam.puts.clear();
        seam.calls.clear();
        ASSERT_TRUE(user.clickButton(dialog(), win32::IDCANCEL)) << c.what;
        cpu.runFor(ms(50));
        EXPECT_FALSE(dialog()) << c.what;
        EXPECT_EQ(seam.puts, c.restored) << c.what;
        // Then unblocked, applied, and the session ends.
        const std::vector<std::string> tail(seam.calls.end() - 3, seam.calls.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"action 12", "action 128", "disconnect"}))
            << c.what;
        seam.getResults.clear();
    }
}

}  // namespace
}  // namespace monitor

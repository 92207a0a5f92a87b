// The renewal worker on the simulated clock: the IP Helper path's release
// retries and renewal, interfaces without DHCP, and the tool path when no
// program starts; each run ends with the done message to the job's window.
// Then the progress dialog around it: Close refused while the worker runs.
#include "applet/renewal/renewal_worker.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "applet/applet_state.h"
#include "applet/renewal/renewal_dialog.h"
#include "applet/resources.h"
#include "applet/tests/recording_requests.h"
#include "base/bytes.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/shell.h"
#include "platform/ui/tests/ui_fixture.h"
#include "platform/ui/user32.h"

namespace {

using namespace win32;
using sched::ms;

// One interface, index 3, whose release and renewal answer as scripted.
std::deque<uint32_t> gRelease, gRenew;
std::vector<std::string> gCalls;

uint32_t noAdapters(uint8_t*, uint32_t*) {
    return 232;
}
uint32_t oneInterface(uint8_t* buffer, uint32_t* size) {
    std::span<uint8_t> out(buffer, *size);
    bytes::store32(out, 0, 1);
    bytes::store32(out, 4, 3);
    return 0;
}
uint32_t take(std::deque<uint32_t>& q) {
    if (q.empty()) return 0;
    const uint32_t r = q.front();
    q.pop_front();
    return r;
}
uint32_t release(const uint8_t*) {
    gCalls.push_back("release at " + std::to_string(sched::Scheduler::current().now() / ms(1)));
    return take(gRelease);
}
uint32_t renew(const uint8_t*) {
    gCalls.push_back("renew");
    return take(gRenew);
}
const iphelper::testing::Entries kEntries{noAdapters, oneInterface, release, renew};

iphelper::AdapterInfo record(uint32_t index, bool dhcp) {
    iphelper::AdapterInfo r{};
    bytes::store32(r, iphelper::adapter_info::Index, index);
    bytes::store32(r, iphelper::adapter_info::DhcpEnabled, dhcp ? 1 : 0);
    return r;
}

class RenewWorkerTest : public uitest::UiTest {
  protected:
    RenewWorkerTest() {
        gRelease.clear();
        gRenew.clear();
        gCalls.clear();
        iphelper::testing::useEntries(&kEntries);
        iphelper::LoadIpHelper();
    }
    ~RenewWorkerTest() override {
        iphelper::UnloadIpHelper();
        iphelper::testing::useEntries(nullptr);
    }
    // Runs the worker for the job; the done message's lParam, -1 when none came.
    int run(applet::RenewalJob job) {
        int done = -1;
        runUi([&] {
            job.window = uitest::makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                if (m == applet::kRenewProgressMessage && wp == applet::kRenewDone)
                    done = static_cast<int>(lp);
                return DefWindowProc(h, m, wp, lp);
            });
            started = cpu.now();
            applet::IpRenewWorker(&job);
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
            DestroyWindow(job.window);
        });
        settle(sched::seconds(30));
        return done;
    }
    sched::Nanos started = 0;
};

TEST_F(RenewWorkerTest, ReleasedAndRenewedInterfaceSucceeds) {
    EXPECT_EQ(run({nullptr, {record(3, true)}, "", "", ""}), 1);
    EXPECT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls.back(), "renew");
}

TEST_F(RenewWorkerTest, SixFileNotFoundReleasesWaitSixSecondsAndRenewNothing) {
    gRelease = {2, 2, 2, 2, 2, 2, 0};
    EXPECT_EQ(run({nullptr, {record(3, true)}, "", "", ""}), 0);
    const int64_t base = started / ms(1);
    std::vector<std::string> expected;
    for (int64_t t : {0, 3000, 3600, 4200, 4800, 5400})
        expected.push_back("release at " + std::to_string(base + t));
    EXPECT_EQ(gCalls, expected);
}

TEST_F(RenewWorkerTest, InterfaceWithoutDhcpCountsAsDoneAndAFailedRenewAsFailed) {
    EXPECT_EQ(run({nullptr, {record(3, false)}, "", "", ""}), 1);
    EXPECT_TRUE(gCalls.empty());
    gRenew = {121};  // not connected
    EXPECT_EQ(run({nullptr, {record(3, true)}, "", "", ""}), 0);
}

TEST_F(RenewWorkerTest, ToolPathWithoutAProgramFails) {
    desk.setShellExecuteResult(win32::SE_ERR_FNF);
    EXPECT_EQ(run({nullptr, {}, "C:\\WINDOWS\\ipconfig.exe", "/release_all", "/renew_all"}), 0);
}

// The progress dialog over a fake request layer that reports "tarnet": the
// worker's first release asks for a retry, so the dialog stays up for 3 s
// while the worker sleeps.
class RenewDialogTest : public RenewWorkerTest {
  protected:
    RenewDialogTest() {
        registerModuleResources(nullptr, &TarnetModuleResources);
        applet::appletState().resourceInstance = nullptr;
        drv.setWords(
            0x0825, {0x4C51, 0x494B, 0x3556, 0x0031, 0x0740, 0x0415, 0, 0, 64, 0, 0xC000, 0, 0, 0});
        drv.setWords(0xFD40, {4});
        drv.setWords(0xFD41, {6, 0x6174, 0x6E72, 0x7465, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        drv.setWords(0xFD42, {0x5402, 0xAA4E, 0x0100});
    }
    ~RenewDialogTest() override { registerModuleResources(nullptr, nullptr); }

    // What the applet reads of the registry goes to a machine of the test's own.
    win32::testing::TempMachine machine;
    applettest::DriverAnswers drv;
    applettest::ListedAdapter scope{drv};
};

TEST_F(RenewDialogTest, CloseIsRefusedWhileTheWorkerRunsThenTheDialogEndsWithOk) {
    gRelease = {2, 0};
    const iphelper::AdapterInfo found = record(3, true);
    int result = -1;
    runUi([&] { result = applet::RunIpHelperRenew(&found, 1, nullptr); });
    settle(ms(500));
    const HWND dialog = desk.activeModal();
    ASSERT_NE(dialog, nullptr);
    char text[200] = {};
    GetDlgItemText(dialog, applet::IDC_RENEW_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Updating the IP address of the Adapter connected to 'tarnet'...");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, applet::IDC_RENEW_CLOSE)));
    EXPECT_TRUE(user.close(dialog));
    EXPECT_TRUE(user.key(VK_ESCAPE));
    settle(ms(500));
    EXPECT_EQ(desk.activeModal(), dialog);
    EXPECT_EQ(result, -1);
    settle(sched::seconds(5));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gCalls.size(), 3u);
    EXPECT_TRUE(desk.messageBoxes().empty());
    EXPECT_TRUE(applet::renewalJob().records.empty());
}

TEST_F(RenewDialogTest, CloseBeforeAConnectionEndsWithOkAndRenewsNothing) {
    drv.setWords(0xFD40, {1});  // not joined: no network name
    int result = -1;
    runUi(
        [&] { result = applet::RunToolRenew("C:\\WINDOWS\\ipconfig.exe", "/release", "/renew"); });
    settle(ms(500));
    const HWND dialog = desk.activeModal();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(user.clickButton(dialog, applet::IDC_RENEW_CLOSE));
    settle(ms(100));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(desk.shellCalls().empty());
}

}  // namespace

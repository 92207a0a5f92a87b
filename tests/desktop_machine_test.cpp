// The desktop on a whole machine: a tool's worker thread posts into the
// modal loop of its user-interface task, on the simulated clock.
#include "tests/desktop_machine.h"

#include <gtest/gtest.h>

#include "platform/ui/tests/ui_fixture.h"
#include "platform/win32/threads.h"
#include "platform/win32/time.h"

using namespace win32;

namespace {

constexpr UINT kWorkDone = WM_APP + 5;

// Sleeps two simulated seconds, then posts 42 to the dialog. The 42 becomes the dialog's result
// and the 7 the thread's exit code, so the test can tell the two paths apart.
DWORD worker(void* dialog) {
    Sleep(2000);
    PostMessage(static_cast<HWND>(dialog), kWorkDone, 0, 42);
    return 7;
}

TEST(DesktopMachine, AWorkerThreadPostsIntoAModalLoop) {
    machine::TestMachineOptions options;
    options.edition = Edition::Win98;
    options.adapters = 0;
    machine::DesktopMachine m(options);
    HANDLE thread = nullptr;
    INT_PTR result = -1;
    DWORD exitCode = 0, endedAt = 0;
    uitest::DialogHandler handler{[&](HWND h, UINT msg, WPARAM, LPARAM lp) -> INT_PTR {
        // The worker starts here because the dialog's window now exists and can be posted to.
        if (msg == WM_INITDIALOG) thread = CreateThread(nullptr, 0, worker, h, 0, nullptr);
        if (msg == kWorkDone) {
            endedAt = GetTickCount();
            EndDialog(h, lp);
        }
        return FALSE;
    }};
    const DialogTemplate t = uitest::plainDialog(200, 100, "Working");
    // exitCode is written after result, so once it is not 0 the dialog's result is there too.
    m.runUi([&] {
        result = uitest::runDialog(t, nullptr, handler);
        WaitForSingleObject(thread, INFINITE);
        GetExitCodeThread(thread, &exitCode);
        CloseHandle(thread);
    });
    m.settle(sched::ms(100));
    EXPECT_NE(m.desk.findTopLevel("Working"), nullptr);
    // Still -1 after 100 ms: the modal loop is running and has not returned.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(m.settleUntil([&] { return exitCode != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(exitCode, 7u);
    // Exact, because the simulated clock adds no delay to the worker's sleep.
    EXPECT_EQ(endedAt, 2000u);
}

}  // namespace

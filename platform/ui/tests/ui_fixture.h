// A desktop on the simulated clock, a scripted user, and helpers to build
// windows whose procedures log what they receive.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/resources.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace uitest {

using namespace win32;

class UiTest : public ::testing::Test {
  protected:
    sched::Scheduler cpu;
    ui::Desktop desk;
    ui::User user;

    // The desktop goes while the derived fixture's members, which its
    // windows' procedures may use, still live.
    void TearDown() override { shutDown(); }
    ~UiTest() override { shutDown(); }
    void shutDown() {
        if (std::exchange(shutDown_, true)) return;
        desk.shutdown();
        cpu.runFor(sched::ms(1));
    }

    // The user-interface task.
    void runUi(std::function<void()> body) { cpu.spawn(std::move(body), {"ui"}); }
    void settle(sched::Nanos d = sched::ms(1)) { cpu.runFor(d); }

  private:
    bool shutDown_ = false;
};

// A top-level window whose procedure is a std::function.
HWND makeWindow(std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> proc, const char* title = "w");

// A dialog procedure from a std::function, for DialogBoxIndirectParam: the
// function rides in the dialog's DWLP_USER slot.
struct DialogHandler {
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> fn;
};
INT_PTR handlerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR runDialog(const DialogTemplate& t, HWND owner, DialogHandler& handler);
HWND createDialog(const DialogTemplate& t, HWND owner, DialogHandler& handler);

template <size_t N>
DialogTemplate dialogOf(const DialogControl (&controls)[N], SHORT cx = 200, SHORT cy = 100,
                        const char* caption = "Test") {
    return dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, cx, cy, caption,
                          controls);
}
inline DialogTemplate plainDialog(SHORT cx = 200, SHORT cy = 100, const char* caption = "Test") {
    return dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, cx, cy, caption,
                          {});
}

// "CBN_SELCHANGE" and friends, for readable logs.
std::string commandName(WORD code, const char* kind);

}  // namespace uitest

// The message queue: order, coalesced timers, modal loops that all pump it,
// and PostQuitMessage unwinding them.
#include <string>
#include <vector>

#include "platform/ui/shell.h"
#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using sched::ms;
using sched::seconds;

// Posted to a window so that it opens its modal loop from inside a dispatched message, after its
// creation is over.
constexpr UINT kOpen = WM_USER + 1;

// The task sleeps without pumping, so the expired periods can only show up later as one pending
// WM_TIMER.
TEST_F(UiTest, TimerMessagesCoalesceWhileTheQueueIsBusy) {
    std::vector<std::string> log;
    runUi([&] {
        HWND w = makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_TIMER) log.push_back("timer " + std::to_string(wp));
            if (m == WM_USER) log.push_back("posted");
            return DefWindowProc(h, m, wp, lp);
        });
        ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
        // Busy for a second: the timer expires ten times meanwhile.
        sched::Scheduler::sleep(seconds(1));
        // Posted after the timer expired, yet logged first, because a timer message comes only
        // when nothing else is waiting.
        PostMessage(w, WM_USER, 0, 0);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        // Stops the timer before the two seconds of settling below, which would otherwise cover
        // twenty more periods.
        KillTimer(w, 7);
    });
    settle(seconds(2));
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "timer 7"}));
}

TEST_F(UiTest, MessagesComePostedThenInputThenPaintThenTimer) {
    std::vector<UINT> order;
    runUi([&] {
        HWND w = makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Logs one message of each kind; the click's button-down is left out so that
            // WM_LBUTTONUP alone stands for input.
            if (m == WM_TIMER || m == WM_USER || m == WM_LBUTTONUP || m == WM_PAINT)
                order.push_back(m);
            return DefWindowProc(h, m, wp, lp);
        });
        ShowWindow(w, SW_SHOW);
        // The four are caused in nearly the reverse of the expected order: paint, timer, click,
        // post. The 50 ms sleep lets the 10 ms timer expire before the queue is read.
        SetTimer(w, 1, 10, nullptr);
        sched::Scheduler::sleep(ms(50));
        user.click(w);
        PostMessage(w, WM_USER, 0, 0);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        KillTimer(w, 1);
    });
    settle(ms(100));
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_LBUTTONUP, WM_PAINT, WM_TIMER}));
}

TEST_F(UiTest, KilledTimerLeavesNoMessageAndAFailingSetTimerAnswersZero) {
    runUi([&] {
        HWND w = makeWindow(
            [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); });
        // Three periods pass in the 30 ms, so a tick is due when KillTimer is called and must not
        // turn up afterwards.
        SetTimer(w, 1, 10, nullptr);
        sched::Scheduler::sleep(ms(30));
        KillTimer(w, 1);
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
        // From here on SetTimer reports failure, which is an answer of 0 instead of the timer's
        // id.
        desk.setTimersFail(true);
        EXPECT_EQ(SetTimer(w, 2, 1000, nullptr), 0u);
    });
    settle(ms(100));
}

TEST_F(UiTest, RegisteredMessagesAreSharedByNameAndBroadcastToEveryTopLevelWindow) {
    // Registered messages lie from 0xC000 up, and names that differ only in case give the same
    // number.
    const UINT a = RegisterWindowMessage("SMKIV.EXE");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("smkiv.exe"), a);
    EXPECT_NE(RegisterWindowMessage("other"), a);
    int reached = 0;
    runUi([&] {
        // Both windows count into the same variable, so one broadcast to two top-level windows
        // must bring it to 2. Checking wp shows that the parameter arrives too.
        auto proc = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == a && wp == 6484) ++reached;
            return DefWindowProc(h, m, wp, lp);
        };
        makeWindow(proc, "one");
        makeWindow(proc, "two");
        PostMessage(HWND_BROADCAST, a, 6484, 1);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    });
    settle();
    EXPECT_EQ(reached, 2);
}

// Every kind of modal loop, opened from a posted command on a window that
// runs a one-second timer; the user answers after five seconds.
enum class Modal { Dialog, MessageBox, PopupMenu, PropertySheet };
struct ModalCase {
    const char* name;
    Modal kind;
};

// One test body for the four kinds of loop; each kind differs only in how it is opened and how it
// is ended.
class TimersInsideModalLoops : public UiTest, public ::testing::WithParamInterface<ModalCase> {};

// Leaves each message to the sheet's defaults, so the page refuses neither activation nor closing.
INT_PTR pageProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Blocks until the sheet closes, so the local header and page handle last as long as they are
// needed. The caller's template is only pointed at and must also outlive the call.
INT_PTR runOnePageSheet(const DialogTemplate& page, DLGPROC proc, HWND owner) {
    PROPSHEETPAGEA psp;
    psp.dwFlags = PSP_DLGINDIRECT;
    psp.pResource = &page;
    psp.pfnDlgProc = proc;
    HPROPSHEETPAGE hp = CreatePropertySheetPage(&psp);
    PROPSHEETHEADERA psh;
    psh.hwndParent = owner;
    psh.pszCaption = "Blatt";
    psh.nPages = 1;
    psh.phpage = &hp;
    return PropertySheet(&psh);
}

TEST_P(TimersInsideModalLoops, KeepFiring) {
    // The -1 stays if the modal call never returns, and then fails the lower bound at the end.
    int ticks = 0, ticksInside = -1;
    bool inside = false;
    // Each loop ends after about five seconds by its own means: the message box and the menu
    // through these responders, the dialog by a 5000 ms timer, the sheet by a click from the test
    // body.
    desk.setMessageBoxResponder(
        [](const ui::MessageBoxRecord&) { return ui::Reply::press(IDOK, seconds(5)); });
    desk.setPopupMenuResponder(
        [](const ui::PopupMenuRecord&) { return ui::Reply::press(0, seconds(5)); });
    const DialogTemplate page = plainDialog(100, 50, "Seite");
    runUi([&] {
        HWND main = makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Counts only ticks that arrive while the modal call is on the stack, which means that
            // the modal loop itself dispatched them.
            if (m == WM_TIMER) ticks += inside ? 1 : 0;
            if (m != kOpen) return DefWindowProc(h, m, wp, lp);
            inside = true;
            switch (GetParam().kind) {
                case Modal::Dialog: {
                    DialogHandler dh{[&](HWND d, UINT dm, WPARAM, LPARAM) -> INT_PTR {
                        // This timer belongs to the dialog's window, so its message does not reach
                        // the main window's count.
                        if (dm == WM_INITDIALOG) SetTimer(d, 9, 5000, nullptr);
                        if (dm == WM_TIMER) EndDialog(d, IDOK);
                        return FALSE;
                    }};
                    runDialog(plainDialog(), h, dh);
                    break;
                }
                case Modal::MessageBox:
                    MessageBox(h, "Text", "Titel", MB_OK);
                    break;
                case Modal::PopupMenu: {
                    HMENU pop = CreatePopupMenu();
                    AppendMenu(pop, MF_STRING, 100, "Eins");
                    TrackPopupMenu(pop, TPM_RIGHTBUTTON, 10, 10, 0, h, nullptr);
                    DestroyMenu(pop);
                    break;
                }
                case Modal::PropertySheet:
                    runOnePageSheet(page, pageProc, h);
                    break;
            }
            // Taken as soon as the modal call returns, before the outer loop can dispatch another
            // tick.
            ticksInside = ticks;
            inside = false;
            return 0;
        });
        SetTimer(main, 1, 1000, nullptr);
        PostMessage(main, kOpen, 0, 0);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    // The sheet has no responder, so the test waits the five seconds itself and then presses
    // Cancel.
    if (GetParam().kind == Modal::PropertySheet) {
        settle(seconds(5));
        HWND sheet = desk.activeModal();
        ASSERT_NE(sheet, nullptr);
        user.clickButton(sheet, IDCANCEL);
    }
    settle(seconds(6));
    // Five seconds of a one-second timer give about five ticks; one either way allows for ticks
    // that fall at the opening or closing moment.
    EXPECT_GE(ticksInside, 4) << GetParam().name;
    EXPECT_LE(ticksInside, 6) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(AllLoops, TimersInsideModalLoops,
                         ::testing::Values(ModalCase{"dialog", Modal::Dialog},
                                           ModalCase{"message box", Modal::MessageBox},
                                           ModalCase{"popup menu", Modal::PopupMenu},
                                           ModalCase{"property sheet", Modal::PropertySheet}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores, so
                             // "message box" becomes "message_box".
                             for (char& c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

TEST_F(UiTest, ModalLoopInsideAModalLoopEndsFirstEvenWhenTheOuterEndsMeanwhile) {
    std::vector<std::string> log;
    runUi([&] {
        HWND outerDialog = nullptr;
        DialogHandler inner{[&](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                // The outer dialog is told to end while the inner one still runs.
                EndDialog(outerDialog, 11);
                // Keeps the inner dialog up two more seconds after the outer was told to end. The
                // outer runDialog cannot return meanwhile, since its own procedure is still
                // waiting for the inner call.
                SetTimer(d, 1, 2000, nullptr);
            }
            if (m == WM_TIMER) EndDialog(d, 22);
            return FALSE;
        }};
        DialogHandler outer{[&](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                outerDialog = d;
                // Posted rather than run here, so the inner dialog opens from the outer one's
                // message loop with outerDialog already set.
                PostMessage(d, kOpen, 0, 0);
            }
            if (m == kOpen)
                log.push_back("inner " + std::to_string(runDialog(plainDialog(), d, inner)));
            return FALSE;
        }};
        log.push_back("outer " + std::to_string(runDialog(plainDialog(), nullptr, outer)));
    });
    settle(seconds(3));
    EXPECT_EQ(log, (std::vector<std::string>{"inner 22", "outer 11"}));
}

TEST_F(UiTest, PostQuitMessageUnwindsEveryNestedLoopInnermostFirst) {
    std::vector<std::string> log;
    int exitCode = -1;
    // The box gets no answer from the user, so only the quit message can end it.
    desk.setMessageBoxResponder([](const ui::MessageBoxRecord&) { return ui::Reply::hold(); });
    runUi([&] {
        DialogHandler second{[&](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) PostMessage(d, kOpen, 0, 0);
            if (m == kOpen) {
                // Set before MessageBox blocks. The tick is then dispatched by the box's loop,
                // three modal loops deep, and posts the quit from there.
                SetTimer(d, 1, 500, nullptr);
                log.push_back("box " + std::to_string(MessageBox(d, "x", "y", MB_OKCANCEL)));
            }
            if (m == WM_TIMER) PostQuitMessage(7);
            return FALSE;
        }};
        DialogHandler first{[&](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) PostMessage(d, kOpen, 0, 0);
            if (m == kOpen)
                log.push_back("second " + std::to_string(runDialog(plainDialog(), d, second)));
            return FALSE;
        }};
        log.push_back("first " + std::to_string(runDialog(plainDialog(), nullptr, first)));
        MSG msg;
        // Each loop has to pass the quit on when it ends. A GetMessage of 0 here with code 7 shows
        // that it came through all three.
        if (GetMessage(&msg, nullptr, 0, 0) == 0) exitCode = static_cast<int>(msg.wParam);
    });
    settle(seconds(2));
    // Each modal call returns 0 when a quit ends it, and logs after the one nested in it has
    // returned.
    EXPECT_EQ(log, (std::vector<std::string>{"box 0", "second 0", "first 0"}));
    EXPECT_EQ(exitCode, 7);
    EXPECT_TRUE(desk.topLevelWindows().empty());
}

// The same through a property sheet and a popup menu opened on its page.
INT_PTR quitPage(HWND h, UINT m, WPARAM, LPARAM) {
    if (m == WM_INITDIALOG) PostMessage(h, kOpen, 0, 0);
    if (m == kOpen) {
        // Started before TrackPopupMenu blocks, so the menu's own loop dispatches the tick that
        // quits.
        SetTimer(h, 1, 500, nullptr);
        HMENU pop = CreatePopupMenu();
        AppendMenu(pop, MF_STRING, 100, "Eins");
        // With TPM_RETURNCMD the result is the chosen item's id, or 0 when the menu closes without
        // a choice.
        const BOOL chosen = TrackPopupMenu(pop, TPM_RETURNCMD, 0, 0, 0, h, nullptr);
        DestroyMenu(pop);
        SetWindowLongPtr(h, DWLP_USER, 100 + chosen);
    }
    if (m == WM_TIMER) PostQuitMessage(9);
    return FALSE;
}

TEST_F(UiTest, PostQuitMessageUnwindsAPopupMenuAndAPropertySheetToo) {
    INT_PTR sheetResult = -1;
    int exitCode = -1;
    const DialogTemplate page = plainDialog(100, 50, "Seite");
    runUi([&] {
        sheetResult = runOnePageSheet(page, quitPage, nullptr);
        MSG msg;
        if (GetMessage(&msg, nullptr, 0, 0) == 0) exitCode = static_cast<int>(msg.wParam);
    });
    settle(seconds(1));
    // A sheet ended by a quit returns 0, as a cancelled one does.
    EXPECT_EQ(sheetResult, 0);
    EXPECT_EQ(exitCode, 9);
    EXPECT_EQ(desk.popupMenus().at(0).chosen, 0u);
    EXPECT_TRUE(desk.topLevelWindows().empty());
}

TEST_F(UiTest, AnEndedModalDialogReenablesItsOwner) {
    HWND owner = nullptr;
    bool disabledInside = false;
    runUi([&] {
        owner = makeWindow(
            [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); });
        DialogHandler dh{[&](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) {
                // Read while the dialog is up; without it the last check would also pass if the
                // owner had never been disabled.
                disabledInside = !IsWindowEnabled(owner);
                EndDialog(d, 3);
            }
            return FALSE;
        }};
        EXPECT_EQ(runDialog(plainDialog(), owner, dh), 3);
    });
    settle();
    EXPECT_TRUE(disabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace uitest

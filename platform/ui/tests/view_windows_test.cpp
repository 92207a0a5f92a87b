// The view's top-level windows on the offscreen platform, driven with real
// mouse and key events through Qt's windows: where they lie, how a press
// raises and a caption drag moves them, their caption buttons and system
// menu, the tray window and its menu, and the keyboard, which goes to the
// model's focus in the window it was pressed in.
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/qt/focus_mark.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/shell.h"
#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using ui::qt::FrameWidget;

// Shared ground for the tests below: each lets the model act through runUi(), sends input to a Qt
// window, calls sync() and then compares the model with the widgets. Input alone changes nothing
// that a test can check in the model until sync() has run.
class ViewWindows : public UiTest {
  protected:
    ViewWindows() : app_(ui::qt::offscreenApplication()), view_(cpu, desk) {}

    // The model runs what the input posted; the view then shows the result.
    void sync() {
        // The order matters: the model first handles the input, then the snapshot is taken with
        // its effect, and Qt last delivers the events that showing it caused, such as activation.
        settle();
        view_.show(desk.snapshot());
        QApplication::processEvents();
    }
    // Finds the frame by its caption, so windows open at the same time in a test need different
    // titles, and a new title is found only once the view has shown it.
    FrameWidget* frameOf(HWND window) {
        char caption[256];
        GetWindowText(window, caption, sizeof caption);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<FrameWidget*>(w);
                f && f->isVisible() && f->windowTitle() == QString(caption))
                return f;
        return nullptr;
    }
    // Takes a widget of any class, unlike frameOf(), and so also finds the tray window, which has
    // no model window to ask for a caption.
    QWidget* topLevelTitled(const char* title) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromUtf8(title)) return w;
        return nullptr;
    }
    // Converts edges to a size: left 10 and right 210 give a width of 200, while QRect::right() is
    // then 209.
    static QRect rectOf(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // Only sends the key; the caller decides when to sync(), so that several keys can wait for the
    // model together.
    static void press(QWindow* w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(w, key, mods);
    }
    static void type(QWindow* w, const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(w, *c);
    }

    // A sheet of two pages made from `page`, which must outlive it: the
    // window its keys go to, or null when it did not open.
    QWindow* openSheet(const DialogTemplate& page, DWORD flags, const char* caption) {
        // Both pages come from one template and so have the same control ids; a test tells them
        // apart by the page's window. Call this once in a test, as the handles stay in sheetPages_
        // and a second call would pass four.
        for (int i = 0; i < 2; ++i) {
            PROPSHEETPAGEA psp;
            psp.dwFlags = PSP_DLGINDIRECT;
            psp.pResource = &page;
            psp.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
            sheetPages_.push_back(CreatePropertySheetPage(&psp));
        }
        // Flags and caption are captured by value because PropertySheet() stays in its modal loop
        // while the sheet is open, long after openSheet() has returned.
        runUi([this, flags, caption] {
            PROPSHEETHEADERA psh;
            psh.dwFlags = flags;
            psh.pszCaption = caption;
            psh.nPages = static_cast<UINT>(sheetPages_.size());
            psh.phpage = sheetPages_.data();
            PropertySheet(&psh);
        });
        sync();
        // PropertySheet() has not returned yet, so the sheet's window is taken from the desktop as
        // the active modal one.
        HWND sheet = desk.activeModal();
        FrameWidget* frame = sheet ? frameOf(sheet) : nullptr;
        return frame ? frame->windowHandle() : nullptr;
    }
    // The model's focus after each of `presses` Tab keys.
    std::vector<HWND> focusAfterTabs(QWindow* w, int presses, Qt::KeyboardModifiers mods = {}) {
        std::vector<HWND> stops;
        for (int i = 0; i < presses; ++i) {
            // Each key is synced on its own, since GetFocus() reads the model's focus, which moves
            // only when the model has handled the key.
            press(w, Qt::Key_Tab, mods);
            sync();
            stops.push_back(GetFocus());
        }
        return stops;
    }

    // Declared before view_ because members are built in this order, and widgets need an
    // application that already exists.
    QApplication& app_;
    ui::qt::View view_;
    std::vector<HPROPSHEETPAGE> sheetPages_;
};

// The program's message loop, until it quits.
void pump() {
    MSG msg;
    // GetMessage() gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Makes a 200 by 100 window with a caption at the given place. Style and position are set before
// the window is shown, so it appears in its final form. The tests call it inside runUi(), and of
// two windows the one made later lies on top.
HWND overlapped(const char* title, int x, int y, DWORD style = WS_OVERLAPPEDWINDOW) {
    HWND h = makeWindow(
        [](HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }, title);
    SetWindowLongPtr(h, GWL_STYLE, static_cast<LONG_PTR>(style));
    SetWindowPos(h, nullptr, x, y, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(h, SW_SHOW);
    return h;
}

TEST_F(ViewWindows, TheModelsScreenIsTheDisplaysAndCentredDialogsCentreOnIt) {
    // Has to come before the dialog is made, since its centring depends on the screen size the
    // model knows.
    ui::qt::takeScreenSize(desk);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height());
    DialogTemplate t = plainDialog(120, 60, "Mitte");
    t.style |= DS_CENTER | WS_VISIBLE;
    DialogHandler handler{[](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }};
    HWND dlg = nullptr;
    runUi([&] { dlg = createDialog(t, nullptr, handler); });
    sync();
    ASSERT_NE(dlg, nullptr);
    const QRect r = rectOf(dlg);
    // One pixel of difference is allowed because halves are rounded down: on a screen 801 wide the
    // centre is 400, while a dialog 180 wide placed at 310 has its centre at 399.
    EXPECT_LE(std::abs(r.center().x() - screen.center().x()), 1) << r.x();
    EXPECT_LE(std::abs(r.center().y() - screen.center().y()), 1) << r.y();
    ASSERT_NE(frameOf(dlg), nullptr);
    EXPECT_EQ(frameOf(dlg)->geometry(), r);
    DestroyWindow(dlg);
}

// The tray's icon with a menu that opens at the cursor, as the monitor's does.
struct TrayOwner {
    HWND window = nullptr;
    // The cursor's screen position at each right-button release that the icon reported, one entry
    // for each menu opened.
    std::vector<POINT> menuAt;
};
constexpr UINT kTrayMessage = WM_USER + 5;

// The view's own picture of the model comes a moment after a change; one
// taken before a picture shown since arrives late and shows nothing old.
TEST_F(ViewWindows, APictureTakenBeforeTheOneShownArrivesWithoutTakingItsPlace) {
    HWND w = nullptr;
    runUi([&] { w = overlapped("Alt", 40, 40); });
    sync();
    ASSERT_NE(frameOf(w), nullptr);
    cpu.runTask([&] { SetWindowText(w, "Neu"); });
    // sync() would not do here, as it shows a snapshot of its own and lets Qt deliver the waiting
    // picture.
    settle(sched::ms(100));  // the view's picture of "Neu" taken, not yet shown
    cpu.runTask([&] { SetWindowText(w, "Zuletzt"); });
    // The newest state is shown first; only then does processEvents() deliver the older picture of
    // "Neu", which must not replace it.
    view_.show(desk.snapshot());
    QApplication::processEvents();
    QWidget* shown = topLevelTitled("Zuletzt");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(topLevelTitled("Neu"), nullptr);
    // The view's own picture of the last change shows it too.
    cpu.runTask([&] { SetWindowText(w, "Selbst"); });
    // view_.show() is not called this time, so the new title can come only from the picture the
    // view takes by itself.
    settle(sched::ms(100));
    QApplication::processEvents();
    EXPECT_EQ(shown->windowTitle(), QString("Selbst"));
    DestroyWindow(w);
}

TEST_F(ViewWindows, TheTrayWindowSitsInTheCornerItsMenuAtTheClickAndItsTipOnHover) {
    ui::qt::takeScreenSize(desk);
    ::setenv("TARNET_UI_TRAY", "window", 1);
    TrayOwner owner;
    runUi([&] {
        owner.window = makeWindow(
            [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                // The icon's callback carries the mouse message in lp and no position, which is
                // why the handler asks for the cursor.
                if (m == kTrayMessage && lp == WM_RBUTTONUP) {
                    POINT p;
                    GetCursorPos(&p);
                    owner.menuAt.push_back(p);
                    HMENU menu = CreatePopupMenu();
                    AppendMenu(menu, MF_STRING, 7, "Be&enden");
                    // Does not return while the menu is open, so the position is recorded before
                    // it and the menu destroyed after it. The checks below run while the handler
                    // still waits here.
                    TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, h, nullptr);
                    DestroyMenu(menu);
                    return 0;
                }
                return DefWindowProc(h, m, wp, lp);
            },
            "Status");
        SetWindowPos(owner.window, nullptr, 0, 0, 468, 227, SWP_NOZORDER);
        ShowWindow(owner.window, SW_SHOW);
        NOTIFYICONDATAA nid;
        nid.hWnd = owner.window;
        nid.uID = 1;
        nid.uFlags = NIF_MESSAGE | NIF_TIP;
        nid.uCallbackMessage = kTrayMessage;
        std::strcpy(nid.szTip, "norvex wireless networking - Hervorragend");
        Shell_NotifyIcon(NIM_ADD, &nid);
        pump();
    });
    sync();
    QWidget* tray = topLevelTitled("Infobereich");
    ASSERT_NE(tray, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Both corners are QRect corners, whose right and bottom are the last pixels inside, so they
    // can be compared directly.
    EXPECT_EQ(tray->frameGeometry().bottomRight(), screen.bottomRight());
    EXPECT_FALSE(tray->frameGeometry().intersects(rectOf(owner.window)));

    auto* icon = tray->findChild<QToolButton*>();
    ASSERT_NE(icon, nullptr);
    const QPoint click = icon->rect().center();
    QTest::mouseClick(icon, Qt::RightButton, {}, click);
    sync();
    const QPoint global = icon->mapToGlobal(click);
    ASSERT_EQ(owner.menuAt.size(), 1u);
    EXPECT_EQ(owner.menuAt[0].x, global.x());
    EXPECT_EQ(owner.menuAt[0].y, global.y());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The menu opens at the cursor, so the click lies on its very edge; the extra pixel on each
    // side accepts a point just beyond it.
    EXPECT_TRUE(menu->geometry().adjusted(-1, -1, 1, 1).contains(global)) << menu->x();
    menu->close();
    sync();
    // The menu was closed without a choice, so its only entry, 7, must not be reported.
    EXPECT_EQ(desk.popupMenus().back().chosen, 0u);

    // The tip shows although the tray's window is not the active one.
    QHelpEvent hover(QEvent::ToolTip, click, global);
    // The event is sent straight to the icon, so the test does not have to wait for Qt's hover
    // delay.
    QApplication::sendEvent(icon, &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString("norvex wireless networking - Hervorragend"));
    QToolTip::hideText();
    ::unsetenv("TARNET_UI_TRAY");
    // Ends pump() and with it the task, which refers to `owner` and must not outlive it.
    PostQuitMessage(0);
    sync();
}

TEST_F(ViewWindows, APressRaisesAndActivatesAWindowAndACaptionDragMovesIt) {
    HWND lower = nullptr, upper = nullptr;
    runUi([&] {
        lower = overlapped("Unten", 10, 10);
        upper = overlapped("Oben", 60, 40);
        pump();
    });
    sync();
    // The list runs from the lowest window to the topmost, so back() is the one in front.
    ASSERT_EQ(desk.topLevelWindows().back(), upper);
    FrameWidget* frame = frameOf(lower);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->active);
    // The point is relative to the frame and lies in its caption, in a part that the upper window,
    // which starts at 60, 40, does not cover.
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, QPoint(30, 10));
    sync();
    EXPECT_EQ(desk.topLevelWindows().back(), lower);
    EXPECT_EQ(GetActiveWindow(), lower);
    EXPECT_TRUE(frame->active);
    EXPECT_EQ(QGuiApplication::focusWindow(), frame->windowHandle());
    EXPECT_TRUE(frame->showsActive());
    EXPECT_FALSE(frameOf(upper)->showsActive());
    {
        // Another window takes the keyboard: no caption of the model stays lit.
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QApplication::processEvents();
        // The two differ here: `active` follows the model, which knows nothing of the other
        // widget, while showsActive() also needs the display's keyboard to be with the frame.
        EXPECT_TRUE(frame->active);
        EXPECT_FALSE(frame->showsActive());
    }

    // The pointer goes from 50, 10 to 90, 40, a move by 40 and 30, which takes the window from 10,
    // 10 to 50, 40. Positions are relative to the window, and it has followed the pointer, so the
    // release is again at 50, 10.
    QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(frame->windowHandle(), QPoint(90, 40));
    QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, QPoint(50, 10));
    sync();
    EXPECT_EQ(rectOf(lower).topLeft(), QPoint(50, 40));
    EXPECT_EQ(frame->pos(), QPoint(50, 40));
}

TEST_F(ViewWindows, CaptionButtonsAndTheSystemMenuAreWhatTheStylesAskFor) {
    ui::qt::takeScreenSize(desk);
    HWND plain = nullptr, dialog = nullptr;
    std::vector<WPARAM> commands;
    DialogTemplate t = plainDialog(150, 60, "Profile");
    t.style |= WS_MINIMIZEBOX | WS_VISIBLE;
    DialogHandler handler{[&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        // Ids in the system menu need their low four bits clear, as 0x10 has, because Windows uses
        // those bits of WM_SYSCOMMAND's parameter itself.
        if (m == WM_INITDIALOG)
            InsertMenu(GetSystemMenu(d, FALSE), 0, MF_BYPOSITION | MF_STRING, 0x10, " &About");
        // Only notes the command; returning FALSE leaves it to the default handling, so system
        // commands still take effect.
        if (m == WM_SYSCOMMAND) commands.push_back(wp);
        return FALSE;
    }};
    runUi([&] {
        // Has a caption but no WS_SYSMENU, so neither a close nor a minimize button may appear; an
        // empty rectangle means there is none.
        plain = overlapped("Ohne", 300, 300, WS_POPUP | WS_CAPTION);
        dialog = createDialog(t, nullptr, handler);
        pump();
    });
    sync();
    FrameWidget* bare = frameOf(plain);
    FrameWidget* frame = frameOf(dialog);
    ASSERT_TRUE(bare && frame);
    EXPECT_TRUE(bare->closeButton().isEmpty());
    EXPECT_TRUE(bare->minimizeButton().isEmpty());
    EXPECT_FALSE(frame->closeButton().isEmpty());
    ASSERT_FALSE(frame->minimizeButton().isEmpty());

    QTest::mouseClick(frame->windowHandle(), Qt::RightButton, {}, QPoint(40, 10));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    std::map<QString, QAction*> items;
    // Looking up a text that is not in the menu gives a null action, which the assertions below
    // catch.
    for (QAction* a : menu->actions()) items[a->text()] = a;
    QAction* about = items[" &About"];
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(items["&Wiederherstellen"] && items["Mi&nimieren"]);
    EXPECT_FALSE(items["&Wiederherstellen"]->isEnabled());  // not minimized
    EXPECT_TRUE(items["Mi&nimieren"]->isEnabled());
    // trigger() runs the action without closing the menu, so the menu is closed separately.
    about->trigger();
    menu->close();
    sync();
    // Compared before the minimize button is used, since any further system command would be added
    // to the same list.
    EXPECT_EQ(commands, (std::vector<WPARAM>{0x10}));

    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, frame->minimizeButton().center());
    sync();
    EXPECT_TRUE(IsIconic(dialog));
    EXPECT_EQ(GetActiveWindow(), plain);  // the next window takes over, as on Windows
    EXPECT_TRUE(bare->active);
    ASSERT_TRUE(frame->isVisible());
    // A minimized window's caption at the screen's bottom left; its restore button restores it.
    EXPECT_EQ(frame->geometry().bottomLeft(),
              QPoint(0, QGuiApplication::primaryScreen()->geometry().bottom()));
    // The button's rectangle is asked for again, because the minimized frame has another size and
    // the old position may no longer fit.
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, frame->minimizeButton().center());
    sync();
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_EQ(frame->geometry(), rectOf(dialog));
    DestroyWindow(plain);
    DestroyWindow(dialog);
}

// Tab stops in template order, which is not the order on the screen.
const DialogControl kNameControls[] = {
    {WC_EDIT, "", 1003, WS_TABSTOP | WS_BORDER, 0, 10, 50, 80, 12},
    {WC_STATIC, "Name:", 0xFFFF, SS_LEFT, 0, 10, 2, 40, 8},
    {WC_EDIT, "", 1001, WS_TABSTOP | WS_BORDER, 0, 10, 12, 80, 12},
    {WC_EDIT, "", 1002, WS_BORDER, 0, 10, 26, 80, 12},
    {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 100, 10, 50, 14},
    {WC_BUTTON, "Abbrechen", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 100, 30, 50, 14},
};

// Reads a control's text from the model, not from its widget; anything beyond 63 characters is cut
// off.
std::string textOf(HWND dialog, int id) {
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

TEST_F(ViewWindows, TabFollowsTheTemplatesTabStopsAndTypedTextReachesTheModelsFocus) {
    HWND dlg = nullptr;
    // A value that neither button gives, so the last check also proves that runDialog() has
    // returned.
    INT_PTR result = -1;
    const DialogTemplate t = dialogOf(kNameControls, 160, 70, "AP-Namen");
    DialogHandler handler{[&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) dlg = d;
        if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL))
            EndDialog(d, LOWORD(wp));
        return FALSE;
    }};
    runUi([&] { result = runDialog(t, nullptr, handler); });
    sync();
    FrameWidget* frame = frameOf(dlg);
    ASSERT_NE(frame, nullptr);
    QWindow* window = frame->windowHandle();
    // There is no sync() between these keys, so they reach the model one after another. Each
    // letter must go to the control that has the focus when its turn comes, and not to the one
    // focused when it was pressed.
    type(window, "a");
    press(window, Qt::Key_Tab);
    type(window, "b");
    press(window, Qt::Key_Tab);
    type(window, "c");
    sync();
    EXPECT_EQ(textOf(dlg, 1003), "a");
    EXPECT_EQ(textOf(dlg, 1001), "b");
    EXPECT_EQ(textOf(dlg, 1002), "");  // no tab stop
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDOK));
    // The focus is drawn on the OK button's widget, a dotted rectangle inside it.
    auto* mark = frame->findChild<ui::qt::FocusMark*>("focus");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    RECT ok;
    GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
    // The mark is a child of the widget it marks; the size shows that this is the OK button.
    EXPECT_EQ(mark->parentWidget()->geometry().size(),
              QSize(ok.right - ok.left, ok.bottom - ok.top));
    EXPECT_FALSE(mark->caret());
    EXPECT_TRUE(mark->parentWidget()->rect().contains(mark->markRect()));
    // The "c" was typed while the button had the focus and must not have changed its text.
    EXPECT_EQ(textOf(dlg, IDOK), "OK");

    // Shift+Tab can arrive as Tab with Shift or as Backtab, and both must go backwards: from OK to
    // 1001, then to 1003.
    press(window, Qt::Key_Tab, Qt::ShiftModifier);
    press(window, Qt::Key_Backtab, Qt::ShiftModifier);
    sync();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1003));
    EXPECT_TRUE(frame->findChild<ui::qt::FocusMark*>("focus")->caret());
    // The focus is in an edit control, so Return has to act on the default button, OK, whose
    // command ends the dialog.
    press(window, Qt::Key_Return);
    sync();
    EXPECT_EQ(result, IDOK);
}

// Both edits are tab stops and the label is not, so Tab from the second edit leaves the page for
// the sheet's own buttons.
const DialogControl kPageEdits[] = {
    {WC_STATIC, "Name:", 0xFFFF, SS_LEFT, 0, 10, 2, 40, 8},
    {WC_EDIT, "", 1001, WS_TABSTOP | WS_BORDER, 0, 10, 12, 80, 12},
    {WC_EDIT, "", 1002, WS_TABSTOP | WS_BORDER, 0, 10, 30, 80, 12},
};

TEST_F(ViewWindows, AWizardTakesWhatIsTypedFirstOnItsPageAndTabsOnToItsButtonsInRowOrder) {
    const DialogTemplate page = dialogOf(kPageEdits, 150, 60, "Seite");
    QWindow* window = openSheet(page, PSH_WIZARD | PSH_HASHELP, "Assistent");
    ASSERT_NE(window, nullptr);
    HWND sheet = desk.activeModal();
    // Asks the sheet for a page by its index, counted from 0; needed because both pages use the
    // same ids.
    auto pageHwnd = [&](int i) {
        return reinterpret_cast<HWND>(SendMessage(sheet, PSM_INDEXTOHWND, i, 0));
    };
    type(window, "a");
    press(window, Qt::Key_Tab);
    type(window, "b");
    sync();
    EXPECT_EQ(textOf(pageHwnd(0), 1001), "a");
    EXPECT_EQ(textOf(pageHwnd(0), 1002), "b");
    // Back is disabled on the first page: Next, Cancel, Help, and round.
    EXPECT_EQ(focusAfterTabs(window, 4),
              (std::vector<HWND>{GetDlgItem(sheet, ID_WIZNEXT), GetDlgItem(sheet, IDCANCEL),
                                 GetDlgItem(sheet, IDHELP), GetDlgItem(pageHwnd(0), 1001)}));
    press(window, Qt::Key_Return);  // Next, the default button
    sync();
    // Typed without a click or Tab, so it arrives only if the new page's first edit was given the
    // focus.
    type(window, "c");
    sync();
    EXPECT_EQ(textOf(pageHwnd(1), 1001), "c");
    press(window, Qt::Key_Escape);
    sync();
    // No modal window is left, so Escape has closed the whole sheet and not just the page.
    EXPECT_EQ(desk.activeModal(), nullptr);
}

// A tabbed sheet opens with the keyboard on its tabs: Tab goes on into the
// page, then to the buttons in their row (Apply, disabled, left out) and
// round to the tabs; Shift+Tab the other way.
TEST_F(ViewWindows, ATabbedSheetTabsFromItsTabsThroughThePageToItsButtonsAndBack) {
    const DialogTemplate page = dialogOf(kPageEdits, 150, 60, "Seite");
    QWindow* window = openSheet(page, PSH_HASHELP, "Blatt");
    ASSERT_NE(window, nullptr);
    HWND sheet = desk.activeModal();
    HWND first = reinterpret_cast<HWND>(SendMessage(sheet, PSM_INDEXTOHWND, 0, 0));
    HWND tabs = GetDlgItem(sheet, IDC_TABCONTROL);
    HWND ok = GetDlgItem(sheet, IDOK), cancel = GetDlgItem(sheet, IDCANCEL),
         help = GetDlgItem(sheet, IDHELP);
    EXPECT_EQ(GetFocus(), tabs);
    EXPECT_EQ(focusAfterTabs(window, 1), std::vector<HWND>{GetDlgItem(first, 1001)});
    type(window, "a");
    sync();
    EXPECT_EQ(textOf(first, 1001), "a");
    // Five steps, starting from the first edit, end on the tabs again, which is where the backward
    // run below starts.
    EXPECT_EQ(focusAfterTabs(window, 5),
              (std::vector<HWND>{GetDlgItem(first, 1002), ok, cancel, help, tabs}));
    // The first step back from the tabs wraps round to Help, the last button in the row.
    EXPECT_EQ(focusAfterTabs(window, 3, Qt::ShiftModifier), (std::vector<HWND>{help, cancel, ok}));
    press(window, Qt::Key_Escape);
    sync();
    EXPECT_EQ(desk.activeModal(), nullptr);
}

TEST_F(ViewWindows, EnterAndEscapeActInTheModelessWindowTheyWerePressedIn) {
    const DialogControl okOnly[] = {
        {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 40, 40, 50, 14}};
    const DialogTemplate status = dialogOf(okOnly, 140, 60, "Status");
    const DialogTemplate version = plainDialog(140, 60, "Versionsinformationen");
    DialogTemplate tray = plainDialog(60, 30, "Tray");
    // Moves the modal dialog to the right, away from the other two.
    tray.x = 300;
    std::vector<std::string> log;
    auto logging = [&](const char* name) {
        // `name` is captured by value because it is a parameter and gone when the handler runs;
        // `log` is shared by all three handlers and keeps the order of their commands.
        return DialogHandler{[&log, name](HWND, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND)
                log.push_back(std::string(name) + " " + std::to_string(LOWORD(wp)));
            return FALSE;
        }};
    };
    DialogHandler onStatus = logging("status"), onVersion = logging("version"),
                  onTray = logging("tray");
    HWND s = nullptr, v = nullptr;
    runUi([&] {
        s = createDialog(status, nullptr, onStatus);
        v = createDialog(version, nullptr, onVersion);
        ShowWindow(s, SW_SHOW);
        ShowWindow(v, SW_SHOW);
        // The program's own modal window holds the focus; its loop serves the others.
        runDialog(tray, nullptr, onTray);
    });
    sync();
    ASSERT_TRUE(frameOf(s) && frameOf(v));
    // The version window is not the modal one and did not have the focus, yet the key must act
    // there and activate it.
    press(frameOf(v)->windowHandle(), Qt::Key_Escape);
    sync();
    EXPECT_EQ(GetActiveWindow(), v);
    press(frameOf(s)->windowHandle(), Qt::Key_Return);
    sync();
    press(frameOf(s)->windowHandle(), Qt::Key_F4, Qt::AltModifier);
    sync();
    // Escape and Alt+F4 both arrive as IDCANCEL, 2, and Return as the default button's IDOK, 1.
    // The handlers only log, so the windows stay open between the keys.
    EXPECT_EQ(log, (std::vector<std::string>{"version 2", "status 1", "status 2"}));
    // The window the model activates takes the keyboard of the display.
    EXPECT_EQ(QGuiApplication::focusWindow(), frameOf(s)->windowHandle());
    DestroyWindow(s);
    DestroyWindow(v);
    // No handler calls EndDialog(), so the modal dialog does not end by itself; the desktop is
    // shut down while the handlers and the log still exist.
    desk.shutdown();
    sync();
}

}  // namespace
}  // namespace uitest

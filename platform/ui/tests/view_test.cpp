// The view on the offscreen platform: model windows become widgets at their
// geometry, and what the user does to the widgets reaches the model.
#include "platform/ui/qt/view.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

const DialogControl kControls[] = {
    {WC_BUTTON, "&Start", 1021, BS_PUSHBUTTON | WS_TABSTOP, 0, 10, 10, 50, 14},
    {WC_COMBOBOX, "", 1012, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 70, 10, 60, 50},
};

TEST_F(UiTest, ViewMirrorsTheModelAndSendsTheUsersClicksBack) {
    ui::qt::offscreenApplication();
    std::vector<std::string> log;
    HWND dlg = nullptr;
    const DialogTemplate t = dialogOf(kControls, 140, 40, "Zertifizierung");
    DialogHandler handler{[&](HWND d, UINT m, WPARAM wp, LPARAM) -> INT_PTR {
        // runDialog() returns only when the dialog ends, so the handle has to be taken here. The
        // entries are added here too, before the first snapshot.
        if (m == WM_INITDIALOG) {
            dlg = d;
            for (const char* s : {"Kanal 1", "Kanal 6"})
                SendDlgItemMessage(d, 1012, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        if (m == WM_COMMAND && LOWORD(wp) != IDCANCEL)
            log.push_back(std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp)));
        return FALSE;
    }};
    runUi([&] { runDialog(t, nullptr, handler); });
    settle();
    ASSERT_NE(dlg, nullptr);
    ui::qt::View view(cpu, desk);
    view.show(desk.snapshot());
    QWidget* frame = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QString("Zertifizierung")) frame = w;
    ASSERT_NE(frame, nullptr);
    RECT r;
    GetWindowRect(dlg, &r);
    // A RECT's right and bottom lie just outside the window, so the plain differences are the
    // width and height.
    EXPECT_EQ(frame->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    auto* button = frame->findChild<QPushButton*>();
    auto* combo = frame->findChild<QComboBox*>();
    ASSERT_TRUE(button && combo);
    EXPECT_EQ(button->text(), QString("&Start"));
    EXPECT_EQ(combo->count(), 2);
    button->click();
    combo->activated(1);  // the user's choice in the list
    settle();
    // The button's click is code 0. The single activated() signal has to reach the dialog as the
    // full series of a choice by hand: focus, drop-down, selection change, selection accepted,
    // close-up.
    EXPECT_EQ(log, (std::vector<std::string>{"1021/0", "1012/3", "1012/7", "1012/1", "1012/9",
                                             "1012/8"}));
    // The index counts from 0, so 1 is "Kanal 6".
    EXPECT_EQ(SendDlgItemMessage(dlg, 1012, CB_GETCURSEL, 0, 0), 1);
    EndDialog(dlg, IDCANCEL);
    settle();
    view.show(desk.snapshot());
    QApplication::processEvents();
    // The view may delete the frame or just hide it. The list is searched first because a deleted
    // frame must not be asked whether it is visible.
    EXPECT_TRUE(frame == nullptr || !QApplication::topLevelWidgets().contains(frame) ||
                !frame->isVisible());
}

}  // namespace
}  // namespace uitest

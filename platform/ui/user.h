// The scripted user: what a person does with mouse and keyboard, as input
// posted to the message queue. Tests drive the programs with it, and the
// Qt view turns real clicks and keys into the same calls.
//
// Rules the callers may rely on:
// - An action only posts input; it takes effect when the user-interface task
//   next pumps its queue (run the scheduler). Input that reaches a window a
//   user could not use by then (hidden, disabled, or behind a modal window)
//   is dropped and counted in Desktop::refusedInput.
// - Each call answers false, posting nothing, when the target cannot take
//   the action now (no such window, item or open popup).
// - Call these from the driving thread between runs, or from a task.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/types.h"

namespace ui {

class User {
  public:
    bool click(win32::HWND window);  // left button down and up at its centre
    bool clickAt(win32::HWND window, int x, int y, bool twice = false);  // at a client point
    bool doubleClick(win32::HWND window);  // down, up, double click, up
    bool clickButton(win32::HWND dialog, int id);
    bool chooseComboItem(win32::HWND combo, int index);  // drop the list, pick the item
    bool cancelComboList(win32::HWND combo);             // drop the list, then dismiss it
    bool clickListItem(win32::HWND list, int item);      // -1: the empty space below the items
    bool doubleClickListItem(win32::HWND list, int item);
    bool clickTab(win32::HWND sheet, int index);  // a property sheet's tab
    bool scroll(win32::HWND bar, win32::WORD code, int position = 0);
    bool key(win32::WPARAM virtualKey, bool shift = false);  // to the focus window
    bool type(std::string_view ansiText);                    // characters to the focus window
    // Keys pressed while `window`'s top-level window has the keyboard: that
    // window is activated first when another one is active (a disabled one,
    // the owner of a modal window, leaves the keys to the focus window).
    bool keyIn(win32::HWND window, win32::WPARAM virtualKey, bool shift = false);
    bool typeIn(win32::HWND window, std::string_view ansiText);
    bool chooseMenuItem(win32::HWND window, win32::UINT id);  // from the window's menu bar
    bool choosePopupItem(win32::UINT id);                     // in the popup menu being tracked
    bool dismissPopup();
    // A click on a notification-area icon: the owner gets the callback
    // message with the button's down and up messages. The cursor is at the
    // screen point `at`, or where a notification area is (the screen's
    // bottom right corner).
    bool clickTray(win32::HWND owner, win32::UINT id, bool right = false,
                   std::optional<win32::POINT> at = std::nullopt);
    bool close(win32::HWND window);     // the caption's close button
    bool minimize(win32::HWND window);  // the caption's minimize button
    bool restore(win32::HWND window);   // a minimized window's restore button
    // A press on a top-level window's caption (or anywhere on its frame):
    // it is activated and raised above the other top-level windows, its
    // owned windows staying above it.
    bool clickCaption(win32::HWND window);
    // A caption dragged: the window's top left corner moves to the screen point.
    bool dragCaption(win32::HWND window, int x, int y);
    bool chooseSystemMenuItem(win32::HWND window, win32::UINT id);
    // The innermost open message box: press its button with this id.
    bool answerMessageBox(int button);
    // The open file dialog: type the path and press its OK button.
    bool chooseFile(std::string_view path);
};

}  // namespace ui

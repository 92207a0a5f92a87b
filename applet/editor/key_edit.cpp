/*
 * Subclasses an edit control to take a key as ASCII text or hex digits. attach comes first, since
 * it stores the object in the window's user data, where proc finds it for each message. show puts
 * in a text and clears edited_, and the first key pressed after the control gets the focus empties
 * it.
 */
#include <cctype>

#include "applet/editor/dialog_ids.h"
#include "applet/editor/wizard_pages.h"
#include "platform/ui/user32.h"

namespace applet {

using namespace win32;

void CKeyEdit::attach(HWND edit) {
    hwnd_ = edit;
    SetWindowLongPtr(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CKeyEdit::proc)));
    setForm(0);
}

// Any form but 1 counts as 0: 1 allows 26 characters, 0 allows 13. EM_LIMITTEXT bounds what the
// user enters, so a longer text set by show stays whole.
void CKeyEdit::setForm(int form) {
    form_ = form == 1 ? 1 : 0;
    if (hwnd_) SendMessage(hwnd_, EM_LIMITTEXT, form_ ? kHexKeyChars : kAsciiKeyChars, 0);
}

void CKeyEdit::show(const char* text) {
    SetWindowText(hwnd_, text);
    edited_ = false;
}

LRESULT CKeyEdit::proc(HWND h, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CKeyEdit*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (!self) return DefWindowProc(h, message, wp, lp);
    const WNDPROC previous = self->previous_;
    switch (message) {
        case WM_SETFOCUS:
            self->edited_ = true;
            self->clearPending_ = true;
            break;
        case WM_KEYDOWN:
            if (self->edited_ && self->clearPending_) SetWindowText(h, "");
            self->clearPending_ = false;
            break;
        case WM_CHAR: {
            auto c = static_cast<unsigned char>(wp);
            // In hex form letters are lowered, so A arrives as a, while a character such as g
            // beeps and is dropped.
            if (c != '\b' && self->form_ == 1) {
                c = static_cast<unsigned char>(std::tolower(c));
                if (!std::isxdigit(c)) {
                    MessageBeep(0xFFFFFFFF);
                    return 0;
                }
                wp = c;
            }
            self->edited_ = true;
            break;
        }
        // The last message a window gets: the old procedure is put back and still handles it
        // below, and the null hwnd_ keeps setForm from sending to a dead window.
        case WM_NCDESTROY:
            SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            SetWindowLongPtr(h, GWLP_USERDATA, 0);
            self->hwnd_ = nullptr;
            break;
        default:
            break;
    }
    return CallWindowProc(previous, h, message, wp, lp);
}

}  // namespace applet

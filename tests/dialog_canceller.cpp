/*
 * Looks at the desktop every 50 ms and, when a modal dialog is open, records its caption and posts
 * it a cancel command. The timer belongs to no window, so its callback depends on the thread's
 * message loop. The captions are static and outlive each canceller.
 */
#include "tests/dialog_canceller.h"

#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"

namespace testing_support {

namespace {

constexpr win32::UINT kCheckMs = 50;

std::vector<std::string>& captions() {
    static std::vector<std::string> list;
    return list;
}

void cancelOpenDialog(win32::HWND, win32::UINT, win32::UINT_PTR, win32::DWORD) {
    ui::Desktop& desk = ui::Desktop::current();
    const win32::HWND modal = desk.activeModal();
    if (!modal) return;
    for (const ui::MessageBoxRecord& box : desk.messageBoxes())
        if (box.box == modal) return;
    char caption[256] = {};
    win32::GetWindowText(modal, caption, sizeof caption);
    captions().emplace_back(caption);
    // Posted, not sent, so this callback returns before the dialog handles the command.
    win32::PostMessage(modal, win32::WM_COMMAND, win32::IDCANCEL, 0);
}

}  // namespace

DialogCanceller::DialogCanceller()
    : timer_(win32::SetTimer(nullptr, 0, kCheckMs, cancelOpenDialog)) {}

DialogCanceller::~DialogCanceller() {
    if (timer_) win32::KillTimer(nullptr, timer_);
}

const std::vector<std::string>& DialogCanceller::cancelled() {
    return captions();
}

}  // namespace testing_support

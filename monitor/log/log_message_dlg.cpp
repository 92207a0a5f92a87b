/*
 * Shows a question with texts, icon and buttons set beforehand and returns the number of the
 * pressed button. The setters only store values; onInitDialog copies them into the controls, so
 * they must be called before DoModal. A button handler records its number and then posts WM_CLOSE;
 * closing without a press leaves the 0 that DoModal stored.
 */
#include "monitor/log/log_message_dlg.h"

#include "monitor/monitor_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

constexpr win32::WORD kMessageDialogId = 165, kIconControl = 1170, kTextControl = 1173;

bool validButton(int button) {
    return button >= 1 && button <= 3;
}

}  // namespace

CMessageDlg::CMessageDlg(const MonitorHost& host)
    : ui::Dialog(kMessageDialogId, host.resourceLibrary()) {
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the handlers run after the loop has ended.
        onCommand(kButtons[i], win32::BN_CLICKED, [this, i] {
            result_ = i + 1;
            win32::PostMessage(hwnd_, win32::WM_CLOSE, 0, 0);
        });
    }
}

void CMessageDlg::SetButtonText(int button, std::string text) {
    if (validButton(button)) buttonTexts_[static_cast<size_t>(button - 1)] = std::move(text);
}

void CMessageDlg::EnableButton(int button, bool enable) {
    if (validButton(button)) enabled_[static_cast<size_t>(button - 1)] = enable;
}

win32::BOOL CMessageDlg::onInitDialog() {
    win32::SetWindowText(hwnd_, caption_.c_str());
    win32::SetDlgItemText(hwnd_, kTextControl, text_.c_str());
    for (size_t i = 0; i < 3; ++i) {
        win32::SetDlgItemText(hwnd_, kButtons[i], buttonTexts_[i].c_str());
        win32::EnableWindow(item(kButtons[i]), enabled_[i] ? win32::TRUE : win32::FALSE);
    }
    // A shared system icon, so it is not destroyed here.
    icon_ = win32::LoadIcon(nullptr, iconKind_ == Stop ? win32::IDI_HAND : win32::IDI_EXCLAMATION);
    win32::SendMessage(item(kIconControl), win32::STM_SETICON,
                       reinterpret_cast<win32::WPARAM>(icon_), 0);
    return win32::TRUE;
}

}  // namespace monitor

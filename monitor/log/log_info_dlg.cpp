/*
 * Asks for one line of text in a modal dialog and returns it. PromptLogComment ignores how the
 * dialog ended: only onOK fills comment_, so every other way out gives an empty string.
 */
#include "monitor/log/log_info_dlg.h"

#include "monitor/monitor_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

constexpr win32::WORD kInfoDialogId = 171, kCommentEdit = 1212;
constexpr win32::WPARAM kEditLimit = 40;

}  // namespace

CLogInfoDlg::CLogInfoDlg(const MonitorHost& host)
    : ui::Dialog(kInfoDialogId, host.resourceLibrary()) {}

win32::BOOL CLogInfoDlg::onInitDialog() {
    win32::HWND edit = item(kCommentEdit);
    win32::SendMessage(edit, win32::EM_LIMITTEXT, kEditLimit, 0);
    win32::SetWindowText(edit, "");
    return win32::TRUE;
}

void CLogInfoDlg::onOK() {
    char text[kCommentChars + 1] = {};
    // The size includes the terminating zero, so at most 39 characters are taken.
    win32::GetWindowText(item(kCommentEdit), text, sizeof text);
    comment_ = text;
    endDialog(win32::IDOK);
}

std::string PromptLogComment(const MonitorHost& host, win32::HWND owner) {
    CLogInfoDlg dialog(host);
    dialog.doModal(owner);
    return dialog.comment();
}

}  // namespace monitor

/*
 * Edits the sheet's LogSettings from the dialog controls and turns the choices into work for the
 * next logging step. Choosing a mode drops the open file name, so that the next
 * ValidateLogSettings checks the file again and queues a new header. onApply validates first, then
 * flips started and rebuilds the button state; leaving the page validates too. UpdateLogButton
 * only changes the settings, while ApplyLogButton and UpdateLogIcon bring the state to the
 * controls passed in.
 */
#include "monitor/log/log_page.h"

#include <algorithm>
#include <optional>

#include "monitor/log/log_file.h"
#include "monitor/log/log_message_dlg.h"
#include "monitor/monitor_host.h"
#include "monitor/tool_sheet.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

namespace id {
inline constexpr win32::WORD FileName = 1040, Browse = 1041, Interval = 1004, Comments = 1205,
                             NoLog = 1239, Automatic = 1240, Manual = 1241, Permanent = 1242,
                             PerSecond = 1243, PerMinute = 1244;
}

constexpr unsigned kIconIds[3] = {3016, 3012, 3013};
// Positions in kIconIds and icons_, so the orders must agree.
enum { IconOff = 0, IconOn = 1, IconWritten = 2 };

constexpr const char* kHelpTopic = "cs_stat.htm";
constexpr win32::UINT kHelpContext = 0x21100;

constexpr unsigned kOpenFailed = 4303, kOnceText = 2586, kStopText = 2588, kStartText = 2589;
constexpr unsigned kFileCaption = 2585, kOverwriteOrAppend = 2584, kCancelText = 2578,
                   kOverwriteText = 2583, kAppendText = 2582;
constexpr unsigned kBrowseTitle = 2602, kLogFiles = 2600;

// The mode radios in the order of their modes.
constexpr win32::WORD kModeRadio[4] = {id::NoLog, id::Manual, id::Automatic, id::Permanent};

// The search goes on behind the inserted text, so a result is not replaced again: ".log.log.log"
// becomes ".log.log", not ".log". An empty from would never end the loop.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

}  // namespace

// settings is held by reference and must outlive the page.
CPgLog::CPgLog(const MonitorHost& host, LogSettings& settings)
    : ui::PropertyPage(kDialogId, host.resourceLibrary()), host_(host), s_(settings) {
    for (size_t i = 0; i < icons_.size(); ++i) icons_[i] = host_.Icon(kIconIds[i]);
    onCommand(id::NoLog, win32::BN_CLICKED, [this] { SetLogMode(NoLog); });
    onCommand(id::Automatic, win32::BN_CLICKED, [this] { SetLogMode(AutomaticLog); });
    onCommand(id::Manual, win32::BN_CLICKED, [this] { SetLogMode(ManualLog); });
    onCommand(id::Permanent, win32::BN_CLICKED, [this] { SetLogMode(PermanentLog); });
    onCommand(id::Comments, win32::BN_CLICKED, [this] { s_.comments = !s_.comments; });
    onCommand(id::Interval, win32::EN_KILLFOCUS, [this] {
        // Text that is not a number reads as 0.
        s_.interval = win32::GetDlgItemInt(hwnd_, id::Interval, nullptr, win32::FALSE);
    });
    onCommand(id::Browse, win32::BN_CLICKED, [this] { BrowseLogFile(); });
    onCommand(ui::kIdHelp, [this] { OpenToolHelp(host_, kHelpTopic, kHelpContext); });
}

win32::BOOL CPgLog::onInitDialog() {
    // A mode of 4 or more would index past the table, so it is shown as NoLog.
    const win32::WORD radio = s_.mode < 4 ? kModeRadio[s_.mode] : id::NoLog;
    win32::CheckRadioButton(hwnd_, id::NoLog, id::Permanent, radio);
    win32::CheckRadioButton(hwnd_, id::PerSecond, id::PerMinute,
                            s_.perMinute ? id::PerMinute : id::PerSecond);
    UpdateLogButton();
    UpdateLogControls();
    return win32::TRUE;
}

win32::BOOL CPgLog::onSetActive() {
    win32::SetWindowPos(hwnd_, nullptr, x_, y_, 0, 0,
                        win32::SWP_NOSIZE | win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
    win32::SetDlgItemText(hwnd_, id::Interval, std::to_string(s_.interval).c_str());
    win32::SetDlgItemText(hwnd_, id::FileName, s_.fileName.c_str());
    addName(s_.fileName);
    UpdateLogControls();
    return win32::TRUE;
}

win32::BOOL CPgLog::onKillActive() {
    return ValidateLogSettings() ? win32::TRUE : win32::FALSE;
}

win32::BOOL CPgLog::onApply() {
    // Validation has to come before the toggle: once started is set, CheckLogFile neither opens
    // the file nor asks about its contents.
    if (ValidateLogSettings()) {
        ToggleLogging();
        UpdateLogButton();
    }
    return win32::FALSE;
}

void CPgLog::addName(const std::string& name) {
    // Each name once: the list holds the names used, not every keystroke.
    win32::HWND combo = item(id::FileName);
    if (!combo || name.empty()) return;
    // -1 searches the whole list. The match ignores case, so "A.log" is not added beside "a.log".
    if (win32::SendMessage(combo, win32::CB_FINDSTRINGEXACT, static_cast<win32::WPARAM>(-1),
                           reinterpret_cast<win32::LPARAM>(name.c_str())) == win32::CB_ERR)
        win32::SendMessage(combo, win32::CB_ADDSTRING, 0,
                           reinterpret_cast<win32::LPARAM>(name.c_str()));
}

void CPgLog::SetLogMode(uint32_t mode) {
    s_.mode = mode;
    s_.started = false;
    s_.openFileName.clear();
    UpdateLogButton();
    UpdateLogControls();
}

void CPgLog::UpdateLogControls() {
    // SetLogMode may run without a window; onInitDialog and onSetActive bring the controls up to
    // date later.
    if (!hwnd_) return;
    // Only the link test's kind offers permanent logging.
    const int show = s_.kind > kMonitorLogKind ? win32::SW_SHOW : win32::SW_HIDE;
    for (win32::WORD c : {id::Permanent, id::PerSecond, id::PerMinute})
        win32::ShowWindow(item(c), show);
    const auto enable = [this](win32::WORD c, bool on) {
        win32::EnableWindow(item(c), on ? win32::TRUE : win32::FALSE);
    };
    enable(id::FileName, true);
    enable(id::Interval, s_.mode == AutomaticLog);
    enable(id::Comments, s_.mode == ManualLog);
    enable(id::PerSecond, s_.mode == PermanentLog);
    enable(id::PerMinute, s_.mode == PermanentLog);
}

// Copies the controls into the settings, then acts on what differs from the last accepted state.
// The interval and perMinute are stored even when the file is refused afterwards.
int CPgLog::ValidateLogSettings() {
    s_.perMinute = win32::IsDlgButtonChecked(hwnd_, id::PerMinute) == win32::BST_CHECKED;
    s_.interval = win32::GetDlgItemInt(hwnd_, id::Interval, nullptr, win32::FALSE);
    char text[kLogFileNameChars + 1] = {};
    win32::GetDlgItemText(hwnd_, id::FileName, text, sizeof text);
    const std::string name = text;
    if (s_.mode == NoLog) {
        // The end is queued only on the change to NoLog, so repeated calls do not ask for a second
        // end block. The file name in the edit is not looked at in this mode.
        if (s_.previousMode != NoLog) {
            s_.previousMode = NoLog;
            s_.pending |= pending::End;
        }
        return 1;
    }
    // After SetLogMode openFileName is empty, so "a.log" in the edit differs, the file is checked
    // and a header queued. The next call finds "a.log" on both sides and skips all of this.
    if (name != s_.openFileName) {
        // The old session ends in its own file, before the new one begins;
        // a session whose header is still to come never began.
        if (!s_.openFileName.empty() && !(s_.pending & pending::Header))
            WriteSessionEnd(host_, s_.kind, s_.openFileName);
        // Cleared before the check, so that a refusal leaves no file accepted and the next attempt
        // comes through here again.
        s_.openFileName.clear();
        s_.fileName = name;
        if (!CheckLogFile()) {
            win32::SetFocus(item(id::FileName));
            return 0;
        }
        s_.openFileName = name;
        s_.pending |= pending::Header;
        addName(name);
    }
    if (s_.mode != s_.previousMode) {
        s_.previousMode = s_.mode;
        s_.modeChanged = true;
    }
    return 1;
}

int CPgLog::CheckLogFile() {
    if (s_.started) return 1;
    LogFile file;
    // This creates a missing file, which then counts as Empty and raises no question.
    const OpenResult opened = file.OpenLogFile(s_.fileName);
    if (opened == OpenResult::Failed) {
        win32::MessageBox(hwnd_, host_.Text(kOpenFailed).c_str(), host_.appName().c_str(),
                          win32::MB_OK | win32::MB_ICONSTOP);
        return 0;
    }
    // The handle shares reading only; Truncate asks for write access and would fail while it is
    // open.
    file.CloseLogFile();
    if (opened == OpenResult::Empty) return 1;
    CMessageDlg ask(host_);
    ask.SetCaption(host_.Text(kFileCaption));
    ask.SetText(host_.Text(kOverwriteOrAppend));
    ask.SetIconKind(CMessageDlg::Exclamation);
    ask.SetButtonText(1, host_.Text(kCancelText));
    ask.SetButtonText(2, host_.Text(kOverwriteText));
    ask.SetButtonText(3, host_.Text(kAppendText));
    switch (ask.DoModal(hwnd_)) {
        case 1:
            return 0;
        case 2:
            LogFile::Truncate(s_.fileName);
            return 1;
        // Append (3) and a dialog closed without a button (0) both keep the contents.
        default:
            return 1;
    }
}

void CPgLog::ToggleLogging() {
    if (s_.started) {
        s_.started = false;
    } else {
        s_.started = true;
        // Validation reports only a different mode, so a restart in the same mode has to be
        // announced here.
        s_.modeChanged = true;
    }
}

void CPgLog::UpdateLogButton() {
    if (s_.mode == NoLog) {
        s_.buttonEnabled = false;
        // The old button text stays; only the enabled state changes.
        return;
    }
    s_.buttonEnabled = true;
    if (s_.mode == ManualLog) {
        s_.buttonText = host_.Text(kOnceText);
    } else if (s_.started) {
        s_.buttonText = host_.Text(kStopText);
        s_.pending |= pending::ResetStatistics;
    } else {
        s_.buttonText = host_.Text(kStartText);
    }
}

void CPgLog::ApplyLogButton(win32::HWND button, bool setText) {
    win32::EnableWindow(button, s_.buttonEnabled ? win32::TRUE : win32::FALSE);
    if (setText) win32::SetWindowText(button, s_.buttonText.c_str());
}

void CPgLog::setIcon(win32::HWND control, size_t icon) {
    win32::SendMessage(control, win32::STM_SETICON, reinterpret_cast<win32::WPARAM>(icons_[icon]),
                       0);
}

void CPgLog::UpdateLogIcon(win32::HWND iconControl) {
    if (s_.mode == NoLog) {
        setIcon(iconControl, IconOff);
    } else if (s_.blink) {
        // One written record shows for three calls: this one sets the icon and a count of 2, the
        // next two count down to 0 without touching it, and the fourth returns to IconOn unless
        // blink was set again.
        s_.blink = false;
        setIcon(iconControl, IconWritten);
        s_.blinkCount = 2;
    } else if (s_.blinkCount > 0) {
        --s_.blinkCount;
    } else {
        setIcon(iconControl, IconOn);
    }
}

void CPgLog::BrowseLogFile() {
    std::optional<std::string> picked =
        AskSaveFileName(host_, hwnd_, kBrowseTitle, kLogFiles, "log");
    if (!picked) return;
    std::string chosen = *picked;
    replaceAll(chosen, ".log.log", ".log");
    // Only the edit changes here; the settings take the name over in ValidateLogSettings.
    win32::SetDlgItemText(hwnd_, id::FileName, chosen.c_str());
}

}  // namespace monitor

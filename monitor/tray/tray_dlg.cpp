#include "monitor/tray/tray_dlg.h"

#include <cstring>

#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "monitor/display.h"
#include "monitor/poll.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/texts.h"
#include "platform/ui/shell.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr win32::UINT kHideSelf = win32::WM_APP + 1;
constexpr win32::UINT kFirstTickMs = 100, kTickMs = 1000;
constexpr win32::DWORD kResumeWaitMs = 3000;

bool textIsTrue(const Monitor& m, unsigned id) {
    return LoadText(m, id) == "TRUE";
}

// Icon ids by tray kind; 0 keeps the icon.
unsigned adapterIconOf(int kind) {
    static constexpr unsigned ids[] = {3001, 3002, 3003, 3004, 3005, 3005, 3006, 3007, 3008, 3009};
    return kind >= 0 && kind < 10 ? ids[kind] : 0;
}
unsigned modemIconOf(int kind) {
    static constexpr unsigned ids[] = {3041, 3042, 3043, 3044, 3045, 3045};
    return kind >= 0 && kind < 6 ? ids[kind] : 0;
}

bool windows9x(const Monitor& m) {
    return m.session.osType == OS_WIN95 || m.session.osType == OS_WIN98;
}

}  // namespace

CTrayDlg::CTrayDlg(Monitor& m, win32::UINT instanceMessage)
    : ui::Dialog(kTrayDialogId, m.resourceLibrary),
      m_(m),
      instanceMessage_(instanceMessage),
      openStatusAtStart_(m.switches.statusAtStart),
      editorThenQuit_(m.switches.editorThenQuit),
      certificationMenu_(textIsTrue(m, sid::CertificationMenu)),
      shortcutMenu_(textIsTrue(m, sid::ShortcutMenu)),
      noConfigPrompt_(textIsTrue(m, sid::NoConfigPrompt)) {
    m.card.apName.clear();
    m.stations.accessPoint().note.clear();
    m.card.rememberedBssid.fill(0);
    m.stations.InitStations();
}

win32::BOOL CTrayDlg::onInitDialog() {
    m_.mainWindow = hwnd_;
    std::string version;
    ownModemControl_ =
        !ReadRegValue(win32::HKEY_LOCAL_MACHINE, LoadText(m_, sid::ModemKey), "Version", version);
    // The first poll before the first tick.
    OpenSession(m_);
    PollCardStatus(m_);
    CloseSession(m_);
    adapterCount_ = windows9x(m_) ? -1 : m_.launcher.GetAdapterCount();
    StartTimer(kFirstTickMs);
    if (openStatusAtStart_) {
        openStatusAtStart_ = false;
        m_.windows.ShowStatusWindow();
    }
    // The dialog manager shows a modal dialog after this; the main window
    // stays out of sight.
    win32::PostMessage(hwnd_, kHideSelf, 0, 0);
    return win32::TRUE;
}

void CTrayDlg::StartTimer(win32::UINT ms) {
    if (win32::SetTimer(hwnd_, kTimerId, ms, nullptr)) return;
    win32::MessageBox(hwnd_, LoadText(m_, sid::ResourceFailed).c_str(), m_.appName.c_str(),
                      win32::MB_OK | win32::MB_ICONSTOP);
    quitCode_ = 1;
    win32::PostQuitMessage(1);
}

void CTrayDlg::OnTimer() {
    CardStatus& c = m_.card;
    // The timer is set again at the end: no tick runs inside another.
    win32::KillTimer(hwnd_, kTimerId);
    suspended_ = false;
    OpenSession(m_);
    PollCardStatus(m_);
    if (firstTick_) {
        firstTick_ = false;
        if (adapterCount_ > 1)
            win32::MessageBox(hwnd_, LoadText(m_, sid::SeveralAdapters).c_str(), m_.appName.c_str(),
                              win32::MB_OK);
    }
    // "/d": the editor once, then the end.
    if (editorThenQuit_) {
        m_.launcher.SendAppletCommand(0x100);
        win32::PostQuitMessage(0);
    } else if (modemStartTries_ > 0) {
        modemStartTries_ = m_.modem.CreateModemControl() ? 0 : modemStartTries_ - 1;
    }
    // The access point's name, while the card is joined or out of range.
    if (c.portStatus == 4 || c.portStatus == 5) {
        m_.stations.ApNameLookupStep();
    }
    CloseSession(m_);
    // The gateway modem.
    if (m_.stations.accessPoint().isModem) m_.modem.RequestStatus();
    m_.modem.UpdateModemState();
    m_.modem.ShowModemIcon();
    // The tip and the tray icon.
    ReplaceInBuffer(c.shortText, kShortTextBytes, "%Q", c.qualityText);
    UpdateTrayIcon();
    // The status window follows at once.
    if (m_.windows.StatusWindowOpen()) {
        const int changed = m_.windows.RefreshStatusText();
        if (changed == 1 || statusRefresh_ > 0) {
            m_.windows.RefreshMenus();
            if (changed != 1 && statusRefresh_ > 0) --statusRefresh_;
        }
    }
    if (!suspended_) StartTimer(kTickMs);
}

void CTrayDlg::UpdateTrayIcon() {
    const CardStatus& c = m_.card;
    std::string text = c.shortText;
    int kind = c.trayKind;
    const bool warned = c.warningWord0 || c.warningWord1 || c.monitorWarnings;
    if (warned && !(c.state >= 14 && c.state <= 18) && !(c.warningWord1 & 0x20)) {
        text += text::Warning;
        // Every fourth tick the icon turns to the exclamation mark.
        if (++warningTick_ > 3) {
            warningTick_ = 0;
            kind = kExclamationKind;
        }
    }
    SetTrayIcon(kind, text);
    noConfigPrompt();
}

void CTrayDlg::noConfigPrompt() {
    if (noConfigPrompt_) return;
    const bool notConfigured = (m_.card.warningWord1 & 0x2) != 0;
    // Once for each time the warning appears, not at every tick.
    const bool newly = notConfigured && !noConfigSeen_;
    noConfigSeen_ = notConfigured;
    if (!newly) return;
    if (m_.session.osType != OS_WINXP) {
        m_.launcher.SendAppletCommand(0x100);
        m_.launcher.AfterProfileChange();
    } else {
        showXpConfigMessage();
    }
}

void CTrayDlg::showXpConfigMessage() {
    std::string text = LoadText(m_, sid::XpNoConfig);
    std::string name = LoadText(m_, sid::Vendor);
    if (name.empty()) name = LoadText(m_, sid::ProductName);
    ReplaceInBuffer(text, kUnbounded, "$x$", name);
    win32::MessageBox(hwnd_, text.c_str(), m_.appName.c_str(), win32::MB_OK);
}

void CTrayDlg::setIcon(Icon& icon, win32::UINT id, win32::UINT message, int kind,
                       const std::string& text, win32::HICON kindIcon) {
    win32::NOTIFYICONDATAA data;
    data.hWnd = hwnd_;
    data.uID = id;
    data.uFlags = win32::NIF_MESSAGE | win32::NIF_ICON | win32::NIF_TIP;
    data.uCallbackMessage = message;
    if (kind < 0) {
        if (icon.shown && win32::Shell_NotifyIcon(win32::NIM_DELETE, &data)) icon.shown = false;
        return;
    }
    if (kindIcon) icon.handle = kindIcon;
    data.hIcon = icon.handle;
    std::string tip = LoadText(m_, sid::TipPrefix) + text::TipSeparator + text;
    if (tip.size() > kTipChars) tip.resize(kTipChars);
    std::memcpy(data.szTip, tip.c_str(), tip.size() + 1);
    if (!icon.shown)
        icon.shown = win32::Shell_NotifyIcon(win32::NIM_ADD, &data) != 0;
    else
        win32::Shell_NotifyIcon(win32::NIM_MODIFY, &data);
}

void CTrayDlg::SetTrayIcon(int kind, const std::string& text) {
    win32::HICON h = nullptr;
    if (kind == kExclamationKind)
        h = win32::LoadIcon(nullptr, win32::IDI_EXCLAMATION);
    else if (unsigned id = adapterIconOf(kind))
        h = LoadIconRes(m_, id);
    setIcon(adapterIcon_, kAdapterIconId, kAdapterIconMessage, kind, text, h);
}

void CTrayDlg::SetModemIcon(int kind, const std::string& text) {
    const unsigned id = modemIconOf(kind);
    setIcon(modemIcon_, kModemIconId, kModemIconMessage, kind, text,
            id ? LoadIconRes(m_, id) : nullptr);
}

void CTrayDlg::refreshStatusWindow() {
    if (!m_.windows.StatusWindowOpen()) return;
    m_.windows.RefreshStatusText();
    m_.windows.RefreshMenus();
}

bool CTrayDlg::OnCommand(win32::WORD id) {
    using namespace cmd;
    auto radio = [&](bool on) {
        m_.launcher.SetRadio(on);
        if (m_.windows.StatusWindowOpen()) statusRefresh_ = 2;
    };
    switch (id) {
        case Certification:
            win32::KillTimer(hwnd_, kTimerId);
            m_.windows.CCertDlg();
            StartTimer(kTickMs);
            return true;
        case Shortcut:
            m_.launcher.CreateStartupShortcut();
            return true;
        case ModemConnect:
            m_.modem.RequestConnect();
            return true;
        case ModemDisconnect:
            m_.modem.RequestDisconnect();
            return true;
        case Quit:
        case CloseWindow:
            endDialog(win32::IDOK);
            return true;
        case StatusWindow:
            m_.windows.ShowStatusWindow();
            return true;
        case HelpStatus:
        case HelpTray:
            OpenHelp("index.htm", 0x21000);
            return true;
        case VersionStatus:
        case VersionTray:
            m_.windows.ShowVersionDialog();
            return true;
        case RadioOnTray:
        case RadioOnStatus:
            radio(true);
            return true;
        case RadioOffTray:
        case RadioOffStatus:
            radio(false);
            return true;
        case EditorTray:
        case EditorStatus:
            if (m_.session.osType != OS_WINXP) {
                m_.launcher.SendAppletCommand(0x100);
                refreshStatusWindow();
                m_.launcher.AfterProfileChange();
            } else if (!m_.launcher.OpenWirelessProperties()) {
                showXpConfigMessage();
            }
            return true;
        case ZeroConfigOff:
            m_.launcher.ZeroConfigService(3);
            refreshStatusWindow();
            return true;
        case ZeroConfigOn:
            m_.launcher.ZeroConfigService(2);
            refreshStatusWindow();
            return true;
        default:
            break;
    }
    if (id >= FirstProfile && id <= LastProfile) {
        m_.launcher.SendAppletCommand(0x200u + (id - FirstProfile));
        refreshStatusWindow();
        m_.launcher.AfterProfileChange();
        return true;
    }
    return false;
}

void CTrayDlg::OnPower(win32::WPARAM event) {
    switch (event) {
        case win32::PBT_APMQUERYSUSPEND:
            suspended_ = true;
            win32::KillTimer(hwnd_, kTimerId);
            AbortSession(m_);
            break;
        case win32::PBT_APMQUERYSUSPENDFAILED:
        case win32::PBT_APMRESUMECRITICAL:
        case win32::PBT_APMRESUMEAUTOMATIC:
            suspended_ = false;
            StartTimer(kTickMs);
            break;
        case win32::PBT_APMRESUMESUSPEND:
            suspended_ = false;
            win32::Sleep(kResumeWaitMs);
            StartTimer(kTickMs);
            break;
        default:
            break;
    }
}

void CTrayDlg::OnDestroy() {
    // The status window has no owner to take it along; its own destruction
    // saves where it stood.
    m_.windows.DestroyStatusWindow();
    m_.modem.DestroyModemControl();
    win32::KillTimer(hwnd_, kTimerId);
    SetTrayIcon(-1, {});
    SetModemIcon(-1, {});
    CloseSession(m_);
    win32::WinHelp(hwnd_, helpFile_.c_str(), win32::HELP_QUIT, 0);
    m_.mainWindow = nullptr;
}

win32::LRESULT CTrayDlg::windowProc(win32::UINT message, win32::WPARAM wParam,
                                    win32::LPARAM lParam) {
    if (instanceMessage_ && message == instanceMessage_ && wParam == kInstanceCommandWParam) {
        if (lParam == 1)
            win32::PostMessage(hwnd_, win32::WM_COMMAND, cmd::StatusWindow, 0);
        else if (lParam == 2)
            win32::PostMessage(hwnd_, win32::WM_COMMAND, cmd::EditorTray, 0);
        else if (lParam == 3)
            win32::PostQuitMessage(0);
        return Dialog::windowProc(message, wParam, lParam);
    }
    switch (message) {
        case kHideSelf:
            win32::ShowWindow(hwnd_, win32::SW_HIDE);
            return 0;
        case win32::WM_TIMER:
            if (wParam == kTimerId) OnTimer();
            return 0;
        case win32::WM_POWERBROADCAST:
            OnPower(wParam);
            return win32::TRUE;
        case kAdapterIconMessage:
            if (lParam == win32::WM_LBUTTONUP)
                m_.windows.ShowStatusWindow();
            else if (lParam == win32::WM_RBUTTONUP)
                ShowTrayMenu();
            return 0;
        case kModemIconMessage:
            if (lParam == win32::WM_LBUTTONUP) m_.windows.ShowStatusWindow();
            return 0;
        case win32::WM_COMMAND:
            OnCommand(win32::LOWORD(wParam));
            break;
        case win32::WM_DESTROY:
            OnDestroy();
            break;
        default:
            break;
    }
    return Dialog::windowProc(message, wParam, lParam);
}

int RunTrayWindow(Monitor& m, win32::UINT instanceMessage) {
    CTrayDlg dialog(m, instanceMessage);
    dialog.doModal();
    return dialog.quitCode();
}

}  // namespace monitor

/*
 * Drives the monitor from a hidden dialog whose timer is set anew after each tick. A tick opens
 * the session, polls the card and closes the session again, then brings the modem, the tray icon
 * and an open status window up to date from the shared card state. Icon clicks, menu commands,
 * power events and requests from a second start arrive in windowProc and are handed to the same
 * areas of the host. onInitDialog registers the window with the host and polls once before the
 * first tick; OnDestroy takes down the windows, icons, timer and session in turn.
 */
#include "monitor/tray/tray_dlg.h"

#include <cstring>

#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "monitor/display.h"
#include "monitor/texts.h"
#include "platform/ui/shell.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr win32::UINT kHideSelf = win32::WM_APP + 1;
// The second is counted from the end of one tick to the start of the next, because OnTimer sets
// the timer last.
constexpr win32::UINT kFirstTickMs = 100, kTickMs = 1000;
constexpr win32::DWORD kResumeWaitMs = 3000;

// Icon ids by tray kind; 0 keeps the icon.
unsigned adapterIconOf(int kind) {
    // Kinds 4 and 5 share icon 3005, so from kind 6 on the id is 3000 plus the kind.
    static constexpr unsigned ids[] = {3001, 3002, 3003, 3004, 3005, 3005, 3006, 3007, 3008, 3009};
    return kind >= 0 && kind < 10 ? ids[kind] : 0;
}
unsigned modemIconOf(int kind) {
    static constexpr unsigned ids[] = {3041, 3042, 3043, 3044, 3045, 3045};
    return kind >= 0 && kind < 6 ? ids[kind] : 0;
}

bool windows9x(const TrayHost& host) {
    return host.osType() == OS_WIN95 || host.osType() == OS_WIN98;
}

}  // namespace

CTrayDlg::CTrayDlg(TrayHost& host, win32::UINT instanceMessage)
    : ui::Dialog(kTrayDialogId, host.resourceLibrary()),
      host_(host),
      instanceMessage_(instanceMessage),
      openStatusAtStart_(host.statusAtStart()),
      editorThenQuit_(host.editorThenQuit()),
      certificationMenu_(host.TextIsTrue(sid::CertificationMenu)),
      shortcutMenu_(host.TextIsTrue(sid::ShortcutMenu)),
      noConfigPrompt_(host.TextIsTrue(sid::NoConfigPrompt)) {
    // Cleared before the window exists, so that the first poll in onInitDialog meets no name, note
    // or address left from before.
    host.card().apName.clear();
    host.stations().accessPoint().note.clear();
    host.card().rememberedBssid.fill(0);
    host.stations().InitStations();
}

win32::BOOL CTrayDlg::onInitDialog() {
    host_.SetMainWindow(hwnd_);
    std::string version;
    // The monitor controls the modem itself only if no Version value can be read under the modem's
    // key; otherwise ShowTrayMenu removes the modem popup.
    ownModemControl_ =
        !ReadRegValue(win32::HKEY_LOCAL_MACHINE, host_.Text(sid::ModemKey), "Version", version);
    // The first poll before the first tick.
    host_.session().OpenSession();
    host_.PollCardStatus();
    host_.session().CloseSession();
    // On Windows 95 and 98 the adapters are not counted; -1 keeps the first tick's "more than one"
    // test false.
    adapterCount_ = windows9x(host_) ? -1 : host_.launcher().GetAdapterCount();
    StartTimer(kFirstTickMs);
    if (openStatusAtStart_) {
        openStatusAtStart_ = false;
        host_.windows().ShowStatusWindow();
    }
    // The dialog manager shows a modal dialog after this; the main window
    // stays out of sight.
    win32::PostMessage(hwnd_, kHideSelf, 0, 0);
    return win32::TRUE;
}

// Setting the timer while it runs replaces it, since window and id are the same, so callers need
// not stop it first. On failure the box comes before the quit is posted, because a waiting WM_QUIT
// would close the box at once.
void CTrayDlg::StartTimer(win32::UINT ms) {
    if (win32::SetTimer(hwnd_, kTimerId, ms, nullptr)) return;
    win32::MessageBox(hwnd_, host_.Text(sid::ResourceFailed).c_str(), host_.appName().c_str(),
                      win32::MB_OK | win32::MB_ICONSTOP);
    quitCode_ = 1;
    win32::PostQuitMessage(1);
}

void CTrayDlg::OnTimer() {
    CardStatus& c = host_.card();
    // The timer is set again at the end: no tick runs inside another.
    win32::KillTimer(hwnd_, kTimerId);
    // Cleared at the start so that the test at the end sees only a suspend request that arrived
    // during this tick, for instance while a message box was pumping messages.
    suspended_ = false;
    host_.session().OpenSession();
    host_.PollCardStatus();
    if (firstTick_) {
        // Cleared before the box opens: the box runs a message loop, and a tick let in by it must
        // not show the box again.
        firstTick_ = false;
        if (adapterCount_ > 1)
            win32::MessageBox(hwnd_, host_.Text(sid::SeveralAdapters).c_str(),
                              host_.appName().c_str(), win32::MB_OK);
    }
    // "/d": the editor once, then the end.
    if (editorThenQuit_) {
        // The quit is only posted, so the rest of this tick still runs before the modal loop ends.
        host_.launcher().SendAppletCommand(0x100);
        win32::PostQuitMessage(0);
    } else if (modemStartTries_ > 0) {
        // One try a tick: success sets the count to 0, and failures take it 3, 2, 1, 0, after
        // which no more are made.
        modemStartTries_ = host_.modem().CreateModemControl() ? 0 : modemStartTries_ - 1;
    }
    // The access point's name, while the card is joined or out of range.
    if (c.portStatus == 4 || c.portStatus == 5) {
        host_.stations().ApNameLookupStep();
    }
    host_.session().CloseSession();
    // The gateway modem.
    if (host_.stations().accessPoint().isModem) host_.modem().RequestStatus();
    host_.modem().UpdateModemState();
    host_.modem().ShowModemIcon();
    // The tip and the tray icon.
    ReplaceInBuffer(c.shortText, kShortTextBytes, "%Q", c.qualityText);
    // Comes after the placeholder is filled in, because the tip is copied from shortText.
    UpdateTrayIcon();
    // The status window follows at once.
    if (host_.windows().StatusWindowOpen()) {
        const int changed = host_.windows().RefreshStatusText();
        // After a radio command statusRefresh_ is 2, so the menus are rebuilt on two further ticks
        // even if the text stays the same. A tick with changed text rebuilds them without using up
        // the count.
        if (changed == 1 || statusRefresh_ > 0) {
            host_.windows().RefreshMenus();
            if (changed != 1 && statusRefresh_ > 0) --statusRefresh_;
        }
    }
    // A suspend during the tick leaves the timer off; the resume events in OnPower set it again.
    if (!suspended_) StartTimer(kTickMs);
}

void CTrayDlg::UpdateTrayIcon() {
    const CardStatus& c = host_.card();
    std::string text = c.shortText;
    int kind = c.trayKind;
    // The warning is held back in states 14 to 18 and while bit 0x20 of warningWord1 is set,
    // whatever other warnings stand.
    const bool warned = c.warningWord0 || c.warningWord1 || c.monitorWarnings;
    if (warned && !(c.state >= 14 && c.state <= 18) && !(c.warningWord1 & 0x20)) {
        text += text::Warning;
        // Every fourth tick the icon turns to the exclamation mark.
        if (++warningTick_ > 3) {
            // The count runs 1, 2, 3, and 4 passes the test. Calls without a warning leave it
            // where it was, and the next call returns to the card's own icon.
            warningTick_ = 0;
            kind = kExclamationKind;
        }
    }
    SetTrayIcon(kind, text);
    noConfigPrompt();
}

void CTrayDlg::noConfigPrompt() {
    // A true text in the resource library turns the prompt off altogether.
    if (noConfigPrompt_) return;
    const bool notConfigured = (host_.card().warningWord1 & 0x2) != 0;
    // Once for each time the warning appears, not at every tick.
    const bool newly = notConfigured && !noConfigSeen_;
    // Stored before anything is shown, because the message box pumps messages and a tick inside it
    // would prompt again. Storing the cleared state too lets a later warning prompt anew.
    noConfigSeen_ = notConfigured;
    if (!newly) return;
    if (host_.osType() != OS_WINXP) {
        host_.launcher().SendAppletCommand(0x100);
        host_.launcher().AfterProfileChange();
    } else {
        showXpConfigMessage();
    }
}

// Used for the missing configuration on XP and when the wireless properties cannot be opened from
// the menu. The vendor stands for "$x$", or the product name if the vendor text is empty.
void CTrayDlg::showXpConfigMessage() {
    std::string text = host_.Text(sid::XpNoConfig);
    std::string name = host_.Text(sid::Vendor);
    if (name.empty()) name = host_.Text(sid::ProductName);
    ReplaceInBuffer(text, kUnbounded, "$x$", name);
    win32::MessageBox(hwnd_, text.c_str(), host_.appName().c_str(), win32::MB_OK);
}

// Shared by both tray icons: a negative kind removes the icon, any other adds it or changes it. A
// null kindIcon keeps the picture shown before.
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
    std::string tip = host_.Text(sid::TipPrefix) + text::TipSeparator + text;
    // Cut before the copy, which writes the text and its terminating zero, at most kTipChars + 1
    // bytes.
    if (tip.size() > kTipChars) tip.resize(kTipChars);
    std::memcpy(data.szTip, tip.c_str(), tip.size() + 1);
    // shown follows the shell's answer, so an add that failed is tried again at the next call
    // instead of becoming a modify of an icon that is not there.
    if (!icon.shown)
        icon.shown = win32::Shell_NotifyIcon(win32::NIM_ADD, &data) != 0;
    else
        win32::Shell_NotifyIcon(win32::NIM_MODIFY, &data);
}

void CTrayDlg::SetTrayIcon(int kind, const std::string& text) {
    win32::HICON h = nullptr;
    // The exclamation mark is a system icon and is loaded without a module; the others come from
    // the host by id.
    if (kind == kExclamationKind)
        h = win32::LoadIcon(nullptr, win32::IDI_EXCLAMATION);
    else if (unsigned id = adapterIconOf(kind))
        h = host_.Icon(id);
    setIcon(adapterIcon_, kAdapterIconId, kAdapterIconMessage, kind, text, h);
}

void CTrayDlg::SetModemIcon(int kind, const std::string& text) {
    const unsigned id = modemIconOf(kind);
    setIcon(modemIcon_, kModemIconId, kModemIconMessage, kind, text, id ? host_.Icon(id) : nullptr);
}

// Unlike the tick, this rebuilds the menus whether or not the text changed.
void CTrayDlg::refreshStatusWindow() {
    if (!host_.windows().StatusWindowOpen()) return;
    host_.windows().RefreshStatusText();
    host_.windows().RefreshMenus();
}

bool CTrayDlg::OnCommand(win32::WORD id) {
    using namespace cmd;
    auto radio = [&](bool on) {
        host_.launcher().SetRadio(on);
        if (host_.windows().StatusWindowOpen()) statusRefresh_ = 2;
    };
    switch (id) {
        case Certification:
            // No tick polls the card while CCertDlg has control; the timer is set again when it
            // returns.
            win32::KillTimer(hwnd_, kTimerId);
            host_.windows().CCertDlg();
            StartTimer(kTickMs);
            return true;
        case Shortcut:
            host_.launcher().CreateStartupShortcut();
            return true;
        case ModemConnect:
            host_.modem().RequestConnect();
            return true;
        case ModemDisconnect:
            host_.modem().RequestDisconnect();
            return true;
        case Quit:
        case CloseWindow:
            // Ends doModal in RunTrayWindow. onCancel is empty, so Escape does not lead here.
            endDialog(win32::IDOK);
            return true;
        case StatusWindow:
            host_.windows().ShowStatusWindow();
            return true;
        case HelpStatus:
        case HelpTray:
            OpenHelp("index.htm", 0x21000);
            return true;
        case VersionStatus:
        case VersionTray:
            host_.windows().ShowVersionDialog();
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
            // XP has no applet call here: the system's wireless properties open instead, with the
            // message box if that fails.
            if (host_.osType() != OS_WINXP) {
                host_.launcher().SendAppletCommand(0x100);
                refreshStatusWindow();
                host_.launcher().AfterProfileChange();
            } else if (!host_.launcher().OpenWirelessProperties()) {
                showXpConfigMessage();
            }
            return true;
        case ZeroConfigOff:
            host_.launcher().ZeroConfigService(3);
            refreshStatusWindow();
            return true;
        case ZeroConfigOn:
            host_.launcher().ZeroConfigService(2);
            refreshStatusWindow();
            return true;
        default:
            break;
    }
    if (id >= FirstProfile && id <= LastProfile) {
        // The command carries the profile's place in the list: the first sends 0x200, the third
        // 0x202.
        host_.launcher().SendAppletCommand(0x200u + (id - FirstProfile));
        refreshStatusWindow();
        host_.launcher().AfterProfileChange();
        return true;
    }
    return false;
}

void CTrayDlg::OnPower(win32::WPARAM event) {
    switch (event) {
        case win32::PBT_APMQUERYSUSPEND:
            // Killing the timer stops the next tick, and the flag stops a tick already under way
            // from setting it again.
            suspended_ = true;
            win32::KillTimer(hwnd_, kTimerId);
            host_.session().AbortSession();
            break;
        case win32::PBT_APMQUERYSUSPENDFAILED:
        case win32::PBT_APMRESUMECRITICAL:
        case win32::PBT_APMRESUMEAUTOMATIC:
            suspended_ = false;
            StartTimer(kTickMs);
            break;
        case win32::PBT_APMRESUMESUSPEND:
            suspended_ = false;
            // Holds up this window's thread before polling resumes. If an automatic resume has
            // already set the timer, StartTimer replaces it and one timer runs.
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
    host_.windows().DestroyStatusWindow();
    host_.modem().DestroyModemControl();
    win32::KillTimer(hwnd_, kTimerId);
    // Kind -1 removes the icon. This must happen while the window exists, because the shell knows
    // the icon by window and id.
    SetTrayIcon(-1, {});
    SetModemIcon(-1, {});
    host_.session().CloseSession();
    win32::WinHelp(hwnd_, helpFile_.c_str(), win32::HELP_QUIT, 0);
    host_.SetMainWindow(nullptr);
}

win32::LRESULT CTrayDlg::windowProc(win32::UINT message, win32::WPARAM wParam,
                                    win32::LPARAM lParam) {
    // An instanceMessage_ of 0 switches this off; without that test message 0, WM_NULL, could
    // match.
    if (instanceMessage_ && message == instanceMessage_ && wParam == kInstanceCommandWParam) {
        // The first two requests are posted as menu commands, so a sender that waits for the
        // answer is not held until the window or editor is done.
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
            // TRUE grants a suspend request.
            return win32::TRUE;
        case kAdapterIconMessage:
            // The shell passes the mouse message in lParam; acting on button-up gives one action
            // for a click.
            if (lParam == win32::WM_LBUTTONUP)
                host_.windows().ShowStatusWindow();
            else if (lParam == win32::WM_RBUTTONUP)
                ShowTrayMenu();
            return 0;
        case kModemIconMessage:
            if (lParam == win32::WM_LBUTTONUP) host_.windows().ShowStatusWindow();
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

int RunTrayWindow(TrayHost& host, win32::UINT instanceMessage) {
    CTrayDlg dialog(host, instanceMessage);
    dialog.doModal();
    return dialog.quitCode();
}

}  // namespace monitor

/*
 * Runs the status window, a dialog that shows the card's state as text, pictures and a warning
 * strip, and offers menus and a profile list. onInitDialog measures the layout, places the window
 * and notes the menu captions, and these must be there before RefreshStatusText and RefreshMenus
 * run. Those two read the host and the profile source anew on every call and touch texts and
 * layout just where something changed. Commands come in through windowProc and OnCommand; many are
 * passed on to the main window. The last position is noted while the window moves and stored when
 * it is destroyed.
 */
#include "monitor/status/status_dlg.h"

#include <algorithm>

#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "monitor/display.h"
#include "monitor/main_window.h"
#include "monitor/resources.h"
#include "monitor/texts.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"

namespace monitor {

namespace {

constexpr win32::WORD kStatusDialogId = 1016;
constexpr unsigned kStatusMenuId = 139, kBigIcon = 3000;
constexpr int kGroup = 1002, kStrip = 1003, kText = 1004, kSignal = 1015, kSignalLabel = 1017,
              kCombo = 1019, kPictureLeft = 1025, kPictureMiddle = 1214, kPictureRight = 1215,
              kComboLabel = 1035, kHelp = 1033, kOk = 2;
// The window and the group box grow by 50 and the strip by 40 while a warning shows; the buttons
// move down by the same 50.
constexpr int kWindowGrowth = 50, kStripGrowth = 40;
constexpr unsigned kNoLinkTestSwitch = 1510, kNoSiteMonitorSwitch = 1511;
constexpr unsigned kWarningHead = 4011;
constexpr unsigned kZeroConfigOn = 2606, kZeroConfigOff = 2607;
constexpr const char* kPosX = "Pos_x";
constexpr const char* kPosY = "Pos_y";
constexpr const char* kHelpTopic = "cs_stat.htm";
constexpr win32::UINT kHelpContext = 0x21000;
// The values index menuTexts_, so their order must be that of the popups in the menu resource.
enum Popup { File, Actions, Advanced, HelpMenu };

win32::UINT stateHelpContext(int state) {
    static constexpr win32::UINT contexts[32] = {
        0x21001, 0x21002, 0x21005, 0x21013, 0x21011, 0x21008, 0x21009, 0x21012,
        0x21010, 0x21030, 0x21031, 0x21030, 0x21006, 0x21007, 0x21000, 0x21000,
        0x21000, 0x21000, 0x21000, 0x21015, 0x21014, 0x21016, 0x21000, 0x21017,
        0x21018, 0x21019, 0x21020, 0x21021, 0x21022, 0x21023, 0x21024, 0x21025};
    // A state outside 0 to 31 gets the general help page. The table does not run in order, so a
    // new state needs its own entry: state 2, for example, gives 0x21005.
    return state >= 0 && state < 32 ? contexts[state] : kHelpContext;
}

// The first message of the strip that applies, 0 for none.
unsigned warningText(uint16_t w0, uint16_t w1, uint16_t own) {
    // The order of the tests is the priority: a word of 0x0003 has both low bits set and gives
    // 4002, not 4001.
    if (w0 & 0x0002) return 4002;
    if (w0 & 0x0001) return 4001;
    if (w1 & 0x0001) return 4003;
    // The masks leave out the low bits, three in w0 and six in w1, so that those do not end up in
    // the general message: 0x0004 alone in w0 passes this line.
    if ((w0 & 0xFFF8) || (w1 & 0xFFC0)) return 4000;
    if (own & 0x0008) return 4007;
    return 0;
}

// A stored position as a signed number; missing or -1 is 0.
int storedCoordinate(const StatusHost& host, const char* name) {
    uint32_t v = 0;
    if (!ReadRegDword(win32::HKEY_LOCAL_MACHINE, host.Text(sid::MonitorKey), name, v)) return 0;
    // The registry holds an unsigned number; the cast gives back a negative coordinate, such as
    // 0xFFFFFFF6 for -10, which the caller then limits to the screen.
    const auto s = static_cast<int32_t>(v);
    return s == -1 ? 0 : s;
}

}  // namespace

// Both references are kept for the dialog's whole life, so the host and the profile source must
// outlive it.
CStatusDlg::CStatusDlg(StatusHost& host, ProfileSource& profiles)
    : ui::Dialog(kStatusDialogId, host.resourceLibrary()), host_(host), profiles_(profiles) {}

CStatusDlg::Box CStatusDlg::boxOf(int id) const {
    // GetWindowRect answers in screen coordinates, while moving a control takes the parent's
    // client coordinates; that is why the corner is converted. Width and height are the same in
    // both.
    win32::RECT r{};
    win32::GetWindowRect(item(id), &r);
    win32::POINT at{r.left, r.top};
    win32::ScreenToClient(hwnd_, &at);
    return {at.x, at.y, r.right - r.left, r.bottom - r.top};
}

void CStatusDlg::place(int id, const Box& b, int dy, int dh) {
    // The offsets are added to the box passed in and not to where the control is now, so repeated
    // calls cannot add up.
    win32::MoveWindow(item(id), b.x, b.y + dy, b.cx, b.cy + dh, win32::TRUE);
}

win32::HMENU CStatusDlg::popupNamed(int index) const {
    // A popup is looked up by its caption, since its place in the bar need not be fixed. The
    // result is null when there is none, and callers then skip their part.
    win32::HMENU bar = win32::GetMenu(hwnd_);
    const int at = PopupPosition(bar, menuTexts_[static_cast<size_t>(index)]);
    return at < 0 ? nullptr : win32::GetSubMenu(bar, at);
}

win32::BOOL CStatusDlg::onInitDialog() {
    // The caption: the vendor's tip prefix and the product name.
    const std::string vendor = host_.Text(sid::Vendor);
    const std::string caption =
        host_.Text(sid::TipPrefix) + " " + (vendor.empty() ? host_.Text(sid::ProductName) : vendor);
    win32::SetWindowText(hwnd_, caption.c_str());
    // The window's size as created, for the warning strip to grow from.
    win32::RECT r{};
    // All sizes are taken here, before the first RefreshStatusText: that call may already show the
    // strip, and a layout measured afterwards would include the growth.
    win32::GetWindowRect(hwnd_, &r);
    window_ = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    group_ = boxOf(kGroup);
    strip_ = boxOf(kStrip);
    ok_ = boxOf(kOk);
    help_ = boxOf(kHelp);
    // Kept on the screen: a stored position off it would hide the window for good.
    const int width = win32::GetSystemMetrics(win32::SM_CXSCREEN);
    const int height = win32::GetSystemMetrics(win32::SM_CYSCREEN);
    // The inner max keeps the upper limit from falling below 0 when the window is larger than the
    // screen, as std::clamp needs its limits in order. With a screen 800 wide and a window of 300,
    // a stored 700 becomes 500.
    const int x = std::clamp(storedCoordinate(host_, kPosX), 0, std::max(0, width - window_.cx));
    const int y = std::clamp(storedCoordinate(host_, kPosY), 0, std::max(0, height - window_.cy));
    win32::SetWindowPos(hwnd_, nullptr, x, y, 0, 0,
                        win32::SWP_NOSIZE | win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
    // Filled here so that savePosition has a real position even if the user never moves the
    // window.
    win32::GetWindowRect(hwnd_, &lastRect_);
    if (win32::HICON big = host_.Icon(kBigIcon))
        send(win32::WM_SETICON, win32::ICON_BIG, reinterpret_cast<win32::LPARAM>(big));
    anim_.AttachIcons(hwnd_, kPictureLeft, kPictureMiddle, kPictureRight, 2);
    // 5 first: the popups are found by these texts from here on.
    if (win32::HMENU fresh = host_.Menu(kStatusMenuId)) {
        for (int i = 0; i < 4; ++i) {
            char text[128] = {};
            win32::GetMenuString(fresh, static_cast<win32::UINT>(i), text, sizeof text,
                                 win32::MF_BYPOSITION);
            menuTexts_[static_cast<size_t>(i)] = text;
        }
        win32::DestroyMenu(fresh);
    }
    // The tool sheets the resource library switches off leave the menu.
    if (win32::HMENU advanced = popupNamed(Advanced)) {
        // The items are removed once for the life of the window. Later calls that enable them by
        // command find nothing and change nothing.
        if (host_.TextIsTrue(kNoLinkTestSwitch))
            win32::DeleteMenu(advanced, cmd::LinkTest, win32::MF_BYCOMMAND);
        if (host_.TextIsTrue(kNoSiteMonitorSwitch))
            win32::DeleteMenu(advanced, cmd::SiteMonitor, win32::MF_BYCOMMAND);
    }
    if (host_.osType() == OS_WINXP) {
        win32::ShowWindow(item(kCombo), win32::SW_HIDE);
        win32::ShowWindow(item(kComboLabel), win32::SW_HIDE);
    } else if (win32::HMENU file = popupNamed(File)) {
        // Only XP has the wireless service.
        win32::DeleteMenu(file, cmd::ZeroConfigOff, win32::MF_BYCOMMAND);
    }
    // The result can be dropped here because RefreshMenus follows in any case.
    RefreshStatusText();
    RefreshMenus();
    return win32::TRUE;
}

// Brings text, strip and pictures up to date and returns 1 when something the menus depend on has
// changed since the last call, so that the caller can refresh them just then.
int CStatusDlg::RefreshStatusText() {
    const CardStatus& c = host_.card();
    // One pass over the template; names from the air are never rescanned.
    std::string text = c.longText;
    const std::string channel = ChannelText(c);
    ReplacePlaceholders(text, kLongTextBytes,
                        {{"%N", c.networkName},
                         {"%D", c.desiredName},
                         {"%Q", c.qualityText},
                         {"%A", c.apName},
                         {"%C", channel},
                         {"%E", c.encryptionText}});
    text += "\n";
    text += host_.modemStatusText();
    UpdateWarningStrip();
    // The text is set only when it changed, so that it does not flicker.
    char shown[kLongTextBytes + 160] = {};
    // The buffer must hold the whole text: a copy cut short would differ from it on every call,
    // and the text would be set again each time.
    win32::GetWindowText(item(kText), shown, sizeof shown);
    if (text != shown) win32::SetWindowText(item(kText), text.c_str());
    anim_.Animate(host_, host_.accessPoint(), c.trayKind, c.qualityClass);
    // The level bars only for a link that has levels.
    if (c.trayKind < 4) {
        win32::ShowWindow(item(kSignal), win32::SW_HIDE);
        win32::ShowWindow(item(kSignalLabel), win32::SW_HIDE);
    } else {
        if (c.trayKind != shownKind_) {
            shownKind_ = c.trayKind;
            // Kinds 4 and 5 share picture 3005, 6 to 9 have 3006 to 3009. Any higher kind gives 0,
            // and the picture shown before stays.
            const unsigned id = c.trayKind <= 5 ? 3005 : c.trayKind <= 9 ? 3000 + c.trayKind : 0;
            win32::HWND signal = item(kSignal);
            if (win32::HICON h = id ? host_.Icon(id) : nullptr) {
                win32::SetWindowPos(signal, nullptr, 0, 0, 32, 32,
                                    win32::SWP_NOMOVE | win32::SWP_NOZORDER);
                win32::SendMessage(signal, win32::STM_SETICON, reinterpret_cast<win32::WPARAM>(h),
                                   0);
                // Set after the icon, since a static control can take on the size of the icon it
                // is given.
                win32::SetWindowPos(signal, nullptr, 0, 0, 37, 64,
                                    win32::SWP_NOMOVE | win32::SWP_NOZORDER);
                win32::InvalidateRect(signal, nullptr, win32::TRUE);
            }
        }
        win32::ShowWindow(item(kSignal), win32::SW_SHOW);
        win32::ShowWindow(item(kSignalLabel), win32::SW_SHOW);
    }
    // 6, and what the menus show besides.
    const bool radio = RadioEnabled(host_.card()) != 0;
    // These are the values RefreshMenus and its helpers test to enable or swap items; a new
    // condition there needs a new term here. The profile list and the state of the wireless
    // service are not compared. seenOnce_ makes the first call report a change.
    const bool changed = !seenOnce_ || linkTest_ != host_.linkTestAllowed() ||
                         siteMonitor_ != host_.siteMonitorAllowed() || radio_ != radio ||
                         statusSeen_ != c.statusSeen || state_ != c.state ||
                         apAnswers_ != host_.accessPoint().answers;
    // The values are noted on every call, so a change is reported once; a caller that ignores the
    // result does not get it again.
    seenOnce_ = true;
    linkTest_ = host_.linkTestAllowed();
    siteMonitor_ = host_.siteMonitorAllowed();
    radio_ = radio;
    statusSeen_ = c.statusSeen;
    state_ = c.state;
    apAnswers_ = host_.accessPoint().answers;
    return changed ? 1 : 0;
}

void CStatusDlg::UpdateWarningStrip() {
    const CardStatus& c = host_.card();
    const bool warned = c.warningWord0 || c.warningWord1 || c.monitorWarnings;
    // States 15 to 18 and bit 0x0020 of the second word suppress the strip, whatever else is set.
    const bool applies = warned && !(c.state >= 15 && c.state <= 18) && !(c.warningWord1 & 0x0020);
    if (!applies) {
        // stripShown_ keeps this from running on every refresh. shownWarnings_ keeps its value, as
        // the hidden strip still has the text that goes with it.
        if (stripShown_) {
            // Back to the layout of creation.
            stripShown_ = false;
            win32::SetWindowPos(hwnd_, nullptr, 0, 0, window_.cx, window_.cy,
                                win32::SWP_NOMOVE | win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
            place(kGroup, group_, 0, 0);
            place(kStrip, strip_, 0, 0);
            place(kOk, ok_, 0, 0);
            place(kHelp, help_, 0, 0);
            win32::ShowWindow(item(kStrip), win32::SW_HIDE);
        }
        return;
    }
    // From the remembered layout, so that it grows once, not every second.
    if (!stripShown_) {
        stripShown_ = true;
        // SWP_NOMOVE leaves the window where the user put it; just the height changes, from the
        // size measured at creation.
        win32::SetWindowPos(hwnd_, nullptr, 0, 0, window_.cx, window_.cy + kWindowGrowth,
                            win32::SWP_NOMOVE | win32::SWP_NOZORDER | win32::SWP_NOACTIVATE);
        place(kGroup, group_, 0, kWindowGrowth);
        place(kStrip, strip_, 0, kStripGrowth);
        place(kOk, ok_, kWindowGrowth, 0);
        place(kHelp, help_, kWindowGrowth, 0);
        win32::ShowWindow(item(kStrip), win32::SW_SHOW);
    }
    const std::array<uint16_t, 3> words = {c.warningWord0, c.warningWord1, c.monitorWarnings};
    // The strip is written when one of the three words changes. A set of words without a message
    // of its own leaves the text as it was.
    if (words == shownWarnings_) return;
    shownWarnings_ = words;
    if (unsigned id = warningText(words[0], words[1], words[2]))
        win32::SetWindowText(item(kStrip), (host_.Text(kWarningHead) + host_.Text(id)).c_str());
}

void CStatusDlg::RefreshMenus() {
    win32::HMENU bar = win32::GetMenu(hwnd_);
    // Must come first: the menu list, the radio mark and the combo box below are all built from
    // these entries.
    profiles_.RebuildProfiles();
    // What XP's own configuration service allows.
    if (win32::HMENU actions = popupNamed(Actions)) {
        if (host_.osType() == OS_WINXP) {
            // The test for a submenu matters because this runs on every refresh: once the profile
            // list is gone, position 1 belongs to the item after it, which must stay.
            if (win32::GetSubMenu(actions, 1)) win32::DeleteMenu(actions, 1, win32::MF_BYPOSITION);
        } else if (win32::HMENU list = win32::GetSubMenu(actions, 1)) {
            // Removing item 0 moves the rest up, so the loop takes the first one until none is
            // left.
            while (win32::GetMenuItemCount(list) > 0)
                win32::DeleteMenu(list, 0, win32::MF_BYPOSITION);
            for (const ProfileEntry& e : profiles_.profileEntries())
                win32::AppendMenu(list, win32::MF_STRING, e.menuId, e.name.c_str());
            const auto n = static_cast<win32::UINT>(profiles_.profileEntries().size());
            // A first entry with menu id 0 is the placeholder of an empty list. It is shown greyed
            // and gets no radio mark.
            if (!profiles_.profileEntries().empty() && profiles_.profileEntries()[0].menuId) {
                win32::EnableMenuItem(list, 0, win32::MF_BYPOSITION | win32::MF_ENABLED);
                if (int at = profiles_.CurrentProfilePosition(); at >= 0)
                    win32::CheckMenuRadioItem(list, 0, n, static_cast<win32::UINT>(at),
                                              win32::MF_BYPOSITION);
            } else {
                win32::EnableMenuItem(list, 0, win32::MF_BYPOSITION | win32::MF_GRAYED);
            }
            // Until a card status has been seen, the first two items of the popup are greyed.
            const win32::UINT state =
                host_.card().statusSeen ? win32::MF_ENABLED : win32::MF_GRAYED;
            win32::EnableMenuItem(actions, 0, win32::MF_BYPOSITION | state);
            win32::EnableMenuItem(actions, 1, win32::MF_BYPOSITION | state);
        }
    }
    UpdateRadioItem(bar);
    UpdateToolItems(bar);
    UpdateZeroConfigItem(bar);
    // Windows does not repaint a changed menu bar by itself.
    win32::DrawMenuBar(hwnd_);
    FillStatusProfileCombo();
}

void CStatusDlg::UpdateRadioItem(win32::HMENU bar) {
    // One menu item serves both directions: its command id and text are swapped together.
    // GetMenuState returns -1 when the id is not there, which means the item already has the other
    // id and nothing needs to be done.
    if (RadioEnabled(host_.card())) {
        if (win32::GetMenuState(bar, cmd::RadioOnStatus, win32::MF_BYCOMMAND) != win32::UINT(-1))
            win32::ModifyMenu(bar, cmd::RadioOnStatus, win32::MF_BYCOMMAND | win32::MF_STRING,
                              cmd::RadioOffStatus, host_.Text(sid::RadioOff).c_str());
    } else if (win32::GetMenuState(bar, cmd::RadioOffStatus, win32::MF_BYCOMMAND) !=
               win32::UINT(-1)) {
        win32::ModifyMenu(bar, cmd::RadioOffStatus, win32::MF_BYCOMMAND | win32::MF_STRING,
                          cmd::RadioOnStatus, host_.Text(sid::RadioOn).c_str());
    }
}

void CStatusDlg::UpdateToolItems(win32::HMENU bar) {
    // The link test needs permission and, besides, an access point that answers; state 26 allows
    // it without one.
    const bool linkTest =
        host_.linkTestAllowed() && (host_.accessPoint().answers || host_.card().state == 26);
    win32::EnableMenuItem(bar, cmd::LinkTest,
                          win32::MF_BYCOMMAND | (linkTest ? win32::MF_ENABLED : win32::MF_GRAYED));
    win32::EnableMenuItem(
        bar, cmd::SiteMonitor,
        win32::MF_BYCOMMAND | (host_.siteMonitorAllowed() ? win32::MF_ENABLED : win32::MF_GRAYED));
}

void CStatusDlg::UpdateZeroConfigItem(win32::HMENU bar) {
    if (host_.osType() != OS_WINXP) return;
    const bool running = host_.ZeroConfigQuery() == 4;
    // The item offers the opposite of the present state: while the service runs it must carry the
    // id and text for switching off, so the id for switching on is the one to look for and
    // replace.
    const win32::UINT from = running ? cmd::ZeroConfigOn : cmd::ZeroConfigOff;
    const win32::UINT to = running ? cmd::ZeroConfigOff : cmd::ZeroConfigOn;
    const std::string text = host_.Text(running ? kZeroConfigOff : kZeroConfigOn);
    if (win32::GetMenuState(bar, from, win32::MF_BYCOMMAND) != win32::UINT(-1))
        win32::ModifyMenu(bar, from, win32::MF_BYCOMMAND | win32::MF_STRING, to, text.c_str());
}

void CStatusDlg::FillStatusProfileCombo() {
    win32::HWND combo = item(kCombo);
    win32::SendMessage(combo, win32::CB_RESETCONTENT, 0, 0);
    size_t count = 0;
    // Just entries with a menu id can be chosen, so they alone decide whether the box is enabled.
    // The placeholder is still added below and shows in the disabled box.
    for (const ProfileEntry& e : profiles_.profileEntries())
        if (e.menuId) ++count;
    win32::EnableWindow(combo, count > 0);
    for (const ProfileEntry& e : profiles_.profileEntries()) {
        const auto at = win32::SendMessage(combo, win32::CB_ADDSTRING, 0,
                                           reinterpret_cast<win32::LPARAM>(e.name.c_str()));
        // The menu id goes with the item under the index that CB_ADDSTRING returned, so that
        // SelectComboProfile can read it back without relying on the order of the list.
        win32::SendMessage(combo, win32::CB_SETITEMDATA, static_cast<win32::WPARAM>(at), e.menuId);
    }
    // A position of -1 clears the selection. Setting it in code sends no selection notice, so no
    // profile switch is set off.
    win32::SendMessage(combo, win32::CB_SETCURSEL,
                       static_cast<win32::WPARAM>(profiles_.CurrentProfilePosition()), 0);
    if (!host_.card().statusSeen) win32::EnableWindow(combo, win32::FALSE);
}

void CStatusDlg::SelectComboProfile() {
    win32::HWND combo = item(kCombo);
    const auto at = win32::SendMessage(combo, win32::CB_GETCURSEL, 0, 0);
    if (at < 0) return;
    const auto id =
        win32::SendMessage(combo, win32::CB_GETITEMDATA, static_cast<win32::WPARAM>(at), 0);
    // The placeholder carries 0: it selects nothing.
    if (id >= cmd::FirstProfile && id <= cmd::LastProfile)
        win32::SendMessage(host_.mainWindowHandle(), win32::WM_COMMAND,
                           static_cast<win32::WPARAM>(id), 0);
}

void CStatusDlg::ResetComboProfile() {
    // The current profile is read again first, so that the box goes back to what is really set and
    // not to the entry the user passed over.
    profiles_.RereadCurrentProfile();
    win32::SendMessage(item(kCombo), win32::CB_SETCURSEL,
                       static_cast<win32::WPARAM>(profiles_.CurrentProfilePosition()), 0);
}

void CStatusDlg::ShowStateHelp() {
    if (auto* tray = host_.mainWindow())
        tray->OpenHelp(kHelpTopic, stateHelpContext(host_.card().state));
}

bool CStatusDlg::OnCommand(win32::WORD id, win32::WORD code) {
    if (id == kCombo) {
        // With the list open, a choice is noted and carried out when the list closes; an open list
        // may still be cancelled. The first of confirm and cancel wins, as each checks the other's
        // flag. Without an open list, for instance with the arrow keys, SELENDOK acts at once.
        switch (code) {
            case win32::CBN_DROPDOWN:
                dropped_ = true;
                confirmed_ = cancelled_ = false;
                break;
            case win32::CBN_SELENDCANCEL:
                if (dropped_ && !confirmed_) cancelled_ = true;
                break;
            case win32::CBN_SELENDOK:
                if (!dropped_)
                    SelectComboProfile();
                else if (!cancelled_)
                    confirmed_ = true;
                break;
            case win32::CBN_CLOSEUP:
                if (confirmed_) SelectComboProfile();
                if (cancelled_) ResetComboProfile();
                // Cleared for the next time the list opens; a dropped_ left set would hold back
                // choices made with the list closed.
                confirmed_ = cancelled_ = dropped_ = false;
                break;
            default:
                break;
        }
        return true;
    }
    auto toMain = [&] { win32::SendMessage(host_.mainWindowHandle(), win32::WM_COMMAND, id, 0); };
    switch (id) {
        case kHelp:
            ShowStateHelp();
            return true;
        case cmd::CloseWindow:
            win32::DestroyWindow(hwnd_);
            return true;
        case cmd::CardCheck:
            host_.OpenCardCheck();
            return true;
        case cmd::LinkTest:
            host_.OpenLinkSheet();
            return true;
        case cmd::SiteMonitor:
            host_.OpenSiteMonitor();
            return true;
        case cmd::HelpStatus:
        case cmd::VersionStatus:
            toMain();
            // The main window's command returns after it is done, and this window may have been
            // closed meanwhile, hence the check of the handle.
            if (hwnd_) RefreshMenus();
            return true;
        case cmd::EditorStatus:
        case cmd::RadioOnStatus:
        case cmd::RadioOffStatus:
        case cmd::ZeroConfigOff:
        case cmd::ZeroConfigOn:
            toMain();
            return true;
        default:
            break;
    }
    // Profile commands from this window's own menu have ids in a range and so cannot be cases of
    // the switch.
    if (id >= cmd::FirstProfile && id <= cmd::LastProfile) {
        toMain();
        return true;
    }
    return false;
}

void CStatusDlg::savePosition() {
    const std::string key = host_.Text(sid::MonitorKey);
    // The position comes from lastRect_ and not from the window, which may be minimized when it is
    // destroyed. A negative coordinate is stored as its unsigned form and turned back by
    // storedCoordinate.
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, key, kPosX, static_cast<uint32_t>(lastRect_.left));
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, key, kPosY, static_cast<uint32_t>(lastRect_.top));
}

win32::LRESULT CStatusDlg::windowProc(win32::UINT message, win32::WPARAM wParam,
                                      win32::LPARAM lParam) {
    switch (message) {
        case win32::WM_COMMAND:
            if (OnCommand(win32::LOWORD(wParam), win32::HIWORD(wParam))) return 0;
            break;
        case win32::WM_HELP:
            // F1 opens the general page, while the Help button goes to the page of the card's
            // present state.
            if (auto* tray = host_.mainWindow()) tray->OpenHelp(kHelpTopic, kHelpContext);
            return win32::TRUE;
        case win32::WM_MOVE: {
            win32::RECT client{};
            win32::GetClientRect(hwnd_, &client);
            // A minimized window has an empty client area and is placed far off the screen; its
            // position must not replace the last real one.
            if (client.right > client.left && client.bottom > client.top)
                win32::GetWindowRect(hwnd_, &lastRect_);
            break;
        }
        case win32::WM_SIZE:
            // Minimizing closes the window. The message ends here, because the base class must not
            // work on a window that is gone.
            if (wParam == win32::SIZE_MINIMIZED) {
                win32::DestroyWindow(hwnd_);
                return 0;
            }
            break;
        case win32::WM_DESTROY:
            // Saves and then goes on to the base class, which still has to see the message.
            savePosition();
            break;
        default:
            break;
    }
    return Dialog::windowProc(message, wParam, lParam);
}

}  // namespace monitor

// The tray's context menu: menu 212 with what this installation offers.
#include <string>

#include "adapter/lib/registry_helpers.h"
#include "monitor/display.h"
#include "monitor/resources.h"
#include "monitor/texts.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"

namespace monitor {

namespace {

constexpr unsigned kTrayMenuId = 212;
constexpr const char* kModemPopup = "&HB-Modem";

std::string productName(const TrayHost& host) {
    std::string name = host.Text(sid::Vendor);
    return name.empty() ? host.Text(sid::ProductName) : name;
}

}  // namespace

int PopupPosition(win32::HMENU menu, const std::string& text) {
    const int n = win32::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (!win32::GetSubMenu(menu, i)) continue;
        char buffer[128] = {};
        win32::GetMenuString(menu, static_cast<win32::UINT>(i), buffer, sizeof buffer,
                             win32::MF_BYPOSITION);
        if (text == buffer) return i;
    }
    return -1;
}

void CTrayDlg::ShowTrayMenu() {
    win32::HMENU menu = host_.Menu(kTrayMenuId);
    if (!menu) return;
    win32::HMENU popup = win32::GetSubMenu(menu, 0);
    // Items the resource library switches off leave the menu.
    if (!certificationMenu_) win32::DeleteMenu(popup, cmd::Certification, win32::MF_BYCOMMAND);
    bool shortcutItem = shortcutMenu_;
    if (shortcutMenu_) {
        host_.launcher().BuildShortcutNames();
        std::string folder;
        if (ReadRegValue(win32::HKEY_LOCAL_MACHINE, host_.Text(sid::MonitorKey), "StartupFolder",
                         folder) &&
            !folder.empty()) {
            const std::string link =
                host_.Text(sid::TipPrefix) + " " + host_.Text(sid::ProductName);
            if (FileExists(folder + "\\" + link + ".lnk")) shortcutItem = false;
        }
    }
    if (!shortcutItem) win32::DeleteMenu(popup, cmd::Shortcut, win32::MF_BYCOMMAND);
    host_.launcher().BuildProfileList(popup);
    // The modem's popup only while this program controls the modem that serves as the access point.
    if (!(ownModemControl_ && host_.stations().accessPoint().isModem)) {
        if (int at = PopupPosition(popup, kModemPopup); at >= 0)
            win32::DeleteMenu(popup, static_cast<win32::UINT>(at), win32::MF_BYPOSITION);
    }
    // The start item carries the product's name.
    std::string start = host_.Text(sid::StartItem);
    const std::string name = productName(host_);
    ReplaceInBuffer(start, kUnbounded, "$x$", name);
    win32::ModifyMenu(popup, cmd::StatusWindow, win32::MF_BYCOMMAND | win32::MF_STRING,
                      cmd::StatusWindow, start.c_str());
    // The radio item offers the other state.
    if (RadioEnabled(host_.card()))
        win32::ModifyMenu(popup, cmd::RadioOffTray, win32::MF_BYCOMMAND | win32::MF_STRING,
                          cmd::RadioOffTray, host_.Text(sid::RadioOff).c_str());
    else
        win32::ModifyMenu(popup, cmd::RadioOffTray, win32::MF_BYCOMMAND | win32::MF_STRING,
                          cmd::RadioOnTray, host_.Text(sid::RadioOn).c_str());
    // The menu at the cursor, its window in front so that it closes when the user clicks elsewhere.
    win32::SetForegroundWindow(hwnd_);
    win32::POINT at{};
    win32::GetCursorPos(&at);
    win32::TrackPopupMenu(popup, win32::TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    win32::DestroyMenu(menu);
}

}  // namespace monitor

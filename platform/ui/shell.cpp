// The notification area and WinHelp.
#include "platform/ui/shell.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/model.h"
#include "platform/ui/trace.h"

namespace win32 {

using ui::model;

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATAA* data) {
    auto& m = model();
    // A window in its WM_DESTROY may still take its icons away, as on Windows.
    if (!data || !(message == NIM_DELETE ? m.window(data->hWnd) : m.liveWindow(data->hWnd)))
        return FALSE;
    auto it = std::find_if(m.tray.begin(), m.tray.end(), [&](const ui::TrayIcon& t) {
        return t.owner == data->hWnd && t.id == data->uID;
    });
    auto apply = [&](ui::TrayIcon& t) {
        if (data->uFlags & NIF_MESSAGE) t.callbackMessage = data->uCallbackMessage;
        if (data->uFlags & NIF_ICON) t.icon = data->hIcon;
        // The tip holds 63 bytes and its zero, whatever the caller wrote.
        if (data->uFlags & NIF_TIP) t.tip.assign(data->szTip, strnlen(data->szTip, 63));
    };
    switch (message) {
        case NIM_ADD: {
            if (it != m.tray.end()) return FALSE;
            ui::TrayIcon t;
            t.owner = data->hWnd;
            t.id = data->uID;
            apply(t);
            m.tray.push_back(t);
            ui::traceTray("add", t.owner, t.id, t.icon, t.tip);
            break;
        }
        case NIM_MODIFY: {
            if (it == m.tray.end()) return FALSE;
            const ui::TrayIcon before = *it;
            apply(*it);
            // The same icon and tip again changes nothing one sees: no trace
            // line, and nothing for the view to mirror.
            if (it->icon == before.icon && it->tip == before.tip &&
                it->callbackMessage == before.callbackMessage)
                return TRUE;
            if (it->icon != before.icon || it->tip != before.tip)
                ui::traceTray("modify", it->owner, it->id, it->icon, it->tip);
            break;
        }
        case NIM_DELETE:
            if (it == m.tray.end()) return FALSE;
            ui::traceTray("delete", it->owner, it->id, it->icon, it->tip);
            m.tray.erase(it);
            break;
        default:
            return FALSE;
    }
    m.changed();
    return TRUE;
}

BOOL WinHelp(HWND owner, const char* helpFile, UINT command, UINT_PTR data) {
    auto& m = model();
    ui::HelpCall call{owner, helpFile ? helpFile : "", command, data, {}};
    if (command == HELP_WM_HELP && data) {
        // Pairs of control id and context id, ended by {0, 0}; a bounded walk.
        const auto* ids = reinterpret_cast<const DWORD*>(data);
        for (int i = 0; i < 512; i += 2) {
            if (ids[i] == 0 && ids[i + 1] == 0) break;
            call.idPairs.push_back(ids[i]);
            call.idPairs.push_back(ids[i + 1]);
        }
    }
    m.help.push_back(std::move(call));
    m.changed();  // for whoever shows the calls
    return m.helpOk ? TRUE : FALSE;
}

}  // namespace win32

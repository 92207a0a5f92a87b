// The shell's calls the programs make: notification-area icons, opening a
// document or verb, and help. Help and shell-execute calls are recorded
// (Desktop::helpCalls, Desktop::shellCalls) and answered as the desktop is
// told to.
//
// Rules the callers may rely on:
// - Shell_NotifyIcon: an icon is known by (owner window, uID). NIM_ADD of a
//   known icon, NIM_MODIFY or NIM_DELETE of an unknown one fail (FALSE). The
//   tip keeps at most 63 bytes. A mouse action on the icon sends nothing but
//   posts uCallbackMessage (wParam uID, lParam the mouse message) to the
//   owner. An icon goes when its owner window is destroyed.
#pragma once

#include "platform/ui/types.h"

namespace win32 {

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATAA {
    DWORD cbSize = sizeof(NOTIFYICONDATAA);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char szTip[64] = {};
};

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATAA* data);

// Returns a value above 32 on success (the desktop's answer, 42 unless told
// otherwise), else an error code.
HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int show);

inline constexpr UINT HELP_CONTEXT = 0x0001;
inline constexpr UINT HELP_QUIT = 0x0002;
inline constexpr UINT HELP_INDEX = 0x0003;
inline constexpr UINT HELP_CONTEXTPOPUP = 0x0008;
inline constexpr UINT HELP_FINDER = 0x000B;
inline constexpr UINT HELP_WM_HELP = 0x000C;
// Recorded with its file, command and data (for HELP_WM_HELP the id pairs up
// to the terminating {0, 0}); TRUE unless the desktop is told to fail.
BOOL WinHelp(HWND owner, const char* helpFile, UINT command, UINT_PTR data);

}  // namespace win32

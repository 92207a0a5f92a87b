// The shell's calls the programs make: notification-area icons, opening a
// document or verb, and help. Help and shell-execute calls are recorded
// (Desktop::helpCalls, Desktop::shellCalls); help is answered as the desktop
// is told to.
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

// ShellExecute and ShellExecuteEx:
// - Verb NULL or "open": a program (a full Windows path, processes.h) is
//   started with the parameters after its quoted path, in the directory
//   given; a ".txt" or ".log" file opens in the Windows folder's
//   notepad.exe with its path quoted. Nothing is searched for.
// - "wzcproperties" on the path of the network connections folder followed
//   by "::" and an adapter's GUID: on XP it answers 42 for an installed
//   adapter of the product (its driver key has "DriverVariant") and opens
//   the modeless window "Eigenschaften von Drahtlose Netzwerkverbindung"
//   naming the adapter (its "DriverDesc"; OK or Abbrechen closes it, a
//   second call brings the open one up), 31 for another adapter; 31 on the
//   other editions; 2 for a GUID that no adapter has.
// - Failures: SE_ERR_FNF (2), SE_ERR_PNF (3), SE_ERR_ACCESSDENIED (5),
//   SE_ERR_OOM (8), SE_ERR_NOASSOC (31) for another verb or a file that is
//   neither a program nor a text. ShellExecute returns the code (above 32:
//   42 on success); ShellExecuteEx returns FALSE with the code in hInstApp
//   and the Win32 error as the last error.
// - With SEE_MASK_NOCLOSEPROCESS a started program's process handle is in
//   hProcess (to close); else, and when nothing was started, it is null.
// - A fixed answer (Desktop::setShellExecuteResult) wins: nothing starts.
// - The start does not wait on the scheduler.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_NOASSOC = 31;
inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;

struct SHELLEXECUTEINFOA {
    DWORD cbSize = sizeof(SHELLEXECUTEINFOA);
    ULONG fMask = 0;
    HWND hwnd = nullptr;
    const char* lpVerb = nullptr;
    const char* lpFile = nullptr;
    const char* lpParameters = nullptr;
    const char* lpDirectory = nullptr;
    int nShow = 0;
    HINSTANCE hInstApp = nullptr;
    void* lpIDList = nullptr;
    const char* lpClass = nullptr;
    HKEY hkeyClass = nullptr;
    DWORD dwHotKey = 0;
    HANDLE hIcon = nullptr;
    HANDLE hProcess = nullptr;
};

HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int show);
BOOL ShellExecuteEx(SHELLEXECUTEINFOA* info);

// The shell folder path before "::{GUID}" of an adapter's properties.
inline constexpr const char* kNetworkConnectionsFolder =
    "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}\\"
    "::{7007ACC7-3202-11D1-AAD2-00805FC1270E}\\";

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

// The windowing calls of the stand-in: windows, the message queue and its
// timers, dialogs, menus, message boxes and resources.
//
// Rules the callers may rely on:
// - One message queue per process (the programs have one user-interface
//   thread). It is pumped by a task of the simulated CPU: GetMessage and
//   every modal loop wait on it without holding the CPU, so other tasks run
//   meanwhile. PostMessage may be called from any task; SendMessage calls the
//   window procedure at once, on the caller's task.
// - GetMessage takes, in this order: posted messages, the quit request,
//   input (mouse and keys), WM_PAINT for an invalid window, and WM_TIMER. A
//   timer never queues a message: when it expires it is marked due, and
//   WM_TIMER is made only when nothing else is waiting, at most one per
//   window and timer id however often it expired meanwhile.
// - Every modal loop (DialogBox, MessageBox, TrackPopupMenu, PropertySheet,
//   the file dialogs) pumps this queue and dispatches the messages of every
//   window, timers included. A loop that meets WM_QUIT ends and posts the
//   quit again, so PostQuitMessage unwinds every nested loop and the
//   outermost message loop sees it last.
// - A destroyed window's handle never becomes valid again: IsWindow answers
//   FALSE and calls with it fail (0, FALSE or NULL) with
//   ERROR_INVALID_WINDOW_HANDLE (1400).
// - Coordinates of child windows are in their parent's client area, of other
//   windows on the screen. Dialog templates are in dialog units, converted
//   at one fixed rate: x * 6 / 4 and y * 13 / 8 pixels.
// - Text is bytes in the ANSI code page (1252).
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/types.h"
#include "platform/win32/errors.h"

namespace win32 {

inline constexpr LONG ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr LONG ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr LONG ERROR_NO_SYSTEM_RESOURCES = 1450;

// ---- Window classes and windows

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};
struct CREATESTRUCTA {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Returns an atom-like non-zero value, 0 when the class exists
// (ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClass(const WNDCLASSA* wc);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
// WM_NCCREATE, WM_CREATE (-1 fails the creation), WM_SIZE, WM_MOVE, then
// WM_SHOWWINDOW when WS_VISIBLE. hMenu is the child id for WS_CHILD windows.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
// Owned windows and children first go with it; WM_DESTROY reaches the window
// before its children, WM_NCDESTROY after them. Its timers and its menu bar
// are destroyed too.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);  // the parent of a child, else the owner
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);  // the first child with that id
int GetDlgCtrlID(HWND hwnd);
int GetClassName(HWND hwnd, char* buffer, int size);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);  // returns the old value
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size);  // length copied, without the zero
int GetWindowTextLength(HWND hwnd);

BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns TRUE when it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);  // returns TRUE when it was visible before
BOOL IsWindowVisible(HWND hwnd);          // it and all its parents are visible
BOOL IsIconic(HWND hwnd);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height); empty while minimized
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL ClientToScreen(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);  // WM_KILLFOCUS, then WM_SETFOCUS; returns the old focus
HWND GetFocus();
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);  // sends WM_PAINT now when the window is invalid
BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
int GetSystemMetrics(int index);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL MessageBeep(UINT type);  // recorded (Desktop::beeps)

// ---- The message queue

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// 0 for WM_QUIT, -1 when called outside a task, else non-zero. Blocks.
BOOL GetMessage(MSG* msg, HWND filter, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND filter, UINT first, UINT last, UINT remove);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* msg);  // WM_KEYDOWN of a character key posts WM_CHAR
LRESULT DispatchMessage(const MSG* msg);
DWORD GetMessageTime();
// The same name gives the same number (0xC000 to 0xFFFF) in the process, and
// in every process of the machine once the desktop joined it
// (Desktop::joinMachine). 0 for an empty name. PostMessage(HWND_BROADCAST)
// of such a message reaches the top-level windows of this desktop and of the
// machine's other joined desktops; other messages stay in the process.
UINT RegisterWindowMessage(const char* name);

// Replaces the timer of that window and id. Returns the id (a new id when
// hwnd is NULL), 0 when no timer could be set (ERROR_NO_SYSTEM_RESOURCES).
// A period below 10 ms counts as 10 ms.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);  // also forgets a due expiry

// ---- Dialogs

// Template in memory (the stand-in's own form, platform/ui/resources.h).
struct DialogTemplate;
INT_PTR DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner,
                               DLGPROC proc, LPARAM param);
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc,
                       LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate* tmpl, HWND owner,
                               DLGPROC proc, LPARAM param);
// Ends a modal dialog's loop with the result; on a modeless dialog it only
// hides it.
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits();
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other radio button of first..last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Menus

inline constexpr UINT MF_INSERT = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT MFT_RADIOCHECK = 0x0200;
inline constexpr UINT MFS_DEFAULT = MF_DEFAULT;
inline constexpr UINT MFS_HILITE = MF_HILITE;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its popups
BOOL IsMenu(HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);              // -1 for a bad handle
UINT GetMenuItemID(HMENU menu, int position);  // -1 for a popup or a bad position
// The item's text without the zero (0 when missing); by command searches the
// popups too.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // -1 when missing
// MF_POPUP: newItem is the popup's HMENU. A position past the end appends.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, const char* text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR newItem, const char* text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a popup it removes
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps the popup alive
// The previous state (MF_GRAYED, MF_DISABLED), or -1 when missing.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// Marks `check` with the radio mark and clears the others of first..last.
// Positions past the last item are passed over.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// Modal until the user chooses or dismisses. Without TPM_RETURNCMD the
// choice is posted to the owner as WM_COMMAND (id, 0) and the result is
// non-zero; with it the result is the id (0 when dismissed).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);

// ---- Message boxes

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;
// Modal; shown as a dialog of its own (static icon, text, buttons). Returns
// the id of the button pressed; Escape or closing gives IDCANCEL when the
// box has a Cancel button (IDOK for MB_OK); 0 when a quit ended it.
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

// ---- Resources (looked up by module handle; NULL is the program itself)

// Length copied without the zero; 0 when the id is missing (the buffer then
// holds the empty text).
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
inline const char* const IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline const char* const IDI_HAND = MAKEINTRESOURCE(32513);
inline const char* const IDI_ERROR = IDI_HAND;
inline const char* const IDI_QUESTION = MAKEINTRESOURCE(32514);
inline const char* const IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline const char* const IDI_WARNING = IDI_EXCLAMATION;
inline const char* const IDI_ASTERISK = MAKEINTRESOURCE(32516);
inline const char* const IDI_INFORMATION = IDI_ASTERISK;
inline const char* const IDC_ARROW = MAKEINTRESOURCE(32512);
// The same handle for every load of one icon; NULL when missing. With a NULL
// instance the system's icons (IDI_...).
HICON LoadIcon(HINSTANCE instance, const char* name);
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT IMAGE_CURSOR = 2;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;
// Icons only: a picture scaled to cx x cy (0: its own size); a handle of its
// own unless LR_SHARED.
void* LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
// The menu template as a new menu; NULL when missing.
HMENU LoadMenu(HINSTANCE instance, const char* name);

}  // namespace win32

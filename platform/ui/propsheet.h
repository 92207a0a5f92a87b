// Property sheets, tabbed and wizard. A page is a child dialog of the sheet,
// created (WM_INITDIALOG, lParam the PROPSHEETPAGE copy) when the sheet
// first activates it; pages never reached are never created. Notifications
// reach the pages as WM_NOTIFY with a PSHNOTIFY; a page answers through
// DWLP_MSGRESULT.
//
// Rules the callers may rely on:
// - Activating a page: PSN_SETACTIVE; an answer of -1 skips it and the sheet
//   goes on in the direction of travel (a skipped page is created all the
//   same); another non-zero answer is the template id of the page to go to.
// - Leaving a page (tab change, Next, Back, Apply, OK): PSN_KILLACTIVE; a
//   non-zero answer keeps the page. Next and Back send PSN_WIZNEXT and
//   PSN_WIZBACK first (-1 stays, a template id jumps there).
// - Finish: PSN_WIZFINISH to the current page only; non-zero keeps the sheet.
// - Apply (and OK): PSN_KILLACTIVE to the current page, then PSN_APPLY to the
//   created pages in page order, stopping at the first that answers
//   PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE; so an apply that a page
//   refuses reaches no later page. OK closes the sheet only when every page
//   accepted. The Apply button starts disabled; PSM_CHANGED enables it and
//   an apply that every page accepted disables it again.
// - Cancel, Escape and WM_CLOSE: PSN_QUERYCANCEL to the current page
//   (non-zero keeps the sheet), then PSN_RESET to the created pages.
// - PSM_ADDPAGE appends a page while the sheet runs; PSM_REMOVEPAGE destroys
//   a created page's window; removing the active page activates its
//   neighbour.
// - Before PropertySheet returns, the created pages get WM_DESTROY.
//   PropertySheet returns 1 after OK or Finish, 0 after cancel, -1 when it
//   could not start.
#pragma once

#include "platform/ui/user32.h"

namespace win32 {

struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKA = UINT (*)(HWND, UINT, PROPSHEETPAGEA*);
using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);

inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_HASHELP = 0x0020;
inline constexpr DWORD PSP_USECALLBACK = 0x0080;
inline constexpr DWORD PSP_HIDEHEADER = 0x0800;

struct PROPSHEETPAGEA {
    DWORD dwSize = sizeof(PROPSHEETPAGEA);
    DWORD dwFlags = 0;
    HINSTANCE hInstance = nullptr;
    const char* pszTemplate = nullptr;          // a name or MAKEINTRESOURCE(id)
    const DialogTemplate* pResource = nullptr;  // with PSP_DLGINDIRECT
    const char* pszTitle = nullptr;             // a text or MAKEINTRESOURCE(string id)
    DLGPROC pfnDlgProc = nullptr;
    LPARAM lParam = 0;
    LPFNPSPCALLBACKA pfnCallback = nullptr;
};

inline constexpr DWORD PSH_DEFAULT = 0x0000;
inline constexpr DWORD PSH_PROPTITLE = 0x0001;
inline constexpr DWORD PSH_USEHICON = 0x0002;
inline constexpr DWORD PSH_USEICONID = 0x0004;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
inline constexpr DWORD PSH_WIZARD = 0x0020;
inline constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_USECALLBACK = 0x0100;
inline constexpr DWORD PSH_HASHELP = 0x0200;
inline constexpr DWORD PSH_MODELESS = 0x0400;
inline constexpr DWORD PSH_WIZARDCONTEXTHELP = 0x1000;

struct PROPSHEETHEADERA {
    DWORD dwSize = sizeof(PROPSHEETHEADERA);
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;          // with PSH_USEHICON
    const char* pszIcon = nullptr;  // with PSH_USEICONID
    const char* pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
    const HPROPSHEETPAGE* phpage = nullptr;  // unless PSH_PROPSHEETPAGE
    const PROPSHEETPAGEA* ppsp = nullptr;    // with PSH_PROPSHEETPAGE
    PFNPROPSHEETCALLBACK pfnCallback = nullptr;
};

inline constexpr UINT PSCB_INITIALIZED = 1;
inline constexpr UINT PSCB_PRECREATE = 2;

HPROPSHEETPAGE CreatePropertySheetPage(const PROPSHEETPAGEA* page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
INT_PTR PropertySheet(const PROPSHEETHEADERA* header);

// Notifications (WM_NOTIFY to a page).
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
inline constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
inline constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;
inline constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;  // PSN_APPLY: TRUE when OK was pressed
};

// Messages to the sheet.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
inline constexpr UINT PSM_ADDPAGE = WM_USER + 103;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr UINT PSM_SETTITLEA = WM_USER + 111;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr UINT PSM_SETCURSELID = WM_USER + 114;
inline constexpr UINT PSM_SETFINISHTEXTA = WM_USER + 115;
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
inline constexpr UINT PSM_INDEXTOPAGE = WM_USER + 127;
inline constexpr UINT PSM_PAGETOINDEX = WM_USER + 122;
inline constexpr UINT PSM_INDEXTOHWND = WM_USER + 129;
inline constexpr UINT PSM_HWNDTOINDEX = WM_USER + 130;

inline constexpr LPARAM PSWIZB_BACK = 0x1;
inline constexpr LPARAM PSWIZB_NEXT = 0x2;
inline constexpr LPARAM PSWIZB_FINISH = 0x4;
inline constexpr LPARAM PSWIZB_DISABLEDFINISH = 0x8;

inline constexpr WPARAM PSBTN_BACK = 0;
inline constexpr WPARAM PSBTN_NEXT = 1;
inline constexpr WPARAM PSBTN_FINISH = 2;
inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;
inline constexpr WPARAM PSBTN_HELP = 6;

// The sheet's own children.
inline constexpr int IDC_TABCONTROL = 0x3020;
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

}  // namespace win32

// The standard and common controls of the stand-in: their class names,
// styles, messages and notifications, with the values Windows gives them.
//
// Rules the callers may rely on:
// - A control notifies its parent (WM_COMMAND with the notification code in
//   the high word, or WM_NOTIFY) only for what the user did: a selection,
//   check or text set by the program notifies nothing.
// - Item indices are 0-based; CB_ERR / LB_ERR (-1) answer a bad index or an
//   empty selection. Item texts are bytes in the ANSI code page (1252).
// - Strings handed in are copied; a caller's buffer is never kept.
#pragma once

#include "platform/ui/messages.h"

namespace win32 {

// Class names of the built-in controls (compared without regard to case).
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_SCROLLBAR = "ScrollBar";
inline constexpr const char* WC_LISTVIEW = "SysListView32";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr const char* WC_DIALOG = "#32770";

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
// The types are numbers, not flags: BS_AUTORADIOBUTTON is 1001 in binary and shares a bit with
// BS_DEFPUSHBUTTON. Mask the style with this and compare for equality; a test of single bits would
// confuse the kinds.
inline constexpr DWORD BS_TYPEMASK = 0xF;
// Lies outside the type field and governs only the focus notices; BN_CLICKED reaches the parent
// without it.
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
// The numbering matters: a click steps a BS_AUTO3STATE button with (check + 1) % 3, so it goes
// unchecked, checked, indeterminate and back to unchecked.
inline constexpr WPARAM BST_INDETERMINATE = 2;
// STN_CLICKED is zero as well, so a WM_COMMAND handler must tell the controls apart by id or
// handle, not by the code alone.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_ETCHEDFRAME = 0x12;
// Five bits wide because SS_ETCHEDFRAME is 0x12. SS_ICON is 3, the bits of SS_CENTER and SS_RIGHT
// together, so this type must be compared whole too.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOTIFY = 0x0100;
// On an SS_ICON static this also keeps the window at its own size; without it STM_SETICON resizes
// the window to the icon.
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr WORD STN_CLICKED = 0;

// Edits.
inline constexpr DWORD ES_LEFT = 0x0;
inline constexpr DWORD ES_MULTILINE = 0x4;
// The case styles and ES_NUMBER are applied to typed characters in editProc, and the case styles
// change only the letters A to Z. Its WM_SETTEXT branch does not apply them.
inline constexpr DWORD ES_UPPERCASE = 0x8;
inline constexpr DWORD ES_LOWERCASE = 0x10;
inline constexpr DWORD ES_PASSWORD = 0x20;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
// Blocks typing and deleting by the user, while WM_SETTEXT still goes through. EM_SETREADONLY
// switches this bit later.
inline constexpr DWORD ES_READONLY = 0x800;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
// The limit is checked against typed characters; a wParam of 0 selects 30000.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
// Sent right after EN_UPDATE for the same edit, although its number is the lower one.
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
// Sent in place of EN_UPDATE and EN_CHANGE when a typed character would pass the limit; the text
// is then unchanged.
inline constexpr WORD EN_MAXTEXT = 0x0501;

// Combo boxes.
inline constexpr DWORD CBS_SIMPLE = 0x1;
inline constexpr DWORD CBS_DROPDOWN = 0x2;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
// CBS_DROPDOWNLIST equals CBS_SIMPLE and CBS_DROPDOWN combined, so a bit test for CBS_DROPDOWN
// would also match a drop-down list. Mask first, then compare.
inline constexpr DWORD CBS_TYPEMASK = 0x3;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x40;
inline constexpr DWORD CBS_SORT = 0x100;
inline constexpr DWORD CBS_HASSTRINGS = 0x200;
inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
// Index 0 is a valid item, so compare an answer with this value and do not test it for truth.
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_SORT = 0x2;
inline constexpr DWORD LBS_HASSTRINGS = 0x40;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
// A code has meaning only together with the control it came from: 4 is focus gained for a list box
// but focus lost (CBN_KILLFOCUS) for a combo box.
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// Scroll bars.
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;
// The one bar value the three scroll functions below act on, meaning hwnd is itself a scroll bar
// control. For a window's own bars they answer 0 or FALSE.
inline constexpr int SB_CTL = 2;
inline constexpr UINT SBM_SETPOS = 0x00E0;
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2;
inline constexpr UINT SBM_GETRANGE = 0x00E3;

// The position moves only when the program sets it; a user's scroll reaches
// the owner as WM_VSCROLL (vertical bars) or WM_HSCROLL.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
// Set the range before the position, because positions are clamped to the range in force: with 0
// to 10 set, asking for 50 gives 10.
BOOL SetScrollRange(HWND hwnd, int bar, int low, int high, BOOL redraw);

// Progress bars.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
// PBM_SETRANGE packs both ends into lParam as unsigned 16-bit words. A range such as 0 to 100000,
// or one with a negative end, needs this message, which has a whole parameter for each end.
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// List views (report view is the one the programs use).
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
inline constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
inline constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
inline constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
inline constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
inline constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
inline constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
// An extended style, set with LVM_SETEXTENDEDLISTVIEWSTYLE. It must not be mixed into the window
// style, where 0x20 is a different bit.
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
// The LVIF bits go into the mask of LVITEMA and say which fields count; a field filled in without
// its bit is ignored.
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_IMAGE = 0x2;
inline constexpr UINT LVIF_PARAM = 0x4;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVNI_ALL = 0x0;
// The same numbers as the LVIS bits with another use: these filter a search by LVM_GETNEXTITEM,
// those are states an item holds.
inline constexpr UINT LVNI_FOCUSED = 0x1;
inline constexpr UINT LVNI_SELECTED = 0x2;
inline constexpr UINT LVCF_FMT = 0x1;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVCF_SUBITEM = 0x8;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
// Negative codes held in an unsigned type: -100 becomes 4294967196 and LVN_ITEMCHANGED, one less,
// 4294967195. Keep both sides UINT when comparing.
inline constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;

// The mask starts at 0, so the caller must set an LVCF bit for each field it fills. pszText is
// read on an insert and written on a query, where cchTextMax gives the buffer's size.
struct LVCOLUMNA {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
};
// Describes an item or one of its cells: iSubItem 0 is the item itself, higher numbers are further
// columns. stateMask names the bits of state that take part, so one bit can change without
// disturbing the rest.
struct LVITEMA {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
};
// hdr must stay first: WM_NOTIFY passes a pointer to an NMHDR, and the handler casts it to this
// type once the code tells which notice came.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};
// NM_CLICK and NM_DBLCLK from a list view carry the item under the mouse.
struct NMITEMACTIVATE {
    // Leads for the same cast as in NMLISTVIEW, whose field order is repeated here down to lParam.
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;
};

// Tab controls (the property sheet's tab row).
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
// Changes the tab without telling the parent; the TCN notices come from a pick by the user.
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
// Sent before the change, and a nonzero answer refuses it. TCN_SELCHANGE follows once the new tab
// is current.
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

// Image lists.
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILC_MASK = 0x0001;
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Copies the icon's picture; returns its index, or -1.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);

// Message helpers the programs use, as the platform's own macros do.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The column travels as a pointer inside lParam. SendMessage returns after the control has handled
// the message, so a local structure is enough.
inline int ListView_InsertColumn(HWND lv, int index, const LVCOLUMNA* column) {
    return static_cast<int>(SendMessage(lv, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(column)));
}
// wParam stays 0 because the wanted position is in item->iItem.
inline int ListView_InsertItem(HWND lv, const LVITEMA* item) {
    return static_cast<int>(SendMessage(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_DeleteAllItems(HWND lv) {
    return static_cast<BOOL>(SendMessage(lv, LVM_DELETEALLITEMS, 0, 0));
}
inline int ListView_GetItemCount(HWND lv) {
    return static_cast<int>(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
}
// The search begins after start, so -1 includes the first item. To walk the selection, pass
// LVNI_SELECTED with -1 and feed each answer back in until -1 is returned.
inline int ListView_GetNextItem(HWND lv, int start, UINT flags) {
    return static_cast<int>(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
void ListView_SetItemText(HWND lv, int item, int subItem, const char* text);
void ListView_GetItemText(HWND lv, int item, int subItem, char* buffer, int size);
void ListView_SetItemState(HWND lv, int item, UINT state, UINT mask);
inline UINT ListView_GetItemState(HWND lv, int item, UINT mask) {
    return static_cast<UINT>(SendMessage(lv, LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}
// Report view draws from the LVSIL_SMALL list. The answer is the list that was in use before.
inline HIMAGELIST ListView_SetImageList(HWND lv, HIMAGELIST list, int which) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(
        lv, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}

}  // namespace win32

// The templates of the profile dialog, the About box, the wizard's pages and
// the scan dialog. Sizes in dialog units.
#include "applet/editor/dialog_ids.h"
#include "applet/editor/dialog_resources.h"
#include "applet/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

namespace applet {

namespace {

using namespace win32;

constexpr WORD kStatic = 0xFFFF;
constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;
// A drop-down list takes no typed text, so its value can only be one of the entries added by code.
// The height given in a template includes the opened list, hence 60 to 100 units.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Has no WS_TABSTOP: the first button of a group adds it along with WS_GROUP, and the arrow keys
// move among the rest.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// WS_CHILD with no caption, since a page lies inside the wizard's frame; DS_CONTROL lets Tab move
// between the page's controls and those of its parent.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL | DS_3DLOOK;
// The wizard loses the Cancel button's width on the right: nothing lies there,
// and what remains keeps the controls' 7-unit margin on their right.
constexpr SHORT kPageCx = 307, kPageCy = 150;

// N is deduced from the array, so the control count follows the list when a control is added or
// removed.
template <size_t N>
constexpr DialogTemplate page(const DialogControl (&controls)[N]) {
    return dialogTemplate(kPageStyle, 0, kPageCx, kPageCy, nullptr, controls);
}

// List order is the Tab order. Delete starts disabled, and FillProfileCombo enables it once the
// combo box holds more than one profile. The lower buttons are 56 wide with 9 between them: 7 + 56
// + 9 = 72, and 72 + 56 + 9 = 137.
const DialogControl kProfileControls[] = {
    {WC_BUTTON, "Select &Profile", kStatic, kGroup, 0, 7, 7, 186, 46},
    {WC_COMBOBOX, "", IDC_PROFILE_COMBO, kList, 0, 14, 20, 172, 80},
    {WC_BUTTON, "&Add", IDC_ADD, kPush, 0, 14, 36, 50, 14},
    {WC_BUTTON, "&Edit", IDC_EDIT, kPush, 0, 75, 36, 50, 14},
    {WC_BUTTON, "&Delete", IDC_DELETE, kPush | WS_DISABLED, 0, 136, 36, 50, 14},
    {WC_STATIC, "", IDC_PROFILE_TEXT, SS_LEFT, 0, 7, 58, 186, 24},
    {WC_BUTTON, "&OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 7, 88, 56, 14},
    {WC_BUTTON, "&Cancel", IDCANCEL, kPush, 0, 72, 88, 56, 14},
    {WC_BUTTON, "&Help", IDHELP, kPush, 0, 137, 88, 56, 14},
};
constexpr DialogTemplate kProfile = dialogTemplate(
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND | DS_CONTEXTHELP,
    WS_EX_CONTEXTHELP, 200, 109, "Add/Edit Configuration Profile", kProfileControls);

// With SS_ICON the text names an icon resource instead of words to show, and the leading # marks a
// numeric id. The empty text is filled in by CAboutDlg::onInitDialog.
const DialogControl kAboutControls[] = {
    {WC_STATIC, "#2007", kStatic, SS_ICON, 0, 10, 10, 21, 20},
    {WC_STATIC, "", IDC_ABOUT_TEXT, SS_LEFT, 0, 40, 10, 150, 10},
    {WC_STATIC, "Wireless USB network configuration", kStatic, SS_LEFT, 0, 40, 24, 150, 10},
    {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 72, 42, 56, 14},
};
constexpr DialogTemplate kAbout = dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                                 0, 200, 63, "About", kAboutControls);

// A label stands right before its control because its mnemonic moves the focus to the next control
// that can take it: Alt+N reaches the IDC_NAME edit.
const DialogControl kSelectControls[] = {
    {WC_STATIC, "", IDC_SELECT_TEXT, SS_LEFT, 0, 7, 7, 236, 30},
    {WC_STATIC, "Profile &name:", kStatic, SS_LEFT, 0, 7, 46, 80, 10},
    {WC_EDIT, "", IDC_NAME, kEdit, 0, 90, 44, 160, 13},
    {WC_STATIC, "Network &type:", kStatic, SS_LEFT, 0, 7, 66, 80, 10},
    {WC_COMBOBOX, "", IDC_NETWORK_TYPE, kList, 0, 90, 64, 160, 60},
};

// Scan starts disabled; the page's onItem enables it once the port status is high enough. The
// channel label and box are shown or hidden by onSetActive.
const DialogControl kIdentifyControls[] = {
    {WC_STATIC, "", IDC_IDENTIFY_TEXT, SS_LEFT, 0, 7, 7, 236, 30},
    {WC_STATIC, "&Network name:", kStatic, SS_LEFT, 0, 7, 46, 80, 10},
    {WC_EDIT, "", IDC_SSID, kEdit, 0, 90, 44, 110, 13},
    {WC_BUTTON, "&Scan", IDC_SCAN, kPush | WS_DISABLED, 0, 204, 43, 46, 14},
    {WC_STATIC, "&Channel:", IDC_CHANNEL_LABEL, SS_LEFT, 0, 7, 66, 80, 10},
    {WC_COMBOBOX, "", IDC_CHANNEL, kList, 0, 90, 64, 110, 80},
};

// IDC_KEY_LABEL and IDC_KEY_LABEL1 lie on the same spot, 7 by 26, and would overlap if both were
// shown. WS_GROUP on the first key edit ends the radio group begun by ASCII.
const DialogControl kSecurityControls[] = {
    {WC_BUTTON, "&Enable Data Security", IDC_SECURITY, kCheck, 0, 7, 7, 120, 10},
    {WC_BUTTON, "ASCII", IDC_ASCII, kRadio | WS_GROUP | WS_TABSTOP, 0, 136, 7, 50, 10},
    {WC_BUTTON, "Hex", IDC_HEX, kRadio, 0, 190, 7, 50, 10},
    {WC_STATIC, "Key &1", IDC_KEY_LABEL1, SS_LEFT, 0, 7, 26, 40, 10},
    {WC_STATIC, "Key", IDC_KEY_LABEL, SS_LEFT, 0, 7, 26, 40, 10, true},
    {WC_EDIT, "", IDC_KEY1, kEdit | WS_GROUP, 0, 50, 24, 190, 13},
    {WC_STATIC, "Key &2", IDC_KEY_LABEL2, SS_LEFT, 0, 7, 44, 40, 10},
    {WC_EDIT, "", IDC_KEY1 + 1, kEdit, 0, 50, 42, 190, 13},
    {WC_STATIC, "Key &3", IDC_KEY_LABEL3, SS_LEFT, 0, 7, 62, 40, 10},
    {WC_EDIT, "", IDC_KEY1 + 2, kEdit, 0, 50, 60, 190, 13},
    {WC_STATIC, "Key &4", IDC_KEY_LABEL4, SS_LEFT, 0, 7, 80, 40, 10},
    {WC_EDIT, "", IDC_KEY1 + 3, kEdit, 0, 50, 78, 190, 13},
    {WC_STATIC, "&Transmit key:", IDC_TRANSMIT_LABEL, SS_LEFT, 0, 7, 100, 60, 10},
    {WC_COMBOBOX, "", IDC_TRANSMIT, kList, 0, 70, 98, 80, 60},
    {WC_STATIC, "", IDC_SECURITY_TEXT, SS_LEFT, 0, 7, 118, 236, 24},
};

const DialogControl kPowerControls[] = {
    {WC_BUTTON, "O&ff   (default power consumption and high performance)", IDC_POWER_OFF,
     kRadio | WS_GROUP | WS_TABSTOP, 0, 7, 40, 236, 10},
    {WC_BUTTON, "&On   (lower power consumption and performance)", IDC_POWER_ON, kRadio, 0, 7, 56,
     236, 10},
    {WC_STATIC, "", IDC_POWER_TEXT, SS_LEFT, 0, 7, 7, 236, 28},
};

const DialogControl kTcpIpControls[] = {
    {WC_BUTTON, "Renew IP Address when selecting this profile.", IDC_RENEW, kCheck, 0, 7, 44, 236,
     10},
    {WC_STATIC, "", IDC_TCPIP_TEXT, SS_LEFT, 0, 7, 7, 236, 30},
};

const DialogControl kNtAdapterControls[] = {
    {WC_STATIC, "", IDC_NT_TEXT, SS_LEFT, 0, 7, 7, 236, 30},
    {WC_STATIC, "&I/O base address:", kStatic, SS_LEFT, 0, 7, 46, 80, 10},
    {WC_COMBOBOX, "", IDC_IO_BASE, kList, 0, 90, 44, 80, 100},
    {WC_STATIC, "I&nterrupt:", kStatic, SS_LEFT, 0, 7, 66, 80, 10},
    {WC_COMBOBOX, "", IDC_INTERRUPT, kList, 0, 90, 64, 80, 100},
};

// LBS_SORT keeps the names in alphabetical order whatever order they are added in; without
// LBS_NOTIFY the dialog would get no selection or double-click messages.
const DialogControl kScanControls[] = {
    {WC_LISTBOX, "", IDC_SCAN_LIST, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | kTab, 0, 7, 7,
     146, 90},
    {WC_BUTTON, "&OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 160, 7, 50, 14},
    {WC_BUTTON, "&Cancel", IDCANCEL, kPush, 0, 160, 25, 50, 14},
};
constexpr DialogTemplate kScan =
    dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 217, 104,
                   "Scan for Network Names", kScanControls);

constexpr DialogTemplate kSelect = page(kSelectControls);
constexpr DialogTemplate kIdentify = page(kIdentifyControls);
constexpr DialogTemplate kSecurity = page(kSecurityControls);
constexpr DialogTemplate kPower = page(kPowerControls);
constexpr DialogTemplate kTcpIp = page(kTcpIpControls);
constexpr DialogTemplate kNtAdapter = page(kNtAdapterControls);

}  // namespace

// Nine entries to match kDialogTemplateCount: a tenth would not compile, but a missing one would
// leave an empty entry without any error. The pointers stay valid because the templates have
// static storage.
const win32::DialogEntry kDialogTemplates[kDialogTemplateCount] = {
    {IDD_PROFILE, &kProfile},
    {IDD_ABOUT, &kAbout},
    {IDD_SELECT_PAGE, &kSelect},
    {IDD_IDENTIFY_PAGE, &kIdentify},
    {IDD_SECURITY_PAGE, &kSecurity},
    {IDD_POWER_PAGE, &kPower},
    {IDD_TCPIP_PAGE, &kTcpIp},
    {IDD_NT_ADAPTER_PAGE, &kNtAdapter},
    {IDD_SCAN, &kScan},
};

// constinit has the compiler build this table, so it is complete before any dynamic initializer
// runs. Each table's pointer is followed by its count; the last two tables are empty, given as
// null and 0.
constinit const win32::ModuleResources kDialogResources{
    win32::ModuleResources::kMagic,
    1033,
    kDialogStrings,
    kDialogStringCount,
    kDialogTemplates,
    kDialogTemplateCount,
    nullptr,
    0,
    nullptr,
    0,
};

}  // namespace applet

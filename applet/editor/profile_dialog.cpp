/*
 * Runs the profile dialog, the wizard it opens and the About box. One static CProfileDlg is shared
 * by all callers, and ProfileDialogEditor drives it for the core. The handlers work on the current
 * adapter's record and the profile store: the combo box lists the store's profiles with their
 * numbers as item data, Add and Edit go through RunWizard, and OK activates the current profile.
 * Add, Edit, Delete and a new selection are refused with a message while the applet is read-only.
 */
#include "applet/editor/profile_dialog.h"

#include <cstdio>
#include <memory>

#include "applet/applet_state.h"
#include "applet/areas.h"
#include "applet/editor/dialog_ids.h"
#include "applet/editor/dialog_text.h"
#include "applet/editor/help.h"
#include "applet/editor/wizard_pages.h"
#include "applet/messages.h"
#include "applet/resources.h"
#include "applet/store_layout.h"
#include "applet/variant.h"
#include "platform/ui/user32.h"

namespace applet {

using namespace win32;

namespace {

constexpr const char* kAboutFormat = "%s Variant %d, Version %d.%02d";
constexpr const char* kAboutModule = "QNKIV51.CPL";

void accessMessage(HWND owner) {
    AppletMessageBox(appletState().resourceInstance, IDS_NO_PRIVILEGE, owner,
                     IDS_ACCESS_ERROR_CAPTION, kAccessStyle);
}

}  // namespace

CProfileDlg& profileDialog() {
    static CProfileDlg dialog;
    return dialog;
}

CProfileDlg::CProfileDlg() : ui::Dialog(IDD_PROFILE) {
    onMessage(WM_SYSCOMMAND, [this](WPARAM wp, LPARAM lp) -> LRESULT {
        // Windows uses the low four bits of a system command itself, so they are masked off: 0x642
        // still counts as 0x640, the About item. Other commands have to reach the default
        // procedure, or moving and closing the window would stop working.
        if ((wp & 0xFFF0) != IDM_ABOUT && wp != IDM_ABOUT)
            return defaultProc(WM_SYSCOMMAND, wp, lp);
        CAboutDlg about;
        about.doModal(GetActiveWindow());
        return 0;
    });
    onMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        SaveWindowPosition(hwnd_, true);
        endDialog(IDCANCEL);
        return 0;
    });
    onMessage(WM_HELP, [this](WPARAM wp, LPARAM lp) -> LRESULT {
        const auto* info = reinterpret_cast<const HELPINFO*>(lp);
        if (!info || info->iContextType != HELPINFO_WINDOW) return defaultProc(WM_HELP, wp, lp);
        ShowContextHelp(info->hItemHandle, contextHelpTable(IDD_PROFILE));
        return TRUE;
    });
    onCommand(IDHELP, BN_CLICKED, [this] { ShowHelp(hwnd_, kHelpProfileDialog); });
    onCommand(IDC_ADD, BN_CLICKED, [this] { addProfile(); });
    onCommand(IDC_EDIT, BN_CLICKED, [this] {
        if (!refuseReadOnly()) RunWizard();
    });
    onCommand(IDC_DELETE, BN_CLICKED, [this] { deleteProfile(); });
    onCommand(IDC_PROFILE_COMBO, CBN_SELCHANGE, [this] { selectionChanged(); });
}

INT_PTR CProfileDlg::run(HWND owner) {
    // The resource instance is known only once the applet was entered.
    resources_ = appletState().resourceInstance;
    return doModal(owner);
}

BOOL CProfileDlg::onInitDialog() {
    WindowPosition(hwnd_, true, false);
    FillProfileCombo();
    SetDlgItemText(hwnd_, IDC_PROFILE_TEXT, loadString(IDS_PROFILE_TEXT).c_str());
    // FALSE returns this window's own copy of the system menu, so the added item shows in no other
    // window.
    HMENU menu = GetSystemMenu(hwnd_, FALSE);
    InsertMenu(menu, kAboutMenuPosition, MF_BYPOSITION | MF_STRING | MF_DEFAULT | MF_HILITE,
               IDM_ABOUT, " &About");
    SendMessage(hwnd_, WM_SETICON, ICON_SMALL,
                reinterpret_cast<LPARAM>(
                    LoadIcon(appletState().resourceInstance, MAKEINTRESOURCE(kAppletIconId))));
    return TRUE;
}

bool CProfileDlg::refuseReadOnly() {
    if (!appletState().readOnly) return false;
    accessMessage(hwnd_);
    return true;
}

// Selects the current profile again, saves it if its Configured is 0, then activates it; renew
// runs only when activation returns exactly 1. Without an adapter the dialog just closes with
// IDOK.
void CProfileDlg::onOK() {
    if (AdapterRecord* a = CurrentAdapter()) {
        appletAreas().store.selectProfile(a, a->currentProfile);
        if (a->profile.Configured == 0) appletAreas().store.saveCurrentProfile(a);
        if (appletAreas().store.activateCurrentProfile(a) == 1) appletAreas().renewal.renew(a);
    }
    SaveWindowPosition(hwnd_, true);
    endDialog(IDOK);
}

void CProfileDlg::onCancel() {
    SaveWindowPosition(hwnd_, true);
    endDialog(IDCANCEL);
}

void CProfileDlg::addProfile() {
    if (refuseReadOnly()) return;
    AdapterRecord* a = CurrentAdapter();
    if (!a) return;
    if (a->profile.Configured == 0) appletAreas().store.saveCurrentProfile(a);
    // Needed for the way back: inside RunWizard the current profile is already the new one, so its
    // own restore can't return to the old.
    const uint32_t before = a->currentProfile;
    const uint32_t n = appletAreas().store.allocateProfile(a);
    if (n >= kNoProfile) {
        AppletMessageBox(appletState().resourceInstance, IDS_PROFILES_FULL, hwnd_,
                         IDS_PROFILE_ERROR, kWarningStyle);
        return;
    }
    appletAreas().store.selectProfile(a, n);
    if (RunWizard() <= 0) appletAreas().store.selectProfile(a, before);
}

void CProfileDlg::deleteProfile() {
    if (refuseReadOnly()) return;
    AdapterRecord* a = CurrentAdapter();
    if (!a) return;
    const std::string name = itemText(hwnd_, IDC_PROFILE_COMBO);
    const int answer = AppletMessageBox(
        appletState().resourceInstance, IDS_REMOVE_PROFILE, hwnd_, IDS_REMOVE_CAPTION,
        MB_ICONQUESTION | MB_YESNO | MB_SETFOREGROUND, name.c_str());
    if (answer != IDYES) return;
    appletAreas().store.deleteProfile(a, a->currentProfile);
    FillProfileCombo();
}

// The combo box has already moved when this notice comes, so in read-only mode the old entry is
// looked up by its item data and selected again. CB_SETCURSEL sends no CBN_SELCHANGE, so this does
// not call itself.
void CProfileDlg::selectionChanged() {
    AdapterRecord* a = CurrentAdapter();
    HWND combo = item(IDC_PROFILE_COMBO);
    if (!a) return;
    if (appletState().readOnly) {
        accessMessage(hwnd_);
        const auto count = SendMessage(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            if (static_cast<uint32_t>(SendMessage(combo, CB_GETITEMDATA, i, 0)) ==
                a->currentProfile)
                SendMessage(combo, CB_SETCURSEL, i, 0);
        return;
    }
    auto i = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (i < 0) i = 0;
    appletAreas().store.selectProfile(
        a, static_cast<uint32_t>(SendMessage(combo, CB_GETITEMDATA, i, 0)));
}

void CProfileDlg::FillProfileCombo() {
    AdapterRecord* a = CurrentAdapter();
    HWND combo = item(IDC_PROFILE_COMBO);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    if (!a) return;
    // A store without profiles gets one allocated first, so that the loop below has something to
    // list.
    if (appletAreas().store.firstProfile(a) >= kNoProfile) appletAreas().store.allocateProfile(a);
    LRESULT current = -1, last = -1;
    for (uint32_t n = appletAreas().store.firstProfile(a); n < kNoProfile;
         n = appletAreas().store.nextProfile(a, n)) {
        const std::string name = appletAreas().store.profileName(a, n);
        last = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // Item data ties an entry to its profile number, since numbers can have gaps: profiles 1,
        // 2 and 5 would lie at positions 0, 1 and 2.
        SendMessage(combo, CB_SETITEMDATA, last, n);
        if (n == a->currentProfile) current = last;
    }
    // With no current profile the last entry is shown; a current number that is not in the list
    // leaves -1, which clears the selection.
    SendMessage(combo, CB_SETCURSEL, a->currentProfile == kNoProfile ? last : current, 0);
    appletAreas().store.selectProfile(a, a->currentProfile);
    // Delete needs a second profile, so the button can't remove the only one.
    EnableWindow(item(IDC_DELETE), SendMessage(combo, CB_GETCOUNT, 0, 0) > 1 ? TRUE : FALSE);
}

// Runs the six pages on the current profile and returns the sheet's result: above 0 the edited
// record is saved and the list rebuilt, otherwise the profile current at the start is selected
// again. Returns 0 without an adapter.
INT_PTR CProfileDlg::RunWizard() {
    AdapterRecord* a = CurrentAdapter();
    if (!a) return 0;
    const uint32_t before = a->currentProfile;
    appletAreas().store.selectProfile(a, before);
    INT_PTR result = 0;
    {
        // The end of this block destroys the sheet and then the pages before the record is saved;
        // the Identify page's destructor stops its dispatcher and, after scans, puts the adapter's
        // network name back.
        CSelectProfilePage select;
        CIdentifyNetworkPage identify;
        CSecurityPage security;
        CPowerPage power;
        CTcpIpPage tcpip;
        CNtAdapterPage nt;
        CWizardSheet sheet;
        for (CWizardPage* page : std::initializer_list<CWizardPage*>{&select, &identify, &security,
                                                                     &power, &tcpip, &nt})
            sheet.addPage(page);
        result = sheet.run(hwnd_, kAppletIconId, IDS_WIZARD_CAPTION);
    }
    WindowPosition(hwnd_, false, false);
    // A sheet that could not start (-1) saves nothing.
    if (result > 0) {
        appletAreas().store.saveCurrentProfile(a);
        FillProfileCombo();
    } else {
        appletAreas().store.selectProfile(a, before);
    }
    return result;
}

// ---- About

CAboutDlg::CAboutDlg() : ui::Dialog(IDD_ABOUT, appletState().resourceInstance) {}

// %02d in the format pads the minor number, so 5 prints as 05, and snprintf cuts a longer text at
// 127 characters.
BOOL CAboutDlg::onInitDialog() {
    char text[128];
    std::snprintf(text, sizeof text, kAboutFormat, kAboutModule, static_cast<int>(appletVariant()),
                  static_cast<int>(kAppletMajor), static_cast<int>(kAppletMinor));
    SetDlgItemText(hwnd_, IDC_ABOUT_TEXT, text);
    return TRUE;
}

// ---- The editor as the core runs it

void ProfileDialogEditor::bringToFront() {
    // The handle is null while the dialog is closed, and then nothing happens.
    if (HWND h = profileDialog().hwnd()) SetForegroundWindow(h);
}

INT_PTR ProfileDialogEditor::run(HWND owner) {
    CProfileDlg& dialog = profileDialog();
    // One object can serve only one window at a time, so an open dialog is reported as 3, the
    // value of kDialogAlreadyOpen, instead of being run again.
    if (dialog.hwnd()) return 3;
    return dialog.run(owner);
}

}  // namespace applet

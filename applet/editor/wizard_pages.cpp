// The Select profile, Power, TCP/IP and NT adapter pages.
#include "applet/editor/wizard_pages.h"

#include "adapter/lib/os_type.h"
#include "applet/applet_state.h"
#include "applet/areas.h"
#include "applet/editor/dialog_ids.h"
#include "applet/editor/dialog_resources.h"
#include "applet/editor/dialog_text.h"
#include "applet/editor/help.h"
#include "platform/ui/user32.h"

namespace applet {

using namespace win32;

namespace {

// The list offers types 0 to 2, but a profile may hold a higher one, so showing and storing the
// type both have to allow for that.
constexpr int kOfferedTypes = 3;
constexpr uint32_t kNamedTypes = 7;  // 0 to 6 have names
constexpr int32_t kBusPci = 2;

// Gives the index of the first entry equal to value, or fallback when the table does not hold it.
template <size_t N>
int entryOf(const std::array<uint32_t, N>& table, uint32_t value, int fallback) {
    for (size_t i = 0; i < N; ++i)
        if (table[i] == value) return static_cast<int>(i);
    return fallback;
}

}  // namespace

// Returns a reference into the current adapter, so edits change its working profile at once. With
// no adapter the pages share one static record instead: they still work, but what they write
// reaches no adapter.
ProfileRecord& wizardRecord() {
    static ProfileRecord none;
    AdapterRecord* a = CurrentAdapter();
    return a ? a->profile : none;
}

bool ntAdapterPageShown() {
    const AdapterRecord* a = CurrentAdapter();
    return appletState().osType == OS_NT4 && a && a->profile.SoftexPcmcia == 0;
}

// ---- Select profile

CSelectProfilePage::CSelectProfilePage() : CWizardPage(IDD_SELECT_PAGE, kHelpSelectPage) {}

void CSelectProfilePage::onCreated() {
    ShowWindow(GetDlgItem(sheet(), IDCANCEL), SW_HIDE);
    SetDlgItemText(hwnd_, IDC_SELECT_TEXT, loadString(IDS_SELECT_TEXT).c_str());
    SendDlgItemMessage(hwnd_, IDC_NAME, EM_LIMITTEXT, kNameChars, 0);
    HWND combo = item(IDC_NETWORK_TYPE);
    for (int i = 0; i < kOfferedTypes; ++i)
        SendMessage(combo, CB_ADDSTRING, 0,
                    reinterpret_cast<LPARAM>(loadString(IDS_NETWORK_TYPE0 + i).c_str()));
    const ProfileRecord& r = wizardRecord();
    int selected = 0;
    // The number is turned into a list index by way of its name. Type 5, for instance, has a name
    // but is not among the offered entries, so the search fails and entry 0 is selected; onLeave
    // keeps this from overwriting the 5.
    if (r.NetworkType < kNamedTypes) {
        const std::string name = loadString(IDS_NETWORK_TYPE0 + r.NetworkType);
        const auto found = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(name.c_str()));
        if (found != CB_ERR && !name.empty()) selected = static_cast<int>(found);
    }
    SendMessage(combo, CB_SETCURSEL, selected, 0);
    // Kept so that onLeave can tell an untouched list from a new choice.
    initialSelection_ = selected;
}

LRESULT CSelectProfilePage::onSetActive() {
    // Filled at each activation, not once in onCreated, so the field shows the name the record
    // holds at that moment.
    SetDlgItemText(hwnd_, IDC_NAME, std::string(textOf(wizardRecord().ConfigName)).c_str());
    setButtons(PSWIZB_NEXT);
    return 0;
}

bool CSelectProfilePage::onLeave() {
    ProfileRecord& r = wizardRecord();
    const std::string name = itemText(hwnd_, IDC_NAME).substr(0, kNameChars);
    // An empty name is refused before anything is stored: written, it would
    // free the profile's slot.
    if (name.empty()) {
        message(IDS_NAME_MISSING, IDS_SELECT_ERROR);
        return false;
    }
    setText(r.ConfigName, name);
    // The name goes to the record and also to the store, under the number of the current profile.
    if (AdapterRecord* a = CurrentAdapter())
        appletAreas().store.setProfileName(a, a->currentProfile, name);
    HWND combo = item(IDC_NETWORK_TYPE);
    const int selected = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    // A type the list does not offer stays as long as the user did not
    // choose another one.
    if (r.NetworkType >= kOfferedTypes && selected == initialSelection_) return true;
    // The chosen text is matched against the names of types 0 to 6, the reverse of the lookup in
    // onCreated, so the list index need not equal the type number. Text that matches no name
    // leaves type 0.
    const std::string text = itemText(hwnd_, IDC_NETWORK_TYPE);
    r.NetworkType = 0;
    for (uint32_t i = 0; i < kNamedTypes; ++i)
        if (loadString(IDS_NETWORK_TYPE0 + i) == text) {
            r.NetworkType = i;
            break;
        }
    return true;
}

// ---- Power management

CPowerPage::CPowerPage() : CWizardPage(IDD_POWER_PAGE, kHelpPowerPage) {}

void CPowerPage::onCreated() {
    SetDlgItemText(hwnd_, IDC_POWER_TEXT, loadString(IDS_POWER_TEXT).c_str());
}

LRESULT CPowerPage::onSetActive() {
    const ProfileRecord& r = wizardRecord();
    // -1 tells the sheet to pass over this page in the direction the user is moving, so power
    // settings appear for types 0 and 1 only.
    if (r.NetworkType > 1) return -1;
    // Only the value 1 shows as on. Since onLeave writes 0 or 1, a stored 2 shows as off and
    // becomes 0.
    CheckRadioButton(hwnd_, IDC_POWER_OFF, IDC_POWER_ON,
                     r.PMEnabled == 1 ? IDC_POWER_ON : IDC_POWER_OFF);
    setButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return 0;
}

bool CPowerPage::onLeave() {
    wizardRecord().PMEnabled = IsDlgButtonChecked(hwnd_, IDC_POWER_ON) == BST_CHECKED ? 1 : 0;
    return true;
}

// ---- TCP/IP behaviour

CTcpIpPage::CTcpIpPage() : CWizardPage(IDD_TCPIP_PAGE, kHelpTcpIpPage) {}

void CTcpIpPage::onCreated() {
    SetDlgItemText(hwnd_, IDC_TCPIP_TEXT, loadString(IDS_TCPIP_TEXT).c_str());
}

LRESULT CTcpIpPage::onSetActive() {
    // Any nonzero value shows as checked, and onLeave then stores it as 1.
    CheckDlgButton(hwnd_, IDC_RENEW,
                   wizardRecord().TCPIPBehavior != 0 ? BST_CHECKED : BST_UNCHECKED);
    const AdapterRecord* a = CurrentAdapter();
    // Finish ends the wizard here outside NT4, for a profile whose SoftexPcmcia is 1 and for an
    // adapter on the PCI bus; in other cases Next leads on.
    const bool finish = appletState().osType != OS_NT4 || (a && a->profile.SoftexPcmcia == 1) ||
                        (a && a->busType == kBusPci);
    setButtons(PSWIZB_BACK | (finish ? PSWIZB_FINISH : PSWIZB_NEXT));
    return 0;
}

bool CTcpIpPage::onLeave() {
    wizardRecord().TCPIPBehavior = IsDlgButtonChecked(hwnd_, IDC_RENEW) == BST_CHECKED ? 1 : 0;
    return true;
}

// ---- NT adapter settings

CNtAdapterPage::CNtAdapterPage() : CWizardPage(IDD_NT_ADAPTER_PAGE, kHelpNtAdapterPage) {}

void CNtAdapterPage::onCreated() {
    // The list position is used as the table index later, so the string ids must run in the order
    // of the tables and the lists must not sort their entries.
    for (size_t i = 0; i < kIoBaseTable.size(); ++i)
        SendDlgItemMessage(hwnd_, IDC_IO_BASE, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(loadString(IDS_IO_BASE0 + i).c_str()));
    for (size_t i = 0; i < kInterruptTable.size(); ++i)
        SendDlgItemMessage(hwnd_, IDC_INTERRUPT, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(loadString(IDS_INTERRUPT0 + i).c_str()));
    SetDlgItemText(hwnd_, IDC_NT_TEXT, loadString(IDS_NT_TEXT).c_str());
    // The starting values, taken once when the page's window is made; onLeave compares against
    // them to decide on a restart.
    ioBase_ = wizardRecord().IoBaseAddress;
    interrupt_ = wizardRecord().InterruptNumber;
}

LRESULT CNtAdapterPage::onSetActive() {
    if (!ntAdapterPageShown()) return -1;
    const ProfileRecord& r = wizardRecord();
    // A value missing from its table is shown as the fallback entry, and leaving the page then
    // stores that entry's value in the record.
    SendDlgItemMessage(hwnd_, IDC_IO_BASE, CB_SETCURSEL,
                       entryOf(kIoBaseTable, r.IoBaseAddress, kIoBaseFallback), 0);
    SendDlgItemMessage(hwnd_, IDC_INTERRUPT, CB_SETCURSEL,
                       entryOf(kInterruptTable, r.InterruptNumber, kInterruptFallback), 0);
    setButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return 0;
}

bool CNtAdapterPage::onLeave() {
    ProfileRecord& r = wizardRecord();
    // With nothing selected CB_GETCURSEL gives -1, which the range check turns into the fallback
    // index, so the tables are not read out of bounds.
    auto selection = [this](int id, size_t count, int fallback) {
        const auto i = SendDlgItemMessage(hwnd_, id, CB_GETCURSEL, 0, 0);
        return i >= 0 && static_cast<size_t>(i) < count ? static_cast<size_t>(i)
                                                        : static_cast<size_t>(fallback);
    };
    r.IoBaseAddress = kIoBaseTable[selection(IDC_IO_BASE, kIoBaseTable.size(), kIoBaseFallback)];
    r.InterruptNumber =
        kInterruptTable[selection(IDC_INTERRUPT, kInterruptTable.size(), kInterruptFallback)];
    // Set afresh at each leave against the starting values: changing the interrupt and leaving
    // gives 1, coming back and restoring it gives 0 again.
    appletState().restart = (r.IoBaseAddress != ioBase_ || r.InterruptNumber != interrupt_) ? 1 : 0;
    return true;
}

}  // namespace applet

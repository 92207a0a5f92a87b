// The Identify your network page: the network name and channel, with the
// adapter's status and its scan results live beside them.
#include <cctype>
#include <cstdio>

#include "adapter/lib/profile_store.h"
#include "adapter/lib/registry_layout.h"
#include "applet/applet_state.h"
#include "applet/areas.h"
#include "applet/editor/dialog_ids.h"
#include "applet/editor/dialog_text.h"
#include "applet/editor/help.h"
#include "applet/editor/wizard_pages.h"
#include "platform/ui/user32.h"

namespace applet {

using namespace win32;
using status::Ref;

namespace {

// Bits 0 to 12, channels 1 to 13. The loop in fillChannels tests 14 bits, so channel 14 shows only
// where the record's own mask has bit 13.
constexpr uint16_t kAllChannels = 0x1FFF;
constexpr int kChannelBits = 14;
constexpr uint32_t kDefaultChannel = 10;
constexpr uint32_t kScansKept = 3;  // the fourth result ends the series
constexpr uint16_t kPortJoining = 2;

}  // namespace

// Starts the dispatcher at once with the poll timer and adapter status, but the sink is subscribed
// only in onCreated. The sink calls back into this object, so the destructor has to detach it. A
// name chosen in the scan dialog replaces the edit's text; Cancel or an empty choice leaves it.
CIdentifyNetworkPage::CIdentifyNetworkPage()
    : CWizardPage(IDD_IDENTIFY_PAGE, kHelpIdentifyPage),
      dispatcher_(appletAreas().status.newDispatcher()),
      scanProvider_(appletAreas().status.newScanProvider()),
      sink_(new status::CallbackSink([this](status::IStatusItem* item) { onItem(item); })) {
    dispatcher_->AddProvider(appletAreas().status.newPollTimer().get());
    dispatcher_->AddProvider(appletAreas().status.newAdapterStatusProvider().get());
    dispatcher_->Start();
    onCommand(IDC_SCAN, BN_CLICKED, [this] {
        restartScans();
        if (scan_.doModal(GetActiveWindow()) == IDOK && !scan_.chosen().empty())
            SetDlgItemText(hwnd_, IDC_SSID, scan_.chosen().c_str());
    });
}

// Order matters: detaching the sink first keeps callbacks away from a page being destroyed, and
// the device is fetched and given its name back before the dispatcher is stopped and cleared. A
// missing registry value restores an empty name.
CIdentifyNetworkPage::~CIdentifyNetworkPage() {
    sink_->detach();
    // The active configuration's name back where scans went through it.
    Ref<status::IAdapterDevice> device;
    {
        status::IAdapterDevice* d = nullptr;
        if (dispatcher_->GetDevice(&d) == status::S_OK)
            device = Ref<status::IAdapterDevice>::adopt(d);
    }
    const AdapterRecord* a = CurrentAdapter();
    if (device && a && scanned_)
        appletAreas().status.restoreDesiredName(
            *device, readRegSz(a->driverKeyPath(), kDesiredSsid, kSsidChars).value_or(""));
    dispatcher_->Stop();
    dispatcher_->Clear();
}

// Removing the provider before adding it begins a new series without registering it twice, whether
// or not the last series had ended.
void CIdentifyNetworkPage::restartScans() {
    dispatcher_->RemoveProvider(scanProvider_.get());
    scanCount_ = 0;
    scanned_ = true;
    dispatcher_->AddProvider(scanProvider_.get());
}

// Types 0 to 3 index the texts; any other leaves the text control empty. Subscribing comes before
// restartScans so that the first result already has a receiver.
void CIdentifyNetworkPage::onCreated() {
    const uint32_t type = wizardRecord().NetworkType;
    const UINT texts[] = {IDS_IDENTIFY_ACCESS_POINT, IDS_IDENTIFY_GATEWAY, IDS_IDENTIFY_PEER_GROUP,
                          IDS_IDENTIFY_BASE_STATION};
    if (type < 4) SetDlgItemText(hwnd_, IDC_IDENTIFY_TEXT, loadString(texts[type]).c_str());
    if (type == 0) EnableWindow(item(IDC_SCAN), FALSE);
    dispatcher_->Subscribe(sink_.get(), status::kItemPortStatus);
    dispatcher_->Subscribe(sink_.get(), status::kItemScanList);
    restartScans();
}

// type stays -1 if GetType fails without setting it, and then matches neither branch. hwnd_ is
// checked because the page object outlives its window.
void CIdentifyNetworkPage::onItem(status::IStatusItem* item) {
    int32_t state = -1, type = -1;
    if (!item || item->GetState(&state) != status::S_OK || state != status::kStateAvailable) return;
    item->GetType(&type);
    if (type == status::kItemPortStatus) {
        auto port = status::itemOfType<status::IPortStatusItem>(item, status::kItemPortStatus);
        uint16_t portStatus = 0;
        if (port && port->GetPortStatus(&portStatus) == status::S_OK &&
            portStatus >= kPortJoining && hwnd_)
            EnableWindow(this->item(IDC_SCAN), TRUE);
    } else if (type == status::kItemScanList) {
        scan_.setItem(status::itemOfType<status::IScanListItem>(item, status::kItemScanList).get());
        if (scanCount_++ >= kScansKept) dispatcher_->RemoveProvider(scanProvider_.get());
    }
}

// Lists the channels of the record's mask, with the channel number as item data because positions
// skip the gaps: mask 0x0422 gives channels 2, 6 and 11 at positions 0, 1 and 2.
void CIdentifyNetworkPage::fillChannels() {
    ProfileRecord& r = wizardRecord();
    HWND combo = item(IDC_CHANNEL);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    const uint16_t mask = r.channelMask ? r.channelMask : kAllChannels;
    int selected = -1;
    for (int i = 0; i < kChannelBits; ++i) {
        if (!(mask & (1u << i))) continue;
        char text[32];
        std::snprintf(text, sizeof text, "Channel %d", i + 1);
        const auto at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessage(combo, CB_SETITEMDATA, at, i + 1);
        if (static_cast<uint32_t>(i + 1) == r.OwnChannel) selected = static_cast<int>(at);
    }
    // A channel outside the mask falls back to the first entry, and the record is then read back
    // from the box so that both agree; an empty box gives channel 10.
    SendMessage(combo, CB_SETCURSEL, selected < 0 ? 0 : selected, 0);
    const auto now = SendMessage(combo, CB_GETCURSEL, 0, 0);
    r.OwnChannel = now < 0 ? kDefaultChannel
                           : static_cast<uint32_t>(SendMessage(combo, CB_GETITEMDATA, now, 0));
}

LRESULT CIdentifyNetworkPage::onSetActive() {
    ProfileRecord& r = wizardRecord();
    const uint32_t type = r.NetworkType;
    // -1 makes the property sheet pass over this page, here for types 4, 5 and above 6.
    if (type > 3 && type != 6) return -1;
    SendDlgItemMessage(hwnd_, IDC_SSID, EM_LIMITTEXT, kSsidChars, 0);
    // Reset before the type sets its own values, so going back and choosing another type leaves
    // none of the earlier flags behind.
    r.CreateIBSS = 0;
    r.APMode = 0;
    r.PortType = 1;
    const bool scan = type <= 1 || type == 3;
    const bool channels = type == 2 || type == 3;
    std::string name;
    if (type <= 2) name = textOf(r.DesiredSSID);
    if (type == 3) name = textOf(r.OwnSSID);
    SetDlgItemText(hwnd_, IDC_SSID, name.c_str());
    ShowWindow(item(IDC_SCAN), scan ? SW_SHOW : SW_HIDE);
    ShowWindow(item(IDC_CHANNEL_LABEL), channels ? SW_SHOW : SW_HIDE);
    ShowWindow(item(IDC_CHANNEL), channels ? SW_SHOW : SW_HIDE);
    if (channels) fillChannels();
    if (type == 2) r.CreateIBSS = 1;
    if (type == 3) r.APMode = 1;
    if (type == 6) r.PortType = 3;
    setButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return 0;
}

// Stores the name in the field the type uses and empties the other one. Types 0 and 1 accept an
// empty name and zero the channel; types 2 and 3 need a name and then take the channel from the
// box; any other type leaves the record as it is.
bool CIdentifyNetworkPage::onLeave() {
    ProfileRecord& r = wizardRecord();
    const uint32_t type = r.NetworkType;
    const std::string text = itemText(hwnd_, IDC_SSID).substr(0, kSsidChars);
    if (type <= 1) {
        setText(r.DesiredSSID, text);
        setText(r.OwnSSID, "");
        r.OwnChannel = 0;
        return true;
    }
    if (type == 2) {
        setText(r.DesiredSSID, text);
        setText(r.OwnSSID, "");
        // Compared in capitals so that "Any" or "any" is refused too. The name was already stored
        // above, so it is emptied again before the message.
        std::string upper = text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == "ANY") {
            setText(r.DesiredSSID, "");
            message(IDS_ANY_IN_PEER_GROUP, IDS_IDENTIFY_ERROR);
            return false;
        }
    } else if (type == 3) {
        setText(r.OwnSSID, text);
        setText(r.DesiredSSID, "");
        r.OwnChannel = kDefaultChannel;
    } else {
        return true;
    }
    if (text.empty()) {
        message(IDS_NETWORK_NAME_MISSING, IDS_IDENTIFY_ERROR);
        return false;
    }
    const auto at = SendDlgItemMessage(hwnd_, IDC_CHANNEL, CB_GETCURSEL, 0, 0);
    r.OwnChannel =
        at < 0
            ? kDefaultChannel
            : static_cast<uint32_t>(SendDlgItemMessage(hwnd_, IDC_CHANNEL, CB_GETITEMDATA, at, 0));
    return true;
}

}  // namespace applet

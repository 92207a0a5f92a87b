/*
 * Keeps the network name and BSSID of the current connection in two items and publishes them as
 * they change. A port-status item sets the stored status and decides which records are cleared and
 * read; a tick only repeats the read that the stored status calls for. The two read helpers
 * publish by themselves, and a BSSID change also reads the name again. The BSSID bytes live in the
 * provider, not in the item, so the item's pointer back must be cleared before either goes.
 */
#include "applet/status/status_connection_provider.h"

#include <algorithm>
#include <cstring>

#include "applet/status/status_adapter_provider.h"

namespace status {

namespace {

constexpr size_t kBssidBytes = 6;
constexpr size_t kNameBytes = 32;

}  // namespace

// ---- CNetworkNameItem

HRESULT CNetworkNameItem::GetNetworkName(char* buffer, size_t n) {
    // The state is tested before the buffer, so a null buffer still gets E_PENDING while there is
    // no name.
    if (state_ != kStateAvailable) {
        if (buffer && n) buffer[0] = '\0';
        return E_PENDING;
    }
    if (!buffer || n == 0) return E_INVALIDARG;
    // The count comes from the adapter: never past the 32 name bytes.
    const size_t count = std::min({size_t{recordWord(ssidRecord, 0)}, kNameBytes, n - 1});
    // Length, type and byte count take the first 6 bytes.
    const uint8_t* name = ssidRecord.data() + 6;
    size_t i = 0;
    for (; i < count && name[i]; ++i) buffer[i] = static_cast<char>(name[i]);
    buffer[i] = '\0';
    return S_OK;
}

// ---- CBssidItem

HRESULT CBssidItem::GetBssid(uint8_t* buffer, size_t n) {
    // Whoever still holds an item after Stop or a new Start gets E_FAIL.
    if (!provider_) return E_FAIL;
    if (!buffer || n < kBssidBytes) return E_INVALIDARG;
    // The item's state is not looked at: with no BSSID known the six bytes are zeros or the last
    // ones kept.
    std::memcpy(buffer, provider_->keptBssid().data() + 4, kBssidBytes);
    return S_OK;
}

// ---- CConnectionProvider

CConnectionProvider::~CConnectionProvider() {
    dropItems();
}

HRESULT CConnectionProvider::Enumerate(IItemSink* sink) {
    if (!sink) return S_OK;
    if (bssid_) sink->OnItem(bssid_.get());
    if (name_) sink->OnItem(name_.get());
    return S_OK;
}

void CConnectionProvider::dropItems() {
    // Others may hold the item for longer than the provider lives, so the pointer goes before our
    // reference does.
    if (bssid_) bssid_->forgetProvider();
    bssid_.reset();
    name_.reset();
}

HRESULT CConnectionProvider::Start(IStatusDispatcher* dispatcher) {
    dispatcher_.reset(dispatcher);
    dropItems();
    name_ = Ref<CNetworkNameItem>(new CNetworkNameItem);
    bssid_ = Ref<CBssidItem>(new CBssidItem(this));
    bssidRecord_.fill(0);
    if (!dispatcher_) return S_OK;
    IItemSink* sink = this;
    dispatcher_->Subscribe(sink, kItemTimerTick);
    dispatcher_->Subscribe(sink, kItemPortStatus);
    return S_OK;
}

HRESULT CConnectionProvider::Stop() {
    if (!dispatcher_) return S_OK;
    Ref<IStatusDispatcher> d = dispatcher_;
    IItemSink* sink = this;
    d->Unsubscribe(sink, kItemTimerTick);
    d->Unsubscribe(sink, kItemPortStatus);
    dropItems();
    dispatcher_.reset();
    return S_OK;
}

HRESULT CConnectionProvider::OnItem(IStatusItem* item) {
    // Publishing can end in Stop, which drops the members; these references keep the items usable
    // to the end of the method.
    Ref<IStatusDispatcher> d = dispatcher_;
    Ref<CNetworkNameItem> name = name_;
    Ref<CBssidItem> bssid = bssid_;
    if (!d || !name || !bssid) return S_OK;
    Ref<IAdapterDevice> device = deviceOf(d.get());
    if (!device) return S_OK;
    // Null for a timer tick, which goes straight to the reads at the end.
    if (Ref<CPortStatusItem> port = itemOfType<CPortStatusItem>(item, kItemPortStatus)) {
        if (port->state() != kStateAvailable) {
            bssid->SetState(kStateNotAvailable);
            name->SetState(kStateNotAvailable);
        } else {
            portStatus_ = port->portStatus();
            switch (portStatus_) {
                case 0:
                case 1:
                case 2:
                case 5:
                    bssid->SetState(kStateNotAvailable);
                    name->SetState(kStateNotAvailable);
                    bssidRecord_.fill(0);
                    name->ssidRecord.fill(0);
                    break;
                case 3:
                    // Status 3 has a name but no BSSID, so only the name is read.
                    bssidRecord_.fill(0);
                    bssid->SetState(kStateNotAvailable);
                    name->SetState(kStateNotAvailable);
                    ReadCurrentSsid(device.get());
                    break;
                case 4:
                case 6:
                    // Moving to not available first makes a successful read a state change, so
                    // both items are published even if their bytes are the same.
                    bssid->SetState(kStateNotAvailable);
                    name->SetState(kStateNotAvailable);
                    ReadCurrentBssid(device.get());
                    ReadCurrentSsid(device.get());
                    break;
                default:
                    break;
            }
        }
        // Takes the state changes that the read helpers have not already published.
        if (bssid->TakeChange()) d->Publish(bssid.get());
        if (name->TakeChange()) d->Publish(name.get());
    }
    if (portStatus_ == 3)
        ReadCurrentSsid(device.get());
    else if (portStatus_ == 4 || portStatus_ == 6)
        ReadCurrentBssid(device.get());
    return S_OK;
}

void CConnectionProvider::ReadCurrentBssid(IAdapterDevice* device) {
    Ref<CBssidItem> bssid = bssid_;
    if (!bssid) return;
    std::array<uint8_t, read_size::Address> read{};
    bool changed = false;
    // A length-0 answer is no BSSID at all, not six stale bytes.
    if (device->GetRecord(rid::CurrentBSSID, read.data(), read_size::Address) != S_OK ||
        recordLength(read) == 0) {
        bssid->SetState(kStateNotAvailable);
    } else {
        bssid->SetState(kStateAvailable);
        // Only the six address bytes count, not the length and type words before them.
        if (std::memcmp(read.data() + 4, bssidRecord_.data() + 4, kBssidBytes) != 0) {
            bssidRecord_ = read;
            changed = true;
        }
    }
    // TakeChange stands first so that it is called even when changed is true; the other order
    // would skip it and leave the state change to be published a second time.
    if (bssid->TakeChange() || changed) {
        // The name goes out before the BSSID, so a sink told of a new BSSID can already read the
        // name that belongs to it.
        ReadCurrentSsid(device);
        // Tested again because publishing the name may have stopped the provider.
        if (dispatcher_) dispatcher_->Publish(bssid.get());
    }
}

void CConnectionProvider::ReadCurrentSsid(IAdapterDevice* device) {
    Ref<CNetworkNameItem> name = name_;
    if (!name) return;
    std::array<uint8_t, read_size::CountedString> read{};
    bool changed = false;
    // A failed or empty answer leaves the state and the stored name as they were; clearing them is
    // left to OnItem.
    if (device->GetRecord(rid::CurrentSSID, read.data(), read_size::CountedString) == S_OK &&
        recordLength(read) > 0) {
        name->SetState(kStateAvailable);
        // Whole records can be compared because the device zeroes what follows a short answer.
        if (read != name->ssidRecord) {
            name->ssidRecord = read;
            changed = true;
        }
    }
    if ((name->TakeChange() || changed) && dispatcher_) dispatcher_->Publish(name.get());
}

}  // namespace status

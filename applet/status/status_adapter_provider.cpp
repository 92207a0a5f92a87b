/*
 * Polls the adapter's driver record and port status into two items and publishes an item only when
 * it has changed. Start creates the items, marks them as in error and fills them once; after that
 * each tick polls both and then publishes. The getters read the raw record bytes kept in the
 * items, so they answer from the last poll and never reach the device. Change is signalled through
 * the item's state, which is why the port poll moves the state away and back when only a value
 * differs. The record and device helpers here also serve the other providers.
 */
#include "applet/status/status_adapter_provider.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/words.h"

namespace status {

namespace {

constexpr uint16_t kIncompatibleFlags = 0x3000;
// Either bit is enough: 0x4000 and 0x8000 both pass the test.
constexpr uint16_t kPresentFlags = 0xC000;  // present or radio on
constexpr uint32_t kIncompatibleResult = 65;
constexpr size_t kDriverNameBytes = 8;
constexpr size_t kMacBytes = 6;

HRESULT answer(uint16_t* out, uint16_t v) {
    if (out) *out = v;
    return S_OK;
}

}  // namespace

// The reference that comes back through the out parameter is taken over by adopt, so the device is
// let go when the caller's Ref ends. Callers must test the result, which is null without a
// dispatcher or a device.
Ref<IAdapterDevice> deviceOf(IStatusDispatcher* dispatcher) {
    IAdapterDevice* device = nullptr;
    if (!dispatcher || dispatcher->GetDevice(&device) != S_OK) return {};
    return Ref<IAdapterDevice>::adopt(device);
}

uint16_t recordWord(std::span<const uint8_t> record, size_t k) {
    uint16_t v = 0;
    // The length and type words take the first 4 bytes, so word 10 is at byte 24. Reading word k
    // needs a record of at least 6 + 2 * k bytes.
    bytes::load16(record, 4 + 2 * k, v);
    return v;
}

uint16_t recordLength(std::span<const uint8_t> record) {
    uint16_t v = 0;
    bytes::load16(record, 0, v);
    return v;
}

// ---- CAdapterInfoItem

uint16_t CAdapterInfoItem::infoWord(size_t k) const {
    return recordWord(drvInfo, k);
}

HRESULT CAdapterInfoItem::GetReadResult(uint16_t* out) {
    // Only the low half of the result fits: E_FAIL, 0x80004005, is given as 0x4005, while the
    // incompatible result 65 passes unchanged.
    return answer(out, static_cast<uint16_t>(readResult & 0xFFFF));
}

HRESULT CAdapterInfoItem::GetDriverName(char* buffer, size_t length) {
    // Eight name bytes and the terminator need 9. The driver's bytes need not end in a zero, so
    // one is always added.
    if (!buffer || length < kDriverNameBytes + 1) return E_INVALIDARG;
    std::memcpy(buffer, drvInfo.data() + 4, kDriverNameBytes);
    buffer[kDriverNameBytes] = '\0';
    return S_OK;
}

// Identities: length, type, component, variant, major, minor.
HRESULT CAdapterInfoItem::GetDriverMajor(uint16_t* out) {
    // Data words 0 and 1 are component and variant, which puts major at 2 and minor at 3 in all
    // three identities.
    return answer(out, recordWord(drvIdentity, 2));
}
HRESULT CAdapterInfoItem::GetDriverMinor(uint16_t* out) {
    return answer(out, recordWord(drvIdentity, 3));
}
HRESULT CAdapterInfoItem::GetPrimaryMajor(uint16_t* out) {
    return answer(out, recordWord(priIdentity, 2));
}
HRESULT CAdapterInfoItem::GetPrimaryMinor(uint16_t* out) {
    return answer(out, recordWord(priIdentity, 3));
}
HRESULT CAdapterInfoItem::GetStationMajor(uint16_t* out) {
    return answer(out, recordWord(staIdentity, 2));
}
HRESULT CAdapterInfoItem::GetStationMinor(uint16_t* out) {
    return answer(out, recordWord(staIdentity, 3));
}
HRESULT CAdapterInfoItem::GetControlVersionHigh(uint16_t* out) {
    // Word 5 holds both halves of the version, four bits of each byte: 0x0203 gives 2 here and 3
    // from GetControlVersionLow.
    return answer(out, bytes::highByte(infoWord(5)) & 0x0F);
}
HRESULT CAdapterInfoItem::GetControlVersionLow(uint16_t* out) {
    return answer(out, infoWord(5) & 0x0F);
}
HRESULT CAdapterInfoItem::GetDriverError(uint16_t* out) {
    return answer(out, infoWord(6));
}
HRESULT CAdapterInfoItem::GetIoBase(uint16_t* out) {
    return answer(out, infoWord(7));
}
HRESULT CAdapterInfoItem::GetInfoWord8(uint16_t* out) {
    return answer(out, infoWord(8));
}
HRESULT CAdapterInfoItem::GetInterrupt(uint16_t* out) {
    return answer(out, infoWord(9));
}
HRESULT CAdapterInfoItem::GetDriverFlags(uint16_t* out) {
    return answer(out, infoWord(10));
}
HRESULT CAdapterInfoItem::GetInfoWord11(uint16_t* out) {
    return answer(out, infoWord(11));
}
HRESULT CAdapterInfoItem::GetInfoLong12(uint32_t* out) {
    if (out) *out = bytes::dwordOf(infoWord(12), infoWord(13));
    return S_OK;
}

HRESULT CAdapterInfoItem::GetMacAddress(uint8_t* buffer, size_t n) {
    // A buffer below 6 bytes gets only the leading part of the address, and a longer one keeps its
    // own bytes after the sixth.
    if (buffer) std::memcpy(buffer, ownMac.data() + 4, std::min(n, kMacBytes));
    return S_OK;
}

// ---- CPortStatusItem

uint16_t CPortStatusItem::portStatus() const {
    return recordWord(portRecord, 0);
}
HRESULT CPortStatusItem::GetPortStatus(uint16_t* out) {
    return answer(out, portStatus());
}
HRESULT CPortStatusItem::GetCurrentChannel(uint16_t* out) {
    return answer(out, channel);
}
HRESULT CPortStatusItem::GetEncryptionEnabled(uint16_t* out) {
    return answer(out, encryption);
}

// ---- CAdapterStatusProvider

HRESULT CAdapterStatusProvider::Enumerate(IItemSink* sink) {
    if (!sink) return S_OK;
    // There are no items before Start or after Stop, so nothing is handed out then.
    if (info_) sink->OnItem(info_.get());
    if (port_) sink->OnItem(port_.get());
    return S_OK;
}

HRESULT CAdapterStatusProvider::Start(IStatusDispatcher* dispatcher) {
    dispatcher_.reset(dispatcher);
    if (!info_) info_ = Ref<CAdapterInfoItem>(new CAdapterInfoItem);
    if (!port_) port_ = Ref<CPortStatusItem>(new CPortStatusItem);
    // Items left from an earlier Start are reused, so their state is put back to error here.
    info_->SetState(kStateError);
    port_->SetState(kStateError);
    if (!dispatcher_) return S_OK;
    dispatcher_->Subscribe(static_cast<IItemSink*>(this), kItemTimerTick);
    // These reads publish nothing: the first publish comes from a tick.
    if (Ref<IAdapterDevice> device = deviceOf(dispatcher_.get())) {
        PollAdapterInfo(device.get());
        PollPortStatus(device.get());
    }
    return S_OK;
}

HRESULT CAdapterStatusProvider::Stop() {
    if (!dispatcher_) return S_OK;
    // Keeps the dispatcher alive through Unsubscribe even if the member is cleared during the
    // call.
    Ref<IStatusDispatcher> d = dispatcher_;
    d->Unsubscribe(static_cast<IItemSink*>(this), kItemTimerTick);
    info_.reset();
    port_.reset();
    dispatcher_.reset();
    return S_OK;
}

HRESULT CAdapterStatusProvider::OnItem(IStatusItem*) {
    // A sink called from Publish may stop this provider, which resets the members. The local
    // references keep both items valid for the second publish.
    Ref<IStatusDispatcher> d = dispatcher_;
    Ref<CAdapterInfoItem> info = info_;
    Ref<CPortStatusItem> port = port_;
    if (!d || !info || !port) return S_OK;
    if (Ref<IAdapterDevice> device = deviceOf(d.get())) {
        // Both polls use info_ and port_ without a null test, so they must come after the check
        // above and before anything is published.
        PollAdapterInfo(device.get());
        PollPortStatus(device.get());
    } else {
        info->SetState(kStateError);
        port->SetState(kStateError);
    }
    if (info->TakeChange()) d->Publish(info.get());
    if (port->TakeChange()) d->Publish(port.get());
    return S_OK;
}

void CAdapterStatusProvider::PollAdapterInfo(IAdapterDevice* device) {
    CAdapterInfoItem& info = *info_;
    const HRESULT result = device->GetRecord(rid::DRVInfo, info.drvInfo.data(), read_size::DrvInfo);
    info.readResult = static_cast<uint32_t>(result);
    if (result != S_OK) {
        info.SetState(kStateError);
        return;
    }
    const uint16_t flags = recordWord(info.drvInfo, 10);
    // Tested first, so it wins over the present flags: 0xD000 has bits of both and ends as not
    // available with result 65.
    if (flags & kIncompatibleFlags) {
        info.readResult = kIncompatibleResult;
        info.SetState(kStateNotAvailable);
    } else if (flags & kPresentFlags) {
        info.SetState(kStateAvailable);
        struct Read {
            uint16_t type;
            uint8_t* field;
            uint16_t bytes;
            size_t size;
        };
        const Read reads[] = {
            {rid::DRVIdentity, info.drvIdentity.data(), read_size::Identity,
             info.drvIdentity.size()},
            {rid::PRIIdentity, info.priIdentity.data(), read_size::Identity,
             info.priIdentity.size()},
            {rid::STAIdentity, info.staIdentity.data(), read_size::Identity,
             info.staIdentity.size()},
            {rid::OwnMACAddress, info.ownMac.data(), read_size::Address, info.ownMac.size()},
        };
        // A failed read clears the whole field, so no identity or address from an earlier poll
        // stays on show. The item's state does not depend on these four reads.
        for (const Read& r : reads)
            if (device->GetRecord(r.type, r.field, r.bytes) != S_OK)
                std::memset(r.field, 0, r.size);
    } else {
        info.SetState(kStateNotAvailable);
    }
}

void CAdapterStatusProvider::PollPortStatus(IAdapterDevice* device) {
    CPortStatusItem& port = *port_;
    // Must be taken before GetRecord overwrites the record it is read from.
    const uint16_t old = port.portStatus();
    if (device->GetRecord(rid::PortStatus, port.portRecord.data(), read_size::Word) != S_OK) {
        port.SetState(kStateNotAvailable);
        return;
    }
    const uint16_t now = port.portStatus();
    // Below 2 the channel and encryption are not read and keep their last values.
    if (now <= 1) {
        // A change between 0 and 1 is published with state 1.
        if (now != old) port.SetState(kStateAvailable);
        port.SetState(kStateNotAvailable);
        return;
    }
    bool changed = false;
    std::array<uint8_t, read_size::Word> word{};
    if (device->GetRecord(rid::CurrentChannel, word.data(), read_size::Word) == S_OK) {
        const uint16_t v = recordWord(word, 0);
        // The channel starts at 0xFFFF, so the first ordinary channel number counts as a change. A
        // failed read keeps the old value and is no change.
        if (v != port.channel) changed = true;
        port.channel = v;
    }
    if (device->GetRecord(rid::EncryptionEnabled, word.data(), read_size::Word) == S_OK) {
        const uint16_t v = recordWord(word, 0);
        if (v != port.encryption) changed = true;
        port.encryption = v;
    }
    // An item that is already available would show no state change, so it passes through not
    // available first. Going from channel 1 to 6 with the same port status is published this way.
    if (changed || now != old) port.SetState(kStateNotAvailable);
    port.SetState(kStateAvailable);
}

}  // namespace status

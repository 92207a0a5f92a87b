#include "applet/status/scan_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"

namespace status {

namespace {

constexpr size_t kBssidBytes = 6;
constexpr size_t kBssidTextBytes = 18;  // 17 characters and the zero
constexpr size_t kGroupNameBuffer = 34;
constexpr size_t kResultsHeaderBytes = 4;
constexpr size_t kWordsPerEntry = 25;

HRESULT answer(uint16_t* out, uint16_t v) {
    if (out) *out = v;
    return S_OK;
}

// Next over a list with a cursor: the element (with a reference), and the
// cursor moves on.
template <class Interface, class T>
HRESULT nextOf(const std::vector<Ref<T>>& list, size_t& cursor, Interface** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (cursor >= list.size()) {
        cursor = SIZE_MAX;
        return E_FAIL;
    }
    Interface* p = list[cursor].get();
    p->AddRef();
    *out = p;
    ++cursor;
    return S_OK;
}

}  // namespace

// ---- CScanEntry

CScanEntry::CScanEntry(const uint8_t* entry)
    : entry_(readScanEntry(std::span<const uint8_t, kScanEntryBytes>(entry, kScanEntryBytes))) {}

HRESULT CScanEntry::QueryInterface(const GUID& iid, void** out) {
    IScanEntry* self = this;
    const InterfaceEntry map[] = {{&IID_IScanEntry, self, self}, {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CScanEntry::GetChannel(uint16_t* out) {
    return answer(out, entry_.channel);
}
HRESULT CScanEntry::GetNoise(uint16_t* out) {
    return answer(out, entry_.noise);
}
HRESULT CScanEntry::GetSignal(uint16_t* out) {
    return answer(out, entry_.signal);
}
HRESULT CScanEntry::GetBeaconInterval(uint16_t* out) {
    return answer(out, entry_.beaconInterval);
}
HRESULT CScanEntry::GetCapability(uint16_t* out) {
    return answer(out, entry_.capability);
}

HRESULT CScanEntry::GetBssid(uint8_t* buffer, size_t n) {
    if (buffer) std::memcpy(buffer, entry_.bssid.data(), std::min(n, kBssidBytes));
    return S_OK;
}

HRESULT CScanEntry::GetSsid(char* buffer, size_t n) {
    // The length comes from the air: never past the 32 SSID bytes.
    const size_t len = std::min<size_t>(entry_.ssidLength & 0xFF, kScanSsidBytes);
    if (!buffer || n < len + 1) return E_INVALIDARG;
    size_t i = 0;
    for (; i < len && entry_.ssid[i]; ++i) buffer[i] = static_cast<char>(entry_.ssid[i]);
    std::memset(buffer + i, 0, len + 1 - i);
    return S_OK;
}

HRESULT CScanEntry::GetBssidText(char* buffer, size_t n) {
    if (!buffer || n < kBssidTextBytes) return E_INVALIDARG;
    const uint8_t* b = entry_.bssid.data();
    std::snprintf(buffer, kBssidTextBytes, "%.2X-%.2X-%2X-%.2X-%.2X-%2X", b[0], b[1], b[2], b[3],
                  b[4], b[5]);
    return S_OK;
}

HRESULT CScanEntry::GetSeenCount(uint32_t* out) {
    if (out) *out = seen_;
    return S_OK;
}

HRESULT CScanEntry::ResetSeenCount() {
    seen_ = 0;
    return S_OK;
}

void CScanEntry::update(const CScanEntry& newer) {
    entry_ = newer.entry_;
    ++seen_;
}

// ---- CNetworkGroup

HRESULT CNetworkGroup::QueryInterface(const GUID& iid, void** out) {
    INetworkGroup* self = this;
    const InterfaceEntry map[] = {{&IID_INetworkGroup, self, self}, {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CNetworkGroup::GetName(char* buffer, size_t n) {
    if (!buffer || n == 0) return E_INVALIDARG;
    size_t i = 0;
    for (; i + 1 < n && name_[i]; ++i) buffer[i] = name_[i];
    buffer[i] = '\0';
    return S_OK;
}

HRESULT CNetworkGroup::First(IScanEntry** out) {
    cursor_ = 0;
    return Next(out);
}

HRESULT CNetworkGroup::Next(IScanEntry** out) {
    return nextOf(entries_, cursor_, out);
}

void CNetworkGroup::setName(const char* name) {
    name_.fill(0);
    for (size_t i = 0; i + 1 < name_.size() && name[i]; ++i) name_[i] = name[i];
}

int CNetworkGroup::offer(CScanEntry* entry) {
    char ssid[kGroupNameBuffer] = {};
    if (entry->GetSsid(ssid, sizeof ssid) != S_OK || std::strcmp(ssid, name_.data()) != 0) return 0;
    uint8_t bssid[kBssidBytes];
    entry->GetBssid(bssid, sizeof bssid);
    for (auto& known : entries_) {
        uint8_t other[kBssidBytes];
        known->GetBssid(other, sizeof other);
        if (std::memcmp(bssid, other, kBssidBytes) == 0) {
            known->update(*entry);
            return 2;
        }
    }
    entries_.push_back(Ref<CScanEntry>(entry));
    return 1;
}

// ---- CScanListItem

HRESULT CScanListItem::GetState(int32_t* out) {
    if (out) *out = kStateAvailable;
    return S_OK;
}

HRESULT CScanListItem::First(INetworkGroup** out) {
    cursor_ = 0;
    return Next(out);
}

HRESULT CScanListItem::Next(INetworkGroup** out) {
    return nextOf(groups_, cursor_, out);
}

void CScanListItem::add(CScanEntry* entry) {
    Ref<CScanEntry> held(entry);
    for (auto& group : groups_) {
        if (group->offer(entry)) return;
    }
    Ref<CNetworkGroup> group(new CNetworkGroup);
    groups_.push_back(group);
    char ssid[kGroupNameBuffer] = {};
    if (entry->GetSsid(ssid, sizeof ssid) == S_OK) {
        group->setName(ssid);
        group->offer(entry);
    }
}

void CScanListItem::addResults(const uint8_t* record, size_t size) {
    uint16_t length = 0;
    if (!record || !bytes::load16(std::span<const uint8_t>(record, size), 0, length) || length == 0)
        return;
    const size_t claimed = (size_t{length} - 1) / kWordsPerEntry;
    const size_t present =
        size > kResultsHeaderBytes ? (size - kResultsHeaderBytes) / kScanEntryBytes : 0;
    const size_t n = std::min(claimed, present);
    for (size_t i = 0; i < n; ++i) {
        Ref<CScanEntry> entry(new CScanEntry(record + kResultsHeaderBytes + i * kScanEntryBytes));
        add(entry.get());
    }
}

}  // namespace status

/*
 * Turns raw scan records into a two-level list, groups by network name holding access points, and
 * hands both levels out through COM-style interfaces. A record is cut into fixed-size entries;
 * each is placed by its name and BSSID and either joins a group or refreshes the entry already
 * there. First and Next walk a list with a cursor kept in the object itself, so two walks over the
 * same object disturb each other.
 */
#include "applet/status/scan_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"

namespace status {

namespace {

constexpr size_t kBssidBytes = 6;
constexpr size_t kBssidTextBytes = 18;  // 17 characters and the zero
constexpr size_t kResultsHeaderBytes = 4;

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
        // Parking the cursor at the maximum ends the walk: left at 2 after two elements, it would
        // return a third one appended later. Only First starts again.
        cursor = SIZE_MAX;
        return E_FAIL;
    }
    Interface* p = list[cursor].get();
    // This reference belongs to the caller, who must release it.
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
    // A shorter buffer gets only the first n bytes, and in a longer one the bytes past the sixth
    // are left untouched.
    if (buffer) std::memcpy(buffer, entry_.bssid.data(), std::min(n, kBssidBytes));
    return S_OK;
}

HRESULT CScanEntry::GetSsid(char* buffer, size_t n) {
    const size_t len = scanSsidLength(entry_);
    if (!buffer || n < len + 1) return E_INVALIDARG;
    const std::string ssid = scanSsid(entry_);
    std::memcpy(buffer, ssid.data(), ssid.size());
    // Zeroes the rest of the len + 1 bytes, at least the terminator: a 6-character name needs n of
    // 7 or more.
    std::memset(buffer + ssid.size(), 0, len + 1 - ssid.size());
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

// The stored object takes the new values, so references handed out earlier see them too. Without a
// reset, three reports of one access point leave the count at 2.
void CScanEntry::update(const CScanEntry& newer) {
    entry_ = newer.entry_;
    ++seen_;
}

// ---- CNetworkGroup

CNetworkGroup::CNetworkGroup(std::string_view name) {
    // At most 33 characters are copied, so the zero-filled array still ends in a zero.
    std::copy_n(name.begin(), std::min(name.size(), name_.size() - 1), name_.begin());
}

HRESULT CNetworkGroup::QueryInterface(const GUID& iid, void** out) {
    INetworkGroup* self = this;
    const InterfaceEntry map[] = {{&IID_INetworkGroup, self, self}, {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CNetworkGroup::GetName(char* buffer, size_t n) {
    if (!buffer || n == 0) return E_INVALIDARG;
    size_t i = 0;
    // Unlike the SSID getter this cuts a long name: a buffer of 4 gets the first 3 characters and
    // the zero.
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
    const std::string name = scanSsid(entry->entry());
    const NetworkGroups::Place place = byName_.add(name, entry->entry().bssid);
    // A new group must be pushed before the lookup below, because place.group already is its
    // index.
    if (place.newGroup) groups_.push_back(Ref<CNetworkGroup>(new CNetworkGroup(name)));
    CNetworkGroup& group = *groups_[place.group];
    if (place.newMember)
        group.append(entry);
    else
        group.entryAt(place.member).update(*entry);
}

void CScanListItem::addResults(const uint8_t* record, size_t size) {
    uint16_t length = 0;
    if (!record || !bytes::load16(std::span<const uint8_t>(record, size), 0, length)) return;
    // A record of 2 or 3 bytes has a length word but no entries; plain subtraction would wrap to a
    // huge size.
    const size_t data = size > kResultsHeaderBytes ? size - kResultsHeaderBytes : 0;
    const size_t n = scanEntryCount(length, data);
    for (size_t i = 0; i < n; ++i) {
        Ref<CScanEntry> entry(new CScanEntry(record + kResultsHeaderBytes + i * kScanEntryBytes));
        add(entry.get());
    }
}

}  // namespace status

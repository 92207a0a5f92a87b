/*
 * Keeps the access points found by scans in fixed slots and orders them by links, so a slot number
 * stays valid while the order changes. For each scan record OnScanResults ages the used entries,
 * enters the results, which sets their age back to 0, and frees those that have grown too old.
 * Sorting only relinks the chain and then rebuilds the filtered list, which holds the slots of the
 * selected network. The three update steps have to run in that order.
 */
#include "monitor/stations/scan_table.h"

#include <algorithm>
#include <cstring>

#include "adapter/lib/network_groups.h"
#include "adapter/lib/scan_entry.h"
#include "adapter/shared/link_test_frame.h"
#include "base/fixed_text.h"

namespace monitor {

namespace {

bool sameText(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

}  // namespace

// Chains the slots in number order. The last slot gets next = 128, so kEnd must equal kEntries for
// swapWithNext to see the end.
void ScanTable::InitScanTable() {
    for (int32_t i = 0; i < kEntries; ++i) {
        FreeEntry(i);
        at(i).prev = i - 1;
        at(i).next = i + 1;
    }
    head_ = 0;
}

// The links stay, so a free slot keeps its place in the chain. The zero address lets
// EnterScanResult use it again, and the empty apName keeps it out of the filtered list.
void ScanTable::FreeEntry(int32_t i) {
    ScanTableEntry& e = at(i);
    e.apName.fill('\0');
    e.channel = 0;
    e.bssid = Mac{};
}

void ScanTable::BeginScanUpdate() {
    for (ScanTableEntry& e : entries_)
        if (e.used()) ++e.age;
}

void ScanTable::EnterScanResult(std::span<const uint8_t, kScanEntryBytes> r) {
    const ScanEntry result = readScanEntry(r);
    // A zero address marks a free slot, so such a result would match one and be taken for a known
    // access point.
    if (result.channel == 0 || result.bssid == Mac{}) return;

    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const ScanTableEntry& e) { return e.bssid == result.bssid; });
    const bool known = found != entries_.end();
    if (!known)
        found = std::find_if(entries_.begin(), entries_.end(),
                             [](const ScanTableEntry& e) { return !e.used(); });
    if (found == entries_.end()) return;  // full: it waits until others age out
    ScanTableEntry& e = *found;
    e.signal = result.signal;
    e.noise = result.noise;
    e.snr = static_cast<uint16_t>(result.signal - result.noise);
    e.age = 0;
    // For a known access point only the levels and counters change; channel, network name and
    // display name stay as first entered until the slot is freed.
    if (known) {
        ++e.seenCount;
        return;
    }
    e.channel = result.channel;
    e.beaconInterval = result.beaconInterval;
    e.capability = result.capability;
    e.seenCount = 1;
    e.missedCount = 0;
    e.bssid = result.bssid;
    const std::string name = scanSsid(result);
    setText(e.ssid, name == " " ? std::string() : name);
    // Sorting and filtering take an empty apName for a free slot, so the name source has to return
    // some text for an entry to be shown.
    setText(e.apName, names_ ? names_(result.bssid) : std::string());
}

void ScanTable::EndScanUpdate() {
    for (int32_t i = 0; i < kEntries; ++i) {
        ScanTableEntry& e = at(i);
        if (!e.used()) continue;
        if (e.age > 0) ++e.missedCount;
        // An entry last heard in one record is freed at the end of the tenth record after it that
        // lacks it.
        if (e.age >= kMaxAge) FreeEntry(i);
    }
}

// False when a and its next b must change places for key kind.
bool ScanTable::inOrder(const ScanTableEntry& a, const ScanTableEntry& b, int kind) const {
    const bool aFree = a.apName[0] == '\0', bFree = b.apName[0] == '\0';
    // Entries without a display name go behind all others, whatever the key, even for kind 0,
    // which otherwise keeps the present order.
    if (aFree != bFree) return !aFree;
    // Worked out from both levels rather than read from e.snr, whose cast to uint16_t turns 40
    // minus 60 into 65516.
    const auto snrOf = [](const ScanTableEntry& e) { return e.signal - e.noise; };
    // Equal keys count as in order, so entries that tie keep their places. Address, name and
    // channel ascend; signal and ratio put the largest first.
    switch (kind) {
        case 0:
            return true;
        case 1:
            return !(a.bssid > b.bssid);
        case 2:
            return std::strcmp(a.apName.data(), b.apName.data()) <= 0;
        case 4:
        case 5:
        case 7:
        case 8:
            return !(a.signal < b.signal);
        case 9:
            return !(a.channel > b.channel);
        default:  // 3, 6 and anything unknown: signal-to-noise ratio
            return !(snrOf(a) < snrOf(b));
    }
}

// Needs a to have a successor. In the chain 4, 7, 9, 2, swapping 7 gives 4, 9, 7, 2; the outer
// neighbours are read first because the links are then overwritten.
void ScanTable::swapWithNext(int32_t a) {
    const int32_t b = at(a).next, before = at(a).prev, after = at(b).next;
    if (before >= 0)
        at(before).next = b;
    else
        head_ = b;
    at(b).prev = before;
    at(b).next = a;
    at(a).prev = b;
    at(a).next = after;
    if (after != kEnd) at(after).prev = a;
}

// A bubble sort over the links: each pass carries the entry that belongs last to the end of its
// range, so the next pass can stop one pair earlier. After a swap current has itself moved one
// place on, so it is not advanced.
void ScanTable::SortScanTable(int kind) {
    for (int pass = kEntries - 1; pass >= 1; --pass) {
        int32_t current = head_;
        for (int pair = 0; pair < pass; ++pair) {
            const int32_t next = at(current).next;
            if (next == kEnd) break;
            if (inOrder(at(current), at(next), kind))
                current = next;
            else
                swapWithNext(current);
        }
    }
    FilterScanTable();
}

int32_t ScanTable::FilterScanTable() {
    filteredCount_ = 0;
    int32_t i = head_;
    // The step count ends the walk after 128 slots even if the links formed a ring.
    for (int32_t step = 0; step < kEntries && i >= 0 && i < kEntries; ++step, i = at(i).next) {
        const ScanTableEntry& e = at(i);
        if (e.apName[0] != '\0' && sameText(e.ssid.data(), selectedNetwork_.data()))
            filtered_[static_cast<size_t>(filteredCount_++)] = i;
    }
    // The array has one element more than the table, so the -1 fits even when all 128 entries
    // match.
    filtered_[static_cast<size_t>(filteredCount_)] = -1;
    return filteredCount_;
}

// Changes the selection only; the filtered list follows at the next FilterScanTable or
// SortScanTable.
bool ScanTable::SelectNetworkOf(int32_t i) {
    if (i < 0 || i >= kEntries) return false;
    selectedNetwork_ = at(i).ssid;
    return true;
}

void ScanTable::SetSelectedNetwork(const std::string& name) {
    setText(selectedNetwork_, name);
}

void ScanTable::ClearFiltered() {
    filteredCount_ = 0;
    filtered_[0] = -1;
}

bool ScanTable::OnScanResults(std::span<const uint16_t> record, size_t dataBytes) {
    // A requested reset waits for the next record, so the old entries stay until there are results
    // to replace them.
    const bool reset = resetPending;
    if (reset) {
        resetPending = false;
        InitScanTable();
    }
    scanCountdown = 4;
    const std::vector<uint8_t> data = recordDataBytes(record);
    // Bounded by both the record's length word and the bytes at hand, since the loop below takes
    // whole entries without a further check.
    const size_t n =
        scanEntryCount(record.empty() ? 0 : record[0], std::min(data.size(), dataBytes));
    BeginScanUpdate();
    for (size_t k = 0; k < n; ++k)
        EnterScanResult(std::span<const uint8_t, kScanEntryBytes>(data.data() + k * kScanEntryBytes,
                                                                  kScanEntryBytes));
    EndScanUpdate();
    return reset;
}

// Walks the slots in number order, not in table order, so the groups do not depend on the last
// sort. Each group keeps the first slot found with its name.
std::vector<NetworkGroup> CollectNetworks(const ScanTable& table) {
    std::vector<NetworkGroup> out;
    NetworkGroups byName(RepeatedBssid::kNewMember);
    for (int32_t i = 0; i < ScanTable::kEntries; ++i) {
        const ScanTableEntry& e = table.entry(i);
        // Channel 6 sets bit 6, 0x40; channel 33 shares bit 1 with channel 1.
        if (!e.used()) continue;
        // A channel from the air may be any word: keep the shift in range.
        const uint32_t bit = 1u << (e.channel & 31);
        const NetworkGroups::Place place = byName.add(e.ssid.data(), e.bssid);
        if (place.newGroup) out.push_back({i, 0, 0});
        // Taken after push_back, which may move the elements. out grows by one with each new
        // group, so place.group indexes it too.
        NetworkGroup& group = out[place.group];
        group.count = static_cast<int>(byName.memberCount(place.group));
        group.channelMask |= bit;
    }
    return out;
}

}  // namespace monitor

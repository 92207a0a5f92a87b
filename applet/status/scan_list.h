// The scan list: networks seen since the scan provider was made, grouped by
// name, each access point (BSSID) once with the values of its latest report
// and the number of reports after the first. Nothing is ever removed.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "adapter/lib/network_groups.h"
#include "adapter/lib/scan_entry.h"
#include "applet/status/status_object.h"

namespace status {

using ::kScanEntryBytes;

// One access point of a ScanResults record (ScanEntry).
class CScanEntry final : public StatusObject<IScanEntry> {
  public:
    explicit CScanEntry(const uint8_t* entry);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetChannel(uint16_t* out) override;
    HRESULT GetNoise(uint16_t* out) override;
    HRESULT GetSignal(uint16_t* out) override;
    HRESULT GetBssid(uint8_t* buffer, size_t n) override;
    HRESULT GetBeaconInterval(uint16_t* out) override;
    HRESULT GetCapability(uint16_t* out) override;
    HRESULT GetSsid(char* buffer, size_t n) override;
    HRESULT GetBssidText(char* buffer, size_t n) override;
    HRESULT GetSeenCount(uint32_t* out) override;
    HRESULT ResetSeenCount() override;

    const ScanEntry& entry() const { return entry_; }
    void update(const CScanEntry& newer);

  private:
    ScanEntry entry_;
    uint32_t seen_ = 0;
};

class CNetworkGroup final : public StatusObject<INetworkGroup> {
  public:
    explicit CNetworkGroup(std::string_view name);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetName(char* buffer, size_t n) override;
    HRESULT First(IScanEntry** out) override;
    HRESULT Next(IScanEntry** out) override;

    void append(CScanEntry* entry) { entries_.push_back(Ref<CScanEntry>(entry)); }
    CScanEntry& entryAt(size_t i) { return *entries_[i]; }
    size_t entryCount() const { return entries_.size(); }

  private:
    std::vector<Ref<CScanEntry>> entries_;
    std::array<char, 34> name_{};
    size_t cursor_ = SIZE_MAX;
};

// Type 9; always available.
class CScanListItem final : public StatusItemOf<IScanListItem> {
  public:
    CScanListItem() : StatusItemOf(kItemScanList) { state_ = kStateAvailable; }

    HRESULT GetState(int32_t* out) override;
    HRESULT First(INetworkGroup** out) override;
    HRESULT Next(INetworkGroup** out) override;

    void add(CScanEntry* entry);
    // The entries of one ScanResults record, at most as many as `size`
    // bytes hold, whatever its length word claims.
    void addResults(const uint8_t* record, size_t size);
    size_t groupCount() const { return groups_.size(); }

  private:
    // Which group and entry a report belongs to; groups_ and their entries
    // follow its order.
    NetworkGroups byName_{RepeatedBssid::kSameMember};
    std::vector<Ref<CNetworkGroup>> groups_;
    size_t cursor_ = SIZE_MAX;
};

}  // namespace status

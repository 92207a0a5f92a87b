// The scan provider: asks the adapter to scan when the port status changes,
// after every result record and every third tick, and collects the
// ScanResults records the device takes from the message queue into the
// scan list (type 9), published after each record.
#pragma once

#include <array>
#include <string_view>

#include "applet/status/scan_list.h"

namespace status {

// The 38-byte record put before each scan request: length 18, the
// scan-name type, a counted string of byte count 0 and 32 zero bytes.
inline constexpr size_t kScanNameWords = 19;
using ScanNameRecord = std::array<uint16_t, kScanNameWords>;

// 0xFCB2 when the station firmware's supplier range (a 14-byte answer to
// 0xFD21) reaches 11, else 0xFC02; 0xFCB2 when the range could not be read.
ScanNameRecord buildScanNameRecord(const uint8_t* supRange, bool readOk);

// The scan-name record for the device's station firmware.
ScanNameRecord readScanName(IAdapterDevice& device);

// Where scans go through the desired network name (0xFC02), puts `ssid`
// back as that name.
void putDesiredName(IAdapterDevice& device, std::string_view ssid);

class CScanProvider final : public ProviderObject {
  public:
    CScanProvider();

    HRESULT Enumerate(IItemSink* sink) override;
    HRESULT Start(IStatusDispatcher* dispatcher) override;
    HRESULT Stop() override;
    HRESULT OnItem(IStatusItem* item) override;

    CScanListItem* list() const { return list_.get(); }

  private:
    ~CScanProvider() override = default;
    void requestScan(IAdapterDevice* device, ScanNameRecord& name);

    Ref<IStatusDispatcher> dispatcher_;
    Ref<CScanListItem> list_;
    uint32_t resultsReceived_ = 0;
    uint32_t tickCount_ = 0;
};

}  // namespace status

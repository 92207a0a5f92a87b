/*
 * Drives the adapter's scans and gathers their results in one list item. Start subscribes the
 * provider to three item types, and OnItem does the rest: a ScanResults record is added to the
 * list and the list published before the next scan is requested, a port-status item requests a
 * scan at once, and timer ticks are counted towards one. The record type that carries the scan
 * name depends on the station firmware's range, which is read again each time a name is put.
 */
#include "applet/status/scan_provider.h"

#include "adapter/shared/record_reads.h"
#include "adapter/shared/uil_codes.h"
#include "applet/status/status_adapter_provider.h"
#include "applet/status/status_device.h"
#include "base/words.h"

namespace status {

namespace {

// The length word does not count itself: 18 for a record of 19 words.
constexpr uint16_t kScanNameLength = 18;
constexpr uint16_t kFirstScanSsidTop = 11;
// Data word 4 lies at byte 4 + 2 * 4 = 12, the last two of the 14 bytes.
constexpr size_t kSupRangeTopWord = 4;  // role, component, variant, bottom, top
constexpr uint32_t kTicksPerScan = 3;

}  // namespace

ScanNameRecord buildScanNameRecord(const uint8_t* supRange, bool readOk) {
    ScanNameRecord r{};
    r[0] = kScanNameLength;
    const uint16_t top =
        readOk
            ? recordWord(std::span<const uint8_t>(supRange, read_size::SupRange), kSupRangeTopWord)
            : kFirstScanSsidTop;
    // A top of 10 selects DesiredSSID, 11 selects ScanSSID. The words from 2 on stay zero from the
    // initialiser.
    r[1] = top >= kFirstScanSsidTop ? rid::ScanSSID : rid::DesiredSSID;
    return r;
}

CScanProvider::CScanProvider() : ProviderObject({kItemScanList}), list_(new CScanListItem) {}

HRESULT CScanProvider::Enumerate(IItemSink* sink) {
    // Before the first result record there is no list to hand out.
    if (sink && resultsReceived_) sink->OnItem(list_.get());
    return S_OK;
}

HRESULT CScanProvider::Start(IStatusDispatcher* dispatcher) {
    dispatcher_.reset(dispatcher);
    if (!list_) list_ = Ref<CScanListItem>(new CScanListItem);
    if (!dispatcher_) return S_OK;
    IItemSink* sink = this;
    dispatcher_->Subscribe(sink, kItemPortStatus);
    dispatcher_->Subscribe(sink, kItemDriverRecord);
    dispatcher_->Subscribe(sink, kItemTimerTick);
    return S_OK;
}

HRESULT CScanProvider::Stop() {
    if (!dispatcher_) return S_OK;
    Ref<IStatusDispatcher> d = dispatcher_;
    IItemSink* sink = this;
    d->Unsubscribe(sink, kItemPortStatus);
    d->Unsubscribe(sink, kItemDriverRecord);
    d->Unsubscribe(sink, kItemTimerTick);
    dispatcher_.reset();
    return S_OK;
}

ScanNameRecord readScanName(IAdapterDevice& device) {
    std::array<uint8_t, read_size::SupRange> range{};
    const bool ok = device.GetRecord(rid::STASupRange, range.data(), read_size::SupRange) == S_OK;
    return buildScanNameRecord(range.data(), ok);
}

void putDesiredName(IAdapterDevice& device, std::string_view ssid) {
    ScanNameRecord name = readScanName(device);
    // With the other type a scan never touches the desired name, so there is nothing to put back.
    if (name[1] != rid::DesiredSSID) return;
    ssid = ssid.substr(0, 2 * (kScanNameWords - 3));  // the counted string's 32 bytes
    // Counted after the cut: a 40-character name gives 32, which just fills words 3 to 18.
    name[2] = static_cast<uint16_t>(ssid.size());
    bytes::packText(ssid, std::span(name).subspan(3));
    device.PutRecord(name.data(), name.size());
}

void CScanProvider::requestScan(IAdapterDevice* device, ScanNameRecord& name) {
    // The name must be in place before the action starts the scan.
    device->PutRecord(name.data(), name.size());
    device->RunAction(UIL_ACT_SCAN);
}

HRESULT CScanProvider::OnItem(IStatusItem* item) {
    // Publishing may lead a sink to call Stop, which clears dispatcher_; this reference outlasts
    // that.
    Ref<IStatusDispatcher> d = dispatcher_;
    if (!d || !item) return S_OK;
    Ref<IAdapterDevice> device = deviceOf(d.get());
    if (!device) return S_OK;
    int32_t type = -1;
    item->GetType(&type);
    if (type == kItemDriverRecord) {
        Ref<CDriverRecordItem> record = itemOfType<CDriverRecordItem>(item, kItemDriverRecord);
        uint16_t recordType = 0;
        if (record) record->GetRecordType(&recordType);
        if (recordType != rid::ScanResults) return S_OK;
        const uint8_t* data = nullptr;
        size_t size = 0;
        record->GetRecordData(&data, &size);
        // Set before Publish, so a sink that enumerates in answer already gets the list.
        resultsReceived_ = 1;
        list_->addResults(data, size);
        ScanNameRecord name = readScanName(*device);
        d->Publish(list_.get());
        tickCount_ = 0;
        requestScan(device.get(), name);
    } else if (type == kItemPortStatus) {
        ScanNameRecord name = readScanName(*device);
        requestScan(device.get(), name);
    } else if (type == kItemTimerTick) {
        // A scan on every third tick since the last result record.
        const uint32_t previous = tickCount_++;
        // The limit is 3 - 2 = 1: previous is 0, 1, then 2 on the third tick, which scans and
        // starts the count again.
        if (previous > kTicksPerScan - 2) {
            tickCount_ = 0;
            device->RunAction(UIL_ACT_SCAN);
        }
    }
    return S_OK;
}

}  // namespace status

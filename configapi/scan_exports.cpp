// The scan: for the desired network or for every network, its result list,
// and the name of the access point the adapter is joined to.
#include <array>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "configapi/frame.h"
#include "configapi/library_state.h"
#include "configapi/link_test.h"
#include "configapi/message_queue.h"
#include "configapi/ql_api.h"
#include "configapi/record_buffers.h"
#include "configapi/scan_list.h"
#include "configapi/typed_buffer.h"

namespace {

constexpr uint32_t kSsidBytes = 32;

uint32_t& Connected() {
    return libraryState().Connected;
}
ScanList& APs() {
    return libraryState().APs;
}

// The checks both result exports make, in their order; 0 when they pass.
uint32_t checkResultArguments(const Call& call, const ScanResultBuffer* Val, uint32_t Num) {
    // An entry the list does not hold is never served, whatever the scan
    // reported.
    if (Num < 1 || Num > APs().served())
        return call.fail(qltext::kScanEntryNumber, QL_INVALID_PARAMETER);
    return checkTypedBuffer(call, Val, kScanResultBuffer);
}

// Scans for the network ssid names (every network for an empty one) and
// keeps the results in APs.
uint32_t QLScanGet(uint32_t* Num, const char* ssid, uint32_t sz) {
    Call call("QLScanGet");
    if (!Num) return call.fail(qltext::kNumNull, QL_INVALID_PARAMETER);
    if (!ssid) return call.fail(qltext::kSsidNull, QL_INVALID_PARAMETER);
    if (sz > kSsidBytes) return call.fail(qltext::kSsidSize, QL_INVALID_PARAMETER);
    const bool opened = !Connected();
    if (opened && QLConnect() != QL_SUCCESS)
        return call.fail(qltext::kConnectFailed, QL_NOT_CONNECTED);
    const auto close = [&] { return opened ? QLDisconnect() : QL_SUCCESS; };
    if (QLScanSSIDSet(ssid, sz) != QL_SUCCESS) {
        close();
        return call.fail(qltext::kScanSsidSetFailed, QL_DATA_NOT_WRITEABLE);
    }
    if (UILAction(UIL_ACT_SCAN) != QL_SUCCESS) {
        close();
        return call.fail(qltext::kScanActionFailed, QL_NOT_CONNECTED);
    }
    // No entry is served while the results are awaited, nor after a scan
    // that brought none.
    APs().len = 0;
    *Num = 0;
    std::array<uint16_t, 1 + kScanResultsLength> ltv{};
    uint32_t result = QLReceiveData(ltv, kScanResultsLength, RID_MESSAGE_QUEUE, RID_SCAN_RESULTS);
    if (result == QL_SUCCESS) {
        *Num = storeScanResults(APs(), presentRecord(ltv));
        if (*Num > kMaxScanEntries) result = QL_DATA_NOT_AVAILABLE;
    }
    if (close() != QL_SUCCESS) return call.fail(qltext::kDisconnectFailed, QL_NOT_CONNECTED);
    return call.end(result);
}

}  // namespace

uint32_t QLScanAPGet(uint32_t* Num) {
    Call call("QLScanAPGet");
    if (!Num) return call.fail(qltext::kNumNull, QL_INVALID_PARAMETER);
    char ssid[kSsidBytes] = {};
    uint32_t sz = sizeof ssid;
    if (QLDesiredSSIDGet(ssid, &sz) != QL_SUCCESS)
        return call.fail(qltext::kDesiredSsidGetFailed, QL_DATA_NOT_AVAILABLE);
    const uint32_t result = QLScanGet(Num, ssid, sz);
    if (QLCurrentBSSIDGet(libraryState().ScanCurrentBSSID.data()) != QL_SUCCESS)
        return call.fail(qltext::kCurrentBssidGetFailed, QL_DATA_NOT_AVAILABLE);
    return call.end(result);
}

uint32_t QLScanNetworkGet(uint32_t* Num) {
    Call call("QLScanNetworkGet");
    if (!Num) return call.fail(qltext::kNumNull, QL_INVALID_PARAMETER);
    return call.end(QLScanGet(Num, "", 0));
}

uint32_t QLScanNetworkResultGet(ScanResultBuffer* Val, uint32_t Num) {
    Call call("QLScanNetworkResultGet");
    if (const uint32_t bad = checkResultArguments(call, Val, Num)) return bad;
    scanEntryToBuffer(APs(), Num, bufferBytes(Val, kScanResultBuffer));
    return call.end(QL_SUCCESS);
}

uint32_t QLScanAPResultGet(ScanResultBuffer* Val, uint32_t Num) {
    Call call("QLScanAPResultGet");
    if (const uint32_t bad = checkResultArguments(call, Val, Num)) return bad;
    if (QLScanNetworkResultGet(Val, Num) != QL_SUCCESS)
        return call.fail(qltext::kNetworkResultFailed, QL_DATA_NOT_AVAILABLE);
    if (scanEntryBssid(APs(), Num) != libraryState().ScanCurrentBSSID) return call.end(QL_SUCCESS);
    const auto name = bufferBytes(Val, kScanResultBuffer)
                          .subspan<offsetof(ScanResultBuffer, Name), kApNameBytes>();
    return call.end(QLAPNameGet(name, Num));
}

// What the adapter queues for the configuration API library, as hostile as
// it likes: a scan results record and a link-test reply, each with a length
// word that may claim anything, reach the library's parsers exactly as the
// access library leaves them (the claimed length word, and no more words
// than were asked for). Every entry the list serves is turned into a
// ScanResultBuffer and the reply is looked at for a name; nothing may crash
// or read past the words that came.
//
// Input: u16 claimed scan length, u16 claimed reply length, then the words
// of the scan record and of the reply, in that order.
#include <cstdint>
#include <vector>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "configapi/link_test.h"
#include "configapi/record_buffers.h"
#include "configapi/scan_list.h"
#include "configapi/typed_buffers.h"

namespace {

// The record as it stands after a get of words words: the claimed length
// word and what came, copied to a buffer of exactly that size.
std::vector<uint16_t> arrived(bytes::Reader& in, uint16_t claimed, size_t words, uint16_t type) {
    std::vector<uint16_t> ltv(1 + words, 0);
    ltv[0] = claimed;
    ltv[1] = type;
    for (size_t i = 2; i < ltv.size() && in.remaining() >= 2; ++i) ltv[i] = in.u16();
    const auto present = presentRecord(ltv);
    return {present.begin(), present.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bytes::Reader in({data, size});
    const uint16_t scanLength = in.u16();
    const uint16_t replyLength = in.u16();
    if (!in.ok()) return 0;

    const std::vector<uint16_t> scan =
        arrived(in, scanLength, kScanResultsLength, RID_SCAN_RESULTS);
    ScanList list;
    storeScanResults(list, scan);
    ScanResultBuffer result{};
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(&result), sizeof result);
    for (uint32_t n = 1; n <= list.served(); ++n) {
        scanEntryToBuffer(list, n, bytes);
        if (result.SSID[32] != 0 || result.Name[32] != 0)
            __builtin_trap();  // fields stay terminated
    }

    const std::vector<uint16_t> reply =
        arrived(in, replyLength, kLinkTestReplyLength, kInfoFrameRecord);
    const MacAddress sender = list.served() ? scanEntryBssid(list, 1) : MacAddress{};
    if (const auto name = linkTestReplyName(reply, sender); name && (*name)[kApNameBytes - 1] != 0)
        __builtin_trap();
    return 0;
}

#include "configapi/link_test.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "adapter/shared/identifiers.h"
#include "configapi/frame.h"
#include "configapi/library_state.h"
#include "configapi/message_queue.h"
#include "configapi/ql_api.h"
#include "configapi/record_buffers.h"

namespace {

constexpr uint16_t kTestFrameLengthField = 66;
constexpr uint8_t kSubtypeTest = 0, kSubtypeReply = 1;
constexpr size_t kNameBytes = 32;

// Offsets within the reply's data: the reception descriptor, then the
// frame as it arrived.
constexpr size_t kReplySender = 52;
constexpr size_t kReplySnap = 60;
constexpr size_t kReplySubtype = 69;
constexpr size_t kReplyName = 72;

uint32_t& Connected() { return libraryState().Connected; }

}  // namespace

LinkTestFrame linkTestFrame(const MacAddress& destination, const MacAddress& source) {
    LinkTestFrame frame{};
    bytes::Writer w(frame);
    w.put(destination);
    w.put(source);
    w.u16be(kTestFrameLengthField);
    w.put(kLinkTestSnapHeader);
    w.u8(0);
    w.u8(kSubtypeTest);
    w.u16(0);  // sequence
    return frame;
}

std::optional<std::array<char, kApNameBytes>> linkTestReplyName(std::span<const uint16_t> record,
                                                                const MacAddress& sender) {
    if (record.size() < 2) return std::nullopt;
    bytes::Builder data;
    for (uint16_t word : record.subspan(2)) data.u16(word);
    bytes::Reader r(data.data());
    MacAddress from{};
    std::array<uint8_t, kLinkTestSnapHeader.size()> snap{};
    std::array<char, kApNameBytes> name{};
    r.seek(kReplySender);
    r.copy(from);
    r.seek(kReplySnap);
    r.copy(snap);
    r.seek(kReplySubtype);
    const uint8_t subtype = r.u8();
    r.seek(kReplyName);
    const auto field = r.take(kNameBytes);
    if (!r.ok() || from != sender || snap != kLinkTestSnapHeader || subtype != kSubtypeReply)
        return std::nullopt;
    const size_t n = strnlen(reinterpret_cast<const char*>(field.data()), kNameBytes);
    std::copy_n(field.begin(), n, name.begin());
    return name;
}

uint32_t LinkTest(uint32_t APNum) {
    MacAddress own{};
    // Nothing goes on the air with a source that is not the adapter's own.
    if (const uint32_t result = QLOwnMACAddressGet(own.data())) return result;
    const LinkTestFrame frame = linkTestFrame(scanEntryBssid(libraryState().APs, APNum), own);
    return UILSendDiagMsg(frame);
}

uint32_t QLAPNameGet(std::span<uint8_t, kApNameBytes> destination, uint32_t APNum) {
    Call call("QLAPNameGet");
    const bool opened = !Connected();
    if (opened && QLConnect() != QL_SUCCESS) return call.fail(qltext::kConnectFailed, QL_NOT_CONNECTED);
    const auto close = [&] { return opened ? QLDisconnect() : QL_SUCCESS; };
    if (LinkTest(APNum) != QL_SUCCESS) {
        close();
        return call.fail(qltext::kLinkTestFailed, QL_NOT_CONNECTED);
    }
    const MacAddress bssid = scanEntryBssid(libraryState().APs, APNum);
    std::array<uint16_t, 1 + kLinkTestReplyLength> ltv{};
    // Only the access point's own answer to our frame carries its name.
    const uint32_t result =
        QLReceiveData(ltv, kLinkTestReplyLength, kMessageQueueRecord, kInfoFrameRecord,
                      [&](std::span<const uint16_t> record) { return linkTestReplyName(record, bssid).has_value(); });
    if (result == QL_SUCCESS) {
        const auto name = linkTestReplyName(presentRecord(ltv), bssid);
        std::memcpy(destination.data(), name->data(), kApNameBytes);
    }
    if (close() != QL_SUCCESS) return call.fail(qltext::kDisconnectFailed, QL_NOT_CONNECTED);
    return call.end(result);
}

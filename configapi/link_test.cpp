/*
 * Learns an access point's name by sending it a test frame and picking the matching reply out of
 * the driver's message queue. QLAPNameGet drives the exchange: it connects if no connection is
 * held, has LinkTest send the frame, polls with linkTestReplyName as the filter, and copies the
 * name out. Entry numbers refer to the scan list in libraryState(), which both the send and the
 * filter use to find the BSSID.
 */
#include "configapi/link_test.h"

#include <algorithm>
#include <cstring>

#include "adapter/shared/link_test_frame.h"
#include "adapter/shared/record_types.h"
#include "configapi/frame.h"
#include "configapi/library_state.h"
#include "configapi/message_queue.h"
#include "configapi/ql_api.h"
#include "configapi/record_buffers.h"

namespace {

uint32_t& Connected() {
    return libraryState().Connected;
}

}  // namespace

LinkTestFrame linkTestFrame(const MacAddress& destination, const MacAddress& source) {
    LinkTestFrame frame{};
    // The sequence stays 0: the library counts nothing.
    writeLinkTestHeader(frame, destination, source, kLinkTestLengthField, kLinkSubtypeTest);
    return frame;
}

std::optional<std::array<char, kApNameBytes>> linkTestReplyName(std::span<const uint16_t> record,
                                                                const MacAddress& sender) {
    const std::vector<uint8_t> data = recordDataBytes(record);
    // The size test comes first because the name is read at a fixed offset further down.
    if (data.size() < infoframe::Name + infoframe::NameBytes ||
        linkTestSubtype(data) != kLinkSubtypeReply || linkTestSender(data) != sender)
        return std::nullopt;
    std::array<char, kApNameBytes> name{};
    const char* field = reinterpret_cast<const char*>(data.data() + infoframe::Name);
    // strnlen stays within the field when it holds no zero. The zero-filled array then ends the
    // text, which needs NameBytes to stay below kApNameBytes.
    std::copy_n(field, strnlen(field, infoframe::NameBytes), name.begin());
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
    if (opened && QLConnect() != QL_SUCCESS)
        return call.fail(qltext::kConnectFailed, QL_NOT_CONNECTED);
    // Closes only a connection opened here; one the caller already held stays open, and close()
    // then simply reports success.
    const auto close = [&] { return opened ? QLDisconnect() : QL_SUCCESS; };
    if (LinkTest(APNum) != QL_SUCCESS) {
        close();
        return call.fail(qltext::kLinkTestFailed, QL_NOT_CONNECTED);
    }
    const MacAddress bssid = scanEntryBssid(libraryState().APs, APNum);
    // One word more than the reply, for the length word in front.
    std::array<uint16_t, 1 + kLinkTestReplyLength> ltv{};
    // Only the access point's own answer to our frame carries its name.
    const uint32_t result = QLReceiveData(ltv, kLinkTestReplyLength, RID_MESSAGE_QUEUE,
                                          kInfoFrameRecord, [&](std::span<const uint16_t> record) {
                                              return linkTestReplyName(record, bssid).has_value();
                                          });
    if (result == QL_SUCCESS) {
        // The filter only answered yes or no, so the accepted record, still in ltv, is parsed
        // again for its name.
        const auto name = linkTestReplyName(presentRecord(ltv), bssid);
        std::memcpy(destination.data(), name->data(), kApNameBytes);
    }
    // A failed disconnect decides the result even when the name has already been copied.
    if (close() != QL_SUCCESS) return call.fail(qltext::kDisconnectFailed, QL_NOT_CONNECTED);
    return call.end(result);
}

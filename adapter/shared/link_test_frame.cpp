/*
 * Builds the header of an outgoing link-test frame and, for a queued reply, turns the record's
 * words into bytes from which subtype and sender are read at fixed offsets.
 */
#include "adapter/shared/link_test_frame.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/words.h"

void writeLinkTestHeader(std::span<uint8_t> frame, const LinkTestMac& destination,
                         const LinkTestMac& source, uint16_t lengthField, uint8_t subtype) {
    bytes::Writer w(frame);
    w.put(destination);
    w.put(source);
    // The length counts from the SNAP header on: a probe's 10 is 8 SNAP bytes, the zero and the
    // subtype.
    w.u16be(lengthField);
    w.put(kLinkTestSnapHeader);
    w.u8(0);
    w.u8(subtype);
}

std::vector<uint8_t> recordDataBytes(std::span<const uint16_t> record) {
    if (record.size() < 2 || record[0] < 1) return {};
    // The length word counts the type word: 5 in a 4-word buffer gives min(4, 2) = 2 words.
    const size_t words = std::min<size_t>(record[0] - 1u, record.size() - 2);
    return bytes::bytesOf(record.subspan(2, words));
}

std::optional<uint8_t> linkTestSubtype(std::span<const uint8_t> data) {
    if (data.size() <= infoframe::Subtype) return std::nullopt;
    if (!std::equal(kLinkTestSnapHeader.begin(), kLinkTestSnapHeader.end(),
                    data.begin() + infoframe::Snap))
        return std::nullopt;
    return data[infoframe::Subtype];
}

// Data under 58 bytes gives an all-zero address.
LinkTestMac linkTestSender(std::span<const uint8_t> data) {
    LinkTestMac mac{};
    if (data.size() >= infoframe::Sender + mac.size())
        std::memcpy(mac.data(), data.data() + infoframe::Sender, mac.size());
    return mac;
}

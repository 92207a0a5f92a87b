// The core's general and 802.3 sets: the packet filter, the lookahead, the
// machine name the card may take as its own, and the multicast list.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "driver/core/core.h"
#include "driver/core/information.h"
#include "driver/core/ql_adapter.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

constexpr ULONG kMaxLookahead = 242;
constexpr ULONG kMaxMachineNameBytes = 64;
constexpr ULONG kAddressBytes = 6;

NDIS_STATUS setPacketFilter(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> filter = b.u32(true);
    if (!filter) return NDIS_STATUS_INVALID_LENGTH;
    if (QLSetPacketFilter(&a, *filter) == NDIS_STATUS_SUCCESS) return NDIS_STATUS_SUCCESS;
    b.setDone(0);
    return NDIS_STATUS_FAILURE;
}

NDIS_STATUS setLookahead(QLAdapter& a, InfoBuffer& b) {
    const std::optional<uint32_t> lookahead = b.u32(true);
    if (!lookahead) return NDIS_STATUS_INVALID_LENGTH;
    a.lookahead = std::min(*lookahead, kMaxLookahead);
    return NDIS_STATUS_SUCCESS;
}

// The machine name names the card only where the registry named it nothing:
// the low byte of each character, up to the first zero, at the next replay.
NDIS_STATUS setMachineName(QLAdapter& a, InfoBuffer& b) {
    if (b.length() < 1 || b.length() > kMaxMachineNameBytes) return NDIS_STATUS_INVALID_LENGTH;
    b.setDone(b.length());
    auto& rec = a.kept.ownName;
    if (rec.type() != 0) return NDIS_STATUS_SUCCESS;
    bytes::Reader r(b.bytes());
    std::vector<uint8_t> name;
    while (r.remaining() >= 2) {
        const uint16_t c = r.u16();
        if (c == 0) break;
        name.push_back(static_cast<uint8_t>(c));
    }
    if (name.empty()) return NDIS_STATUS_SUCCESS;
    rec.w = {};
    rec.setHeader(static_cast<uint16_t>((name.size() + 1) / 2 + 2), RID_OWN_NAME);
    rec.w[2] = static_cast<uint16_t>(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        rec.w[3 + i / 2] = static_cast<uint16_t>(rec.w[3 + i / 2] | name[i] << (i % 2 ? 8 : 0));
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS setMulticastList(QLAdapter& a, InfoBuffer& b) {
    if (b.length() % kAddressBytes != 0) return b.needs(kAddressBytes, NDIS_STATUS_INVALID_DATA);
    b.setDone(b.length());
    return QLSetMulticastList(&a, b.bytes().data(), b.length() / kAddressBytes);
}

}  // namespace

NDIS_STATUS QLSetStandard(QLAdapter& a, NDIS_OID oid, InfoBuffer& b) {
    switch (oid) {
        case OID_GEN_CURRENT_PACKET_FILTER:
            return setPacketFilter(a, b);
        case OID_GEN_CURRENT_LOOKAHEAD:
            return setLookahead(a, b);
        case OID_GEN_PROTOCOL_OPTIONS:
            b.setDone(4);
            return NDIS_STATUS_SUCCESS;
        case OID_GEN_MACHINE_NAME:
            return setMachineName(a, b);
        case OID_802_3_MULTICAST_LIST:
            return setMulticastList(a, b);
        default:
            return QLSet80211(a, oid, b);
    }
}

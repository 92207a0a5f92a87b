// The multicast list and the packet filter that NDIS sets.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "driver/core/core.h"
#include "driver/core/put_record.h"
#include "driver/core/ql_adapter.h"

using namespace kern;

namespace {

constexpr UINT kMaxMulticastAddresses = 32;
constexpr ULONG kFilterDirected = 0x01;
constexpr ULONG kFilterMulticast = 0x02;
constexpr ULONG kFilterBroadcast = 0x08;
constexpr ULONG kFilterPromiscuous = 0x20;
constexpr ULONG kFiltersServed =
    kFilterDirected | kFilterMulticast | kFilterBroadcast | kFilterPromiscuous;

}  // namespace

NDIS_STATUS QLSetMulticastList(QLAdapter* a, const uint8_t* addresses, UINT count) {
    if (!a || !a->ifb) return NDIS_STATUS_SUCCESS;
    const UINT n = addresses ? std::min(count, kMaxMulticastAddresses) : 0;
    auto& rec = a->kept.multicastList;
    rec.w = {};
    // An empty list is kept and sent too, so that the card drops the old one.
    rec.setHeader(static_cast<uint16_t>(3 * n + 1), RID_MULTICAST_LIST);
    for (UINT i = 0; i < 6 * n; i += 2)
        rec.w[2 + i / 2] = static_cast<uint16_t>(addresses[i] | addresses[i + 1] << 8);
    // While a tool holds the adapter the card is left alone; the kept list
    // reaches it at the next enable.
    if (!a->blocked) putKept(*a->ifb, rec.words());
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS QLSetPacketFilter(QLAdapter* a, ULONG filter) {
    if (!a) return NDIS_STATUS_FAILURE;
    if (filter & ~kFiltersServed) return NDIS_STATUS_NOT_SUPPORTED;
    if (((filter ^ a->packetFilter) & kFilterPromiscuous) && a->ifb)
        putRecord(*a->ifb, RID_PROMISCUOUS,
                  {static_cast<uint16_t>(filter & kFilterPromiscuous ? 1 : 0)});
    a->packetFilter = filter;
    return NDIS_STATUS_SUCCESS;
}

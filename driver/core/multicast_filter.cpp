// The multicast list and the packet filter that NDIS sets.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "base/words.h"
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
    // A bare record would read the list back rather than empty it, so an
    // empty list puts nothing: the card keeps the last one, which does no
    // harm because the protocols filter what they receive.
    if (n == 0) return NDIS_STATUS_SUCCESS;
    auto& rec = a->kept.multicastList;
    rec.w = {};
    rec.setHeader(static_cast<uint16_t>(3 * n + 1), RID_MULTICAST_LIST);
    bytes::packWords({addresses, 6 * n}, rec.words().subspan(2));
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

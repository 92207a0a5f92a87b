// Plug-and-play events as NDIS 5.1 delivers them: surprise removal, after
// which the core accepts no request, and power-profile changes, which
// switch the card's power management when "PowerMode" is 2.
#include "base/bytes.h"
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;

namespace {

constexpr uint16_t kPowerModeFollowsProfile = 2;

void powerProfileChanged(QLAdapter& a, const void* buffer, ULONG length) {
    if (a.params.powerMode != kPowerModeFollowsProfile) return;
    bytes::Reader r(
        std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), buffer ? length : 0));
    const uint32_t profile = r.u32();
    if (!r.ok()) return;  // no profile to go by
    uint16_t& pm = a.kept.powerManagement.value();
    uint16_t wanted;
    if (profile == NdisPowerProfileBattery) {
        a.powerProfile = 0;
        wanted = 1;
    } else if (profile == NdisPowerProfileAcOnline) {
        a.powerProfile = 1;
        wanted = 0;
    } else {
        return;
    }
    if (pm == wanted) return;
    pm = wanted;
    // A tool that holds the adapter keeps the card as it is; the kept value
    // reaches it at the next enable.
    if (a.blocked) return;
    // The replay drops the link: it comes back with the card's next report.
    InterlockedExchange(&a.mediaState, NDIS_STATUS_MEDIA_DISCONNECT);
    QLReconfigure(&a);
}

}  // namespace

void QLPnPEvent(QLAdapter* a, NDIS_DEVICE_PNP_EVENT event, PVOID buffer, ULONG length) {
    if (!a) return;
    switch (event) {
        case NdisDevicePnPEventSurpriseRemoved:
            InterlockedExchange(&a->surpriseRemoved, 1);
            break;
        case NdisDevicePnPEventPowerProfileChanged:
            powerProfileChanged(*a, buffer, length);
            break;
        default:
            break;
    }
}

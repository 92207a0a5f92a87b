// The core's share of the transport's 500-ms tick, in its work item at
// passive level: the tallies and the rate the core tick asked for, the
// link-status values the card sent, the end of a scan, and the requests the
// 802.11 handlers left for later. It may wait for the card; time-outs are
// counted by the transport's timer, so a silent card ends it in time-outs.
#include <vector>

#include "adapter/shared/record_types.h"
#include "driver/core/bssid_hold.h"
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/core/scan.h"
#include "driver/core/signal_level.h"
#include "driver/core/upper.h"
#include "driver/core/wep_requests.h"
#include "driver/cxf/cxf.h"
#include "driver/instance_table.h"
#include "driver/usb/requests.h"

using namespace kern;

namespace {

constexpr uint16_t kPortTypeWithoutLink = 3;
constexpr uint16_t kTalliesRoom = 56;
constexpr ULONG kRateUnit = 10000;  // a rate of 1 Mbit/s in 100 bit/s
constexpr ULONG kLinkSpeedUnknown = 20000;
// A card that floods link-status records cannot keep the tick to itself.
constexpr int kLinkStatusesPerTick = 16;

void readTallies(IFB& ifb) {
    // The inquire brings the card's counts into the control layer's tallies;
    // the get reads them as they now stand.
    CXFControl(ifb, CXF_CTL_TALLIES);
    LTV tallies{RID_TALLIES, std::vector<uint16_t>(kTalliesRoom - 1), true};
    CXFGetInfo(ifb, tallies);
}

void readRate(QLAdapter& a) {
    LTV rate{RID_CURRENT_TX_RATE, std::vector<uint16_t>(1), true};
    const bool ok = CXFGetInfo(*a.ifb, rate) == CXF_SUCCESS && !rate.words.empty();
    a.keptLinkSpeed = ok ? rate.words[0] * kRateUnit : kLinkSpeedUnknown;
}

void readRssi(QLAdapter& a) {
    LTV quality{RID_COMMS_QUALITY, std::vector<uint16_t>(3), true};
    if (CXFGetInfo(*a.ifb, quality) == CXF_SUCCESS && quality.words.size() >= 2)
        InterlockedExchange(&a.keptRssi, rssiFromSignal(quality.words[1]));
}

void takeLinkStatus(QLAdapter& a) {
    USBDevice* usb = InstanceIfbToUsb(a.ifb);
    for (int i = 0; i < kLinkStatusesPerTick; ++i) {
        const uint16_t value = USBTakeLinkStatus(usb);
        if (value == 0) return;
        IfbSetLinkStatus(*a.ifb, value);
        QLLinkStatus(&a);
    }
}

// A key or scan left while the hold was taken. While a tool blocks the
// adapter it is dropped, as the request would have been; while the hold is
// still taken it waits for the next tick.
void servePendingKey(QLAdapter& a) {
    if (a.pendingAddKey != kPendingKeyReady) return;
    if (!a.blocked) {
        BssidHold hold(a);
        if (!hold.taken()) return;
        QLAddWepKey(a, a.pendingKey);
    }
    InterlockedExchange(&a.pendingAddKey, 0);
}

void servePendingScan(QLAdapter& a) {
    if (!a.pendingScan) return;
    if (!a.blocked) {
        BssidHold hold(a);
        if (!hold.taken()) return;
        QLStartScan(a);
    }
    InterlockedExchange(&a.pendingScan, 0);
}

}  // namespace

void QLDeferredWork(QLAdapter* a) {
    if (!a || !a->ifb) return;
    const QLUpperEdge* upper = InstanceCoreToEdge(a);
    if (!upper || !upper->initialized()) return;
    IFB& ifb = *a->ifb;
    CXFControl(ifb, CXF_CTL_BUSY_UP);
    if (InterlockedExchange(&a->talliesRequest, 0)) readTallies(ifb);
    if (InterlockedExchange(&a->rateRequest, 0)) readRate(*a);
    if (a->kept.portType.value() != kPortTypeWithoutLink) takeLinkStatus(*a);
    if (a->scanPending && QLScanResultsIn(*a)) InterlockedExchange(&a->scanPending, 0);
    servePendingKey(*a);
    servePendingScan(*a);
    if (InterlockedExchange(&a->pendingRssi, 0)) readRssi(*a);
    CXFControl(ifb, CXF_CTL_BUSY_DOWN);
}

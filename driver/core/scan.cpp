#include "driver/core/scan.h"

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf.h"

using namespace kern;

namespace {

constexpr uint16_t kScanSsidLength = 18;  // byte count and 32 bytes of name, as the tools write it
constexpr uint16_t kInvalidEntry = 0xFFFF;

}  // namespace

void QLStartScan(QLAdapter& a) {
    IFB& ifb = *a.ifb;
    {
        // The length word is cleared too: results without a single entry
        // copy no entry word, and must still count as arrived.
        RingGuard guard(ifb.ringLock);
        a.scanArea[0] = 0;
        a.scanArea[1] = 0;
        a.scanArea[2] = kInvalidEntry;
    }
    InterlockedExchange(&a.scanPending, 1);
    CXFPutInfo(ifb, LTV{RID_SCAN_SSID, std::vector<uint16_t>(kScanSsidLength - 1), true});
    CXFControl(ifb, CXF_CTL_SCAN);
}

bool QLScanResultsIn(QLAdapter& a) {
    RingGuard guard(a.ifb->ringLock);
    return a.scanArea[0] != 0;
}

std::array<uint16_t, kScanAreaWords> QLScanArea(QLAdapter& a) {
    RingGuard guard(a.ifb->ringLock);
    return a.scanArea;
}

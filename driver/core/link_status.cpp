// The link-status values the card reports (record 0xF200): media
// indications, the BSSID and SSID of the network, the poll timer and the
// out-of-range countdown.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "adapter/shared/record_types.h"
#include "driver/core/core.h"
#include "driver/core/link_records.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf.h"

using namespace kern;

namespace {

enum : uint16_t {
    kConnected = 1,
    kDisconnected = 2,
    kApChanged = 3,
    kOutOfRange = 4,
    kInRange = 5
};

constexpr LONG kPollTimerAtConnect = 16;
constexpr LONG kOutOfRangeRuns = 40;

bool connected(const QLAdapter& a) {
    return a.mediaState == NDIS_STATUS_MEDIA_CONNECT;
}

void keepBssid(QLAdapter& a) {
    if (const auto bssid = QLReadBssid(a)) a.lastBssid = *bssid;
}

// {18, 0xFD41, byte count, 32 bytes}, as much as the card answered.
void keepSsid(QLAdapter& a) {
    LTV ssid{RID_CURRENT_SSID, std::vector<uint16_t>(a.currentSsid.size() - 2), true};
    if (CXFGetInfo(*a.ifb, ssid) != CXF_SUCCESS) return;
    a.currentSsid = {};
    a.currentSsid[0] = ssid.length();
    a.currentSsid[1] = RID_CURRENT_SSID;
    std::copy_n(ssid.words.begin(), std::min(ssid.words.size(), a.currentSsid.size() - 2),
                a.currentSsid.begin() + 2);
}

}  // namespace

std::optional<std::array<uint8_t, 6>> QLReadBssid(QLAdapter& a) {
    LTV bssid{RID_CURRENT_BSSID, std::vector<uint16_t>(3), true};
    if (CXFGetInfo(*a.ifb, bssid) != CXF_SUCCESS || bssid.words.size() < 3) return std::nullopt;
    std::array<uint8_t, 6> out{};
    for (size_t i = 0; i < 3; ++i) {
        out[2 * i] = static_cast<uint8_t>(bssid.words[i]);
        out[2 * i + 1] = static_cast<uint8_t>(bssid.words[i] >> 8);
    }
    return out;
}

void QLLinkStatus(QLAdapter* a) {
    if (!a || !a->ifb) return;
    switch (a->ifb->f.linkStatus) {
        case kConnected:
            if (!connected(*a)) QLIndicateMediaStatus(a, NDIS_STATUS_MEDIA_CONNECT);
            InterlockedExchange(&a->pollTimer, kPollTimerAtConnect);
            keepBssid(*a);
            keepSsid(*a);
            InterlockedExchange(&a->outOfRangeCountdown, 0);
            break;
        case kDisconnected:
            if (connected(*a)) QLIndicateMediaStatus(a, NDIS_STATUS_MEDIA_DISCONNECT);
            InterlockedExchange(&a->outOfRangeCountdown, 0);
            break;
        case kApChanged:
            QLIndicateMediaStatus(a, NDIS_STATUS_MEDIA_CONNECT);
            keepBssid(*a);
            InterlockedExchange(&a->outOfRangeCountdown, 0);
            break;
        case kOutOfRange:
            // Lost only when no in-range or connect report comes meanwhile.
            InterlockedExchange(&a->outOfRangeCountdown, kOutOfRangeRuns);
            break;
        case kInRange:
            if (!connected(*a))
                QLIndicateMediaStatus(a, NDIS_STATUS_MEDIA_CONNECT);
            else
                QLReadBssid(*a);  // the card is asked; the BSSID kept stays as it was
            InterlockedExchange(&a->outOfRangeCountdown, 0);
            break;
        default:
            break;
    }
}

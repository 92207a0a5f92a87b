// Bringing the card to a running configuration: the control layer's
// re-initialization, the firmware decision and download, the MAC address,
// the replay of the kept records and port 0.
#include <vector>

#include "adapter/shared/record_types.h"
#include "base/words.h"
#include "driver/core/core.h"
#include "driver/core/enable_lock.h"
#include "driver/core/put_record.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/download.h"
#include "driver/cxf/release_image.h"
#include "driver/driver_globals.h"
#include "driver/relay_link/relay_link.h"

using namespace kern;

namespace {

constexpr int kDownloadAttempts = 5;
constexpr uint16_t kImageVersion = 842;  // the driver's station image, 8.42
constexpr uint16_t kStationIdentityRoom = 10;
constexpr uint16_t kActorRangesRoom = 126;
constexpr uint16_t kStatusDisabled = IFB_STATUS_PRESENT;
constexpr uint16_t kStatusDisabledAp = IFB_STATUS_PRESENT | IFB_STATUS_AP_MODE;

bool timedOutOrAbsent(uint16_t result) {
    return result == CXF_ERR_TIME_OUT || result == CXF_ERR_NO_NIC;
}

void startAttempt(QLAdapter& a) {
    kern::InterlockedExchange(&a.controlGuard, 1);
    a.controlGuardCountdown = 3;
    kern::InterlockedExchange(&a.talliesRequest, 0);
    kern::InterlockedExchange(&a.outOfRangeCountdown, 0);
    // Silently: the enable is about to drop any link the card had.
    kern::InterlockedExchange(&a.mediaState, NDIS_STATUS_MEDIA_DISCONNECT);
}

void readStationIdentity(QLAdapter& a) {
    LTV identity{RID_STA_IDENTITY, std::vector<uint16_t>(kStationIdentityRoom), true};
    a.stationIdentity = {};
    a.stationIdentity[1] = RID_STA_IDENTITY;
    if (CXFGetInfo(*a.ifb, identity) != CXF_SUCCESS) return;
    a.stationIdentity[0] = identity.length();
    for (size_t i = 0; i < identity.words.size() && 2 + i < a.stationIdentity.size(); ++i)
        a.stationIdentity[2 + i] = identity.words[i];
}

// The card runs station firmware the driver's image would not improve on:
// a newer one, or the image itself, received from this driver, and the
// control layer found nothing incompatible.
bool keepsItsFirmware(const QLAdapter& a) {
    if (a.stationIdentity[0] < 5) return false;
    const unsigned version = a.stationIdentity[4] * 100u + a.stationIdentity[5];
    const bool current =
        version > kImageVersion || (a.downloadSucceeded && version == kImageVersion);
    return current && (a.ifb->f.status & (IFB_STATUS_INCOMP_STA | IFB_STATUS_INCOMP_PRI)) == 0;
}

uint16_t download(QLAdapter& a, const DownloadImage& image) {
    LTV ranges{RID_DRV_ACT_RANGES_PRI, std::vector<uint16_t>(kActorRangesRoom), true};
    CXFGetInfo(*a.ifb, ranges);
    return CXFDownload(*a.ifb, ranges, image);
}

void readMacAddress(QLAdapter& a) {
    const bool ap = a.params.apMode == 1;
    LTV mac{ap ? RID_AP_MAC_ADDRESS : RID_OWN_MAC_ADDRESS, std::vector<uint16_t>(3), true};
    // A failed read keeps the address the card had before.
    if (CXFGetInfo(*a.ifb, mac) == CXF_SUCCESS && mac.words.size() >= 3)
        bytes::unpackWords(mac.words, a.permanentMac);
    a.currentMac = a.permanentMac;
    const auto& kept = a.kept.macAddress;
    if (!ap && kept.length() == 4)
        bytes::unpackWords(std::span(kept.w).subspan(2, 3), a.currentMac);
}

enum class Firmware { Ready, Retry, Failed };

// The firmware decision of one attempt: the access-point image always,
// the station image as "DLT" says.
Firmware loadFirmware(QLAdapter& a, int attempt) {
    IFB& ifb = *a.ifb;
    uint32_t& dlt = a.params.dlt;
    if (a.params.apMode == 1) {
        putRecord(ifb, RID_AP_FLAG, {1});
        if (download(a, accessPointDownloadImage()) == CXF_SUCCESS) return Firmware::Ready;
        setErrorBits(ifb, kErrorApDownload);
        return Firmware::Failed;
    }
    putRecord(ifb, RID_AP_FLAG, {0});
    if (dlt == 0) return Firmware::Ready;
    if (dlt == 1 && keepsItsFirmware(a)) {
        dlt = 0;  // for the life of the adapter
        return Firmware::Ready;
    }
    if (download(a, stationDownloadImage()) == CXF_SUCCESS) {
        a.downloadSucceeded = 1;
        // The compatibility found before the download must not block the
        // firmware the card runs now.
        CXFControl(ifb, CXF_CTL_INITIALIZE);
        return Firmware::Ready;
    }
    if (!a.downloadSucceeded) {
        dlt = 0;  // the card keeps its own firmware from now on
        return Firmware::Ready;
    }
    if (dlt == 1) return attempt < kDownloadAttempts ? Firmware::Retry : Firmware::Failed;
    return Firmware::Ready;
}

}  // namespace

void QLEnableCard(QLAdapter* a) {
    if (!a || !a->ifb || a->blocked) return;
    EnableGuard guard(*a);
    if (a->blocked) return;
    IFB& ifb = *a->ifb;

    for (int attempt = 1;; ++attempt) {
        startAttempt(*a);
        CXFDisablePort(ifb, 0);
        CXFInitialize(ifb, CXF_INIT_ENABLE_START);
        if (timedOutOrAbsent(CXFControl(ifb, CXF_CTL_INITIALIZE))) return;
        readStationIdentity(*a);
        clearErrorBits(ifb, 0xFFFF);
        if (!a->relayRegistered && relayLinkWanted(a->params.loadVxD, OsLevel))
            QLLoadRelayDevice(a);
        if (a->params.configured == 0) {
            setErrorBits(ifb, kErrorNotConfigured);
            ifb.f.status = kStatusDisabled;
            kern::InterlockedExchange(&a->cardState, kCardDisabled);
            return;
        }
        const Firmware firmware = loadFirmware(*a, attempt);
        if (firmware == Firmware::Retry) continue;
        if (firmware == Firmware::Failed) {
            kern::InterlockedExchange(&a->cardState, kCardDisabled);
            return;
        }
        break;
    }

    readMacAddress(*a);
    if (a->kept.driverEnable.value() == 0) {
        // Radio off: the port is marked so that the disable reaches the card.
        kern::InterlockedExchange(&a->cardState, kCardDisabled);
        if (ifb.f.portMask == 0) ifb.f.portMask |= 1;
        ifb.f.status = a->params.apMode == 1 ? kStatusDisabledAp : kStatusDisabled;
        CXFDisablePort(ifb, 0);
        return;
    }
    if (QLApplyConfiguration(a) != NDIS_STATUS_SUCCESS) {
        kern::InterlockedExchange(&a->cardState, kCardDisabled);
        return;
    }
    kern::InterlockedExchange(&a->cardState,
                              CXFEnablePort(ifb, 0) == CXF_SUCCESS ? kCardEnabled : kCardDisabled);
    kern::InterlockedExchange(&a->controlGuard, 0);
    CXFControl(ifb, CXF_CTL_BUSY_CLEAR);
}

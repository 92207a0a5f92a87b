// What the status monitor knows of the adapter: the one card-status record
// that the session layer, the status poll and the main window write and
// every window reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "adapter/shared/record_reads.h"

namespace monitor {

// A record as the monitor keeps it: length word, type word, data words.
template <uint16_t Bytes>
using Record = std::array<uint16_t, Bytes / 2>;

using IdentityRecord =
    Record<read_size::Identity>;  // {length, type, component, variant, major, minor}
using SupplierRange =
    Record<read_size::SupRange>;                 // {length, type, role, id, variant, bottom, top}
using ActorRange = Record<read_size::ActRange>;  // {length, type, role, id, triples ...}
using Mac = std::array<uint8_t, 6>;

// An identity counts as present with a length of 2 or more.
inline bool identityPresent(const IdentityRecord& r) {
    return r[0] > 1;
}
inline bool sameIdentity(const IdentityRecord& a, const IdentityRecord& b) {
    return a[2] == b[2] && a[3] == b[3] && a[4] == b[4] && a[5] == b[5];
}

// Text capacities, each with its terminating zero.
inline constexpr size_t kNameBytes = 34;
inline constexpr size_t kQualityTextBytes = 68;
inline constexpr size_t kEncryptionTextBytes = 32;
inline constexpr size_t kShortTextBytes = 80;
inline constexpr size_t kLongTextBytes = 400;
inline constexpr size_t kDetailTextBytes = 400;

struct CardStatus {
    int state = 0;  // a CardStateCode
    int trayKind = 0;
    std::string shortText, longText, detailText;
    bool cardCheckAllowed = false;
    bool statusSeen = true;

    uint16_t portStatus = 0;
    std::string networkName, desiredName, qualityText, apName, encryptionText, rateText;
    std::string cardKindText, encryptionClassText, rateSetText, ownName;
    uint16_t channel = 0, txRate = 0, remoteRateMask = 3, usedRates = 3;
    uint16_t quality = 0, signal = 0, noise = 0;
    uint16_t qualityClass = 0, previousClass = 0;
    Mac currentBssid{}, rememberedBssid{}, ownMac{};
    uint16_t createIbss = 0, encryptionEnabled = 0, microwaveRobustness = 0;
    bool apMode = false;
    Record<read_size::DrvInfo> drvInfo{};  // the last one read, whole
    uint16_t driverFlags = 0, driverError = 0, drvInfoWord7 = 0, drvInfoWord9 = 0;
    uint16_t warningWord0 = 0, warningWord1 = 0;
    uint16_t monitorWarnings = 0;
    bool hwStatusValid = false;
    std::array<uint8_t, read_size::HwStatusBytes> hwStatus{};  // the last block read; zero when not
    std::string nicSerial, storedSerial;

    IdentityRecord drvIdentity{}, priIdentity{}, nicIdentity{}, staIdentity{};
    IdentityRecord usbBoardIdentity{}, usbLoaderIdentity{};
    IdentityRecord storedDrvIdentity{}, storedPriIdentity{}, storedStaIdentity{};
    SupplierRange drvSupRange{}, priSupRange{}, hsiSupRange{}, staSupRange{};
    SupplierRange usbBoardSupRange{}, usbLoaderSupRange{};
    ActorRange drvActRangesPri{}, drvActRangesSta{}, drvActRangesHsi{};
    ActorRange usbLoaderActRanges{}, drvActRangesUsbLoader{}, drvActRangesUsbBoard{};
    Record<read_size::Scale> scaleThreshold{};
    Record<read_size::Profile> cardProfile{};

    // The configuration snapshot the tool sheets show.
    uint16_t systemScale = 0, pmEnabled = 0, pmEps = 0, txRateControl = 0, rtsThreshold = 0,
             maxSleepDuration = 0;
};

}  // namespace monitor

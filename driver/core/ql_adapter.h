// The core's record of one adapter. Allocated zeroed from pool (tag WLAN)
// by QLInitialize and freed by QLHalt; the fields are grouped by the part
// of the driver that owns them. Words touched from several contexts (the
// transport's workers, the deferred timer, request work items and tools'
// threads) are LONGs changed only with interlocked operations; a read is a
// plain load of the aligned word.
#pragma once

#include <array>
#include <cstdint>

#include "driver/core/kept_records.h"
#include "driver/core/registry_text.h"
#include "driver/core/usb_cxf_device.h"
#include "driver/cxf/ifb.h"
#include "platform/kernel/ndis.h"

inline constexpr kern::ULONG kCoreTag = kern::poolTag('W', 'L', 'A', 'N');

// Card states.
inline constexpr kern::LONG kCardEnabled = 0;
inline constexpr kern::LONG kCardConfiguring = 1;
inline constexpr kern::LONG kCardDisabled = 4;

inline constexpr uint16_t kNoTransmitKey = 0xFFFF;
inline constexpr kern::LONG kNoRssi = -10;  // dBm, what the 802.11 request answers before a reading
inline constexpr kern::LONG kPendingKeyWriting = 1;
inline constexpr kern::LONG kPendingKeyReady = 2;
inline constexpr size_t kMailboxWords = 1024;
// The last ScanResults record the card delivered: its length word and up to
// 801 more words (32 entries of 25).
inline constexpr uint16_t kScanResultMaxWords = 801;
inline constexpr size_t kScanAreaWords = 1 + kScanResultMaxWords;
static_assert(kScanAreaWords * 2 == 1604);

// Values of the driver parameters that fill no kept record.
struct DriverParameters {
    uint32_t busNumber = 0;
    uint32_t busType = 0;
    uint32_t loadVxD = 0;
    uint32_t interruptNumber = 0;  // NDIS 5.0 build only
    uint32_t ioBaseAddress = 0;    // NDIS 5.0 build only
    uint32_t miniPci = 0;
    uint32_t dlt = 0;        // station firmware download rule: 0 never, 1 when older, 2 always
    uint8_t rtm = 0;         // NDIS 5.1 build only
    uint16_t powerMode = 0;  // NDIS 5.1 build only
    uint32_t ndt = 0;
    uint32_t apMode = 0;
    uint32_t configured = 0;
    uint16_t maxDataLength = 0;
    uint8_t pciBm = 0;
    uint8_t pciWol = 0;
    uint8_t pciWolas = 0;
    RegistryText<36> desiredSsid;
    RegistryText<36> ownSsid;
    RegistryText<36> ownName;
    RegistryText<132> encryption;
    RegistryText<16> networkAddress;
    RegistryText<16> wdsAddress;
    RegistryText<130> vendorDescription;
};

// A key left for the deferred work: NDIS_802_11_WEP's fields.
struct PendingKey {
    uint32_t length = 0;
    uint32_t keyIndex = 0;
    uint32_t keyLength = 0;
    std::array<uint8_t, 13> key{};
};

struct QLAdapter {
    // ---- Initialization and halt
    kern::NDIS_HANDLE miniportHandle = nullptr;
    IFB* ifb = nullptr;
    UsbCxfDevice cxfDevice;  // the control layer's way to the adapter's USB half
    std::array<char, 2> instanceDigit{};
    // Record 0x0825, DRVInfo: {15, 0x0825, 14 data words}.
    std::array<uint16_t, 16> drvInfo{};
    // Registered with the control layer: its message ring, and the filter
    // table that copies each ScanResults record into the scan area.
    std::array<uint16_t, kMailboxWords> mailbox{};
    std::array<uint16_t, kScanAreaWords> scanArea{};
    std::array<FilterEntry, 2> filterTable{};
    std::array<uint8_t, 6> permanentMac{};
    std::array<uint8_t, 6> currentMac{};
    kern::ULONG packetFilter = 0;
    kern::ULONG lookahead = 0;
    kern::ULONG linkSpeed = 0;

    // ---- Registry parameters and kept records
    DriverParameters params;
    KeptRecords kept;
    // The 0x0900 text read at initialization (or the built-in default), to
    // which the key requests return; 102 characters and a zero.
    std::array<char, 103> initialEncryption{};
    std::array<char, 130> vendorDescription{};  // with its zero byte
    bool defaultKeys = false;                   // no "Encryption" value: the built-in default runs
    uint16_t transmitKeyIndex = kNoTransmitKey;
    uint16_t encryptionEnabled = 0;
    kern::ULONG powerProfile = 0;  // 1 after an AC-power event, 0 after a battery event

    // ---- Card enable, reset and shutdown
    volatile kern::LONG cardState = kCardDisabled;
    volatile kern::LONG blocked = 0;  // a tool holds the adapter: the card is left alone
    // The station firmware identity read at every enable: {length, 0xFD20, ...}.
    std::array<uint16_t, 12> stationIdentity{};
    uint16_t downloadSucceeded = 0;
    volatile kern::LONG relayRegistered = 0;
    // Set at the start of an enable; when the enable ends early the core tick
    // issues control 15 once the countdown runs out.
    volatile kern::LONG controlGuard = 0;
    uint8_t controlGuardCountdown = 0;
    volatile kern::LONG resetPending = 0;
    uint8_t resetGuard = 0;
    uint16_t resetTicks = 0;  // core-tick runs since the reset's enable finished
    volatile kern::LONG mediaState = 0;
    // Enables of one adapter run one at a time (initialization, the reset
    // worker, apply requests, the relay's callers, reconfiguration).
    kern::KEVENT enableLock{};

    // ---- Information requests
    volatile kern::LONG disassociated = 0;  // the port stays off until an SSID is set
    volatile kern::LONG bssidHold = 0;
    volatile kern::LONG surpriseRemoved = 0;

    // ---- Private request
    volatile kern::LONG connectionOpen = 0;
    uint32_t connectionHandle = 0;

    // ---- Deferred work
    std::array<uint8_t, 6> lastBssid{};
    std::array<uint16_t, 19> currentSsid{};  // {18, 0xFD41, byte count, 32 bytes}
    // Counted down by the core tick while the work item reloads them, so
    // both are changed with interlocked operations.
    volatile kern::LONG pollTimer = 0;
    volatile kern::LONG talliesRequest = 0;
    volatile kern::LONG rateRequest = 0;
    volatile kern::LONG outOfRangeCountdown = 0;
    kern::ULONG keptLinkSpeed = 0;
    // Requests left for the deferred work, each with its own flag. The key's
    // flag reads kPendingKeyWriting while the set fills pendingKey.
    volatile kern::LONG pendingAddKey = 0;
    volatile kern::LONG pendingScan = 0;
    volatile kern::LONG pendingRssi = 0;
    PendingKey pendingKey;
    volatile kern::LONG keptRssi = kNoRssi;  // dBm
    volatile kern::LONG scanPending = 0;
    // The one-shot that indicates media disconnected after initialization
    // (NDIS 5.1 build).
    kern::NDIS_MINIPORT_TIMER initialDisconnectTimer{};
    bool initialDisconnectTimerSet = false;
};

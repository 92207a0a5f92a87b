// The core's part of initialization and halt: its record and control block,
// the parameters and kept records, the control layer's connection and the
// buffers it fills, and the first enable of the card.
#include <new>

#include "adapter/shared/record_types.h"
#include "driver/core/build.h"
#include "driver/core/core.h"
#include "driver/core/core_globals.h"
#include "driver/core/enable_lock.h"
#include "driver/core/error_log.h"
#include "driver/core/ql_adapter.h"
#include "driver/core/upper.h"
#include "driver/cxf/cxf.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/relay_link/relay_link.h"

using namespace kern;

// QLInitialize sets this again on each call from the version NDIS registered, and the
// OID_GEN_DRIVER_VERSION query answers 5.1 or 5.0 from it.
bool QLRegisteredNdis51 = false;

namespace {

// Counts the words after the length word itself: one type word and 14 words of value.
constexpr uint16_t kDrvInfoLength = 15;
constexpr uint16_t kDriverVersionWord = 0x0740;  // 7.64
constexpr ULONG kLinkSpeed11Mbit = 110000;       // in 100 bit/s
constexpr ULONG kLookahead = 242;

// The block was built with placement new in raw NDIS memory, so the destructor is called by hand
// before the memory is returned. Clearing the pointer makes a second call harmless: QLSetupAdapter
// frees the block when the parameters fail, and failCore then comes through here again.
void freeIfb(QLAdapter* a) {
    if (!a->ifb) return;
    a->ifb->~IFB();
    NdisFreeMemory(a->ifb, sizeof(IFB), 0);
    a->ifb = nullptr;
}

// The IFB goes first because it was constructed on cxfDevice, which lives inside this record.
void freeCore(QLAdapter* a) {
    freeIfb(a);
    a->~QLAdapter();
    NdisFreeMemory(a, sizeof(QLAdapter), 0);
}

// A failed initialization after the record was made: nobody may find it.
NDIS_STATUS failCore(QLAdapter* a, NDIS_HANDLE config, NDIS_STATUS status) {
    // Closes the handle itself, so it may be called only while the configuration is still open.
    NdisCloseConfiguration(config);
    // The table entries go before the memory does; a lookup in between would otherwise return a
    // freed record.
    for (int i = 0; i < kInstanceEntries; ++i)
        if (InstanceTable[i].core.load() == a) {
            InstanceClearIfb(i);
            InstanceClearCore(i);
        }
    freeCore(a);
    return status;
}

void keepNetworkAddress(QLAdapter& a, NDIS_HANDLE config) {
    NDIS_STATUS status = NDIS_STATUS_FAILURE;
    PVOID address = nullptr;
    UINT length = 0;
    NdisReadNetworkAddress(&status, &address, &length, config);
    // A missing address, or one that is not six bytes long, leaves the kept record as it was and
    // does not fail the initialization.
    if (status != NDIS_STATUS_SUCCESS || length != 6 || !address) return;
    const auto* b = static_cast<const uint8_t*>(address);
    auto& rec = a.kept.macAddress;
    rec.setHeader(4, RID_OWN_MAC_ADDRESS);
    // Two address bytes go into each word, low byte first: 00 11 22 33 44 55 is kept as 0x1100,
    // 0x3322, 0x5544.
    for (int i = 0; i < 3; ++i) rec.w[2 + i] = static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
}

// Finishes the record QLSetupAdapter began: the header and the four name words are already there,
// and index 2 is the first word of value.
void completeDrvInfo(QLAdapter& a) {
    auto& d = a.drvInfo;
    d[2 + 4] = kDriverVersionWord;
    d[2 + 5] = kCxfVersionWord;
    d[2 + 7] = 0;  // I/O base
    d[2 + 8] = 64;
    d[2 + 9] = 0xFFFF;  // interrupt
}

void registerScanArea(QLAdapter& a) {
    // A zero length word means no results yet; QLScanResultsIn tests this same word.
    a.scanArea[0] = 0;
    a.filterTable[0] =
        FilterEntry{kScanResultMaxWords, RID_SCAN_RESULTS, std::span<uint16_t>(a.scanArea)};
    a.filterTable[1] = FilterEntry{};
    CXFRegisterFilterTable(*a.ifb, a.filterTable);
}

}  // namespace

NDIS_STATUS QLInitialize(NDIS_STATUS*, UINT* selectedMediumIndex, NDIS_MEDIUM* mediumArray,
                         UINT mediumArraySize, NDIS_HANDLE miniport,
                         NDIS_HANDLE configurationContext) {
    QLRegisteredNdis51 = RegisteredNdisVersion == kNdisVersion51;
    NDIS_STATUS status = NDIS_STATUS_FAILURE;
    NDIS_HANDLE config = nullptr;
    NdisOpenConfiguration(&status, &config, configurationContext);
    if (status != NDIS_STATUS_SUCCESS) {
        logError(miniport, kErrorUnsupportedConfiguration,
                 {ULONG(status), 1, kLineCoreConfiguration});
        return status;
    }
    void* memory = nullptr;
    status = NdisAllocateMemoryWithTag(&memory, sizeof(QLAdapter), kCoreTag);
    if (status != NDIS_STATUS_SUCCESS) {
        NdisCloseConfiguration(config);
        return status;
    }
    auto* a = new (memory) QLAdapter();
    // Entered early because InstanceCoreToEdge below has to find the record; from here on a
    // failure must go through failCore, which removes the entry again.
    InstanceSetCore(a, miniport);
    a->miniportHandle = miniport;
    a->transmitKeyIndex = kNoTransmitKey;
    initEnableLock(*a);
    keepNetworkAddress(*a, config);

    UINT medium = 0;
    while (medium < mediumArraySize && mediumArray[medium] != NdisMedium802_3) ++medium;
    // The search also ends here when the offered array is empty.
    if (medium == mediumArraySize) return failCore(a, config, NDIS_STATUS_UNSUPPORTED_MEDIA);
    *selectedMediumIndex = medium;

    const QLUpperEdge* upper = InstanceCoreToEdge(a);
    // One character and a zero byte. The number is taken modulo 16, so instance 17 gives '1';
    // without an upper edge the count of adapters started so far stands in.
    a->instanceDigit = {
        static_cast<char>('0' + (upper ? upper->instanceNumber() : AdapterCount) % 16), 0};

    status = QLSetupAdapter(a, config);
    if (status != NDIS_STATUS_SUCCESS) {
        // The detailed status goes to the log only; NDIS is told that the adapter was not found.
        QLLogError(a, kErrorUnsupportedConfiguration, 1, kLineSetupAdapter, ULONG(status));
        return failCore(a, config, NDIS_STATUS_ADAPTER_NOT_FOUND);
    }
    // The parameters are all read by now, and no later step returns a failure, so failCore cannot
    // close the handle twice.
    NdisCloseConfiguration(config);

    CXFConnect(*a->ifb, 0);
    CXFRegisterRing(*a->ifb, a->mailbox);
    completeDrvInfo(*a);
    registerScanArea(*a);

    // An adapter whose card could not be enabled still starts, disabled.
    QLEnableCard(a);

    if constexpr (kBuildNdis51) {
        NdisMInitializeTimer(&a->initialDisconnectTimer, miniport, QLInitialDisconnect, a);
        // Set before the timer is armed, so that QLStopRequests cancels only a timer that was
        // initialized.
        a->initialDisconnectTimerSet = true;
        NdisMSetTimer(&a->initialDisconnectTimer, 0);
    }
    // Counted only on success, to pair with the decrement in QLHalt.
    ++AdapterCount;
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS QLSetupAdapter(QLAdapter* a, NDIS_HANDLE config) {
    void* memory = nullptr;
    if (NdisAllocateMemoryWithTag(&memory, sizeof(IFB), kCoreTag) != NDIS_STATUS_SUCCESS) {
        logError(a->miniportHandle, kErrorOutOfResources, {});
        return NDIS_STATUS_FAILURE;
    }
    a->ifb = new (memory) IFB(a->cxfDevice);
    a->cxfDevice.bind(a->ifb);
    kern::InterlockedExchange(&a->cardState, kCardDisabled);
    kern::InterlockedExchange(&a->surpriseRemoved, 0);
    a->defaultKeys = false;

    if (QLReadParameters(config, a, driver::DriverParameterTable(kDriverBuild)) !=
        NDIS_STATUS_SUCCESS) {
        freeIfb(a);
        return NDIS_STATUS_FAILURE;
    }
    // The table learns of the block only after the parameters were read, so the failure path above
    // can free it without leaving an entry behind.
    InstanceSetIfb(a->ifb, a);

    kern::InterlockedExchange(&a->cardState, kCardConfiguring);
    kern::InterlockedExchange(&a->controlGuard, 1);
    a->linkSpeed = kLinkSpeed11Mbit;
    kern::InterlockedExchange(&a->blocked, 0);
    a->lookahead = kLookahead;

    a->drvInfo[0] = kDrvInfoLength;
    a->drvInfo[1] = RID_DRV_INFO;
    // Packs the name two characters to a word, low byte first, so "AB" becomes 0x4241. An odd last
    // character gets a zero high byte.
    for (size_t i = 0; i < 4; ++i) {
        const auto lo = static_cast<uint8_t>(kDriverName[2 * i]);
        const auto hi =
            static_cast<uint8_t>(2 * i + 1 < sizeof kDriverName ? kDriverName[2 * i + 1] : 0);
        a->drvInfo[2 + i] = static_cast<uint16_t>(lo | hi << 8);
    }
    QLInitConfigRecords(a);
    return NDIS_STATUS_SUCCESS;
}

void QLStopRequests(QLAdapter* a) {
    if (!a) return;
    // The exchange hands the set flag to one caller only, so a repeated stop does not deregister
    // twice.
    if (InterlockedExchange(&a->relayRegistered, 0)) relayLinkDeregister(a);
    if (a->initialDisconnectTimerSet) {
        BOOLEAN cancelled = FALSE;
        NdisMCancelTimer(&a->initialDisconnectTimer, &cancelled);
        a->initialDisconnectTimerSet = false;
    }
}

void QLHalt(QLAdapter* a) {
    if (!a) return;
    // Comes before freeCore because the relay and the timer were both given this record's pointer.
    QLStopRequests(a);
    kern::InterlockedExchange(&a->cardState, kCardDisabled);
    if (AdapterCount > 0) --AdapterCount;
    freeCore(a);
}

// NDIS, miniport side: what a serialized, connectionless 802.3 miniport
// calls and what NDIS guarantees it.
//
// Guarantees the miniport may rely on:
// - Initialize and Halt never overlap, driver-wide (all adapters of one
//   driver). Both run at passive level and may wait.
// - No handler of an adapter is called before its Initialize has returned
//   success, and none after its Halt has started. Halt is called only when
//   no request and no reset of the adapter is outstanding.
// - One information request (query or set) is outstanding per adapter at a
//   time; a handler that returns NDIS_STATUS_PENDING completes it later with
//   NdisMQueryInformationComplete or NdisMSetInformationComplete, exactly
//   once. While a reset is pending, no sends and no requests are handed down.
// - QueryInformation, SetInformation, Send, TransferData and Reset run at
//   dispatch level and must not wait. PnPEventNotify and the shutdown handler
//   run at passive level and may wait. Miniport timers and work items: below.
// - A send that returns NDIS_STATUS_SUCCESS or NDIS_STATUS_FAILURE is done;
//   NDIS_STATUS_RESOURCES keeps the packet at the head of NDIS's queue until
//   NdisMSendResourcesAvailable; NDIS_STATUS_PENDING needs NdisMSendComplete.
// - After NdisMResetComplete with AddressingReset TRUE, NDIS sets the
//   packet filter, the multicast list and the lookahead again.
// - The miniport's context (NdisMSetAttributesEx) is what every handler gets.
#pragma once

#include <cstdint>

#include "platform/kernel/wdm.h"

namespace kern {

using NDIS_STATUS = int32_t;
using NDIS_HANDLE = void*;
using NDIS_OID = ULONG;
using UINT = uint32_t;
using PNDIS_STATUS = NDIS_STATUS*;
using PNDIS_HANDLE = NDIS_HANDLE*;

constexpr NDIS_STATUS ndisStatus(uint32_t v) {
    return static_cast<NDIS_STATUS>(v);
}

inline constexpr NDIS_STATUS NDIS_STATUS_SUCCESS = 0;
inline constexpr NDIS_STATUS NDIS_STATUS_PENDING = 0x00000103;
inline constexpr NDIS_STATUS NDIS_STATUS_NOT_RECOGNIZED = 0x00010001;
inline constexpr NDIS_STATUS NDIS_STATUS_NOT_COPIED = 0x00010002;
inline constexpr NDIS_STATUS NDIS_STATUS_NOT_ACCEPTED = 0x00010003;
inline constexpr NDIS_STATUS NDIS_STATUS_MEDIA_CONNECT = 0x4001000B;
inline constexpr NDIS_STATUS NDIS_STATUS_MEDIA_DISCONNECT = 0x4001000C;
inline constexpr NDIS_STATUS NDIS_STATUS_FAILURE = ndisStatus(0xC0000001);
inline constexpr NDIS_STATUS NDIS_STATUS_RESOURCES = ndisStatus(0xC000009A);
inline constexpr NDIS_STATUS NDIS_STATUS_NOT_SUPPORTED = ndisStatus(0xC00000BB);
inline constexpr NDIS_STATUS NDIS_STATUS_CLOSING = ndisStatus(0xC0010002);
inline constexpr NDIS_STATUS NDIS_STATUS_BAD_VERSION = ndisStatus(0xC0010004);
inline constexpr NDIS_STATUS NDIS_STATUS_BAD_CHARACTERISTICS = ndisStatus(0xC0010005);
inline constexpr NDIS_STATUS NDIS_STATUS_ADAPTER_NOT_FOUND = ndisStatus(0xC0010006);
inline constexpr NDIS_STATUS NDIS_STATUS_ADAPTER_NOT_READY = ndisStatus(0xC0010011);
inline constexpr NDIS_STATUS NDIS_STATUS_INVALID_LENGTH = ndisStatus(0xC0010014);
inline constexpr NDIS_STATUS NDIS_STATUS_INVALID_DATA = ndisStatus(0xC0010015);
inline constexpr NDIS_STATUS NDIS_STATUS_BUFFER_TOO_SHORT = ndisStatus(0xC0010016);
inline constexpr NDIS_STATUS NDIS_STATUS_INVALID_OID = ndisStatus(0xC0010017);
inline constexpr NDIS_STATUS NDIS_STATUS_UNSUPPORTED_MEDIA = ndisStatus(0xC0010019);
inline constexpr NDIS_STATUS NDIS_STATUS_RESET_IN_PROGRESS = ndisStatus(0xC001000D);

// Error-log codes.
using NDIS_ERROR_CODE = ULONG;
inline constexpr NDIS_ERROR_CODE NDIS_ERROR_CODE_RESOURCE_CONFLICT = 0xC0001388;
inline constexpr NDIS_ERROR_CODE NDIS_ERROR_CODE_OUT_OF_RESOURCES = 0xC0001389;
inline constexpr NDIS_ERROR_CODE NDIS_ERROR_CODE_HARDWARE_FAILURE = 0xC000138A;
inline constexpr NDIS_ERROR_CODE NDIS_ERROR_CODE_ADAPTER_NOT_FOUND = 0xC000138B;
inline constexpr NDIS_ERROR_CODE NDIS_ERROR_CODE_DRIVER_FAILURE = 0xC000138D;
inline constexpr NDIS_ERROR_CODE NDIS_ERROR_CODE_UNSUPPORTED_CONFIGURATION = 0xC0001391;

// ---- Media, packets and buffers

enum NDIS_MEDIUM {
    NdisMedium802_3 = 0,
    NdisMedium802_5 = 1,
    NdisMediumFddi = 2,
    NdisMediumWan = 3
};
using PNDIS_MEDIUM = NDIS_MEDIUM*;

// A buffer of a packet's chain. The protocol owns packets and buffers; the
// miniport reads them during Send and fills them during TransferData.
struct NDIS_BUFFER {
    NDIS_BUFFER* Next = nullptr;
    PVOID VirtualAddress = nullptr;
    UINT Length = 0;
    bool mappable = true;  // false: NdisQueryBufferSafe cannot map it
};
using PNDIS_BUFFER = NDIS_BUFFER*;

struct NDIS_PACKET {
    NDIS_BUFFER* Head = nullptr;
    NDIS_BUFFER* Tail = nullptr;
    PVOID ProtocolReserved = nullptr;  // the protocol's own
    UCHAR MiniportReserved[16] = {};   // the miniport's own while it holds the packet
};
using PNDIS_PACKET = NDIS_PACKET*;

enum MM_PAGE_PRIORITY { LowPagePriority = 0, NormalPagePriority = 16, HighPagePriority = 32 };

// Any level. Any out pointer may be null.
void NdisQueryPacket(PNDIS_PACKET packet, UINT* physicalBufferCount, UINT* bufferCount,
                     PNDIS_BUFFER* firstBuffer, UINT* totalPacketLength);
// The buffer's address (null when it cannot be mapped) and length.
void NdisQueryBufferSafe(PNDIS_BUFFER buffer, PVOID* virtualAddress, UINT* length,
                         MM_PAGE_PRIORITY priority);
void NdisGetNextBuffer(PNDIS_BUFFER buffer, PNDIS_BUFFER* next);

// ---- Strings and configuration

// Counted string. On the NT family Buffer holds UTF-16 characters and Length
// counts bytes; on 95/98/ME configuration strings come back as 8-bit text
// (Windows-1252) in the same buffer, Length counting bytes too.
using NDIS_STRING = UNICODE_STRING;
using PNDIS_STRING = NDIS_STRING*;
// A keyword from ASCII text, for NdisReadConfiguration (our helper).
void NdisInitUnicodeString(NDIS_STRING* dest, const WCHAR* source);

enum NDIS_PARAMETER_TYPE {
    NdisParameterInteger = 0,
    NdisParameterHexInteger = 1,
    NdisParameterString = 2,
    NdisParameterMultiString = 3,
    NdisParameterBinary = 4,
};

struct NDIS_CONFIGURATION_PARAMETER {
    NDIS_PARAMETER_TYPE ParameterType;
    struct {
        ULONG IntegerData;
        NDIS_STRING StringData;
    } ParameterData;
};
using PNDIS_CONFIGURATION_PARAMETER = NDIS_CONFIGURATION_PARAMETER*;

// Passive level, inside Initialize only (the context is Initialize's last
// argument). Opens the adapter's driver key.
void NdisOpenConfiguration(PNDIS_STATUS status, PNDIS_HANDLE configurationHandle,
                           NDIS_HANDLE wrapperConfigurationContext);
// Reads one value of the driver key (names compare case-insensitively).
// Integer and hex types: a REG_DWORD is taken as it is, a REG_SZ is parsed
// as decimal (hex for NdisParameterHexInteger); text that does not parse
// fails. String type: a REG_SZ comes back as a string (UTF-16 on the NT
// family, 8-bit text on 95/98/ME); a REG_DWORD comes back as an integer
// (ParameterType says which). Missing value: NDIS_STATUS_FAILURE. The
// result belongs to NDIS and lives until NdisCloseConfiguration.
void NdisReadConfiguration(PNDIS_STATUS status, PNDIS_CONFIGURATION_PARAMETER* parameterValue,
                           NDIS_HANDLE configurationHandle, PNDIS_STRING keyword,
                           NDIS_PARAMETER_TYPE parameterType);
// "NetworkAddress" as hexadecimal text (12 digits give 6 bytes); missing or
// malformed: NDIS_STATUS_FAILURE. The bytes live until the close.
void NdisReadNetworkAddress(PNDIS_STATUS status, PVOID* networkAddress, UINT* networkAddressLength,
                            NDIS_HANDLE configurationHandle);
void NdisCloseConfiguration(NDIS_HANDLE configurationHandle);

// ---- Wrapper and registration

// Passive level, in DriverEntry. *wrapperHandle is null when NDIS cannot
// take the driver.
void NdisMInitializeWrapper(PNDIS_HANDLE wrapperHandle, PVOID driverObject, PVOID registryPath,
                            PVOID reserved);
// After it no handler of the driver is called again.
void NdisTerminateWrapper(NDIS_HANDLE wrapperHandle, PVOID reserved);

enum NDIS_DEVICE_PNP_EVENT {
    NdisDevicePnPEventQueryRemoved = 0,
    NdisDevicePnPEventRemoved = 1,
    NdisDevicePnPEventSurpriseRemoved = 2,
    NdisDevicePnPEventQueryStopped = 3,
    NdisDevicePnPEventStopped = 4,
    NdisDevicePnPEventPowerProfileChanged = 5,
};
// The u32 buffer of NdisDevicePnPEventPowerProfileChanged.
inline constexpr ULONG NdisPowerProfileBattery = 0;
inline constexpr ULONG NdisPowerProfileAcOnline = 1;

using W_INITIALIZE_HANDLER = NDIS_STATUS (*)(PNDIS_STATUS openErrorStatus,
                                             UINT* selectedMediumIndex, PNDIS_MEDIUM mediumArray,
                                             UINT mediumArraySize,
                                             NDIS_HANDLE miniportAdapterHandle,
                                             NDIS_HANDLE wrapperConfigurationContext);
using W_HALT_HANDLER = void (*)(NDIS_HANDLE miniportAdapterContext);
using W_QUERY_INFORMATION_HANDLER = NDIS_STATUS (*)(NDIS_HANDLE miniportAdapterContext,
                                                    NDIS_OID oid, PVOID informationBuffer,
                                                    ULONG informationBufferLength,
                                                    ULONG* bytesWritten, ULONG* bytesNeeded);
using W_SET_INFORMATION_HANDLER = NDIS_STATUS (*)(NDIS_HANDLE miniportAdapterContext, NDIS_OID oid,
                                                  PVOID informationBuffer,
                                                  ULONG informationBufferLength, ULONG* bytesRead,
                                                  ULONG* bytesNeeded);
using W_RESET_HANDLER = NDIS_STATUS (*)(BOOLEAN* addressingReset,
                                        NDIS_HANDLE miniportAdapterContext);
using W_SEND_HANDLER = NDIS_STATUS (*)(NDIS_HANDLE miniportAdapterContext, PNDIS_PACKET packet,
                                       UINT flags);
using W_TRANSFER_DATA_HANDLER = NDIS_STATUS (*)(PNDIS_PACKET packet, UINT* bytesTransferred,
                                                NDIS_HANDLE miniportAdapterContext,
                                                NDIS_HANDLE miniportReceiveContext, UINT byteOffset,
                                                UINT bytesToTransfer);
using W_PNP_EVENT_NOTIFY_HANDLER = void (*)(NDIS_HANDLE miniportAdapterContext,
                                            NDIS_DEVICE_PNP_EVENT event, PVOID informationBuffer,
                                            ULONG informationBufferLength);
using ADAPTER_SHUTDOWN_HANDLER = void (*)(PVOID shutdownContext);
using W_CHECK_FOR_HANG_HANDLER = BOOLEAN (*)(NDIS_HANDLE miniportAdapterContext);
// Handlers this NDIS does not call: registration fails when one is set.
using NDIS_UNUSED_HANDLER = void (*)();

struct NDIS50_MINIPORT_CHARACTERISTICS {
    UCHAR MajorNdisVersion = 0;
    UCHAR MinorNdisVersion = 0;
    UINT Reserved = 0;
    W_CHECK_FOR_HANG_HANDLER CheckForHangHandler = nullptr;  // must be null: no hang checks
    NDIS_UNUSED_HANDLER DisableInterruptHandler = nullptr;
    NDIS_UNUSED_HANDLER EnableInterruptHandler = nullptr;
    W_HALT_HANDLER HaltHandler = nullptr;
    NDIS_UNUSED_HANDLER HandleInterruptHandler = nullptr;
    W_INITIALIZE_HANDLER InitializeHandler = nullptr;
    NDIS_UNUSED_HANDLER ISRHandler = nullptr;
    W_QUERY_INFORMATION_HANDLER QueryInformationHandler = nullptr;
    NDIS_UNUSED_HANDLER ReconfigureHandler = nullptr;
    W_RESET_HANDLER ResetHandler = nullptr;
    W_SEND_HANDLER SendHandler = nullptr;
    W_SET_INFORMATION_HANDLER SetInformationHandler = nullptr;
    W_TRANSFER_DATA_HANDLER TransferDataHandler = nullptr;
    NDIS_UNUSED_HANDLER ReturnPacketHandler = nullptr;
    NDIS_UNUSED_HANDLER SendPacketsHandler = nullptr;
    NDIS_UNUSED_HANDLER AllocateCompleteHandler = nullptr;
    NDIS_UNUSED_HANDLER CoCreateVcHandler = nullptr;
    NDIS_UNUSED_HANDLER CoDeleteVcHandler = nullptr;
    NDIS_UNUSED_HANDLER CoActivateVcHandler = nullptr;
    NDIS_UNUSED_HANDLER CoDeactivateVcHandler = nullptr;
    NDIS_UNUSED_HANDLER CoSendPacketsHandler = nullptr;
    NDIS_UNUSED_HANDLER CoRequestHandler = nullptr;
};

struct NDIS51_MINIPORT_CHARACTERISTICS : NDIS50_MINIPORT_CHARACTERISTICS {
    NDIS_UNUSED_HANDLER CancelSendPacketsHandler = nullptr;
    W_PNP_EVENT_NOTIFY_HANDLER PnPEventNotifyHandler = nullptr;
    ADAPTER_SHUTDOWN_HANDLER AdapterShutdownHandler = nullptr;
};

using NDIS_MINIPORT_CHARACTERISTICS = NDIS51_MINIPORT_CHARACTERISTICS;

// Passive level, in DriverEntry. The version is the characteristics'
// Major/MinorNdisVersion; length must cover the structure of that version
// (sizeof NDIS50_ or NDIS51_MINIPORT_CHARACTERISTICS). Results:
// NDIS_STATUS_SUCCESS; NDIS_STATUS_BAD_VERSION when the machine does not
// offer that version (98 and ME offer 5.0, 2000 5.0, XP 5.0 and 5.1; a test
// can make the machine refuse either); NDIS_STATUS_BAD_CHARACTERISTICS for a
// short length, a missing required handler (Initialize, Halt, Query, Set,
// Reset, Send) or an unused one set. Once accepted, NDIS starts adapters
// with Initialize as the machine plugs them (see ndis_host.h).
NDIS_STATUS NdisMRegisterMiniport(NDIS_HANDLE wrapperHandle,
                                  const NDIS50_MINIPORT_CHARACTERISTICS* characteristics,
                                  UINT characteristicsLength);

// ---- Adapter set-up (inside Initialize)

inline constexpr ULONG NDIS_ATTRIBUTE_IGNORE_PACKET_TIMEOUT = 0x00000001;
inline constexpr ULONG NDIS_ATTRIBUTE_IGNORE_REQUEST_TIMEOUT = 0x00000002;
inline constexpr ULONG NDIS_ATTRIBUTE_IGNORE_TOKEN_RING_ERRORS = 0x00000004;
inline constexpr ULONG NDIS_ATTRIBUTE_BUS_MASTER = 0x00000008;
inline constexpr ULONG NDIS_ATTRIBUTE_DESERIALIZE = 0x00000020;

enum NDIS_INTERFACE_TYPE { NdisInterfaceInternal = 0, NdisInterfaceIsa = 1, NdisInterfacePci = 5 };

// Sets the context every handler receives. Must be called before Initialize
// returns success (else the adapter fails to start). Only serialized
// miniports are served (NDIS_ATTRIBUTE_DESERIALIZE is refused).
void NdisMSetAttributesEx(NDIS_HANDLE miniportAdapterHandle, NDIS_HANDLE miniportAdapterContext,
                          UINT checkForHangTimeInSeconds, ULONG attributeFlags,
                          NDIS_INTERFACE_TYPE adapterType);
// The adapter's physical device object, its functional one and the next
// lower one (the USB bus's object for the port; null when the adapter has
// no bus below it). The resource lists are always null.
void NdisMGetDeviceProperty(NDIS_HANDLE miniportAdapterHandle, PDEVICE_OBJECT* physicalDeviceObject,
                            PDEVICE_OBJECT* functionalDeviceObject,
                            PDEVICE_OBJECT* nextDeviceObject, void** allocatedResources,
                            void** allocatedResourcesTranslated);
// The shutdown handler runs once, at passive level, when the machine shuts
// down (before any Halt). Registered here only by miniports registered
// below 5.1; the 5.1 characteristics carry their own.
void NdisMRegisterAdapterShutdownHandler(NDIS_HANDLE miniportHandle, PVOID shutdownContext,
                                         ADAPTER_SHUTDOWN_HANDLER shutdownHandler);
void NdisMDeregisterAdapterShutdownHandler(NDIS_HANDLE miniportHandle);

// Captured by the machine (tests read it; see ndis_host.h). Any level.
void NdisWriteErrorLogEntry(NDIS_HANDLE miniportAdapterHandle, NDIS_ERROR_CODE errorCode,
                            ULONG numberOfErrorValues, ...);

// ---- Memory

// Any level. Tagged pool with the kernel's failure injection. The memory is
// not zeroed. NDIS_STATUS_FAILURE when out of memory.
NDIS_STATUS NdisAllocateMemoryWithTag(PVOID* virtualAddress, UINT length, ULONG tag);
void NdisFreeMemory(PVOID virtualAddress, UINT length, UINT memoryFlags);
void NdisZeroMemory(PVOID destination, ULONG length);
void NdisMoveMemory(PVOID destination, const void* source, ULONG length);

// ---- Spin locks and interlocked lists

struct NDIS_SPIN_LOCK {
    KSPIN_LOCK SpinLock;
    KIRQL OldIrql = 0;
};
using PNDIS_SPIN_LOCK = NDIS_SPIN_LOCK*;
void NdisAllocateSpinLock(PNDIS_SPIN_LOCK lock);
void NdisFreeSpinLock(PNDIS_SPIN_LOCK lock);
// Raises to dispatch level; the Dpr forms expect to be there already.
void NdisAcquireSpinLock(PNDIS_SPIN_LOCK lock);
void NdisReleaseSpinLock(PNDIS_SPIN_LOCK lock);
void NdisDprAcquireSpinLock(PNDIS_SPIN_LOCK lock);
void NdisDprReleaseSpinLock(PNDIS_SPIN_LOCK lock);

inline void NdisInitializeListHead(LIST_ENTRY* head) {
    InitializeListHead(head);
}
// Under the given lock; any level up to dispatch. The remove form returns
// null when the list is empty.
LIST_ENTRY* NdisInterlockedInsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry,
                                          PNDIS_SPIN_LOCK lock);
LIST_ENTRY* NdisInterlockedInsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry,
                                          PNDIS_SPIN_LOCK lock);
LIST_ENTRY* NdisInterlockedRemoveHeadList(LIST_ENTRY* head, PNDIS_SPIN_LOCK lock);
LONG NdisInterlockedIncrement(volatile LONG* addend);
LONG NdisInterlockedDecrement(volatile LONG* addend);

// ---- Miniport timers

using PNDIS_TIMER_FUNCTION = void (*)(PVOID systemSpecific1, PVOID functionContext,
                                      PVOID systemSpecific2, PVOID systemSpecific3);

struct NDIS_MINIPORT_TIMER {
    KTIMER Timer;
    KDPC Dpc;
    PNDIS_TIMER_FUNCTION MiniportTimerFunction = nullptr;
    PVOID MiniportTimerContext = nullptr;
    NDIS_HANDLE Miniport = nullptr;
};
using PNDIS_MINIPORT_TIMER = NDIS_MINIPORT_TIMER*;

// Passive level, before the first set.
void NdisMInitializeTimer(PNDIS_MINIPORT_TIMER timer, NDIS_HANDLE miniportAdapterHandle,
                          PNDIS_TIMER_FUNCTION timerFunction, PVOID functionContext);
// Any level. Fires once per set, the given milliseconds later (0: as soon as
// possible, never inside the call); the function runs at dispatch level. A
// set while pending replaces it. A timer that fires after its adapter has
// halted is a fault (the miniport must cancel its timers in Halt).
void NdisMSetTimer(PNDIS_MINIPORT_TIMER timer, UINT millisecondsToDelay);
// *timerCancelled TRUE when the timer was pending and is now dequeued. It
// does not wait for a function already running.
void NdisMCancelTimer(PNDIS_MINIPORT_TIMER timer, BOOLEAN* timerCancelled);

// ---- Work items

struct NDIS_WORK_ITEM;
using NDIS_PROC = void (*)(NDIS_WORK_ITEM* workItem, PVOID context);
struct NDIS_WORK_ITEM {
    PVOID Context = nullptr;
    NDIS_PROC Routine = nullptr;
    WORK_QUEUE_ITEM system;  // stand-in
};
using PNDIS_WORK_ITEM = NDIS_WORK_ITEM*;

void NdisInitializeWorkItem(PNDIS_WORK_ITEM workItem, NDIS_PROC routine, PVOID context);
// Any level. The routine runs once, later, at passive level in a system
// worker (it may wait, and may free the item). NDIS_STATUS_FAILURE when the
// machine refuses (a test knob).
NDIS_STATUS NdisScheduleWorkItem(PNDIS_WORK_ITEM workItem);

// ---- Indications and completions (from any handler, timer or DPC of the
// adapter, at dispatch level)

// One received Ethernet frame: the header, the lookahead that follows it and
// the size of the data after the header. Synchronous: the buffers need live
// only during the call; the protocol may call the TransferData handler with
// the given receive context from inside.
void NdisMEthIndicateReceive(NDIS_HANDLE miniportAdapterHandle, NDIS_HANDLE miniportReceiveContext,
                             PVOID headerBuffer, UINT headerBufferSize, PVOID lookaheadBuffer,
                             UINT lookaheadBufferSize, UINT packetSize);
// Ends a batch of receive indications.
void NdisMEthIndicateReceiveComplete(NDIS_HANDLE miniportAdapterHandle);
void NdisMSendComplete(NDIS_HANDLE miniportAdapterHandle, PNDIS_PACKET packet, NDIS_STATUS status);
// NDIS resends the packet it kept after NDIS_STATUS_RESOURCES.
void NdisMSendResourcesAvailable(NDIS_HANDLE miniportAdapterHandle);
void NdisMIndicateStatus(NDIS_HANDLE miniportAdapterHandle, NDIS_STATUS generalStatus,
                         PVOID statusBuffer, UINT statusBufferSize);
void NdisMIndicateStatusComplete(NDIS_HANDLE miniportAdapterHandle);
// Completes the outstanding pended query or set; a completion with nothing
// pending is a fault.
void NdisMQueryInformationComplete(NDIS_HANDLE miniportAdapterHandle, NDIS_STATUS status);
void NdisMSetInformationComplete(NDIS_HANDLE miniportAdapterHandle, NDIS_STATUS status);
// Completes a pended reset, exactly once.
void NdisMResetComplete(NDIS_HANDLE miniportAdapterHandle, NDIS_STATUS status,
                        BOOLEAN addressingReset);

}  // namespace kern

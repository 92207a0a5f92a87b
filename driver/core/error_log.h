// The NDIS error-log entries the driver writes when an adapter cannot be
// initialized: the code, and where in the driver it gave up.
#pragma once

#include <initializer_list>

#include "platform/kernel/ndis.h"

inline constexpr kern::NDIS_ERROR_CODE kErrorOutOfResources =
    kern::NDIS_ERROR_CODE_OUT_OF_RESOURCES;
inline constexpr kern::NDIS_ERROR_CODE kErrorUnsupportedConfiguration =
    kern::NDIS_ERROR_CODE_UNSUPPORTED_CONFIGURATION;

// Identifies the upper edge's source ("UNDriverEntry") in its entries.
inline constexpr kern::ULONG kUpperSourceTag = 0x554E4445;

// Where the entries were written, their second or third value.
inline constexpr kern::ULONG kLineUpperConfiguration = 316;
inline constexpr kern::ULONG kLineUpperAllocation = 401;
inline constexpr kern::ULONG kLineInstanceTableFull = 418;
inline constexpr kern::ULONG kLineUsbDevice = 469;
inline constexpr kern::ULONG kLineCoreConfiguration = 399;
inline constexpr kern::ULONG kLineSetupAdapter = 595;

// An entry through the adapter's miniport handle; nothing without one.
void logError(kern::NDIS_HANDLE miniportHandle, kern::NDIS_ERROR_CODE code,
              std::initializer_list<kern::ULONG> values);

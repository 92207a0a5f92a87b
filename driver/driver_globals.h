// What the driver keeps once for all its adapters: the Windows it runs on,
// the NDIS version it registered as, how many adapters run, and the NDIS
// wrapper. Written by DriverEntry and by the initialize and halt handlers,
// which NDIS serializes driver-wide; read from any context.
#pragma once

#include <cstdint>

#include "platform/kernel/ndis.h"

// 0x32 with WDM 1.20 (XP and later), 0x31 with 1.10 (2000), 0x22 with 1.05
// (ME), else 0x21 (98). From 0x31 up the NT family.
inline constexpr uint32_t kOsLevelXp = 0x32;
inline constexpr uint32_t kOsLevel2000 = 0x31;
inline constexpr uint32_t kOsLevelMe = 0x22;
inline constexpr uint32_t kOsLevel98 = 0x21;
inline constexpr uint32_t kOsLevelNtFamily = kOsLevel2000;

inline constexpr uint16_t kNdisVersion51 = 0x0501;
inline constexpr uint16_t kNdisVersion50 = 0x0500;

extern uint32_t OsLevel;
extern uint16_t RegisteredNdisVersion;
// Adapters that finished core initialization and have not been halted.
extern uint32_t AdapterCount;
extern kern::NDIS_HANDLE WrapperHandle;

// Which of the two drivers these sources are built as: QLKIV51B for NDIS 5.1
// (Windows 2000 and XP, variant 2) or QLKIV51 for NDIS 5.0 (Windows 98 and
// ME, variant 1). The build sets QL_NDIS_MINOR to 1 or 0.
#pragma once

#include <cstdint>

#include "driver/parameter_table.h"

#ifndef QL_NDIS_MINOR
#error "QL_NDIS_MINOR must be 1 (QLKIV51B) or 0 (QLKIV51)"
#endif

inline constexpr uint8_t kBuildNdisMinor = QL_NDIS_MINOR;
inline constexpr bool kBuildNdis51 = QL_NDIS_MINOR == 1;
inline constexpr driver::DriverBuild kDriverBuild =
    kBuildNdis51 ? driver::DriverBuild::Ndis51 : driver::DriverBuild::Ndis50;
// The module's own name, in both builds: the tools tell the builds apart by
// the variant of the driver's identity record.
inline constexpr char kDriverName[] = "QLKIV51";

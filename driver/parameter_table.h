// The driver's registry parameters: one row per value of the adapter's driver
// key that the miniport reads at initialization, with its type, default and
// clamp range. The driver reads through these rows and the installer writes
// their defaults, so both agree on every name and number.
//
// Two builds read two tables: the NDIS 5.1 build (QLKIV51B, Windows 2000 and
// XP) and the NDIS 5.0 build (QLKIV51, Windows 98 and ME), which has no "RTM"
// and no "PowerMode" but reads "InterruptNumber" and "IoBaseAddress".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace driver {

// How the configuration read is asked for a value (the NDIS parameter type).
enum class ParamType : uint16_t { Integer = 0, HexInteger = 1, String = 2, MultiString = 3 };

// Where a row's value lands in the adapter's record. The driver maps each to
// its field; the names are the registry value names.
enum class DriverParam : uint16_t {
    BusNumber,
    BusType,
    LoadVxD,
    InterruptNumber,
    IoBaseAddress,
    PortType,
    miniPCI,
    DLT,
    TxRateControl,
    SystemScale,
    OwnChannel,
    RTSThreshold,
    RTM,
    PMEnabled,
    PowerMode,
    NDT,
    MulticastReceive,
    MaxSleepDuration,
    CreateIBSS,
    MicroWaveRobustness,
    MulticastRate,
    DesiredSSID,
    OwnSSID,
    OwnName,
    Encryption,
    NetworkAddress,
    WDSAddress,
    VendorDescription,
    APMode,
    Configured,
    DriverEnable,
    OwnATIMWindow,
    MaxDataLength,
    PMHoldoverDuration,
    OwnDTIMPeriod,
    MulticastPMBuffering,
    RejectANY,
    Authentication,
    ExcludeUnencrypted,
    IntraBSSRelay,
    PCI_BM,
    PCI_WOL,
    PCI_WOLAS,
};

enum class DriverBuild : uint8_t {
    Ndis50,  // QLKIV51, variant 1
    Ndis51,  // QLKIV51B, variant 2
};

struct DriverParameterRow {
    // Registry value name, as text for the registry and as the wide string
    // the driver asks NDIS with (zero-terminated). An empty name ends the table.
    std::string_view name;
    std::u16string_view wideName;
    uint16_t required = 0;  // non-zero: a missing value fails the whole read
    ParamType type = ParamType::Integer;
    uint16_t keepRaw = 0;  // strings: leave unconverted
    // Integers: stored width, 1 = 8-bit, 2 = 16-bit, 4 = 32-bit. Strings: the
    // size of the destination in bytes.
    uint16_t width = 4;
    DriverParam destination = DriverParam::BusNumber;
    uint32_t defaultValue = 0;
    uint32_t minimum = 0;  // no clamping when both are 0
    uint32_t maximum = 0;
    uint32_t reserved = 0;
    // The kept configuration record whose value word the parameter fills, 0
    // when it fills none.
    uint16_t record = 0;
};

// The build's table, in reading order, ended by a row with an empty name.
const DriverParameterRow* DriverParameterTable(DriverBuild build);
// The same rows without the end row.
std::span<const DriverParameterRow> driverParameterRows(DriverBuild build);
// The row of a value name (compared without regard to case, as the registry
// does), or null when the build reads no such value.
const DriverParameterRow* findDriverParameter(DriverBuild build, std::string_view name);

inline bool isIntegerRow(const DriverParameterRow& row) {
    return row.type == ParamType::Integer || row.type == ParamType::HexInteger;
}

}  // namespace driver

/*
 * Builds the two parameter tables at compile time from one master list, in which each row is
 * tagged with the builds that read it. Each build's table keeps the master order and closes with a
 * default row whose empty name marks the end. Callers get a raw pointer to walk up to that end
 * row, a span without it, or a single row found by name. The tables are constant and last as long
 * as the program, so returned pointers and spans stay valid.
 */
#include "driver/parameter_table.h"

#include <array>
#include <cstddef>

#include "adapter/shared/record_types.h"

namespace driver {

namespace {

// Which builds read a row.
enum Builds : uint8_t { Only50 = 1, Only51 = 2, Both = 3 };

// The tag stays in the master list; only the inner row is copied into a build's table.
struct MasterRow {
    Builds builds;
    DriverParameterRow row;
};

// Fills what both kinds of row share. Fields not set here keep their defaults, so every row has
// required and keepRaw at 0, and string rows have a minimum and maximum of 0, which means no
// clamping.
constexpr DriverParameterRow row(std::string_view name, std::u16string_view wide, ParamType type,
                                 DriverParam dest, uint16_t width, uint16_t record) {
    DriverParameterRow r;
    r.name = name;
    r.wideName = wide;
    r.type = type;
    r.width = width;
    r.destination = dest;
    r.record = record;
    return r;
}

// The order of the numbers is width, default, minimum, maximum: RTSThreshold is 2 bytes wide,
// defaults to 2347 and ranges from 500 to 2347. Swapped numbers would still compile. A row that
// names no record gets 0.
constexpr DriverParameterRow integer(std::string_view name, std::u16string_view wide,
                                     DriverParam dest, uint16_t width, uint32_t def, uint32_t min,
                                     uint32_t max, uint16_t record = 0) {
    DriverParameterRow r = row(name, wide, ParamType::Integer, dest, width, record);
    r.defaultValue = def;
    r.minimum = min;
    r.maximum = max;
    return r;
}

// The size takes the place of the integer width and counts bytes of the destination, not
// characters.
constexpr DriverParameterRow text(std::string_view name, std::u16string_view wide, DriverParam dest,
                                  uint16_t bytes, uint16_t record = 0) {
    return row(name, wide, ParamType::String, dest, bytes, record);
}

using P = DriverParam;

// Both spellings of a value name from one literal.
#define NAME(text) text, u"" text

// Both builds' rows in reading order; each build takes the rows it reads.
constexpr MasterRow kMaster[] = {
    {Both, integer(NAME("BusNumber"), P::BusNumber, 4, 0, 0, 16)},
    {Both, integer(NAME("BusType"), P::BusType, 4, 8, 1, 8)},
    {Both, integer(NAME("LoadVxD"), P::LoadVxD, 4, 0, 0, 1)},
    {Only50, integer(NAME("InterruptNumber"), P::InterruptNumber, 4, 3, 0, 31)},
    {Only50, integer(NAME("IoBaseAddress"), P::IoBaseAddress, 4, 0x300, 0, 65535)},
    {Both, integer(NAME("PortType"), P::PortType, 2, 1, 1, 3, RID_PORT_TYPE)},
    {Both, integer(NAME("miniPCI"), P::miniPCI, 4, 0, 0, 1)},
    {Both, integer(NAME("DLT"), P::DLT, 4, 1, 0, 2)},
    {Both, integer(NAME("TxRateControl"), P::TxRateControl, 2, 3, 1, 7, RID_TX_RATE_CONTROL)},
    {Both, integer(NAME("SystemScale"), P::SystemScale, 2, 1, 1, 3, RID_SYSTEM_SCALE)},
    {Both, integer(NAME("OwnChannel"), P::OwnChannel, 2, 0, 0, 14, RID_OWN_CHANNEL)},
    {Both, integer(NAME("RTSThreshold"), P::RTSThreshold, 2, 2347, 500, 2347, RID_RTS_THRESHOLD)},
    {Only51, integer(NAME("RTM"), P::RTM, 1, 1, 0, 1)},
    {Both, integer(NAME("PMEnabled"), P::PMEnabled, 2, 0, 0, 2, RID_POWER_MANAGEMENT)},
    {Only51, integer(NAME("PowerMode"), P::PowerMode, 2, 0, 0, 2)},
    {Both, integer(NAME("NDT"), P::NDT, 4, 0, 0, 1)},
    {Both,
     integer(NAME("MulticastReceive"), P::MulticastReceive, 2, 1, 0, 1, RID_MULTICAST_RECEIVE)},
    {Both, integer(NAME("MaxSleepDuration"), P::MaxSleepDuration, 2, 100, 0, 65535,
                   RID_MAX_SLEEP_DURATION)},
    {Both, integer(NAME("CreateIBSS"), P::CreateIBSS, 2, 0, 0, 1, RID_CREATE_IBSS)},
    {Both, integer(NAME("MicroWaveRobustness"), P::MicroWaveRobustness, 2, 0, 0, 1,
                   RID_MICROWAVE_ROBUSTNESS)},
    {Both, integer(NAME("MulticastRate"), P::MulticastRate, 2, 2, 1, 4, RID_MULTICAST_RATE)},
    {Both, text(NAME("DesiredSSID"), P::DesiredSSID, 36, RID_DESIRED_SSID)},
    {Both, text(NAME("OwnSSID"), P::OwnSSID, 36, RID_OWN_SSID)},
    {Both, text(NAME("OwnName"), P::OwnName, 36, RID_OWN_NAME)},
    {Both, text(NAME("Encryption"), P::Encryption, 132, RID_KEY_TEXT)},
    {Both, text(NAME("NetworkAddress"), P::NetworkAddress, 16)},
    {Both, text(NAME("WDSAddress"), P::WDSAddress, 16)},
    {Both, text(NAME("VendorDescription"), P::VendorDescription, 130)},
    {Both, integer(NAME("APMode"), P::APMode, 4, 0, 0, 1)},
    {Both, integer(NAME("Configured"), P::Configured, 4, 0, 0, 1)},
    {Both, integer(NAME("DriverEnable"), P::DriverEnable, 2, 1, 0, 1, RID_DRIVER_ENABLE)},
    {Both, integer(NAME("OwnATIMWindow"), P::OwnATIMWindow, 2, 0, 0, 100, RID_ATIM_WINDOW)},
    // Read and clamped, but the record always carries 1508.
    {Both, integer(NAME("MaxDataLength"), P::MaxDataLength, 2, 1500, 256, 2304)},
    {Both, integer(NAME("PMHoldoverDuration"), P::PMHoldoverDuration, 2, 100, 1, 1000,
                   RID_PM_HOLDOVER_DURATION)},
    {Both, integer(NAME("OwnDTIMPeriod"), P::OwnDTIMPeriod, 2, 1, 1, 65535, RID_OWN_DTIM_PERIOD)},
    {Both, integer(NAME("MulticastPMBuffering"), P::MulticastPMBuffering, 2, 0, 0, 1,
                   RID_MULTICAST_PM_BUFFERING)},
    {Both, integer(NAME("RejectANY"), P::RejectANY, 2, 0, 0, 1, RID_REJECT_ANY)},
    {Both, integer(NAME("Authentication"), P::Authentication, 2, 1, 1, 2, RID_AUTHENTICATION)},
    {Both, integer(NAME("ExcludeUnencrypted"), P::ExcludeUnencrypted, 2, 1, 0, 1,
                   RID_EXCLUDE_UNENCRYPTED)},
    {Both, integer(NAME("IntraBSSRelay"), P::IntraBSSRelay, 2, 1, 0, 1, RID_INTRA_BSS_RELAY)},
    {Both, integer(NAME("PCI_BM"), P::PCI_BM, 1, 0, 0, 1)},
    {Both, integer(NAME("PCI_WOL"), P::PCI_WOL, 1, 0, 0, 1)},
    {Both, integer(NAME("PCI_WOLAS"), P::PCI_WOLAS, 1, 0, 0, 1)},
};

#undef NAME

// Tests the tag as a bit mask: Both is 3, so it matches Only50 (1) as well as Only51 (2). With 39
// shared rows and 2 of its own, each build gets 41.
constexpr size_t countFor(Builds build) {
    size_t n = 0;
    for (const auto& m : kMaster)
        if (m.builds & build) ++n;
    return n;
}

// The build's rows plus the end row (a default row has an empty name).
template <Builds B>
constexpr auto tableFor() {
    // The extra element is never assigned, so it stays a default row and ends the table. The size
    // comes from the same mask test as the loop below, so the index cannot run past the rows.
    std::array<DriverParameterRow, countFor(B) + 1> t{};
    size_t i = 0;
    for (const auto& m : kMaster)
        if (m.builds & B) t[i++] = m.row;
    return t;
}

// Evaluated by the compiler, so the tables are ready before any code runs and need no
// initialization call.
constexpr auto kTable50 = tableFor<Only50>();
constexpr auto kTable51 = tableFor<Only51>();

// Adding or removing a master row breaks these counts on purpose; change them together with the
// list. One is added for the end row.
static_assert(kTable51.size() == 41 + 1, "the NDIS 5.1 build reads 41 values");
static_assert(kTable50.size() == 41 + 1, "the NDIS 5.0 build trades RTM and PowerMode for two");
// Code that walks the raw pointer stops only at an empty name, so the last element must have one.
static_assert(kTable50.back().name.empty() && kTable51.back().name.empty());

// Folds only A to Z and leaves other characters alone, which suffices for the plain ASCII names in
// the table and does not depend on a locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lengths are compared first, so a prefix such as "Own" does not match "OwnName", and the loop can
// index both views.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

// The pointer carries no length; the caller must stop at the row with the empty name.
const DriverParameterRow* DriverParameterTable(DriverBuild build) {
    return build == DriverBuild::Ndis50 ? kTable50.data() : kTable51.data();
}

// One is taken off the size to leave out the end row, so loops over the span see 41 real rows.
std::span<const DriverParameterRow> driverParameterRows(DriverBuild build) {
    if (build == DriverBuild::Ndis50) return {kTable50.data(), kTable50.size() - 1};
    return {kTable51.data(), kTable51.size() - 1};
}

// The answer depends on the build: "rtm" finds the RTM row for Ndis51 and gives null for Ndis50.
// The pointer leads into the constant table, so the caller must not free it.
const DriverParameterRow* findDriverParameter(DriverBuild build, std::string_view name) {
    if (name.empty()) return nullptr;
    for (const auto& row : driverParameterRows(build))
        if (sameName(row.name, name)) return &row;
    return nullptr;
}

}  // namespace driver

/*
 * Builds, at compile time, the constant table that ties registry value names to members of
 * TarnetInfo. Two constexpr helpers fill in the number and text rows, and the Encryption row is
 * written out in full because it needs settings neither helper offers. Code that walks the rows
 * reaches a field through the row's member pointer, so it needs no branch per value name.
 */
#include "configapi/profile_field_table.h"

#include <array>

#include "adapter/lib/registry_layout.h"

namespace {

using T = TarnetInfo;
constexpr auto Text = FieldType::Text;
constexpr auto Number = FieldType::Number;
constexpr auto None = Scope::None;
constexpr auto Driver = Scope::DriverKey;
constexpr auto Profile = Scope::Profile;
constexpr auto NoConv = LegacyConversion::None;

// Leaves the text pointer null, so a Number row must be followed through its number pointer. The
// bounds are legal values themselves: RTSThreshold has 2347 as both its maximum and its default.
constexpr ProfileField number(Scope read, Scope write, const char* name, uint32_t T::*field,
                              uint32_t min, uint32_t max, uint32_t def,
                              const char* legacy = nullptr, LegacyConversion conv = NoConv) {
    return {Number, read, write, name, nullptr, field, min, max, def, nullptr, false, legacy, conv};
}

// Passes zero bounds and no conversion, which is why Encryption, with its key text default and
// KeyRecord conversion, cannot use it.
constexpr ProfileField text(Scope read, Scope write, const char* name, ProfileText T::*field,
                            const char* legacy = nullptr) {
    return {Text, read, write, name, field, nullptr, 0, 0, 0, nullptr, false, legacy, NoConv};
}

// The size must match the rows: one row too many does not compile, while a larger size adds a
// blank row with a null name.
constexpr std::array<ProfileField, 21> kFields{{
    number(Profile, Profile, "SystemScale", &T::systemScale, 1, 3, 1, "AP_Density"),
    number(Profile, Profile, "RTSThreshold", &T::rtsThreshold, 1, 2347, 2347,
           "RTS-CTS_Medium_Reservation", LegacyConversion::TrueFalseThreshold),
    number(Profile, Profile, "PMEnabled", &T::powerManagement, 0, 1, 0, "Power_Management"),
    number(Profile, Profile, "MicroWaveRobustness", &T::microwaveRobustness, 0, 1, 0,
           "Interference_Robustness"),
    number(Profile, Profile, "CreateIBSS", &T::createIBSS, 0, 1, 0, "Create_IBSS"),
    text(Profile, Profile, kConfigName, &T::szConfigName),
    text(Profile, Profile, "NetworkAddress", &T::networkAddress, "MAC_Address"),
    number(Driver, Driver, "IoBaseAddress", &T::ioBaseAddress, 256, 65472, 1024),
    number(Driver, Driver, "InterruptNumber", &T::interruptNumber, 3, 15, 10),
    number(Driver, Driver, "Configured", &T::configured, 0, 1, 0),
    number(Driver, Driver, kDriverEnable, &T::driverEnable, 0, 1, 1),
    number(Driver, None, "SoftexPcmcia", &T::softexPcmcia, 0, 1, 0),
    number(Profile, Profile, "PortType", &T::portType, 1, 3, 1, "Port_Type"),
    number(Profile, Profile, "APMode", &T::apMode, 0, 5, 0, "AP_Mode"),
    number(Profile, Profile, "NetworkType", &T::networkType, 0, 9, 0, "Network_Type"),
    text(Profile, Profile, "OwnSSID", &T::szOwnSSID, "Own_Network_Name"),
    text(None, Driver, "OwnName", &T::szOwnName),
    text(Profile, Profile, kDesiredSsid, &T::szDesiredSSID, "Network_Name"),
    {Text, Profile, Profile, kEncryption, &T::szEncryption, nullptr, 0, 0, 0, nullptr, true,
     "Key_Encrypt", LegacyConversion::KeyRecord},
    number(Profile, Profile, "TCPIPBehavior", &T::tcpipBehavior, 0, 1, 0, "DHCP_Renew"),
    number(Profile, Profile, "OwnChannel", &T::ownChannel, 0, 14, 10, "Own_Channel"),
}};

}  // namespace

// The table has static storage, so the span stays valid for the life of the library.
std::span<const ProfileField> ProfileFieldTable() {
    return kFields;
}

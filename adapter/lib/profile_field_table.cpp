/*
 * Defines the rows that drive the loading, storing, copying and resetting of profiles, and the
 * small rules that go with them. Constexpr builders fill in the columns a number or a text does
 * not use, so that a row shows only what matters for it. profileFieldsOf picks one tool's rows out
 * of the shared table; defaultTextOf and checkedValue then settle what stands in for a missing
 * text or a number out of range.
 */
#include "adapter/lib/profile_field_table.h"

#include <vector>

#include "adapter/lib/registry_layout.h"

namespace {

using P = ProfileValues;
constexpr FieldType D = FieldType::Dword;
constexpr FieldType T = FieldType::Text;
constexpr uint32_t Both = kFieldOfBoth;

// The text member pointer stays null in a number's row, so code must look at type before it
// follows either pointer.
constexpr ProfileField dword(const char* name, uint32_t read, uint32_t write, uint32_t def,
                             uint32_t min, uint32_t max, const char* legacy, uint32_t P::*field,
                             ImportConversion conversion = ImportConversion::None,
                             uint32_t tools = Both) {
    return {name, D,      read,       write, def,     nullptr, min,
            max,  legacy, conversion, field, nullptr, tools,   tools};
}
// Minimum and maximum are 0, and tools is passed twice: every tool that has the row also takes its
// default text. ConfigName needs the two to differ and is therefore spelled out in full.
constexpr ProfileField text(const char* name, uint32_t read, uint32_t write, const char* def,
                            const char* legacy, ProfileText P::*field,
                            ImportConversion conversion = ImportConversion::None,
                            uint32_t tools = Both) {
    return {name, T, read, write, 0, def, 0, 0, legacy, conversion, nullptr, field, tools, tools};
}

// Changes its own copy of the row, which keeps the whole table a constant expression.
constexpr ProfileField writtenWhen(WriteCondition condition, ProfileField row) {
    row.written = condition;
    return row;
}

}  // namespace

// The row order is the order in which values are read and written. A new row needs
// kProfileFieldRows raised with it: too many rows do not compile, while too few leave zeroed rows
// at the end.
const std::array<ProfileField, kProfileFieldRows> ProfileFieldTable{{
    dword("SystemScale", 2, 2, 1, 1, 3, "AP_Density", &P::SystemScale),
    dword("RTSThreshold", 2, 2, 2347, 1, 2347, "RTS-CTS_Medium_Reservation", &P::RTSThreshold,
          ImportConversion::RtsReservation),
    dword("PMEnabled", 2, 2, 0, 0, 1, "Power_Management", &P::PMEnabled),
    dword("MicroWaveRobustness", 2, 2, 0, 0, 1, "Interference_Robustness", &P::MicroWaveRobustness),
    dword("CreateIBSS", 2, 2, 0, 0, 1, "Create_IBSS", &P::CreateIBSS),
    // The library leaves a profile without a name nameless.
    {kConfigName, T, 2, 2, 0, "Default", 0, 0, nullptr, ImportConversion::None, nullptr,
     &P::ConfigName, Both, kFieldOfApplet},
    writtenWhen(WriteCondition::NotForPcCard,
                text("NetworkAddress", 2, 2, nullptr, "MAC_Address", &P::NetworkAddress,
                     ImportConversion::None, kFieldOfLibrary)),
    writtenWhen(WriteCondition::Nt4Resource,
                dword("IoBaseAddress", 1, 1, 1024, 256, 65472, nullptr, &P::IoBaseAddress)),
    writtenWhen(WriteCondition::Nt4Resource,
                dword("InterruptNumber", 1, 1, 10, 3, 15, nullptr, &P::InterruptNumber)),
    dword("Configured", 1, 1, 0, 0, 1, nullptr, &P::Configured),
    dword(kDriverEnable, 1, 1, 1, 0, 1, nullptr, &P::DriverEnable),
    dword("SoftexPcmcia", 1, 0, 0, 0, 1, nullptr, &P::SoftexPcmcia),
    dword("PortType", 2, 2, 1, 1, 3, "Port_Type", &P::PortType),
    dword("APMode", 2, 2, 0, 0, 5, "AP_Mode", &P::APMode),
    dword("NetworkType", 2, 2, 0, 0, 9, "Network_Type", &P::NetworkType),
    text("OwnSSID", 2, 2, nullptr, "Own_Network_Name", &P::OwnSSID),
    text("OwnName", 0, 1, nullptr, nullptr, &P::OwnName),
    text(kDesiredSsid, 2, 2, nullptr, "Network_Name", &P::DesiredSSID),
    text(kEncryption, 2, 2, nullptr, "Key_Encrypt", &P::Encryption, ImportConversion::Keys),
    dword("TCPIPBehavior", 2, 2, 0, 0, 1, "DHCP_Renew", &P::TCPIPBehavior),
    dword("OwnChannel", 2, 2, 10, 0, 14, "Own_Channel", &P::OwnChannel),
    dword("Silent", 1, 0, 1, 0, 1, nullptr, &P::Silent, ImportConversion::None, kFieldOfApplet),
}};

// Both lists are built once and live as long as the program, so the returned span stays valid. Any
// argument other than kFieldOfApplet, kFieldOfBoth included, gets the library's rows.
std::span<const std::reference_wrapper<const ProfileField>> profileFieldsOf(uint32_t tool) {
    using Rows = std::vector<std::reference_wrapper<const ProfileField>>;
    static const auto rowsOf = [](uint32_t t) {
        Rows rows;
        for (const ProfileField& row : ProfileFieldTable)
            if (row.tools & t) rows.emplace_back(row);
        return rows;
    };
    static const Rows applet = rowsOf(kFieldOfApplet);
    static const Rows library = rowsOf(kFieldOfLibrary);
    return tool == kFieldOfApplet ? applet : library;
}

std::string_view defaultTextOf(const ProfileField& row, uint32_t tool) {
    // Comes before the defaultText test because the Encryption row has a null defaultText.
    if (row.conversion == ImportConversion::Keys) return defaultEncryptionText();
    if (!row.defaultText || (row.defaultTextTools & tool) == 0) return {};
    return row.defaultText;
}

uint32_t checkedValue(const ProfileField& row, uint32_t value) {
    // A value out of range is replaced, not clamped: OwnChannel 15 becomes 10, not 14. Both limits
    // are themselves allowed.
    if (row.maximum != 0 && (value < row.minimum || value > row.maximum)) return row.defaultValue;
    return value;
}

// The applet's registry names and formats, in one table.
#pragma once

namespace applet {

// The product code the driver's connection and the language library carry.
inline constexpr const char* kProductCode = "KIV";

// Values of the store and the driver key beyond the shared layout
// (store_layout.h).
inline constexpr const char* kApModeValue = "APMode";
inline constexpr const char* kDriverVariantValue = "DriverVariant";
inline constexpr const char* kDriverMajorValue = "DriverMajor";
inline constexpr const char* kDriverMinorValue = "DriverMinor";
inline constexpr const char* kConfiguredValue = "Configured";
inline constexpr const char* kVersionValue = "version";
inline constexpr const char* kVersionFormat = "%d.%d.%d";
// The value the write-access probe deletes; it never exists.
inline constexpr const char* kProbeValue = "__##$$##__";

// The provisioning key and its values.
inline constexpr const char* kSettingsKey = "Software\\norvex wireless networking\\Settings";
inline constexpr const char* kSilentValue = "Silent";
inline constexpr const char* kOverwriteValue = "Overwrite";
inline constexpr const char* kDeleteAllValue = "DELETE_ALL_ENTRIES";
inline constexpr const char* kActiveProfileValue = "Active_Profile";
inline constexpr const char* kNumberedFormat = "%s%02d";
inline constexpr const char* kProfilePrefix = "Profile_";
inline constexpr const char* kKeyPrefix = "Key_";
inline constexpr const char* kKeyTransmitValue = "Key_Transmit";
inline constexpr unsigned kMaxImportedProfiles = 100;

// The language library, named from the product code, and the help files.
inline constexpr const char* kLanguageLibraryFormat = "QN%sNLS.DLL";
inline constexpr const char* kHelpFile = "QNKIV.HLP";
inline constexpr const char* kLanguageHelpSuffix = "NLS.HLP";

// The control panel's entry.
inline constexpr const char* kAppletName = "wireless USB Network";
inline constexpr const char* kAppletInfo = "Configures your wireless USB RQ630";

// The privilege a restart needs on the NT family.
inline constexpr const char* kShutdownPrivilege = "SeShutdownPrivilege";

}  // namespace applet

// The library's own texts: the failure texts of its checks, which reach
// callers in ReturnString, and the lines of its trace. Callers and scripts
// compare them, so they stay character for character as they are.
#pragma once

namespace qltext {

// Checks.
inline constexpr const char* kValNull = "Val == NULL";
inline constexpr const char* kSizeNull = "Size == NULL";
inline constexpr const char* kNotConnected = "!Connected";
inline constexpr const char* kOsUnknown = "GetOSType (NULL) == OS_UNKNOWN";
inline constexpr const char* kGeneralErrorSize = "*Size < (strlen (GeneralErrorString) + 1)";
inline constexpr const char* kReturnStringSize = "*Size < (strlen (ReturnString) + 1)";
inline constexpr const char* kGroupAddress = "(Val [0] & 1) == 1";
inline constexpr const char* kSizeOver32 = "Size > 32";
inline constexpr const char* kNotPrintable = "QLIsPrintString (Val, Size) != 1";
inline constexpr const char* kSizeZero = "Size == 0";
inline constexpr const char* kSizeOver8192 = "Size > 8192";
inline constexpr const char* kEncryptionSize = "(Size != 102) && (Size != 103)";
inline constexpr const char* kEncryptionText = "!IsEncryptionText (Val)";
inline constexpr const char* kPortStatusNotAvailable = "MACPortStatusGet () == QL_DATA_NOT_AVAILABLE";
inline constexpr const char* kInvalidHandle = "!ValidHandle (Cur)";
inline constexpr const char* kConfigNameSize = "*Size < SIZEOF (recTarnetInfo.szConfigName)";

// Trace lines.
inline constexpr const char* kEntryLine = "\n>>> entering %s ***\n";
inline constexpr const char* kExitLine = "\n<<< function <%s> returned [%s] (%s, 0x%x, %d)\n";
inline constexpr const char* kAnyFunction = "ANY FUNCTION";
inline constexpr const char* kNormalReturn = "NORMAL RETURN";
inline constexpr const char* kUilResultLine = "uil <%s> returned (0x%x, %d)\n";
inline constexpr const char* kLowLevelError = "low level error code [%s] (0x%x, %d)";
inline constexpr const char* kGeneralErrorLine = "GeneralErrorString <%s>\n";
inline constexpr const char* kRegistryPathLine = "Registry path <%s>\n";

}  // namespace qltext

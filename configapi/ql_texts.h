// The library's own texts: the failure texts of its checks, which reach
// callers in ReturnString, and the lines of its trace. Callers and scripts
// compare them, so they stay character for character as they are.
#pragma once

namespace qltext {

// Checks.
inline constexpr const char* kValNull = "Val == NULL";
// These texts state the condition that was found true when the request was refused, so they
// describe the failure and not the requirement.
inline constexpr const char* kSizeNull = "Size == NULL";
inline constexpr const char* kNotConnected = "!Connected";
inline constexpr const char* kOsUnknown = "GetOSType (NULL) == OS_UNKNOWN";
// The + 1 is the terminating zero: a text of 20 characters needs a buffer of 21.
inline constexpr const char* kGeneralErrorSize = "*Size < (strlen (GeneralErrorString) + 1)";
inline constexpr const char* kReturnStringSize = "*Size < (strlen (ReturnString) + 1)";
// The lowest bit of the first byte marks a group address: a first byte of 0x01 is refused, 0x00
// passes.
inline constexpr const char* kGroupAddress = "(Val [0] & 1) == 1";
// An 802.11 network name has at most 32 bytes.
inline constexpr const char* kSizeOver32 = "Size > 32";
inline constexpr const char* kNotPrintable = "QLIsPrintString (Val, Size) != 1";
inline constexpr const char* kSizeZero = "Size == 0";
inline constexpr const char* kSizeOver8192 = "Size > 8192";
// Two sizes pass, one apart; pushActiveProfile passes the text's length plus one, which counts the
// terminating zero.
inline constexpr const char* kEncryptionSize = "(Size != 102) && (Size != 103)";
inline constexpr const char* kEncryptionText = "!IsEncryptionText (Val)";
inline constexpr const char* kPortStatusNotAvailable =
    "MACPortStatusGet () == QL_DATA_NOT_AVAILABLE";
// ValidHandle gives 0 for handle 0 and for 100 and above, so the active configuration's handle is
// refused here as well.
inline constexpr const char* kInvalidHandle = "!ValidHandle (Cur)";
inline constexpr const char* kConfigNameSize = "*Size < SIZEOF (recTarnetInfo.szConfigName)";

// Shared by QLProfileDel, QLActiveProfileSet and QLCurrentProfileSet, so the text alone does not
// tell which write failed.
inline constexpr const char* kRegistryWriteFailed = "RegistryWrite () != QL_SUCCESS";

// Typed buffers: the argument's name, and the buffer's.
inline constexpr const char* kNullFormat = "%s == NULL";
// Takes two strings, the argument's name and then the buffer's; a caller must keep that number and
// order, as printf formats are not checked at run time.
inline constexpr const char* kTypeFormat = "%s->TS.Type != %sType";
inline constexpr const char* kSizeFormat = "%s->TS.Size != sizeof (%s)";

// Identities and compatibility ranges.
inline constexpr const char* kRangeNum = "!INTERVAL (1, <=, Val->Num, <=, MAX_NUM_VARIANTS)";
inline constexpr const char* kRangeRole =
    "!((Val->Role == COMP_ROLE_SUPL) || (Val->Role == COMP_ROLE_ACT))";
inline constexpr const char* kRangeVariant = "!INTERVAL (0, <=, Vbt->Variant, <=, 99)";
inline constexpr const char* kRangeBottom = "!INTERVAL (1, <=, Vbt->Bottom, <=, 255)";
inline constexpr const char* kRangeTop = "!INTERVAL (1, <=, Vbt->Top, <=, 255)";
// Equal ends are allowed: bottom 3 with top 3 passes, bottom 4 with top 3 is refused.
inline constexpr const char* kRangeTopBelowBottom = "!(Vbt->Top >= Vbt->Bottom)";
inline constexpr const char* kRangeBufferInvalid =
    "ValidCompatibilityRangeBuffer (Val) != QL_SUCCESS";
inline constexpr const char* kIdentityVariant = "Id1->Variant != Id2->Variant";
inline constexpr const char* kIdentityMajor = "Id1->Major != Id2->Major";
inline constexpr const char* kIdentityMinor = "Id1->Minor != Id2->Minor";
inline constexpr const char* kActorToLtv =
    "CompatibilityRangeBufferToLtv (&act, ActBuf) != QL_SUCCESS";
inline constexpr const char* kSupplierToLtv =
    "CompatibilityRangeBufferToLtv (&sup, SupBuf) != QL_SUCCESS";
inline constexpr const char* kRangesApart = "!RangesOverlap (&act, &sup)";
inline constexpr const char* kDaiIdentityFailed = "QLDAIIdentityGet (&DAI) != QL_SUCCESS";
inline constexpr const char* kDrvIdentityFailed = "QLDRVIdentityGet (&DRV) != QL_SUCCESS";
inline constexpr const char* kRegIdentityFailed = "QLREGIdentityGet (&REG) != QL_SUCCESS";
// QLREGIdentityGet gives this text when initializing failed, and leaves the caller's buffer
// unfilled.
inline constexpr const char* kInitializeFailed = "QLInitializeProfiles () != QL_SUCCESS";

// Keys.
inline constexpr const char* kKeyInfoLength =
    "!( (Key->Len == 0) || (Key->Len == 5) || (Key->Len == 13) )";
// The lengths are in bytes: 5 and 13 are the two WEP key sizes, and 0 is an empty key.
inline constexpr const char* kAscLength = "!((len == 0) || (len == 5) || (len == 13))";
inline constexpr const char* kAscCharacter = "isprint (key [i]) == 0";
// Two hex digits make one byte, so 10 digits are a key of 5 bytes and 26 digits one of 13.
inline constexpr const char* kHexLength = "!((len == 0) || (len == 10) || (len == 26))";
inline constexpr const char* kHexCharacter = "isxdigit (key [i]) == 0";
inline constexpr const char* kKeyForm =
    "!((Val->AsciiHex == QL_KEYASC) || (Val->AsciiHex == QL_KEYHEX))";
// The upper bound is exclusive here, since key numbers count from 0; the range checks above use <=
// at both ends.
inline constexpr const char* kKeyId = "!INTERVAL (0, <=, Val->KeyId, <, MAX_NUM_KEYS)";
inline constexpr const char* kKeyText = "asc_hex (Key->Keypos, Key->Len) != QL_SUCCESS";
inline constexpr const char* kKeyBufferInvalid = "ValidEncryptionData (Val) != QL_SUCCESS";
inline constexpr const char* kKeyBufferNotSet =
    "SetEncryptionData (Val, &(recTarnetInfo.recEncryption)) != QL_SUCCESS";
inline constexpr const char* kKeyNumber = "!INTERVAL (0, <=, KeyNum, <, MAX_NUM_KEYS)";
inline constexpr const char* kAscHexNull = "AscHex == NULL";
inline constexpr const char* kKeyValNull = "KeyVal == NULL";
inline constexpr const char* kKeyLenNull = "KeyLen == NULL";
// 2*13 is 26, the room the longest key needs when given as hex digits.
inline constexpr const char* kKeyLenSize = "*KeyLen < 2*13";
inline constexpr const char* kStoredKeyTooLong = "recEncryption.Key [KeyNum].Len > 13";
inline constexpr const char* kAscHexForm = "!((AscHex == QL_KEYASC) || (AscHex == QL_KEYHEX))";
inline constexpr const char* kKeyValText = "asc_hex (KeyVal, KeyLen) != QL_SUCCESS";
// WEPCode reports failure with 0, the reverse of the QL_ codes, where 0 is success.
// QLCurrentProfileSet gives this text before anything is written, so the stored profile stays as
// it was.
inline constexpr const char* kWepCodeFailed =
    "0 == WEPCode ( CRYPT_CODE, recTarnetInfo.szEncryption, &recTarnetInfo.recEncryption, sizeof "
    "(recTarnetInfo.recEncryption) )";
// Given by QLCurrentProfileGet after the other fields have been read, so the profile is already
// current and loaded while the key record keeps its earlier keys.
inline constexpr const char* kWepDecodeFailed =
    "0 == WEPDecode ( CRYPT_CODE, &recTarnetInfo.recEncryption, recTarnetInfo.szEncryption )";
// A handle can be in range and still name a free slot; QLCurrentProfileGet then answers
// QL_DATA_NOT_AVAILABLE, not QL_INVALID_PARAMETER.
inline constexpr const char* kNoSuchProfile = "MakeProfileCurrent (Cur) == 0";

// The scan and the link test.
inline constexpr const char* kLtvNull = "ltv == NULL";
inline constexpr const char* kNumNull = "Num == NULL";
inline constexpr const char* kSsidNull = "ssid == NULL";
inline constexpr const char* kSsidSize = "sz > 32";
// From QLActiveProfileSet this means the registry was written but the running adapter was not
// reached; a failed registry write is reported ahead of it.
inline constexpr const char* kConnectFailed = "QLConnect () != QL_SUCCESS";
inline constexpr const char* kDisconnectFailed = "QLDisconnect () != QL_SUCCESS";
inline constexpr const char* kScanSsidSetFailed = "QLScanSSIDSet (ssid, sz) != QL_SUCCESS";
inline constexpr const char* kScanActionFailed = "UILAction (UIL_ACT_SCAN) != QL_SUCCESS";
inline constexpr const char* kDesiredSsidGetFailed = "QLDesiredSSIDGet (ssid, &sz) != QL_SUCCESS";
inline constexpr const char* kCurrentBssidGetFailed =
    "QLCurrentBSSIDGet (ScanCurrentBSSID) != QL_SUCCESS";
// Entries count from 1, so 0 is refused, and with an empty list no number passes.
inline constexpr const char* kScanEntryNumber = "!INTERVAL (1, <=, Num, <=, APs.len)";
inline constexpr const char* kNetworkResultFailed =
    "QLScanNetworkResultGet (Val, Num) != QL_SUCCESS";
inline constexpr const char* kLinkTestFailed = "LinkTest (APNum) != QL_SUCCESS";

// Trace lines.
inline constexpr const char* kEntryLine = "\n>>> entering %s ***\n";
// Takes three strings and then two integers, printed as hex and decimal; given the same code 9001
// twice, they read 0x2329, 9001.
inline constexpr const char* kExitLine = "\n<<< function <%s> returned [%s] (%s, 0x%x, %d)\n";
inline constexpr const char* kAnyFunction = "ANY FUNCTION";
inline constexpr const char* kNormalReturn = "NORMAL RETURN";
inline constexpr const char* kUilResultLine = "uil <%s> returned (0x%x, %d)\n";
inline constexpr const char* kLowLevelError = "low level error code [%s] (0x%x, %d)";
inline constexpr const char* kGeneralErrorLine = "GeneralErrorString <%s>\n";
// Logged by InitializeProfileStore with the driver key's path, which is empty when no adapter is
// installed.
inline constexpr const char* kRegistryPathLine = "Registry path <%s>\n";
inline constexpr const char* kIdentityLine = "%s Identity: (C, V, M, m) = (%d, %d, %d, %d)\n";
// Ends after the role and id; the triples have a numbered line format of their own below.
inline constexpr const char* kRangeLine = "%s Range:\nRole %d, Id %d\n";
inline constexpr const char* kRangeTripleLine = "%d: Variant %d, Bottom %d, Top %d\n";
// QLDAICompatibilityGet answers with a bare code, so these lines in the log are where a caller
// finds the reason.
inline constexpr const char* kModeMismatch = "DAI: Compilation mode mismatch\n";
inline constexpr const char* kActorSupplierMismatch = "DAI: Actor - Supplier mismatch\n";
inline constexpr const char* kDriverMismatch = "DAI: Dll - Driver mismatch\n";
inline constexpr const char* kRegistryMismatch = "DAI: Dll - Registry mismatch\n";
inline constexpr const char* kCompatibilityLine = "DAI Compatibility: %s\n";

}  // namespace qltext

// The current profile's fields, each through its row: the texts with their
// size checks and the numbers with the setters' own ranges.
#include "configapi/profile_field_exports.h"

#include <cstring>
#include <string>

#include "configapi/frame.h"
#include "configapi/profile_keys.h"
#include "configapi/profile_store.h"

namespace {

// A reference into the store, so a set through any row changes the current profile directly.
TarnetInfo& info() {
    return profileStore().recTarnetInfo;
}

// What textGet and textSet need to serve one text field: the export names for the log, the member
// to reach, and the messages for a failed size check.
struct TextRow {
    const char* getName;
    const char* setName;
    ProfileText TarnetInfo::*field;
    const char* getSizeText;  // "*Size < SIZEOF (recTarnetInfo.szConfigName)"
    const char* setSizeText;  // "Size > SIZEOF (recTarnetInfo.szConfigName)"
};

// Reaches its field through two functions instead of a member pointer, so that 16-bit fields and
// those of the nested key record fit the same row type. Both bounds are inclusive.
struct NumberRow {
    const char* getName;
    const char* setName;
    uint32_t minimum, maximum;
    uint32_t (*get)(const TarnetInfo&);
    void (*set)(TarnetInfo&, uint32_t);
};

// Builds one row per list entry. X(SSID, OwnSSID, szOwnSSID) becomes kSSIDText, with
// "QLCurrentProfileSSIDGet" and "QLCurrentProfileSSIDSet" as names, OwnSSID as field and szOwnSSID
// in the size messages.
#define QL_TEXT_ROW(name, field, textName)                                              \
    constexpr TextRow k##name##Text{"QLCurrentProfile" #name "Get",                     \
                                    "QLCurrentProfile" #name "Set", &TarnetInfo::field, \
                                    "*Size < SIZEOF (recTarnetInfo." #textName ")",     \
                                    "Size > SIZEOF (recTarnetInfo." #textName ")"};
QL_PROFILE_TEXTS(QL_TEXT_ROW)
#undef QL_TEXT_ROW

template <uint32_t TarnetInfo::*F>
constexpr NumberRow plain(const char* get, const char* set, uint32_t min, uint32_t max) {
    // The member is a template argument, so the lambdas capture nothing and convert to the plain
    // function pointers the row holds.
    return {get,
            set,
            min,
            max,
            [](const TarnetInfo& r) { return r.*F; },
            [](TarnetInfo& r, uint32_t v) { r.*F = v; }};
}

// Expands to two arguments, the getter's and the setter's name, and so fills the first two places
// of a row.
#define QL_NAMES(name) "QLCurrentProfile" #name "Get", "QLCurrentProfile" #name "Set"
// The bounds here do the checking; the messages in QL_PROFILE_NUMBERS only describe them. A
// changed range has to be changed in both.
constexpr NumberRow kPortType = plain<&TarnetInfo::PortType>(QL_NAMES(PortType), 1, 3);
constexpr NumberRow kChannel = plain<&TarnetInfo::OwnChannel>(QL_NAMES(Channel), 1, 14);
constexpr NumberRow kPMEnabled = plain<&TarnetInfo::PMEnabled>(QL_NAMES(PMEnabled), 0, 2);
// The export and the field may have different names, as here and for Channel, which sets
// OwnChannel.
constexpr NumberRow kRadioStatus = plain<&TarnetInfo::DriverEnable>(QL_NAMES(RadioStatus), 0, 1);
constexpr NumberRow kCreateIBSS = plain<&TarnetInfo::CreateIBSS>(QL_NAMES(CreateIBSS), 0, 1);
// MAX_INFRASTRUCTURE is 7: network types 0 to 6.
constexpr NumberRow kNetworkType = plain<&TarnetInfo::NetworkType>(QL_NAMES(NetworkType), 0, 6);
// Kept as a 16-bit value.
constexpr NumberRow kTCPIPBehavior{QL_NAMES(TCPIPBehavior), 0, 1,
                                   [](const TarnetInfo& r) { return r.TCPIPBehavior; },
                                   [](TarnetInfo& r, uint32_t v) { r.TCPIPBehavior = v & 0xFFFF; }};
// The 16-bit fields of the key record.
constexpr NumberRow kEncryptionEnabled{
    QL_NAMES(EncryptionEnabled), 0, 1, [](const TarnetInfo& r) { return uint32_t{r.keys.enabled}; },
    [](TarnetInfo& r, uint32_t v) { r.keys.enabled = static_cast<uint16_t>(v); }};
// The upper bound is written out as 3, while its message names MAX_NUM_KEYS, so the two have to be
// kept in step.
constexpr NumberRow kEncryptionActiveKey{
    QL_NAMES(EncryptionActiveKey), 0, 3,
    [](const TarnetInfo& r) { return uint32_t{r.keys.transmitKey}; },
    [](TarnetInfo& r, uint32_t v) { r.keys.transmitKey = static_cast<uint16_t>(v); }};
#undef QL_NAMES

uint32_t textGet(const TextRow& row, char* Val, uint32_t* Size) {
    Call call(row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (!Size) return call.fail(qltext::kSizeNull, QL_INVALID_PARAMETER);
    if (*Size < kProfileTextBytes) return call.fail(row.getSizeText, QL_INVALID_PARAMETER);
    // Runs for the Encryption text alone and before the field is read. On failure, Val and *Size
    // keep what they held.
    if (row.field == &TarnetInfo::Encryption && profileKeysScrambled() != QL_SUCCESS)
        return call.fail(qltext::kWepCodeFailed, QL_DATA_NOT_WRITEABLE);
    const std::string_view text = textOf(info().*row.field);
    // The check on *Size gives room for the text and its zero as long as textOf returns fewer than
    // kProfileTextBytes characters.
    std::memcpy(Val, text.data(), text.size());
    Val[text.size()] = '\0';
    *Size = static_cast<uint32_t>(text.size());
    return call.end(QL_SUCCESS);
}

// Size is the most that is read from Val, not the text's length: "abc", a zero and one more byte
// with Size 5 store three characters.
uint32_t textSet(const TextRow& row, const char* Val, uint32_t Size) {
    Call call(row.setName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (Size > kProfileTextBytes) return call.fail(row.setSizeText, QL_INVALID_PARAMETER);
    // No more than the caller's bytes, and room for the zero.
    const std::string_view text(Val, strnlen(Val, Size));
    setText(info().*row.field, text);
    // The name is read back from the field, so the store's list gets what setText kept and not the
    // caller's text.
    if (row.field == &TarnetInfo::ConfigName)
        ProfileNameSet(profileStore().currentProfile, std::string(textOf(info().ConfigName)));
    // Has to follow setText, which puts the new text in the field. A failure is reported without
    // restoring the old text.
    if (row.field == &TarnetInfo::Encryption && profileKeysUnscrambled() != QL_SUCCESS)
        return call.fail(qltext::kWepDecodeFailed, QL_DATA_NOT_AVAILABLE);
    return call.end(QL_SUCCESS);
}

// Returns the field without a range check, so a loaded value may lie outside what the setter
// accepts.
uint32_t numberGet(const NumberRow& row, uint32_t* Val) {
    Call call(row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    *Val = row.get(info());
    return call.end(QL_SUCCESS);
}

// A refused value leaves the field alone: for Channel, 1 and 14 are stored, 0 and 15 are not.
uint32_t numberSet(const NumberRow& row, const char* checkText, uint32_t Val) {
    Call call(row.setName);
    if (Val < row.minimum || Val > row.maximum) return call.fail(checkText, QL_INVALID_PARAMETER);
    row.set(info(), Val);
    return call.end(QL_SUCCESS);
}

}  // namespace

// Defines the getter and setter that the header declares from the same list. The row's name is
// pasted together from the entry's name, so both must match.
#define QL_DEFINE_PROFILE_TEXT(name, field, textName)                      \
    uint32_t QLCurrentProfile##name##Get(char* Val, uint32_t* Size) {      \
        return textGet(k##name##Text, Val, Size);                          \
    }                                                                      \
    uint32_t QLCurrentProfile##name##Set(const char* Val, uint32_t Size) { \
        return textSet(k##name##Text, Val, Size);                          \
    }
// Unlike a text, whose row is generated, a new number field also needs a row written by hand: an
// entry named Channel compiles only if kChannel exists.
#define QL_DEFINE_PROFILE_NUMBER(name, check)             \
    uint32_t QLCurrentProfile##name##Get(uint32_t* Val) { \
        return numberGet(k##name, Val);                   \
    }                                                     \
    uint32_t QLCurrentProfile##name##Set(uint32_t Val) {  \
        return numberSet(k##name, check, Val);            \
    }

QL_PROFILE_TEXTS(QL_DEFINE_PROFILE_TEXT)
QL_PROFILE_NUMBERS(QL_DEFINE_PROFILE_NUMBER)

// The setting exports, each its family's operation on its own row.
#include "configapi/setting_exports.h"

#include "configapi/setting_families.h"

using namespace settings;

// The table's lists call this once for each row. Only the name is used, to form the function names
// and to pick the row; the row's other columns vanish into the dots. The export marking comes from
// the header, which declares the same names from the same lists.
#define QL_DEFINE_VALUE(name, ...)              \
    uint32_t QL##name##Get(uint32_t* Val) {     \
        return valueGet(settingRow(name), Val); \
    }                                           \
    uint32_t QL##name##Set(uint32_t Val) {      \
        return valueSet(settingRow(name), Val); \
    }
// For rows that can only be read: the same getter, and no setter.
#define QL_DEFINE_VALUE_INFO(name, ...)         \
    uint32_t QL##name##Get(uint32_t* Val) {     \
        return valueGet(settingRow(name), Val); \
    }
// No size is passed, so Val must point to 6 bytes in both functions.
#define QL_DEFINE_ADDRESS(name, ...)              \
    uint32_t QL##name##Get(uint8_t* Val) {        \
        return addressGet(settingRow(name), Val); \
    }                                             \
    uint32_t QL##name##Set(const uint8_t* Val) {  \
        return addressSet(settingRow(name), Val); \
    }
#define QL_DEFINE_ADDRESS_INFO(name, ...)         \
    uint32_t QL##name##Get(uint8_t* Val) {        \
        return addressGet(settingRow(name), Val); \
    }
// The setter's text needs no closing zero, as stringSet reads no further than Size.
#define QL_DEFINE_STRING(name, ...)                          \
    uint32_t QL##name##Get(char* Val, uint32_t* Size) {      \
        return stringGet(settingRow(name), Val, Size);       \
    }                                                        \
    uint32_t QL##name##Set(const char* Val, uint32_t Size) { \
        return stringSet(settingRow(name), Val, Size);       \
    }
#define QL_DEFINE_STRING_INFO(name, ...)                \
    uint32_t QL##name##Get(char* Val, uint32_t* Size) { \
        return stringGet(settingRow(name), Val, Size);  \
    }
// Unlike the string getter, this one copies zeros inside the data like any other byte.
#define QL_DEFINE_BYTES(name, ...)                              \
    uint32_t QL##name##Get(uint8_t* Val, uint32_t* Size) {      \
        return byteListGet(settingRow(name), Val, Size);        \
    }                                                           \
    uint32_t QL##name##Set(const uint8_t* Val, uint32_t Size) { \
        return byteListSet(settingRow(name), Val, Size);        \
    }
#define QL_DEFINE_BYTES_INFO(name, ...)                    \
    uint32_t QL##name##Get(uint8_t* Val, uint32_t* Size) { \
        return byteListGet(settingRow(name), Val, Size);   \
    }

// The definitions come into being here. Moving a row from an info list to a settings list gives it
// a setter, here and in the header alike.
QL_VALUE_SETTINGS(QL_DEFINE_VALUE)
QL_VALUE_INFOS(QL_DEFINE_VALUE_INFO)
QL_ADDRESS_SETTINGS(QL_DEFINE_ADDRESS)
QL_ADDRESS_INFOS(QL_DEFINE_ADDRESS_INFO)
QL_STRING_SETTINGS(QL_DEFINE_STRING)
QL_STRING_INFOS(QL_DEFINE_STRING_INFO)
QL_BYTES_SETTINGS(QL_DEFINE_BYTES)
QL_BYTES_INFOS(QL_DEFINE_BYTES_INFO)

uint32_t QLRadioStatusGet(uint32_t* Val) {
    // valueGet would return the record's first data word; the radio state has to be picked out of
    // a status word further on.
    return radioStatusGet(settingRow(RadioStatus), Val);
}
uint32_t QLRadioStatusSet(uint32_t Val) {
    return radioStatusSet(settingRow(RadioStatus), Val);
}
// Has its own function because the text's form is checked and its characters are kept out of
// LogText.
uint32_t QLEncryptionSet(const char* Val, uint32_t Size) {
    return encryptionSet(settingRow(Encryption), Val, Size);
}
// These last rows use the ordinary family functions but are written out by hand, so their names
// must not appear in the lists above, or they would be defined twice.
uint32_t QLClkCtlGet(uint32_t* Val) {
    return valueGet(settingRow(ClkCtl), Val);
}
uint32_t QLOwnMACAdrGet(uint8_t* Val) {
    return addressGet(settingRow(OwnMACAdr), Val);
}
uint32_t QLOwnMACAdrSet(const uint8_t* Val) {
    return addressSet(settingRow(OwnMACAdr), Val);
}

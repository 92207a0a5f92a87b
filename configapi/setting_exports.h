// The setting exports, one getter and for writable settings one setter per
// record (setting_table.h lists them):
//   value:     QLxxxGet(uint32_t* Val)            QLxxxSet(uint32_t Val)
//   address:   QLxxxGet(uint8_t Val[6])           QLxxxSet(const uint8_t Val[6])
//   string:    QLxxxGet(char* Val, uint32_t* Size) QLxxxSet(const char* Val, uint32_t Size)
//   byte list: QLxxxGet(uint8_t* Val, uint32_t* Size) QLxxxSet(const uint8_t* Val, uint32_t Size)
// A getter's Size is the buffer's size on entry and the bytes given back on
// return; a string getter's text is followed by a zero when there is room
// (a 32-byte text fills a 32-byte buffer without one).
#pragma once

#include <cstdint>

#include "configapi/log_file.h"
#include "configapi/setting_table.h"

#define QL_DECLARE_VALUE(name, ...)                  \
    QL_EXPORT uint32_t QL##name##Get(uint32_t* Val); \
    QL_EXPORT uint32_t QL##name##Set(uint32_t Val);
#define QL_DECLARE_VALUE_INFO(name, ...) QL_EXPORT uint32_t QL##name##Get(uint32_t* Val);
#define QL_DECLARE_ADDRESS(name, ...)               \
    QL_EXPORT uint32_t QL##name##Get(uint8_t* Val); \
    QL_EXPORT uint32_t QL##name##Set(const uint8_t* Val);
#define QL_DECLARE_ADDRESS_INFO(name, ...) QL_EXPORT uint32_t QL##name##Get(uint8_t* Val);
#define QL_DECLARE_STRING(name, ...)                             \
    QL_EXPORT uint32_t QL##name##Get(char* Val, uint32_t* Size); \
    QL_EXPORT uint32_t QL##name##Set(const char* Val, uint32_t Size);
#define QL_DECLARE_STRING_INFO(name, ...) \
    QL_EXPORT uint32_t QL##name##Get(char* Val, uint32_t* Size);
#define QL_DECLARE_BYTES(name, ...)                                 \
    QL_EXPORT uint32_t QL##name##Get(uint8_t* Val, uint32_t* Size); \
    QL_EXPORT uint32_t QL##name##Set(const uint8_t* Val, uint32_t Size);
#define QL_DECLARE_BYTES_INFO(name, ...) \
    QL_EXPORT uint32_t QL##name##Get(uint8_t* Val, uint32_t* Size);

QL_VALUE_SETTINGS(QL_DECLARE_VALUE)
QL_VALUE_INFOS(QL_DECLARE_VALUE_INFO)
QL_ADDRESS_SETTINGS(QL_DECLARE_ADDRESS)
QL_ADDRESS_INFOS(QL_DECLARE_ADDRESS_INFO)
QL_STRING_SETTINGS(QL_DECLARE_STRING)
QL_STRING_INFOS(QL_DECLARE_STRING_INFO)
QL_BYTES_SETTINGS(QL_DECLARE_BYTES)
QL_BYTES_INFOS(QL_DECLARE_BYTES_INFO)

// The radio: 1 on, 0 off. Setting it waits a second for the adapter.
QL_EXPORT uint32_t QLRadioStatusGet(uint32_t* Val);
QL_EXPORT uint32_t QLRadioStatusSet(uint32_t Val);
// The scrambled key text of a profile ("Encryption"), 102 characters with
// Size 102, or with their zero and Size 103; the driver uses it from its
// next start on.
QL_EXPORT uint32_t QLEncryptionSet(const char* Val, uint32_t Size);
// The clock control test record, and the test record of the MAC address,
// which takes a group address too.
QL_EXPORT uint32_t QLClkCtlGet(uint32_t* Val);
QL_EXPORT uint32_t QLOwnMACAdrGet(uint8_t* Val);
QL_EXPORT uint32_t QLOwnMACAdrSet(const uint8_t* Val);

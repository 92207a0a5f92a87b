// The fields of the current profile (recTarnetInfo), one getter and one
// setter each, without registry access: a profile is loaded and stored by
// the profile exports (ql_api.h).
//   text:   QLCurrentProfilexxxGet(char* Val, uint32_t* Size)  Size at least 256
//           QLCurrentProfilexxxSet(const char* Val, uint32_t Size)  at most 256
//   number: QLCurrentProfilexxxGet(uint32_t* Val)  QLCurrentProfilexxxSet(uint32_t Val)
// The setters' ranges are their own; a value the profile table does not
// take reads back as the table's default after a store and load.
#pragma once

#include <cstdint>

#include "configapi/log_file.h"

// Text fields: export name, field of recTarnetInfo, the field's name in the
// size checks' texts.
#define QL_PROFILE_TEXTS(X)                    \
    X(Name, ConfigName, szConfigName)          \
    X(SSID, OwnSSID, szOwnSSID)                \
    X(OwnName, OwnName, szOwnName)             \
    X(DesiredSSID, DesiredSSID, szDesiredSSID) \
    X(Encrypted, Encryption, szEncryption)

// Number fields: export name, the setter's check.
#define QL_PROFILE_NUMBERS(X)                                       \
    X(PortType, "!INTERVAL (1, <=, Val, <=, 3)")                    \
    X(Channel, "!INTERVAL (1, <=, Val, <=, 14)")                    \
    X(PMEnabled, "!INTERVAL (0, <=, Val, <=, 2)")                   \
    X(RadioStatus, "!INTERVAL (0, <=, Val, <=, 1)")                 \
    X(CreateIBSS, "!INTERVAL (0, <=, Val, <=, 1)")                  \
    X(NetworkType, "!INTERVAL (0, <=, Val, <, MAX_INFRASTRUCTURE)") \
    X(TCPIPBehavior, "!INTERVAL (0, <=, Val, <=, 1)")               \
    X(EncryptionEnabled, "!((Val == FALSE) || (Val == TRUE))")      \
    X(EncryptionActiveKey, "!INTERVAL (0, <=, Val, <, MAX_NUM_KEYS)")

#define QL_DECLARE_PROFILE_TEXT(name, field, textName)                         \
    QL_EXPORT uint32_t QLCurrentProfile##name##Get(char* Val, uint32_t* Size); \
    QL_EXPORT uint32_t QLCurrentProfile##name##Set(const char* Val, uint32_t Size);
#define QL_DECLARE_PROFILE_NUMBER(name, check)                     \
    QL_EXPORT uint32_t QLCurrentProfile##name##Get(uint32_t* Val); \
    QL_EXPORT uint32_t QLCurrentProfile##name##Set(uint32_t Val);

QL_PROFILE_TEXTS(QL_DECLARE_PROFILE_TEXT)
QL_PROFILE_NUMBERS(QL_DECLARE_PROFILE_NUMBER)

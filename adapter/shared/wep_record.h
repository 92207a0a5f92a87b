// The WEP-key record: the four keys of a profile, the transmit key index and
// the encryption switch, as the tools and the driver pass them (76 bytes,
// little-endian), and its scrambled 102-character text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "adapter/shared/ltv.h"
#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_code.h"

inline constexpr size_t kWepKeyCount = 4;
inline constexpr size_t kWepKeyBytes = 14;  // room of one key; its length is 0, 5 or 13
inline constexpr size_t kEncryptionRecordBytes = 76;
inline constexpr uint16_t kDefaultKeysLength = 33;  // type word and 4 x (length word + 7 words)
// Record 0x0900 carries the 102 characters as 51 words after its type word.
inline constexpr uint16_t kEncryptionTextLength = 1 + kEncryptionTextChars / 2;

// Within the 76 bytes: a 32-bit tag, 16-bit transmit key index, 16-bit
// enabled flag, then the record {33, 0xFCB0, keys} that goes to the card as
// it stands.
inline constexpr size_t kEncryptionKeysRecordOffset = 8;
inline constexpr size_t kEncryptionKeysOffset = 12;
inline constexpr size_t kEncryptionKeyEntryBytes = 2 + kWepKeyBytes;

static_assert(kEncryptionKeysRecordOffset == 4 + 2 + 2 &&
              kEncryptionKeysOffset == kEncryptionKeysRecordOffset + 4);
static_assert(kEncryptionKeysOffset + kWepKeyCount * kEncryptionKeyEntryBytes ==
              kEncryptionRecordBytes);
static_assert(kEncryptionKeysRecordOffset + 2 + 2 * kDefaultKeysLength == kEncryptionRecordBytes);
static_assert(wepCodeChars(kEncryptionRecordBytes) == kEncryptionTextChars);

struct EncryptionKey {
    uint16_t length = 0;
    std::array<uint8_t, kWepKeyBytes> bytes{};
    bool operator==(const EncryptionKey&) const = default;
};

struct recEncryption {
    uint32_t tag = 0;
    uint16_t transmitKey = 0;  // 0 to 3
    uint16_t enabled = 0;      // 0 or 1: the value of record 0xFC20
    uint16_t keysLength = kDefaultKeysLength;
    uint16_t keysType = RID_DEFAULT_KEYS;
    std::array<EncryptionKey, kWepKeyCount> keys{};
    bool operator==(const recEncryption&) const = default;
};

// Field by field; nullopt when fewer than 76 bytes are given.
std::optional<recEncryption> readEncryptionRecord(std::span<const uint8_t> data);
std::array<uint8_t, kEncryptionRecordBytes> encryptionRecordBytes(const recEncryption& record);

// The four keys as the record {33, 0xFCB0, keys} that goes to the card; its
// head is rebuilt, whatever bytes 8 to 11 hold.
LTV defaultKeysRecord(const recEncryption& record);

// The record's 102-character text, scrambled with key (a zero follows).
std::array<char, kEncryptionTextChars + 1> encryptionText(const recEncryption& record,
                                                          std::string_view key = CRYPT_CODE);
// The record a text unscrambles into; nullopt unless it is a 102-character
// text in the scrambler's range. The tag is not checked here.
std::optional<recEncryption> decodeEncryptionText(std::string_view text,
                                                  std::string_view key = CRYPT_CODE);

// The built-in default: the record tag, transmit key 0, encryption off and
// four empty keys. No key is built in.
recEncryption defaultEncryptionRecord();
// Its scrambled text, the value used where no "Encryption" value exists:
// 102 characters, and a zero after them.
std::string_view defaultEncryptionText();

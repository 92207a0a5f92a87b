// The WEP keys of the current profile as the caller sees them: KeyBuffer,
// in which each key is ASCII text or hexadecimal digits, converted to and
// from the profile's key record. A key's text is never handed back: what
// goes out is masked with "*".
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "adapter/shared/wep_record.h"
#include "configapi/typed_buffers.h"

inline constexpr size_t kKeyTextBytes = 32;

struct KeyTextField {
    uint32_t len = 0;
    std::array<uint8_t, kKeyTextBytes> text{};
};

struct KeyFields {
    uint32_t asciiHex = QL_KEYASC;
    uint32_t keyId = 0;
    std::array<KeyTextField, MAX_NUM_KEYS> keys{};
};

// The fields of a KeyBuffer that passed its check, and back.
KeyFields readKeyBuffer(const void* Val);
void writeKeyBuffer(void* Val, const KeyFields& fields);

// 0 for a key text of a valid length (ASCII 0, 5 or 13; hexadecimal 0, 10
// or 26) in its form; QL_INVALID_PARAMETER otherwise. Nothing past len is
// read, and nothing at all when len is not a valid length.
uint32_t IsAsc(const uint8_t* key, uint32_t len);
uint32_t IsHex(const uint8_t* key, uint32_t len);
uint32_t asc_hex(uint32_t form, const uint8_t* key, uint32_t len);

uint32_t GetEncryptionData(const recEncryption& record, KeyFields& fields);
uint32_t ValidEncryptionData(const KeyFields& fields);
uint32_t SetEncryptionData(const KeyFields& fields, recEncryption& record);

// One key's text in a form: its bytes (ASCII) or two upper-case digits a
// byte (hexadecimal); returns the text's length. At most the key's room of
// bytes is taken, whatever its length says.
size_t keyText(const EncryptionKey& key, uint32_t form, std::span<uint8_t, kKeyTextBytes> text);
// One key from a text in a form that passed asc_hex.
void storeKey(EncryptionKey& key, uint32_t form, const uint8_t* text, uint32_t len);
// The first len bytes of a key text become "*".
void maskKeyText(uint8_t* text, size_t len);
// Whether the record's key is ASCII text (IsAsc, with its log lines).
bool keyIsAscii(const EncryptionKey& key);

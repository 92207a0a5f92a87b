// The scrambler that turns the WEP-key record into the printable text kept in
// the registry value "Encryption" and sent to the driver as record 0x0900,
// and back. Every stored value and the driver depend on this exact format.
// It hides the keys from a casual look only: anyone holding the text can
// reverse it, so the text is treated as a secret (never logged or traced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The scrambler's key string, the same in every component.
inline constexpr std::string_view CRYPT_CODE = "3C09E84B1F20";

// Every scrambled character lies in this range (a 6-bit value + 0x26).
inline constexpr char kEncryptionTextFirst = 0x26;
inline constexpr char kEncryptionTextLast = 0x65;
// The scrambled form of the 76-byte record.
inline constexpr size_t kEncryptionTextChars = 102;

// The key byte a key string stands for.
uint8_t cryptKeyByte(std::string_view key);

// The number of characters n record bytes scramble into.
constexpr size_t wepCodeChars(size_t n) {
    return 4 * (n / 3) + (n % 3 ? n % 3 + 1 : 0);
}

// Scrambles the record into text, followed by a zero byte; returns the number
// of characters (102 for the 76-byte record). Returns 0, and writes only an
// empty text when it can, when text cannot hold the characters and the zero.
size_t WEPCode(std::string_view key, std::span<char> text, std::span<const uint8_t> record);

// True for a text WEPDecode takes: exactly 102 characters, each in the range
// WEPCode writes.
bool IsEncryptionText(std::string_view text);

// Unscrambles a 102-character text into the first 76 bytes of record;
// returns 76. Returns 0, and leaves record untouched, for any other text
// (IsEncryptionText) or when record holds fewer than 76 bytes.
size_t WEPDecode(std::string_view key, std::span<uint8_t> record, std::string_view text);

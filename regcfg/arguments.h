// The command line's small grammars: profile numbers, hexadecimal digits,
// and the WEP keys of "K", "W" and "w".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "adapter/shared/wep_record.h"

namespace regcfg {

inline constexpr unsigned kFirstProfile = 1;
inline constexpr unsigned kLastProfile = 99;
// Stands for every number above kLastProfile.
inline constexpr unsigned kBeyondProfiles = kLastProfile + 1;

// Digits only; an empty text is 0. nullopt when any other character is in
// it; a number above 99 reads as kBeyondProfiles.
std::optional<unsigned> profileNumber(std::string_view text);

// Two digits per byte, the first the high nibble; 0-9, A-F, a-f. nullopt
// for any other character or an odd count, or when out cannot hold them.
std::optional<size_t> hexBytes(std::string_view digits, std::span<uint8_t> out);

// "K"'s default key: exactly one character '1' to '4'; the transmit key
// index it stands for (0 to 3).
std::optional<uint16_t> defaultKeyArgument(std::string_view text);
// "K"'s keys: empty or one character is no key; 5 or 13 characters are the
// key's bytes; 12 or 28 characters beginning with "0x" or "0X" are 10 or 26
// hexadecimal digits after them. nullopt for anything else.
std::optional<EncryptionKey> keyArgument(std::string_view text);
// "W": 5 or 13 characters as the key's bytes.
std::optional<EncryptionKey> textKey(std::string_view text);
// "w": 10 or 26 hexadecimal digits.
std::optional<EncryptionKey> hexKey(std::string_view digits);

}  // namespace regcfg

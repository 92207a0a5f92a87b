// Hexadecimal digits, read and written: the one rule for key texts, MAC
// addresses, setting arguments and registry exports.
#pragma once

namespace bytes {

// The value of a hexadecimal digit of either case, -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The upper-case digit of the low four bits.
constexpr char upperHexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

}  // namespace bytes

// Text in a fixed field of chars (a profile's, a record's, a table
// entry's): read up to its first zero, written cut to leave room for one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

// The text of a fixed field, up to its first zero.
template <size_t N>
std::string_view textOf(const std::array<char, N>& field) {
    return {field.data(), strnlen(field.data(), N)};
}
// Sets a fixed field to at most N - 1 bytes of text (up to its first zero)
// and zero-fills the rest.
template <size_t N>
void setText(std::array<char, N>& field, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    field.fill('\0');
    std::copy_n(text.data(), std::min(text.size(), N - 1), field.data());
}

// The small value forms the radio scenario's text is made of, shared by its
// sections' readers.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/sched/scheduler.h"

namespace sim::air::forms {

std::string_view trim(std::string_view s);

// Decimal, or hexadecimal after 0x, within [lo, hi].
template <typename T>
std::optional<T> parseNumber(std::string_view s, T lo, T hi) {
    s = trim(s);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    if (v < static_cast<uint64_t>(lo) || v > static_cast<uint64_t>(hi)) return std::nullopt;
    return static_cast<T>(v);
}

// "30s", "30", "250ms": at most a million seconds.
std::optional<sched::Nanos> parseTime(std::string_view s);

}  // namespace sim::air::forms

/*
 * Trims scenario values and turns time texts into nanoseconds, with parseNumber reading the
 * digits.
 */
#include "sim/air/scenario_text.h"

namespace sim::air::forms {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<sched::Nanos> parseTime(std::string_view s) {
    sched::Nanos unit = sched::seconds(1);
    // Tested before the plain "s", in which "250ms" also ends; a bare number counts as seconds.
    if (s.size() > 2 && s.substr(s.size() - 2) == "ms") {
        unit = sched::ms(1);
        s.remove_suffix(2);
    } else if (!s.empty() && s.back() == 's') {
        s.remove_suffix(1);
    }
    auto v = parseNumber<uint32_t>(s, 0, 1'000'000'000);
    if (!v) return std::nullopt;
    const sched::Nanos t = static_cast<sched::Nanos>(*v) * unit;
    // "1000000000ms" is exactly the limit and passes; "1000001s" is refused.
    if (t > sched::seconds(1'000'000)) return std::nullopt;
    return t;
}

}  // namespace sim::air::forms

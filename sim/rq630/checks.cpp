/*
 * Gives each kind of rule break a printable name and adds up the counters of all kinds.
 */
#include "sim/rq630/checks.h"

namespace sim::rq630 {

std::string_view violationName(Violation v) {
    // The table is positional: entry i names the enumerator of value i, as BadMagic, value 8,
    // finds bad-magic. A new Violation needs its name at the same place. A name too many does not
    // compile, but one too few leaves an empty name at the end.
    static constexpr std::array<std::string_view, static_cast<size_t>(Violation::Count)> names = {
        "control-unsupported",
        "control-bad-arguments",
        "memory-write-while-running",
        "memory-write-out-of-range",
        "bridge-image-mismatch",
        "bridge-start-while-held",
        "transfer-before-bridge",
        "endpoint-not-configured",
        "bad-magic",
        "bad-checksum",
        "bad-length",
        "non-zero-ack",
        "non-zero-reserved",
        "unknown-kind",
        "header-only-with-payload",
        "bad-record",
        "sequence-gap",
        "data-not-frame",
        "bad-frame",
        "put-read-only",
        "put-wrong-length",
        "put-unknown-record",
        "bad-chip-command",
        "download-out-of-order",
        "download-bad-chunk",
        "download-rejected",
        "unknown-feature",
        "register-without-flag"};
    const auto i = static_cast<size_t>(v);
    // Count itself is past the table and gives unknown.
    return i < names.size() ? names[i] : "unknown";
}

uint64_t Violations::total() const {
    uint64_t t = 0;
    for (uint64_t c : counts_) t += c;
    return t;
}

}  // namespace sim::rq630

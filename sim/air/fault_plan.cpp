/*
 * Converts fault settings between "key = value" lines and a FaultPlan. parseFaultLine picks a
 * branch by key, checks the value with the small parsers above it and only then changes the plan.
 * formatFaultPlan writes a plan back in the same form, and describeFaultPlan joins those lines
 * into one, so a new kind of fault needs both its parsing and its text here.
 */
#include "sim/air/fault_plan.h"

#include <charconv>
#include <cstdio>

#include "sim/air/scenario_text.h"

namespace sim::air {

namespace {

using forms::parseNumber;
using forms::parseTime;
using forms::trim;

constexpr std::string_view kFaultNames[] = {"drop", "delay", "duplicate", "reorder", "corrupt"};
// The names are indexed by MessageFault, in both directions. The assertion catches a missing name
// but not a wrong order.
static_assert(std::size(kFaultNames) == static_cast<size_t>(MessageFault::Count));

struct EndpointName {
    std::string_view name;
    uint8_t endpoint;
};
constexpr EndpointName kEndpoints[] = {
    {"bulk-out", kBulkOut}, {"bulk-in", kBulkIn}, {"interrupt", kInterrupt}};

std::string_view endpointName(uint8_t endpoint) {
    for (const auto& e : kEndpoints)
        if (e.endpoint == endpoint) return e.name;
    return "?";
}

// "30%" or "0.3", 0 to 1; a tiny rate is written back as "6.9e-13%", so the
// exponent form reads too.
std::optional<double> parseRate(std::string_view s) {
    // The number must use up the whole text, so "30%" gives 30 / 100 = 0.3, while "30x%" and a
    // lone "%" are refused. The range test is written as a negation so that it refuses NaN as
    // well, which from_chars can read.
    s = trim(s);
    double scale = 1;
    if (!s.empty() && s.back() == '%') {
        s.remove_suffix(1);
        scale = 100;
    }
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    v /= scale;
    if (!(v >= 0 && v <= 1)) return std::nullopt;
    return v;
}

std::string rateText(double p) {
    char buf[32];
    // %g keeps six significant digits, so a rate with more is rounded in the text; 0.3 becomes
    // "30%".
    std::snprintf(buf, sizeof buf, "%g%%", p * 100);
    return buf;
}

std::string timeText(sched::Nanos t) {
    // Whole seconds get the short form: 20 s gives "20s" and 1500 ms gives "1500ms". Anything
    // below a millisecond is dropped.
    if (t % sched::seconds(1) == 0) return std::to_string(t / sched::seconds(1)) + "s";
    return std::to_string(t / sched::ms(1)) + "ms";
}

// "<first> <rest>" split at the first blank.
std::pair<std::string_view, std::string_view> splitWord(std::string_view v) {
    // Both parts are views into the caller's text, which must outlive them. Further blanks between
    // the words are trimmed, and a single word leaves the second part empty.
    v = trim(v);
    const size_t sp = v.find_first_of(" \t");
    if (sp == std::string_view::npos) return {v, {}};
    return {v.substr(0, sp), trim(v.substr(sp + 1))};
}

std::string timedText(const TimedFault& t) {
    switch (t.kind) {
        case TimedFault::Kind::Stall:
            return "stall = " + std::string(endpointName(t.endpoint)) + " " + timeText(t.at);
        case TimedFault::Kind::Halt:
            return "halt = " + std::string(endpointName(t.endpoint)) + " " + timeText(t.at);
        case TimedFault::Kind::Silent:
            return "silent = " + timeText(t.at);
        case TimedFault::Kind::Unplug:
            return "unplug = " + timeText(t.at);
    }
    return {};
}

std::optional<std::string> addTimed(FaultPlan& plan, TimedFault t) {
    // Checked before the push, so a full plan stays as it was and the line is reported as an
    // error.
    if (plan.timed.size() >= kMaxTimedFaults) return std::string("too many timed faults");
    plan.timed.push_back(t);
    return std::nullopt;
}

}  // namespace

std::optional<Direction> parseDirection(std::string_view name) {
    if (name == "out") return Direction::Out;
    if (name == "in") return Direction::In;
    return std::nullopt;
}

std::optional<MessageFault> parseMessageFault(std::string_view name) {
    for (size_t i = 0; i < std::size(kFaultNames); ++i)
        if (kFaultNames[i] == name) return static_cast<MessageFault>(i);
    return std::nullopt;
}

std::string_view messageFaultName(MessageFault f) {
    const auto i = static_cast<size_t>(f);
    // Count and values beyond it have no name and give "?".
    return i < std::size(kFaultNames) ? kFaultNames[i] : "?";
}

// Returns nothing on success and the error text otherwise; a refused line leaves the plan
// unchanged. A repeated adapter, seed or delay-by replaces the earlier value, while message faults
// and timed faults add up.
std::optional<std::string> parseFaultLine(std::string_view key, std::string_view value,
                                          FaultPlan& plan) {
    if (key == "adapter") {
        auto n = parseNumber<int>(value, 1, kMaxFaultAdapter);
        if (!n) return "adapter must be 1 to " + std::to_string(kMaxFaultAdapter);
        plan.adapter = *n;
        return std::nullopt;
    }
    if (key == "seed") {
        auto n = parseNumber<uint64_t>(value, 0, UINT64_MAX);
        if (!n) return std::string("seed must be a number");
        plan.seed = *n;
        return std::nullopt;
    }
    if (key == "delay-by") {
        auto t = parseTime(trim(value));
        if (!t || *t > sched::seconds(60))
            return std::string("delay-by must be a time of at most 60s");
        plan.delayBy = *t;
        return std::nullopt;
    }
    if (auto fault = parseMessageFault(key)) {
        const auto [rateWord, directionWord] = splitWord(value);
        const auto rate = parseRate(rateWord);
        if (!rate) return std::string(key) + " needs a rate of 0% to 100% (or 0 to 1)";
        const std::string_view d = directionWord.empty() ? std::string_view("both") : directionWord;
        if (d != "both" && !parseDirection(d))
            return std::string(key) + "'s direction must be in, out or both";
        // "Both" is stored as two rates, so "drop = 30%" adds one of 0.3 for Out and one for In,
        // and formatFaultPlan later writes two lines for it.
        for (Direction dir : {Direction::Out, Direction::In})
            if (d == "both" || parseDirection(d) == dir) plan.rates.push_back({*fault, dir, *rate});
        return std::nullopt;
    }
    if (key == "stall" || key == "halt") {
        const auto [pipe, when] = splitWord(value);
        TimedFault t;
        t.kind = key == "stall" ? TimedFault::Kind::Stall : TimedFault::Kind::Halt;
        bool known = false;
        for (const auto& e : kEndpoints)
            if (e.name == pipe) {
                t.endpoint = e.endpoint;
                known = true;
            }
        // Without this check an unknown pipe name would leave endpoint at 0, which is none of the
        // known pipes.
        if (!known) return std::string(key) + " names bulk-out, bulk-in or interrupt";
        const auto at = parseTime(when);
        if (!at) return std::string(key) + " needs the time it begins";
        t.at = *at;
        return addTimed(plan, t);
    }
    if (key == "silent" || key == "unplug") {
        const auto at = parseTime(trim(value));
        if (!at) return std::string(key) + " needs the time it begins";
        // These two concern the whole adapter, so the endpoint stays 0 and the text form leaves it
        // out.
        return addTimed(
            plan, {key == "silent" ? TimedFault::Kind::Silent : TimedFault::Kind::Unplug, *at, 0});
    }
    return "unknown key '" + std::string(key) + "'";
}

std::string formatFaultPlan(const FaultPlan& plan) {
    std::string out;
    // Settings left at their defaults give no line. The seed is optional rather than zero by
    // default, so a seed of 0 that was set is still written.
    if (plan.adapter) out += "adapter = " + std::to_string(plan.adapter) + "\n";
    if (plan.seed) out += "seed = " + std::to_string(*plan.seed) + "\n";
    for (const FaultRate& r : plan.rates)
        out += std::string(messageFaultName(r.fault)) + " = " + rateText(r.probability) + " " +
               (r.direction == Direction::Out ? "out" : "in") + "\n";
    if (plan.delayBy) out += "delay-by = " + timeText(*plan.delayBy) + "\n";
    for (const TimedFault& t : plan.timed) out += timedText(t) + "\n";
    return out;
}

std::string describeFaultPlan(const FaultPlan& plan) {
    std::string out =
        plan.adapter ? "adapter " + std::to_string(plan.adapter) : std::string("every adapter");
    out += ":";
    std::string lines = formatFaultPlan(plan);
    bool first = true;
    for (size_t at = 0; at < lines.size();) {
        // Always finds a line feed, since formatFaultPlan ends each line with one.
        const size_t nl = lines.find('\n', at);
        const std::string_view l(lines.data() + at, nl - at);
        at = nl + 1;
        // The adapter already stands at the head of the text. A plan for adapter 1 with seed 3 and
        // a 30% outward drop reads "adapter 1: seed = 3, drop = 30% out".
        if (l.starts_with("adapter =")) continue;
        out += first ? " " : ", ";
        first = false;
        out += l;
    }
    // Still set when the plan gave no lines, or only the adapter's.
    if (first) out += " nothing";
    return out;
}

}  // namespace sim::air

/*
 * Turns the key = value lines of one [modem] section into a ModemSetup, and a ModemSetup back into
 * such lines. The scenario parser calls parseModemLine once per line, with key and value already
 * split and trimmed, and passes the same setup until another section begins. An empty result means
 * the value was stored; a returned text is the problem, to which the caller adds the line number.
 */
#include "sim/air/modem_section.h"

#include <iterator>
#include <sstream>

#include "sim/air/scenario_text.h"

namespace sim::air {

std::optional<ModemMisbehaviour> parseMisbehaviour(std::string_view name) {
    // The position in kMisbehaviourNames is the enum's value, so both lists must keep the same
    // order: "short" at index 3 becomes Short.
    for (size_t i = 0; i < std::size(kMisbehaviourNames); ++i)
        if (name == kMisbehaviourNames[i]) return static_cast<ModemMisbehaviour>(i);
    return std::nullopt;
}

const char* misbehaviourName(ModemMisbehaviour m) {
    return kMisbehaviourNames[static_cast<size_t>(m)];
}

std::optional<std::string> parseModemLine(std::string_view key, std::string_view value,
                                          ModemSetup& modem) {
    using forms::parseNumber;
    auto text = [&](std::string& out, size_t limit) -> std::optional<std::string> {
        if (value.empty() || value.size() > limit)
            return std::string(key) + " must be 1 to " + std::to_string(limit) + " bytes";
        out.assign(value);
        return std::nullopt;
    };
    auto time = [&](sched::Nanos& out) -> std::optional<std::string> {
        auto t = forms::parseTime(value);
        if (!t) return std::string(key) + " must be a time (\"2s\", \"500ms\")";
        out = *t;
        return std::nullopt;
    };
    if (key == "name") return text(modem.name, kModemNameBytes);
    if (key == "model") return text(modem.model, kModemModelBytes);
    if (key == "address") {
        auto n = parseNumber<uint8_t>(value, 1, 254);
        if (!n) return "address must be a host number 1 to 254";
        modem.host = *n;
        return std::nullopt;
    }
    if (key == "speed") {
        auto n = parseNumber<uint32_t>(value, 0, 2147483647u);
        if (!n) return "speed must be 0 to 2147483647";
        modem.speed = *n;
        return std::nullopt;
    }
    if (key == "dial-time") return time(modem.dialTime);
    if (key == "connect-time") return time(modem.connectTime);
    if (key == "hangup-time") return time(modem.hangupTime);
    if (key == "misbehave") {
        auto m = parseMisbehaviour(value);
        if (!m) return "unknown misbehaviour '" + std::string(value) + "'";
        modem.misbehave = *m;
        return std::nullopt;
    }
    return "unknown key '" + std::string(key) + "'";
}

std::string formatModem(const ModemSetup& m) {
    std::ostringstream o;
    // The host is widened to int because a uint8_t would be streamed as a character. Parsed times
    // are whole milliseconds, so the divisions lose nothing.
    o << "name = " << m.name << "\nmodel = " << m.model << "\naddress = " << int{m.host}
      << "\nspeed = " << m.speed << "\ndial-time = " << m.dialTime / sched::ms(1)
      << "ms\nconnect-time = " << m.connectTime / sched::ms(1)
      << "ms\nhangup-time = " << m.hangupTime / sched::ms(1) << "ms\n";
    // Left out for None, which is also the default when the key is absent.
    if (m.misbehave != ModemMisbehaviour::None)
        o << "misbehave = " << misbehaviourName(m.misbehave) << "\n";
    return o.str();
}

}  // namespace sim::air

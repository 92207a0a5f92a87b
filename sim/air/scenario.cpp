/*
 * Converts a machine's radio scenario between its text form and the Scenario structure, and loads
 * and saves the file that holds it. parseScenario feeds a Parser line by line: a section header
 * other than [timeline] adds an element to its list, and the key lines after it fill that last
 * element through the section's own reader. After the last line, finish checks what needs the
 * whole text, such as timeline targets. The first problem ends the parse and is returned in place
 * of a scenario. loadScenario checks the file's kind and size before parsing it.
 */
#include "sim/air/scenario.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/whole_file.h"
#include "sim/air/scenario_text.h"

namespace sim::air {

namespace {

using forms::parseNumber;
using forms::parseTime;
using forms::trim;

// Gives 0 to 15, or -1 for any other character, so callers test both digits for a negative value
// before combining them.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<uint8_t>> parseHex(std::string_view s) {
    // Two digits make one byte, so an odd count is refused. Empty text gives an empty vector, not
    // a failure; the caller's check of the key length refuses that.
    if (s.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit is the high half: "7F" gives 7 << 4 | 15, which is 127.
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

std::optional<std::array<uint8_t, 4>> parseIpv4(std::string_view s) {
    std::array<uint8_t, 4> ip{};
    for (size_t i = 0; i < 4; ++i) {
        // The first three parts end at a dot and the fourth takes all that is left, so "1.2.3.4.5"
        // leaves "4.5", which fails as a number.
        const size_t dot = i < 3 ? s.find('.') : s.size();
        if (dot == std::string_view::npos) return std::nullopt;
        auto v = parseNumber<uint8_t>(s.substr(0, dot), 0, 255);
        if (!v) return std::nullopt;
        ip[i] = *v;
        s = i < 3 ? s.substr(dot + 1) : std::string_view{};
    }
    return ip;
}

bool textField(std::string_view v, std::string& out) {
    if (v.size() > 32) return false;
    out.assign(v);
    return true;
}

enum class Section { None, AccessPoint, Station, Timeline, Faults, Modem };

constexpr const char* kRateError = "rate must be 10, 20, 50, 55, 80 or 110";

// Holds the scenario built so far, the section the next key belongs to and the first error. Its
// methods return false once error is set, and parsing must stop there, since the scenario is then
// only partly filled.
struct Parser {
    Scenario s;
    Section section = Section::None;
    std::string error;
    size_t line = 0;

    bool fail(const std::string& what) {
        error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Reads the keys that access points and stations share. Two answers come back: the return
    // value is false only for a bad value, and handled tells whether the key was one of these.
    // Callers test the return value first, then handled, and only then try their own keys.
    bool common(std::string_view key, std::string_view v, std::string& name, std::string& ssid,
                uint16_t& channel, uint8_t& signal, uint8_t& noise, Answering& answering,
                bool& handled) {
        handled = true;
        if (key == "reply-loss") {
            auto n = parseNumber<uint16_t>(v, 0, 65535);
            // The comma expression stores the number and yields true, so a valid 0 is not taken
            // for a failure; fail runs only when no number was parsed.
            return (n && (answering.replyLoss = *n, true)) || fail("reply-loss must be 0 to 65535");
        }
        if (key == "rate") {
            auto n = parseNumber<uint8_t>(v, 0, 255);
            return (n && validRate(*n) && (answering.rate = *n, true)) || fail(kRateError);
        }
        if (key == "heard-signal" || key == "heard-noise") {
            auto n = parseNumber<uint8_t>(v, 0, 255);
            if (!n) return fail(std::string(key) + " must be 0 to 255");
            (key == "heard-signal" ? answering.heardSignal : answering.heardNoise) = *n;
            return true;
        }
        if (key == "name") return textField(v, name) || fail("name longer than 32 bytes");
        if (key == "ssid") return textField(v, ssid) || fail("ssid longer than 32 bytes");
        if (key == "channel") {
            auto c = parseNumber<uint16_t>(v, 1, 14);
            return (c && (channel = *c, true)) || fail("channel must be 1 to 14");
        }
        if (key == "signal" || key == "noise") {
            auto n = parseNumber<uint8_t>(v, 0, 255);
            if (!n) return fail(std::string(key) + " must be 0 to 255");
            (key == "signal" ? signal : noise) = *n;
            return true;
        }
        handled = false;
        return true;
    }

    bool accessPointKey(std::string_view key, std::string_view v) {
        AccessPoint& ap = s.accessPoints.back();
        bool handled = false;
        if (!common(key, v, ap.name, ap.ssid, ap.channel, ap.signal, ap.noise, ap, handled))
            return false;
        if (handled) return true;
        if (key == "bssid") {
            auto m = parseMac(v);
            return (m && (ap.bssid = *m, true)) || fail("bad bssid");
        }
        if (key == "beacon-interval") {
            auto n = parseNumber<uint16_t>(v, 1, 65535);
            return (n && (ap.beaconInterval = *n, true)) ||
                   fail("beacon-interval must be 1 to 65535");
        }
        if (key == "capability") {
            auto n = parseNumber<uint16_t>(v, 0, 65535);
            return (n && (ap.capability = *n, true)) || fail("bad capability");
        }
        if (key == "key") {
            const size_t colon = v.find(':');
            if (colon == std::string_view::npos) return fail("key must be index:hex");
            auto idx = parseNumber<uint8_t>(v.substr(0, colon), 0, 3);
            auto bytes = parseHex(trim(v.substr(colon + 1)));
            // The size is tested after the parse result, since there are no bytes to measure when
            // the hex was bad. "0:0102030405" passes with index 0 and 5 bytes; a 6-byte key fails.
            if (!idx || !bytes || (bytes->size() != 5 && bytes->size() != 13))
                return fail("key must be an index 0 to 3 and 5 or 13 bytes in hex");
            ap.key = WepKey{*idx, *bytes};
            return true;
        }
        if (key == "host") {
            auto ip = parseIpv4(v);
            return (ip && (ap.host = *ip, true)) || fail("bad host address");
        }
        if (key == "station-list") {
            // Without a space sp is npos, so substr takes the whole value as the address and the
            // name stays empty. Otherwise everything after the first space is the name, which may
            // itself contain spaces.
            const size_t sp = v.find(' ');
            auto m = parseMac(v.substr(0, sp));
            std::string name(sp == std::string_view::npos ? std::string_view{}
                                                          : trim(v.substr(sp + 1)));
            if (!m || name.size() > 32) return fail("station-list must be an address and a name");
            if (ap.stationList.size() >= 35) return fail("too many station-list entries");
            ap.stationList.push_back({*m, name});
            return true;
        }
        return fail("unknown key '" + std::string(key) + "'");
    }

    bool stationKey(std::string_view key, std::string_view v) {
        Station& st = s.stations.back();
        bool handled = false;
        if (!common(key, v, st.name, st.ssid, st.channel, st.signal, st.noise, st, handled))
            return false;
        if (handled) return true;
        if (key == "mac") {
            auto m = parseMac(v);
            return (m && (st.mac = *m, true)) || fail("bad mac");
        }
        return fail("unknown key '" + std::string(key) + "'");
    }

    // Splits at the first two spaces, so a target cannot contain one. For "30s Tarnet-AP-1
    // signal=60" a is 3 and b is 15, which gives the time "30s", the 11-byte target and the change
    // "signal=60". The target is not looked up here, because its section may come later in the
    // text; finish does that.
    bool timelineLine(std::string_view l) {
        const size_t a = l.find(' ');
        const size_t b = a == std::string_view::npos ? a : l.find(' ', a + 1);
        if (b == std::string_view::npos) return fail("timeline lines are '<time> <name> <change>'");
        Event e;
        auto t = parseTime(l.substr(0, a));
        if (!t) return fail("bad time");
        e.at = *t;
        e.target.assign(l.substr(a + 1, b - a - 1));
        const std::string_view change = trim(l.substr(b + 1));
        if (change == "out-of-range") {
            e.kind = Event::Kind::OutOfRange;
        } else if (change == "in-range") {
            e.kind = Event::Kind::InRange;
        } else if (change.starts_with("signal=") || change.starts_with("noise=")) {
            const bool sig = change.starts_with("signal=");
            // 7 and 6 are the lengths of "signal=" and "noise=", so just the number is left to
            // parse; 5 and 11 below do the same for "rate=" and "reply-loss=".
            auto v = parseNumber<uint8_t>(change.substr(sig ? 7 : 6), 0, 255);
            if (!v) return fail("level must be 0 to 255");
            e.kind = sig ? Event::Kind::Signal : Event::Kind::Noise;
            e.value = *v;
        } else if (change.starts_with("rate=")) {
            auto v = parseNumber<uint8_t>(change.substr(5), 0, 255);
            if (!v || !validRate(*v)) return fail(kRateError);
            e.kind = Event::Kind::Rate;
            e.value = *v;
        } else if (change.starts_with("reply-loss=")) {
            auto v = parseNumber<uint16_t>(change.substr(11), 0, 65535);
            if (!v) return fail("reply-loss must be 0 to 65535");
            e.kind = Event::Kind::ReplyLoss;
            e.value = *v;
        } else {
            return fail("unknown change '" + std::string(change) + "'");
        }
        if (s.timeline.size() >= kMaxEvents) return fail("too many timeline events");
        s.timeline.push_back(std::move(e));
        return true;
    }

    bool parseLine(std::string_view l) {
        // Cuts at the first '#' wherever it stands, so no name or value can contain that
        // character. A line left empty is skipped but still counts in the line numbers.
        if (const size_t hash = l.find('#'); hash != std::string_view::npos) l = l.substr(0, hash);
        l = trim(l);
        if (l.empty()) return true;
        if (l.front() == '[') {
            if (l == "[access-point]") {
                // The limit is tested before the list grows, and the section is set together with
                // the new element, so back() in the key readers is the section just opened.
                if (s.accessPoints.size() >= kMaxNodes) return fail("too many access points");
                section = Section::AccessPoint;
                s.accessPoints.emplace_back();
            } else if (l == "[station]") {
                if (s.stations.size() >= kMaxNodes) return fail("too many stations");
                section = Section::Station;
                s.stations.emplace_back();
            } else if (l == "[timeline]") {
                // No element is added here: a second [timeline] header goes on with the same list.
                section = Section::Timeline;
            } else if (l == "[modem]") {
                if (s.modems.size() >= kMaxModems) return fail("too many modems");
                section = Section::Modem;
                s.modems.emplace_back();
            } else if (l == "[faults]") {
                if (s.faults.size() >= kMaxFaultPlans) return fail("too many [faults] sections");
                section = Section::Faults;
                s.faults.emplace_back();
            } else {
                return fail("unknown section " + std::string(l));
            }
            return true;
        }
        // Timeline lines must be taken before the search for '=', because "signal=60" contains one
        // without being a key and value.
        if (section == Section::Timeline) return timelineLine(l);
        const size_t eq = l.find('=');
        if (eq == std::string_view::npos) return fail("expected key = value");
        const std::string_view key = trim(l.substr(0, eq)), value = trim(l.substr(eq + 1));
        if (section == Section::AccessPoint) return accessPointKey(key, value);
        if (section == Section::Station) return stationKey(key, value);
        if (section == Section::Modem) {
            if (auto problem = parseModemLine(key, value, s.modems.back())) return fail(*problem);
            return true;
        }
        if (section == Section::Faults) {
            if (auto problem = parseFaultLine(key, value, s.faults.back())) return fail(*problem);
            return true;
        }
        return fail("key outside a section");
    }

    // Checks that need the whole scenario, made once after the last line. The errors are set
    // directly, not through fail, because they do not belong to the line read last.
    bool finish() {
        for (size_t i = 0; i < s.modems.size(); ++i) {
            if (s.modems[i].name.empty()) {
                error = "a [modem] without a name";
                return false;
            }
            // Compares each modem with the earlier ones. The host defaults to 1, so two modems
            // without an address line collide here as well.
            for (size_t j = 0; j < i; ++j) {
                if (s.modems[j].host == s.modems[i].host) {
                    error = "two modems at address " + std::to_string(s.modems[i].host);
                    return false;
                }
            }
        }
        // Only access point and station names count, so an event naming just a modem is refused.
        // Where several nodes share the name, one match is enough.
        for (const auto& e : s.timeline) {
            bool found = false;
            for (auto& ap : s.accessPoints) found |= ap.name == e.target;
            for (auto& st : s.stations) found |= st.name == e.target;
            if (!found) {
                error = "timeline names unknown '" + e.target + "'";
                return false;
            }
        }
        return true;
    }
};

// Only what differs from the defaults, so plain files stay plain.
std::string formatAnswering(const Answering& a) {
    std::string out;
    if (a.replyLoss) out += "reply-loss = " + std::to_string(a.replyLoss) + "\n";
    if (a.rate != kDefaultRate) out += "rate = " + std::to_string(a.rate) + "\n";
    // Tests presence, not value: a heard level of 0 is written, while an absent one is left out.
    if (a.heardSignal) out += "heard-signal = " + std::to_string(*a.heardSignal) + "\n";
    if (a.heardNoise) out += "heard-noise = " + std::to_string(*a.heardNoise) + "\n";
    return out;
}

}  // namespace

std::optional<MacAddress> parseMac(std::string_view text) {
    text = trim(text);
    if (text.size() != 17) return std::nullopt;
    MacAddress m{};
    for (size_t i = 0; i < 6; ++i) {
        // Six digit pairs and five separators make the 17 characters, with separators at 2, 5, 8,
        // 11 and 14. The last pair has none after it, so i = 5 must skip this test or it would
        // read past the end.
        if (i < 5 && text[i * 3 + 2] != ':' && text[i * 3 + 2] != '-') return std::nullopt;
        const int hi = hexDigit(text[i * 3]), lo = hexDigit(text[i * 3 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        m[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return m;
}

bool validRate(uint16_t code) {
    for (uint16_t known : {10, 20, 50, 55, 80, 110})
        if (code == known) return true;
    return false;
}

std::string formatMac(const MacAddress& mac) {
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return buf;
}

ParseResult parseScenario(std::string_view text) {
    Parser p;
    while (!text.empty()) {
        ++p.line;
        const size_t nl = text.find('\n');
        const std::string_view l = text.substr(0, nl);
        // A last line without a newline must empty text explicitly: nl + 1 would wrap to 0, and
        // the loop would read the same line forever.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        if (!p.parseLine(l)) return {std::nullopt, p.error};
    }
    if (!p.finish()) return {std::nullopt, p.error};
    return {std::move(p.s), {}};
}

// Writes the sections with the keys parseScenario reads. inRange is left out because the text has
// no key for it. The timeline comes last but could stand anywhere, as its targets are checked
// after the whole text is read.
std::string formatScenario(const Scenario& s) {
    std::ostringstream o;
    char buf[64];
    for (const auto& ap : s.accessPoints) {
        o << "[access-point]\nname = " << ap.name << "\nbssid = " << formatMac(ap.bssid)
          << "\nssid = " << ap.ssid << "\nchannel = " << ap.channel
          << "\nsignal = " << int{ap.signal} << "\nnoise = " << int{ap.noise}
          << "\nbeacon-interval = " << ap.beaconInterval;
        // The leading newline ends the beacon-interval line. The hexadecimal form reads back
        // because parseNumber accepts 0x.
        std::snprintf(buf, sizeof buf, "\ncapability = 0x%04X\n", ap.capability);
        o << buf;
        if (ap.key) {
            o << "key = " << int{ap.key->index} << ":";
            for (uint8_t b : ap.key->bytes) {
                std::snprintf(buf, sizeof buf, "%02X", b);
                o << buf;
            }
            o << "\n";
        }
        if (ap.host)
            o << "host = " << int{(*ap.host)[0]} << "." << int{(*ap.host)[1]} << "."
              << int{(*ap.host)[2]} << "." << int{(*ap.host)[3]} << "\n";
        for (const auto& e : ap.stationList)
            o << "station-list = " << formatMac(e.mac) << " " << e.name << "\n";
        o << formatAnswering(ap) << "\n";
    }
    for (const auto& st : s.stations) {
        o << "[station]\nname = " << st.name << "\nmac = " << formatMac(st.mac)
          << "\nssid = " << st.ssid << "\nchannel = " << st.channel
          << "\nsignal = " << int{st.signal} << "\nnoise = " << int{st.noise} << "\n";
        o << formatAnswering(st) << "\n";
    }
    for (const auto& m : s.modems) o << "[modem]\n" << formatModem(m) << "\n";
    for (const auto& f : s.faults) o << "[faults]\n" << formatFaultPlan(f) << "\n";
    if (!s.timeline.empty()) {
        o << "[timeline]\n";
        for (const auto& e : s.timeline) {
            o << e.at / sched::ms(1) << "ms " << e.target << " ";
            switch (e.kind) {
                case Event::Kind::Signal:
                    o << "signal=" << int{e.value};
                    break;
                case Event::Kind::Noise:
                    o << "noise=" << int{e.value};
                    break;
                case Event::Kind::OutOfRange:
                    o << "out-of-range";
                    break;
                case Event::Kind::InRange:
                    o << "in-range";
                    break;
                case Event::Kind::Rate:
                    o << "rate=" << e.value;
                    break;
                case Event::Kind::ReplyLoss:
                    o << "reply-loss=" << e.value;
                    break;
            }
            o << "\n";
        }
    }
    return o.str();
}

Scenario defaultScenario() {
    Scenario s;
    AccessPoint a;
    a.name = "Tarnet-AP-1";
    a.bssid = {0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01};
    a.ssid = "tarnet";
    a.channel = 3;
    a.signal = 120;
    a.noise = 45;
    a.host = std::array<uint8_t, 4>{192, 168, 0, 1};
    a.stationList = {{{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x02}, "Tarnet-AP-2"}};
    s.accessPoints.push_back(a);
    AccessPoint b;
    b.name = "Tarnet-AP-2";
    b.bssid = {0x02, 0x54, 0x4E, 0xAA, 0x00, 0x02};
    b.ssid = "tarnet-office";
    b.channel = 11;
    b.signal = 95;
    b.noise = 48;
    // 0x0011 includes the privacy bit 0x0010, so this access point needs the key set next; the
    // first one keeps the default 0x0001 and needs none.
    b.capability = 0x0011;
    b.key = WepKey{0, {0x01, 0x02, 0x03, 0x04, 0x05}};
    s.accessPoints.push_back(b);
    return s;
}

ParseResult loadScenario(const std::filesystem::path& machineDir) {
    namespace fs = std::filesystem;
    const fs::path path = machineDir / kScenarioFile;
    // Only a regular file is read, and only one of a sane size: a device, a
    // pipe or a folder under the name would never end, or be no air at all.
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return {std::nullopt, "no scenario file"};
    if (fs::is_directory(st)) return {std::nullopt, "is a folder, not a scenario file"};
    if (!fs::is_regular_file(st))
        return {std::nullopt, "is not a regular file (a device, pipe or socket)"};
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return {std::nullopt, "cannot read the scenario file: " + ec.message()};
    if (size > kMaxScenarioBytes) return {std::nullopt, "scenario file too large (over 1 MiB)"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, "cannot read the scenario file"};
    // Read no more than the limit, even if the file grew since it was measured.
    std::string text(kMaxScenarioBytes + 1, '\0');
    // A file shorter than the buffer sets the stream's end and fail flags here, which is expected;
    // gcount gives the number of bytes really read.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScenarioBytes)
        return {std::nullopt, "scenario file too large (over 1 MiB)"};
    return parseScenario(text);
}

bool writeDefaultScenario(const std::filesystem::path& machineDir) {
    return writeScenario(machineDir, defaultScenario());
}

bool writeScenario(const std::filesystem::path& machineDir, const Scenario& scenario) {
    // The heading line starts with '#', so parseLine skips it when the file is read back.
    return base::writeWholeFile(
        machineDir / kScenarioFile,
        "# The radio scenario of this machine: access points and stations in the air.\n\n" +
            formatScenario(scenario));
}

}  // namespace sim::air

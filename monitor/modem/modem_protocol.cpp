/*
 * Builds the datagrams for the modem, reads its answers, and converts a list entry to and from its
 * stored bytes. Requests are put together in a byte builder, with numbers that go to the modem in
 * big-endian order. The readers check type and length before they use the data. Text that does not
 * fit its length byte or step limit makes the connect request fail as a whole instead of being
 * cut.
 */
#include "monitor/modem/modem_protocol.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "base/bytes.h"
#include "base/fixed_text.h"

namespace monitor::modem {

namespace {

constexpr size_t kAnswerOffset = 2;  // answer byte n is entry byte n - 2
constexpr size_t kMaxCounted = 255, kMaxStepText = 63, kMaxTimeout = 63;
constexpr uint16_t kItemState = 0x0311, kItemSpeed = 0x0315, kItemText = 0x0317,
                   kFirstCounter = 0x0321, kLastCounter = 0x0326;

// The text ends at the first zero byte or at the end of the field, so a field filled to its last
// byte needs no terminator.
std::string fieldString(std::span<const uint8_t> field) {
    size_t n = 0;
    while (n < field.size() && field[n]) ++n;
    return {reinterpret_cast<const char*>(field.data()), n};
}

// An empty field is speed 0. Text that is too long, negative or not a number throughout gives
// nothing: "96x" fails because the parser stops before the x.
std::optional<int> readSpeed(std::span<const uint8_t> data) {
    const std::string text = fieldString(data);
    if (text.size() > kSpeedDigits) return std::nullopt;
    if (text.empty()) return 0;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

// One count byte and the text.
bool counted(bytes::Builder& out, std::string_view text) {
    if (text.size() > kMaxCounted) return false;
    out.u8(static_cast<uint8_t>(text.size()));
    out.text(text);
    return true;
}

// Drops everything but digits, so "0-89 12" becomes "08912".
std::string digitsOf(std::string_view text) {
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// An item: its id, the length of what follows, the body.
bool item(bytes::Builder& out, uint8_t id, const std::vector<uint8_t>& body) {
    // The length has one byte, so a longer body is refused before anything is written to out.
    if (body.size() > kMaxCounted) return false;
    out.u8(id);
    out.u8(static_cast<uint8_t>(body.size()));
    out.put(body);
    return true;
}

void replaceAll(std::string& s, std::string_view what, std::string_view with) {
    // The search goes on behind the inserted text. A replacement that contains the searched text
    // is therefore not replaced again, and the loop ends.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// Blanks at both ends are ignored and an empty text is 0. " 30 " gives 30, while "64" is above the
// limit and gives nothing.
std::optional<uint8_t> timeoutOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return 0;
    unsigned v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v > kMaxTimeout)
        return std::nullopt;
    return static_cast<uint8_t>(v);
}

}  // namespace

uint32_t ModemEntry::address() const {
    bytes::Reader r(std::span<const uint8_t>(answer).subspan(kAddressAt, 4));
    return r.u32be();
}

std::string ModemEntry::name() const {
    return fieldString(std::span<const uint8_t>(answer).subspan(kNameAt, kNameBytes));
}

std::string ModemEntry::model() const {
    return fieldString(std::span<const uint8_t>(answer).subspan(kModelAt, kModelBytes));
}

// The order here is the file format and must match fromBytes: the answer, two zero bytes, then
// answered, kind and time.
std::array<uint8_t, ModemEntry::kBytes> ModemEntry::bytes() const {
    std::array<uint8_t, kBytes> out{};
    bytes::Writer w(out);
    w.put(answer);
    w.zeros(2);
    w.u32(static_cast<uint32_t>(answered));
    w.u32(static_cast<uint32_t>(kind));
    w.u32(static_cast<uint32_t>(time));
    return out;
}

ModemEntry ModemEntry::fromBytes(std::span<const uint8_t, kBytes> in) {
    ModemEntry e;
    bytes::Reader r(in);
    r.copy(e.answer);
    r.skip(2);
    e.answered = static_cast<int32_t>(r.u32());
    e.kind = static_cast<int32_t>(r.u32());
    e.time = static_cast<int32_t>(r.u32());
    return e;
}

std::vector<uint8_t> DiscoveryRequest() {
    std::vector<uint8_t> d(kDiscoveryBytes, 0);
    d[0] = kTypeDiscovery;
    return d;
}

std::vector<uint8_t> StatusRequest() {
    bytes::Builder b;
    b.u8(kTypeStatus);
    b.u8(1);
    for (uint16_t id : {kItemState, kItemSpeed, kItemText, uint16_t{0x0320}}) b.u16be(id);
    return b.take();
}

std::vector<uint8_t> DisconnectRequest() {
    return {kTypeDisconnect};
}

std::optional<ModemEntry> ReadDiscoveryAnswer(std::span<const uint8_t> datagram, uint32_t sender,
                                              int32_t now) {
    if (datagram.size() < kDiscoveryBytes || datagram[0] != kTypeDiscovery || datagram[1] != 1)
        return std::nullopt;
    ModemEntry e;
    std::memcpy(e.answer.data(), datagram.data() + kAnswerOffset, ModemEntry::kAnswerBytes);
    // A host may only speak for itself.
    if (e.address() != sender) return std::nullopt;
    e.answered = 1;
    e.kind = e.model() == kModelHb4100 ? kKindHb4100 : kKindOther;
    e.time = now;
    return e;
}

// After two leading bytes come items: a length, an id and the data, where the length counts the id
// and data but not itself. The bytes 00 03 03 11 04 are length 3, id 0x0311 and one data byte, so
// the state is 4 and the next item starts 5 bytes on.
std::optional<StatusItems> ReadStatusAnswer(std::span<const uint8_t> datagram) {
    if (datagram.size() <= 2 || datagram[0] != kTypeStatus || datagram[1] != 2) return std::nullopt;
    StatusItems items;
    size_t at = 2;
    // The checks below keep at within the datagram, so this unsigned difference cannot wrap.
    while (datagram.size() - at > 2) {
        bytes::Reader r(datagram.subspan(at));
        const uint16_t length = r.u16be();
        const uint16_t id = r.u16be();
        // A length below 2 would wrap in the subtraction that follows. A broken item ends the
        // reading, and the items before it are kept.
        if (!r.ok() || length < 2 || size_t{length} - 2 > r.remaining()) break;
        const std::span<const uint8_t> data = r.take(length - 2u);
        if (id == kItemState && !data.empty()) {
            items.state = data[0] >= 1 && data[0] <= 5 ? data[0] : 0;
        } else if (id == kItemSpeed) {
            // A speed that cannot be read leaves the value in items as it was.
            if (auto v = readSpeed(data)) items.speed = *v;
        } else if (id == kItemText) {
            std::string t = fieldString(data);
            if (t.size() > kStatusTextChars) t.resize(kStatusTextChars);
            items.text = std::move(t);
        } else if (id >= kFirstCounter && id <= kLastCounter && data.size() == 4) {
            bytes::Reader v(data);
            // Ids 0x0321 to 0x0326 go to places 0 to 5.
            items.counters[id - kFirstCounter] = v.u32be();
        }
        at += length + 2u;
    }
    return items;
}

// Each line reads expect,timeout,send. For user "bob" the line "login:,5,<USERNAME>^M" becomes
// 0x86 and "login:", then 0xC5 for the timeout, then 0x44 and "bob" with a newline.
std::optional<std::vector<uint8_t>> EncodeScript(std::string_view scriptText, std::string_view user,
                                                 std::string_view password) {
    bytes::Builder out;
    while (!scriptText.empty()) {
        const size_t nl = scriptText.find('\n');
        std::string_view line = scriptText.substr(0, nl);
        scriptText = nl == std::string_view::npos ? std::string_view{} : scriptText.substr(nl + 1);
        const size_t c1 = line.find(',');
        const std::string_view expect = line.substr(0, c1);
        std::string_view timeout;
        std::string send;
        if (c1 != std::string_view::npos) {
            const std::string_view tail = line.substr(c1 + 1);
            const size_t c2 = tail.find(',');
            timeout = tail.substr(0, c2);
            if (c2 != std::string_view::npos) {
                // The third part runs to the end of the line, so further commas belong to the text
                // to send.
                send.assign(tail.substr(c2 + 1));
                replaceAll(send, "<USERNAME>", user);
                replaceAll(send, "<PASSWORD>", password);
                replaceAll(send, "^M", "\n");
                replaceAll(send, "^m", "\n");
            }
        }
        // Lines without an expect text are skipped before the timeout is checked, so a bad timeout
        // there does not fail the script.
        if (expect.empty()) continue;
        const auto t = timeoutOf(timeout);
        // The limit of 63 keeps the marker bytes apart: expect gives 0x81 to 0xBF, timeout 0xC0 to
        // 0xFF, send 0x40 to 0x7F. The send length is checked after the placeholders are filled
        // in.
        if (!t || expect.size() > kMaxStepText || send.size() > kMaxStepText) return std::nullopt;
        out.u8(static_cast<uint8_t>(0x80 + expect.size()));
        out.text(expect);
        out.u8(static_cast<uint8_t>(*t - 0x40));
        out.u8(static_cast<uint8_t>(0x40 + send.size()));
        out.text(send);
    }
    return out.take();
}

std::optional<std::vector<uint8_t>> EncodeConnect(const ModemDialSettings* settings,
                                                  std::string_view scriptText) {
    bytes::Builder out;
    out.u8(kTypeConnect);
    // Without settings the request is the type byte alone.
    if (!settings) return out.take();
    const ModemDialSettings& s = *settings;
    // Collects the result of each length check; the request is refused at the end if one of them
    // failed.
    bool fits = true;
    const std::string n1 = digitsOf(textOf(s.phone1)), n2 = digitsOf(textOf(s.phone2));
    // The second number goes out only together with a first one.
    if (!n1.empty()) {
        bytes::Builder body;
        fits &= counted(body, n1);
        if (!n2.empty()) fits &= counted(body, n2);
        fits &= item(out, 1, body.data());
    }
    const std::string_view user = textOf(s.user), password = textOf(s.password);
    if (!user.empty()) {
        bytes::Builder body;
        fits &= counted(body, user);
        if (!password.empty()) fits &= counted(body, password);
        for (uint8_t b : {1, 0, 0, 0}) body.u8(b);
        fits &= item(out, 2, body.data());
    }
    // The item is sent even when its flag is off, with zeros in place of the addresses, so its
    // length stays the same.
    auto address = [&](uint8_t id, std::initializer_list<uint32_t> values, bool on) {
        bytes::Builder body;
        for (uint32_t v : values) body.u32be(on ? v : 0);
        fits &= item(out, id, body.data());
    };
    address(6, {s.address}, s.addressFlag == 1);
    address(7, {s.mask}, s.addressFlag == 1);
    address(8, {s.dns1, s.dns2}, s.dnsFlag == 1);
    bytes::Builder steps;
    if (s.scriptFlag == 1 && !textOf(s.scriptPath).empty()) {
        auto encoded = EncodeScript(scriptText, user, password);
        if (!encoded) return std::nullopt;
        steps.put(*encoded);
    }
    // The zero closes the steps. Item 3 is sent without a script too, and its body is then this
    // single byte.
    steps.u8(0);
    fits &= item(out, 3, steps.data());
    out.u8(0);
    // The total size can be judged only here, after the closing zero of the request.
    if (!fits || out.size() > kRequestBytes) return std::nullopt;
    return out.take();
}

}  // namespace monitor::modem

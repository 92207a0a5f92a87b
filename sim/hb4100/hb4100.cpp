/*
 * Plays the modem's end of a small datagram protocol. receive() stores each datagram, picks a
 * check by its first byte, updates the counters and returns at most one answer. Connect and
 * disconnect get no answer: they only set phase_ and since_, and state() works out the progress of
 * the call from those two and the clock whenever it is asked. A status answer therefore shows the
 * state at the moment it is built. The chosen misbehaviour alters or withholds answers but leaves
 * the checking and counting as they are.
 */
#include "sim/hb4100/hb4100.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/bytes.h"

namespace sim::hb4100 {

namespace {

using air::ModemMisbehaviour;

constexpr size_t kDiscoveryBytes = 116, kOverlongBytes = 1600, kMaxConnectBytes = 256;
// The name field runs from 48 up to the model at 84, which is 36 bytes, so a name cut to 35 still
// has a zero after it.
constexpr size_t kAddressAt = 44, kNameAt = 48, kModelAt = 84;
constexpr uint8_t kStatusRequest[] = {0x08, 0x01, 0x03, 0x11, 0x03, 0x15, 0x03, 0x17, 0x03, 0x20};
// Indexed by state(), which returns 1 to 5; entry 0 only fills the gap. A new state needs a text
// here, or statusAnswer() reads past the end.
const char* const kStateText[] = {"", "ready", "dialling", "connecting", "online", "hanging up"};

bool allZero(std::span<const uint8_t> b) {
    return std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
}

// An item of the status answer: length (id and data), id, data.
void statusItem(bytes::Builder& b, uint16_t id, std::span<const uint8_t> data) {
    // The length counts the two id bytes but not itself: one byte of data gives 3, and empty data
    // gives 2.
    b.u16be(static_cast<uint16_t>(data.size() + 2));
    b.u16be(id);
    b.put(data);
}

// The span only points into the string, so the string must outlive its use.
std::span<const uint8_t> textBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// One count byte and that many bytes, all digits when digits is set.
bool countedString(bytes::Reader& r, bool digits) {
    // A count of 0 passes, even with digits set, so callers that need some text test body[0]
    // themselves.
    const uint8_t n = r.u8();
    const auto s = r.take(n);
    if (!r.ok() || (n && s.size() != n)) return false;
    return !digits ||
           std::all_of(s.begin(), s.end(), [](uint8_t c) { return c >= '0' && c <= '9'; });
}

// Each step is an expect byte (top bits 10, 1 to 63 bytes of text after it), a timeout byte (top
// bits 11) and a send byte (top bits 01, 0 to 63 bytes after it); a single 0 ends the script. For
// example 82 61 62 C5 41 0D 00 is one step that expects two bytes and sends one. A body of just 0
// is a script without steps and passes.
bool scriptSteps(std::span<const uint8_t> body) {
    if (body.empty() || body.back() != 0) return false;
    bytes::Reader r(body.first(body.size() - 1));
    while (r.ok() && r.remaining()) {
        const uint8_t expect = r.u8();
        if ((expect & 0xC0) != 0x80 || expect == 0x80 || !r.skip(expect & 0x3F)) return false;
        const uint8_t timeout = r.u8();
        if ((timeout & 0xC0) != 0xC0) return false;
        const uint8_t send = r.u8();
        if ((send & 0xC0) != 0x40 || !r.skip(send & 0x3F)) return false;
    }
    return r.ok();
}

bool itemBody(uint8_t id, std::span<const uint8_t> body) {
    bytes::Reader r(body);
    switch (id) {
        case 1:
            if (!countedString(r, true) || body[0] == 0) return false;
            return r.remaining() == 0 || (countedString(r, true) && r.remaining() == 0);
        case 2: {
            if (body.size() < 5 || !countedString(r, false) || body[0] == 0) return false;
            // The last four bytes are fixed, so anything beyond four left over must be a second
            // string. With 02 61 62 01 63 01 00 00 00, six bytes remain after the first string, so
            // 01 63 is read as the second.
            if (r.remaining() > 4 && !countedString(r, false)) return false;
            const auto tail = r.take(4);
            return r.ok() && r.remaining() == 0 && tail[0] == 1 && allZero(tail.subspan(1));
        }
        case 6:
        case 7:
            return body.size() == 4;
        case 8:
            return body.size() == 8;
        case 3:
            return scriptSteps(body);
        default:
            return false;
    }
}

}  // namespace

Hb4100::Hb4100(air::ModemSetup setup, uint32_t address, Clock now)
    : setup_(std::move(setup)), address_(address), now_(std::move(now)) {}

Hb4100::~Hb4100() = default;

// With a dialTime of 2 s and a connectTime of 3 s, a connect reads as 2 before 2 s, as 3 from 2 s
// and as 4 from 5 s on. phase_ stays HangingUp after hangupTime has passed, which then reads as 1
// just like Idle.
int Hb4100::state() const {
    const sched::Nanos in = now_() - since_;
    switch (phase_) {
        case Phase::Dialling:
            return in < setup_.dialTime ? 2 : in < setup_.dialTime + setup_.connectTime ? 3 : 4;
        case Phase::HangingUp:
            return in < setup_.hangupTime ? 5 : 1;
        default:
            return 1;
    }
}

// d must not be empty; receive() calls this only after seeing a first byte of 7. The type byte
// alone is a valid connect, but 07 00 is not: once there is a list, items 6, 7, 8 and 3 are all
// required.
bool Hb4100::checkConnect(std::span<const uint8_t> d) const {
    if (d.size() == 1) return true;
    if (d.size() > kMaxConnectBytes || d.back() != 0) return false;
    // Items 1 and 2 are optional, 6, 7, 8 and 3 follow in that order, then 0.
    static constexpr uint8_t kOrder[] = {1, 2, 6, 7, 8, 3};
    // at walks the datagram from behind the type byte, next walks kOrder. The bound d.size() - 1
    // keeps the closing 0 out of the items.
    size_t at = 1, next = 0;
    while (at < d.size() - 1) {
        if (d.size() - 1 - at < 2) return false;
        const uint8_t id = d[at], length = d[at + 1];
        if (at + 2 + length > d.size() - 1) return false;
        // next only moves forward, so a repeated or misplaced item fails: a second 6 meets the
        // required 7 here, a second 3 finds the order used up.
        while (next < std::size(kOrder) && kOrder[next] != id) {
            if (kOrder[next] != 1 && kOrder[next] != 2) return false;  // a required item missing
            ++next;
        }
        if (next == std::size(kOrder) || !itemBody(id, d.subspan(at + 2, length))) return false;
        ++next;
        at += 2 + length;
    }
    // A list that ends after item 8 leaves next at 5 of 6 and is refused.
    return next == std::size(kOrder);
}

std::optional<std::vector<uint8_t>> Hb4100::receive(std::span<const uint8_t> d) {
    received_.emplace_back(d.begin(), d.end());
    // An empty datagram counts as type 0 and ends up in the default case as unknown.
    const uint8_t type = d.empty() ? 0 : d[0];
    bool answer = false;
    switch (type) {
        case 1:
            // Unlike the other types, a malformed discovery is still counted as one and answered.
            if (d.size() != kDiscoveryBytes || !allZero(d.subspan(1))) ++violations_.discovery;
            ++counts_.discoveries;
            answer = true;
            break;
        case 8:
            if (d.size() != sizeof kStatusRequest ||
                std::memcmp(d.data(), kStatusRequest, sizeof kStatusRequest) != 0) {
                ++violations_.status;
                return std::nullopt;
            }
            ++counts_.statusRequests;
            return setup_.misbehave == ModemMisbehaviour::Silent ? std::nullopt
                                                                 : std::optional(statusAnswer());
        case 6:
            if (d.size() != 1) {
                ++violations_.disconnect;
                return std::nullopt;
            }
            ++counts_.disconnects;
            // In state 1 or 5 a disconnect is counted but leaves since_ alone, so a repeated one
            // does not prolong the hanging up.
            if (int s = state(); s >= 2 && s <= 4) {
                phase_ = Phase::HangingUp;
                since_ = now_();
            }
            return std::nullopt;
        case 7:
            if (!checkConnect(d)) {
                ++violations_.connect;
                return std::nullopt;
            }
            ++counts_.connects;
            // A connect while dialling, connecting or online is counted but does not start the
            // call over.
            if (int s = state(); s == 1 || s == 5) {
                phase_ = Phase::Dialling;
                since_ = now_();
            }
            return std::nullopt;
        default:
            ++violations_.unknown;
            return std::nullopt;
    }
    if (!answer || setup_.misbehave == ModemMisbehaviour::Silent) return std::nullopt;
    return discoveryAnswer();
}

std::vector<uint8_t> Hb4100::discoveryAnswer() const {
    std::vector<uint8_t> a(kDiscoveryBytes, 0);
    a[0] = 1;
    a[1] = setup_.misbehave == ModemMisbehaviour::WrongType ? 2 : 1;
    const uint32_t claimed =
        setup_.misbehave == ModemMisbehaviour::WrongSender ? address_ + 1 : address_;
    bytes::Writer(std::span(a).subspan(kAddressAt, 4)).u32be(claimed);
    std::memcpy(a.data() + kNameAt, setup_.name.data(), std::min<size_t>(setup_.name.size(), 35));
    std::memcpy(a.data() + kModelAt, setup_.model.data(), std::min<size_t>(setup_.model.size(), 7));
    if (setup_.misbehave == ModemMisbehaviour::Short) a.resize(kDiscoveryBytes - 1);
    if (setup_.misbehave == ModemMisbehaviour::Overlong) a.resize(kOverlongBytes, 0);
    return a;
}

std::vector<uint8_t> Hb4100::statusAnswer() const {
    // Read once, so that the state, its text, the speed and the online time in one answer agree
    // even if the clock moves on.
    const int s = state();
    bytes::Builder b;
    b.u8(8);
    b.u8(setup_.misbehave == ModemMisbehaviour::WrongType ? 3 : 2);
    // Cases that return send only their broken items; those that break go on to the regular items
    // below.
    switch (setup_.misbehave) {
        case ModemMisbehaviour::Short:
            return b.take();
        case ModemMisbehaviour::ItemUnder2:
            // A length of 1 is less than the two bytes the id alone takes.
            b.u16be(1);
            b.u16be(0x0311);
            break;
        case ModemMisbehaviour::ItemPastEnd:
            // Claims 64 bytes, id included, where only three follow.
            b.u16be(0x40);
            b.u16be(0x0311);
            b.u8(static_cast<uint8_t>(s));
            return b.take();
        case ModemMisbehaviour::ItemSizes: {
            statusItem(b, 0x0315, textBytes("123456789012"));
            const uint8_t three[] = {0, 0, 1};
            statusItem(b, 0x0321, three);
            statusItem(b, 0x0311, {});
            return b.take();
        }
        default:
            break;
    }
    const uint8_t state =
        setup_.misbehave == ModemMisbehaviour::BadState ? 9 : static_cast<uint8_t>(s);
    statusItem(b, 0x0311, std::span(&state, 1));
    const std::string speed = std::to_string(s == 4 ? setup_.speed : 0);
    statusItem(b, 0x0315, textBytes(speed));
    statusItem(b, 0x0317, textBytes(kStateText[s]));
    // The position sets the id, 0x0321 for the first up to 0x0326 for the last, so new values
    // belong at the end. The last one is whole seconds since state 4 began: 65.5 s after a connect
    // that took 5 s gives 60.
    const uint32_t values[] = {
        counts_.discoveries,
        counts_.statusRequests,
        counts_.connects,
        counts_.disconnects,
        violations_.total(),
        s == 4 ? static_cast<uint32_t>((now_() - since_ - setup_.dialTime - setup_.connectTime) /
                                       sched::seconds(1))
               : 0u};
    for (size_t i = 0; i < std::size(values); ++i) {
        uint8_t v[4];
        bytes::Writer(v).u32be(values[i]);
        statusItem(b, static_cast<uint16_t>(0x0321 + i), v);
    }
    if (setup_.misbehave == ModemMisbehaviour::Overlong) {
        // The 4 bytes are the pad item's own length and id, so the answer comes to exactly 1600:
        // 90 bytes so far give a pad of 1506.
        std::vector<uint8_t> pad(kOverlongBytes - b.size() - 4, 0);
        statusItem(b, 0x0400, pad);
    }
    return b.take();
}

int Hb4100::attach(std::shared_ptr<net::Network> network, sched::Scheduler& scheduler) {
    int error = 0;
    // The handler keeps this, so the object must stay where it is while attached. peer_ is the
    // last member and so is destroyed before the state the handler uses.
    peer_ = net::Peer::attach(
        std::move(network), {address_, kPort},
        [this](const net::Datagram& d, const net::Peer::Reply& reply) {
            if (auto answer = receive(d.bytes)) reply(d.from, std::move(*answer));
        },
        scheduler, &error);
    return peer_ ? 0 : error;
}

void Hb4100::detach() {
    peer_.reset();
}

}  // namespace sim::hb4100

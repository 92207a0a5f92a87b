/*
 * Simulates the peers that an adapter's radio can reach. A frame enters through transmit, which
 * hands link tests to linkTest and the other traffic of a joined station to network; their answers
 * go through deliver into the delay queue and end in the radio's hear. Timeline events change the
 * same scenario data through apply, so an answer reflects the state at the time the frame was
 * sent, not when the reply arrives. A radio must be attached to be told of changes and to get its
 * replies.
 */
#include "sim/air/air.h"

#include <algorithm>

#include "base/bytes.h"
#include "sim/rq630/ids.h"

namespace sim::air {

namespace {

constexpr uint8_t kSnap[3] = {0xAA, 0xAA, 0x03};
constexpr uint16_t kEtherArp = 0x0806;
constexpr uint16_t kEtherIpv4 = 0x0800;
constexpr uint8_t kSubtypeTest = 0, kSubtypeReply = 1, kSubtypeProbe = 2, kSubtypeList = 3;

// The minimum of 10 bytes covers the SNAP header, the OUI, the two bytes 00 01 and the two after
// them, the last of which linkTest reads as the subtype.
bool isLinkTest(std::span<const uint8_t> data) {
    if (data.size() < 10) return false;
    const auto& oui = sim::rq630::kLinkTestOui;
    return std::equal(kSnap, kSnap + 3, data.begin()) &&
           std::equal(oui.begin(), oui.end(), data.begin() + 3) && data[6] == 0x00 &&
           data[7] == 0x01;
}

// An 802.3 frame: header, then data; the length field counts the data.
std::vector<uint8_t> frame8023(const MacAddress& dest, const MacAddress& src,
                               std::span<const uint8_t> data) {
    bytes::Builder b;
    b.put(dest);
    b.put(src);
    b.u16be(static_cast<uint16_t>(data.size()));
    b.put(data);
    return b.take();
}

void linkTestHeader(bytes::Builder& b, uint8_t subtype) {
    b.put(kSnap);
    b.put(sim::rq630::kLinkTestOui);
    b.u8(0x00);
    b.u8(0x01);
    b.u8(0);
    b.u8(subtype);
}

// The ones' complement sum of big-endian words that IPv4 and ICMP use; an odd last byte counts as
// the high half of a word. Carries are folded back in: 0xFFFF + 0x0001 = 0x10000 folds to 0x0001,
// and the result is 0xFFFE. Run over a header that still holds its correct checksum, it gives 0,
// which network uses as its test.
uint16_t inetChecksum(std::span<const uint8_t> d) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < d.size(); i += 2) sum += static_cast<uint32_t>(d[i] << 8 | d[i + 1]);
    if (d.size() % 2) sum += static_cast<uint32_t>(d.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

}  // namespace

// The 0x02 in the first byte marks a locally administered unicast address. The last two bytes come
// from the BSSID, so hosts differ only where access points differ in those bytes.
MacAddress hostAddress(const AccessPoint& ap) {
    return {0x02, 0x54, 0x4E, 0xBB, ap.bssid[4], ap.bssid[5]};
}

Air::Air(Scenario scenario) : scenario_(std::move(scenario)) {}

void Air::start() {
    // Each event is captured by value and queued on its own, so a second call would queue the
    // whole timeline again.
    for (const Event& e : scenario_.timeline) queue_.after(e.at, [this, e] { apply(e); });
}

const AccessPoint* Air::accessPoint(const MacAddress& bssid) const {
    for (const auto& ap : scenario_.accessPoints)
        if (ap.bssid == bssid) return &ap;
    return nullptr;
}

AccessPoint* Air::findAccessPoint(std::string_view name) {
    for (auto& ap : scenario_.accessPoints)
        if (ap.name == name) return &ap;
    return nullptr;
}

Station* Air::findStation(std::string_view name) {
    for (auto& st : scenario_.stations)
        if (st.name == name) return &st;
    return nullptr;
}

std::vector<const AccessPoint*> Air::audibleAccessPoints() const {
    std::vector<const AccessPoint*> out;
    for (const auto& ap : scenario_.accessPoints)
        if (ap.inRange) out.push_back(&ap);
    return out;
}

// The generic lambda serves both node types, which therefore need the same field names. An event
// is matched by name only: an access point and a station that share the target name both change,
// and the radios are told even when nothing matched.
void Air::apply(const Event& e) {
    auto update = [&e](auto& node) {
        switch (e.kind) {
            case Event::Kind::Signal:
                node.signal = e.value;
                break;
            case Event::Kind::Noise:
                node.noise = e.value;
                break;
            case Event::Kind::OutOfRange:
                node.inRange = false;
                break;
            case Event::Kind::InRange:
                node.inRange = true;
                break;
            case Event::Kind::Rate:
                node.rate = static_cast<uint8_t>(e.value);
                break;
            case Event::Kind::ReplyLoss:
                node.replyLoss = e.value;
                break;
        }
    };
    if (AccessPoint* ap = findAccessPoint(e.target)) update(*ap);
    if (Station* st = findStation(e.target)) update(*st);
    changed();
}

void Air::changed() {
    const auto radios = radios_;  // a radio may detach while it looks
    for (Radio* r : radios) r->airChanged();
}

// A radio is kept once however often it attaches, so it gets one airChanged for each change and a
// single detach removes it.
void Air::attach(Radio* radio) {
    if (std::find(radios_.begin(), radios_.end(), radio) == radios_.end()) radios_.push_back(radio);
}

void Air::detach(Radio* radio) {
    radios_.erase(std::remove(radios_.begin(), radios_.end(), radio), radios_.end());
}

void Air::deliver(Radio* to, std::vector<uint8_t> frame, uint8_t signal, uint8_t noise,
                  sched::Nanos delay, uint8_t rate) {
    // The pointer is looked up among the attached radios before it is used, because the radio may
    // have been detached, and even destroyed, while the frame waited. The frame is moved into the
    // closure, so the caller's buffers need not outlive the call.
    queue_.after(delay, [this, to, frame = std::move(frame), signal, noise, rate] {
        if (std::find(radios_.begin(), radios_.end(), to) == radios_.end())
            return;  // gone meanwhile
        to->hear(Heard{frame, signal, noise, rate});
    });
}

void Air::transmit(Radio* from, const Position& where, std::span<const uint8_t> frame) {
    bytes::Reader r(frame);
    MacAddress dest{}, src{};
    r.copy(dest);
    r.copy(src);
    r.u16be();
    // The two addresses and the length field take 14 bytes; a shorter frame counts as ignored but
    // not as heard. A longer one counts as heard here and may still be counted as ignored further
    // on, so the two counters overlap.
    if (!r.ok()) {
        ++framesIgnored_;
        return;
    }
    ++framesHeard_;
    const auto data = r.rest();
    // Tested before the joined check, since a station in an ad-hoc cell or in none may send link
    // tests too.
    if (isLinkTest(data)) {
        linkTest(from, where, frame);
        return;
    }
    if (where.joined && where.joined->inRange) {
        network(from, *where.joined, frame);
        return;
    }
    ++framesIgnored_;
}

void Air::linkTest(Radio* from, const Position& where, std::span<const uint8_t> frame) {
    bytes::Reader r(frame);
    MacAddress dest{}, src{};
    r.copy(dest);
    r.copy(src);
    r.u16be();
    // Skips what isLinkTest has already matched: 3 SNAP bytes, 3 of the OUI and the 00 01.
    r.skip(8);
    r.u8();
    const uint8_t subtype = r.u8();
    const uint16_t sequence = r.u16();
    const MacAddress station = from->address();
    // Builds one link-test reply and sends it to the asking radio. It echoes the sequence number,
    // so the asker can pair reply and test. The nth reply comes n milliseconds after replyDelay:
    // with the default 20 ms, three peers answer at 20, 21 and 22 ms rather than all at once.
    auto reply = [&](const MacAddress& replier, const std::string& name, uint8_t signal,
                     uint8_t noise, const Answering& how, size_t nth) {
        bytes::Builder d;
        linkTestHeader(d, kSubtypeReply);
        d.u16(sequence);
        std::array<uint8_t, 32> field{};
        // At most 31 characters are copied into the zeroed 32 bytes, so the name always ends in a
        // zero.
        std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), field.begin());
        d.put(field);
        d.u8(how.heardSignal.value_or(signal));  // how the test frame arrived there
        d.u8(how.heardNoise.value_or(noise));
        d.u8(how.rate);
        d.u8(how.rate);
        d.u16(0);
        // Pads the data to 66 bytes: 10 of header, 2 of sequence, 32 of name and 6 of levels,
        // rates and zeros make 50, so 16 are added. A field added above must keep the sum at or
        // below 66, or the unsigned difference wraps.
        d.zeros(66 - d.size());
        deliver(from, frame8023(station, replier, d.data()), signal, noise,
                replyDelay + sched::ms(static_cast<int64_t>(nth)), how.rate);
    };
    // Each entry takes 42 bytes: 6 of address, 4 zeros and 32 of name. Two stations thus give 10 +
    // 1 + 84 = 95 bytes of data.
    auto stationList = [&](const AccessPoint& ap) {
        bytes::Builder d;
        linkTestHeader(d, kSubtypeList);
        d.u8(static_cast<uint8_t>(ap.stationList.size()));
        for (const auto& e : ap.stationList) {
            d.put(e.mac);
            d.zeros(4);
            std::array<uint8_t, 32> field{};
            std::copy_n(e.name.begin(), std::min<size_t>(e.name.size(), 31), field.begin());
            d.put(field);
        }
        deliver(from, frame8023(station, ap.bssid, d.data()), ap.signal, ap.noise, replyDelay,
                ap.rate);
    };
    // Replies and lists are what peers send; coming from a station they get no answer.
    if (subtype != kSubtypeTest && subtype != kSubtypeProbe) {
        ++framesIgnored_;
        return;
    }
    const bool search = dest == sim::rq630::kLinkTestGroup;
    size_t nth = 0;
    for (const auto& ap : scenario_.accessPoints) {
        if (!ap.inRange || (!search && dest != ap.bssid)) continue;
        // A search by a joined station reaches only access points on its own channel; without a
        // joined access point it reaches every one in range.
        if (search && where.joined && ap.channel != where.joined->channel) continue;
        // Compares addresses, not contents: where.joined must point into this object's scenario,
        // as the pointers from accessPoint do, not at a copy.
        if (!search && (!where.joined || where.joined != &ap)) continue;  // only its own stations
        // A probe gets the station list if there is one and an ordinary reply otherwise. Probes
        // never reach answers, so they are neither lost nor counted towards the reply loss.
        if (subtype == kSubtypeProbe && !ap.stationList.empty())
            stationList(ap);
        else if (subtype == kSubtypeProbe || answers(ap.bssid, ap.replyLoss))
            reply(ap.bssid, ap.name, ap.signal, ap.noise, ap, nth++);
    }
    // Channel 0 means that the sender is in no cell, and then stations on every channel are
    // considered.
    const uint16_t channel = where.joined ? where.joined->channel : where.channel;
    for (const auto& st : scenario_.stations) {
        if (!st.inRange || (!search && dest != st.mac) || (channel && st.channel != channel))
            continue;
        if (subtype == kSubtypeProbe || answers(st.mac, st.replyLoss))
            reply(st.mac, st.name, st.signal, st.noise, st, nth++);
    }
}

bool Air::answers(const MacAddress& node, uint16_t replyLoss) {
    // Counts even when replyLoss is 0, so a loss that the timeline sets later continues from the
    // frames already heard. With replyLoss 4 the 4th, 8th and 12th test frames go unanswered; with
    // 1 every one does.
    const uint32_t heard = ++testFramesHeard_[node];
    return replyLoss == 0 || heard % replyLoss != 0;
}

void Air::network(Radio* from, const AccessPoint& ap, std::span<const uint8_t> frame) {
    if (!ap.host) {
        ++framesIgnored_;
        return;
    }
    bytes::Reader r(frame);
    MacAddress dest{}, src{};
    r.copy(dest);
    r.copy(src);
    r.u16be();
    std::array<uint8_t, 6> snap{};
    r.copy(snap);
    const uint16_t etherType = r.u16be();
    const auto payload = r.rest();
    const MacAddress host = hostAddress(ap);
    const MacAddress station = from->address();
    // Broadcast is accepted because ARP requests normally come that way; the IPv4 branch below
    // insists on the host's own address.
    const bool forHost = dest == host || dest == MacAddress{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // One check of the reader covers all the reads above, so nothing read from a truncated frame
    // is acted on.
    if (!r.ok() || !forHost || snap != std::array<uint8_t, 6>{0xAA, 0xAA, 0x03, 0, 0, 0}) {
        ++framesIgnored_;
        return;
    }
    auto send = [&](uint16_t type, std::span<const uint8_t> body) {
        bytes::Builder d;
        d.put(snap);
        d.u16be(type);
        d.put(body);
        deliver(from, frame8023(station, host, d.data()), ap.signal, ap.noise, sched::ms(3),
                ap.rate);
    };
    if (etherType == kEtherArp) {
        bytes::Reader a(payload);
        const uint16_t htype = a.u16be(), ptype = a.u16be();
        const uint8_t hlen = a.u8(), plen = a.u8();
        const uint16_t op = a.u16be();
        auto senderMac = a.take(6), senderIp = a.take(4);
        a.skip(6);
        auto targetIp = a.take(4);
        // Only an Ethernet/IPv4 request (operation 1) for the host's own IP is answered. The reply
        // has operation 2, with the host's addresses as sender and the asker's as target.
        if (!a.ok() || htype != 1 || ptype != kEtherIpv4 || hlen != 6 || plen != 4 || op != 1 ||
            !std::equal(targetIp.begin(), targetIp.end(), ap.host->begin())) {
            ++framesIgnored_;
            return;
        }
        bytes::Builder b;
        b.u16be(1);
        b.u16be(kEtherIpv4);
        b.u8(6);
        b.u8(4);
        b.u16be(2);
        b.put(host);
        b.put(*ap.host);
        b.put(senderMac);
        b.put(senderIp);
        send(kEtherArp, b.data());
        return;
    }
    if (etherType == kEtherIpv4 && dest == host) {
        bytes::Reader ip(payload);
        const uint8_t verIhl = ip.u8();
        const size_t ihl = static_cast<size_t>(verIhl & 0x0F) * 4;
        ip.u8();
        const uint16_t total = ip.u16be();
        // For a first byte of 0x45 the version is 4 and the header 5 * 4 = 20 bytes, so total must
        // be at least 28 to hold the 8-byte ICMP header. These limits keep every fixed index below
        // within the packet.
        if (!ip.ok() || (verIhl >> 4) != 4 || ihl < 20 || total < ihl + 8 ||
            total > payload.size()) {
            ++framesIgnored_;
            return;
        }
        // Cut to the IP total length, so padding after the packet is neither summed nor echoed.
        std::vector<uint8_t> packet(payload.begin(), payload.begin() + total);
        const uint8_t protocol = packet[9];
        const bool toHost = std::equal(packet.begin() + 16, packet.begin() + 20, ap.host->begin());
        if (protocol != 1 || !toHost || packet[ihl] != 8 ||
            inetChecksum({packet.data(), ihl}) != 0) {
            ++framesIgnored_;
            return;
        }
        // The request is turned into its reply in place: source (bytes 12 to 15) and destination
        // (16 to 19) change places, while the identifier, sequence and data stay as sent, which
        // lets the sender match the echo.
        std::swap_ranges(packet.begin() + 12, packet.begin() + 16, packet.begin() + 16);
        packet[8] = 64;  // time to live
        // The checksum field lies within the bytes summed, so it must be zero before the sum is
        // taken; the ICMP checksum below needs the same, after the type has been changed.
        packet[10] = packet[11] = 0;
        const uint16_t hsum = inetChecksum({packet.data(), ihl});
        packet[10] = static_cast<uint8_t>(hsum >> 8);
        packet[11] = static_cast<uint8_t>(hsum);
        packet[ihl] = 0;  // echo reply
        packet[ihl + 2] = packet[ihl + 3] = 0;
        const uint16_t csum = inetChecksum({packet.data() + ihl, packet.size() - ihl});
        packet[ihl + 2] = static_cast<uint8_t>(csum >> 8);
        packet[ihl + 3] = static_cast<uint8_t>(csum);
        send(kEtherIpv4, packet);
        return;
    }
    ++framesIgnored_;
}

}  // namespace sim::air

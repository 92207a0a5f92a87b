/*
 * Joins the simulated device to simulated access points and checks what a host sees of the link:
 * status reports, port state, answered frames and losses. A test changes the scenario if it needs
 * to, builds the Fixture, enables the port and runs simulated time; only then are there reports
 * and replies to read. Frames are built byte by byte, and the offsets in the checks follow from
 * those layouts.
 */
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/words.h"
#include "sim/tests/test_host.h"

namespace {

using namespace sim::test;
using sim::air::Scenario;

// The device holds a pointer to the air and the host a reference to the device, so the members
// must be declared in this order.
struct Fixture {
    sched::Scheduler sch;
    sim::air::Air air;
    Rq630 dev;
    TestHost host{dev};
    explicit Fixture(Scenario s = sim::air::defaultScenario()) : air(std::move(s)), dev({}, &air) {
        EXPECT_TRUE(host.open());
        air.start();
    }
    void ssid(std::string_view name) {
        // One word for the byte count and 16 for up to 32 characters, low byte first: "ANY"
        // becomes {3, 0x4E41, 0x0059}. A longer name would write past the end.
        std::vector<uint16_t> w(17, 0);
        w[0] = static_cast<uint16_t>(name.size());
        for (size_t i = 0; i < name.size(); ++i)
            w[1 + i / 2] |= static_cast<uint16_t>(uint8_t(name[i]) << (i % 2 * 8));
        host.put(0xFC02, w);
    }
    void enable() {
        // First word 1 enables the port; the tests send 2 to disable it.
        const uint16_t on[] = {0x0001, 0, 0, 0};
        host.put(0x0860, on);
    }
    std::vector<uint16_t> linkStatus() {
        // Lists the reports in order of arrival since the start, not just the latest, so expected
        // lists grow through a test.
        std::vector<uint16_t> v;
        for (auto& r : host.records(0xF200)) v.push_back(r.data.at(0));
        return v;
    }
    sim::air::MacAddress bssid() {
        auto r = host.get(0xFD42);
        sim::air::MacAddress m{};
        // Each word holds two address bytes, the low one first.
        for (size_t i = 0; i < 6; ++i) m[i] = static_cast<uint8_t>(r->data[i / 2] >> (i % 2 * 8));
        return m;
    }
};

// A test frame to Tarnet-AP-1 as the monitor sends it.
bytes::Builder testFrame(uint16_t sequence) {
    // Byte 23 is the message type and the sequence number starts at 24; the tests rewrite or look
    // up these places.
    bytes::Builder t;
    t.put(sim::air::MacAddress{0x02, 0x54, 0x4E, 0xAA, 0, 1});
    t.put(fw::kDefaultMac);
    t.u16be(0x0042);
    const uint8_t snap[3] = {0xAA, 0xAA, 0x03};
    t.put(snap);
    t.put(kLinkTestOui);
    t.u8(0);
    t.u8(1);
    t.u8(0);
    t.u8(0);  // test
    // Low byte first, unlike the length field above.
    t.u16(sequence);
    for (uint8_t i = 0; i < 52; ++i) t.u8(i);  // 78 bytes in all
    return t;
}

TEST(Link, JoinFollowsTheSsidAndTheKeys) {
    // The two access points of the default scenario, and the zero address that the port reports
    // while it has not joined.
    const sim::air::MacAddress ap1 = {0x02, 0x54, 0x4E, 0xAA, 0, 1},
                               ap2 = {0x02, 0x54, 0x4E, 0xAA, 0, 2}, none{};
    struct Case {
        const char* ssid;
        bool wep;
        bool key;
        sim::air::MacAddress joined;
    } cases[] = {
        {"", false, false, ap1},  // any network: the strongest open one
        {"ANY", false, false, ap1},
        {"tarnet", false, false, ap1},
        {"tarnet-office", false, false, none},  // it needs a key
        {"tarnet-office", true, false, none},   // a wrong key
        {"tarnet-office", true, true, ap2},
        {"elsewhere", false, false, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ssid);
        Fixture f;
        f.ssid(c.ssid);
        if (c.wep) {
            const uint16_t one[] = {1};
            // Turns encryption on; the cases without it leave both records at their defaults.
            f.host.put(0xFC20, one);
            std::vector<uint16_t> keys(32, 0);
            // The first key's byte count, then its bytes packed low first: the right key gives {5,
            // 0x0201, 0x0403, 0x0005}.
            keys[0] = 5;
            // The wrong key differs in its fourth byte only.
            const uint8_t k[5] = {1, 2, 3, c.key ? uint8_t{4} : uint8_t{9}, 5};
            for (size_t i = 0; i < 5; ++i)
                keys[1 + i / 2] |= static_cast<uint16_t>(k[i] << (i % 2 * 8));
            f.host.put(0xFCB0, keys);
        }
        f.enable();
        f.host.run(sched::ms(200));
        const bool joined = c.joined != none;
        // A port that finds nothing to join reports no link status at all, rather than a
        // disconnect.
        EXPECT_EQ(f.linkStatus(), joined ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
        // Port state 4 is joined and 2 is searching; a disabled port shows 1.
        EXPECT_EQ(f.host.get(0xFD40)->data[0], joined ? 4 : 2);
        EXPECT_EQ(f.bssid(), c.joined);
    }
}

TEST(Link, LeaveAndRangeChangesReportTheirLinkStatus) {
    Scenario s = sim::air::defaultScenario();
    // With a single access point there is no other to move to when it goes out of range.
    s.accessPoints.resize(1);
    s.timeline = {{sched::seconds(2), "Tarnet-AP-1", sim::air::Event::Kind::OutOfRange, 0},
                  {sched::seconds(4), "Tarnet-AP-1", sim::air::Event::Kind::InRange, 0},
                  {sched::seconds(5), "Tarnet-AP-1", sim::air::Event::Kind::Signal, 60},
                  {sched::seconds(6), "Tarnet-AP-1", sim::air::Event::Kind::OutOfRange, 0}};
    Fixture f(s);
    f.enable();
    f.host.run(sched::ms(500));
    EXPECT_EQ(f.linkStatus(), (std::vector<uint16_t>{1}));
    // Now at about 4.5 s: the loss at 2 s reported 4 and the return at 4 s reported 5. Two seconds
    // away did not end the link.
    f.host.run(sched::seconds(4));
    EXPECT_EQ(f.linkStatus(), (std::vector<uint16_t>{1, 4, 5}));
    f.host.run(sched::seconds(1));
    // Signal 60 from the event at 5 s and noise 45; the first word is their difference, 15.
    EXPECT_EQ(f.host.get(0xFD43)->data, (std::vector<uint16_t>{15, 60, 45}));
    f.host.run(sched::seconds(10));  // out of range for good: the link drops
    EXPECT_EQ(f.linkStatus(), (std::vector<uint16_t>{1, 4, 5, 4, 2}));
    EXPECT_EQ(f.host.get(0xFD40)->data[0], 2);  // searching again
    const uint16_t off[] = {0x0002, 0, 0, 0};
    f.host.put(0x0860, off);
    EXPECT_EQ(f.host.get(0xFD40)->data[0], 1);
}

TEST(Link, DisablingAJoinedPortReportsDisconnected) {
    Fixture f;
    f.enable();
    f.host.run(sched::ms(200));
    const uint16_t off[] = {0x0002, 0, 0, 0};
    f.host.put(0x0860, off);
    // The report comes as a message of its own, so the device gets a little time to send it.
    f.host.run(sched::ms(20));
    EXPECT_EQ(f.linkStatus(), (std::vector<uint16_t>{1, 2}));
}

std::vector<uint8_t> ethernet(const sim::air::MacAddress& dest, const sim::air::MacAddress& src,
                              uint16_t type, std::span<const uint8_t> body) {
    bytes::Builder b;
    b.put(dest);
    b.put(src);
    // The length counts what follows it: six bytes of LLC and SNAP, two of type and the body. A
    // 28-byte ARP body gives 36.
    b.u16be(static_cast<uint16_t>(8 + body.size()));
    const uint8_t snap[6] = {0xAA, 0xAA, 0x03, 0, 0, 0};
    b.put(snap);
    b.u16be(type);
    b.put(body);
    return b.take();
}

TEST(Link, ArpAndPingAreAnsweredByTheNetworkBehindTheAccessPoint) {
    Fixture f;
    f.enable();
    f.host.run(sched::ms(200));
    const auto own = fw::kDefaultMac;
    const uint8_t ownIp[4] = {192, 168, 0, 20}, hostIp[4] = {192, 168, 0, 1};
    bytes::Builder arp;
    // An ARP request of 28 bytes; the target's hardware address is what it asks for, so it stays
    // zero.
    arp.u16be(1);
    arp.u16be(0x0800);
    arp.u8(6);
    arp.u8(4);
    arp.u16be(1);
    arp.put(own);
    arp.put(ownIp);
    arp.zeros(6);
    arp.put(hostIp);
    f.host.sendFrame(ethernet({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, own, 0x0806, arp.data()));
    auto reply = f.host.waitFor(0x0701, sched::ms(100));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->data[0] >> 13, 1);  // RFC 1042
    auto frame = frameBytes(*reply);
    ASSERT_GE(frame.size(), 14u + 8 + 28);
    // The reply comes back to our own address. Its source, bytes 6 to 11, is the host's address
    // and becomes the target of the ping.
    EXPECT_TRUE(std::equal(own.begin(), own.end(), frame.begin()));
    sim::air::MacAddress hostMac{};
    std::copy(frame.begin() + 6, frame.begin() + 12, hostMac.begin());
    // The type follows the 14-byte header and six bytes of LLC and SNAP.
    EXPECT_EQ(frame[20] << 8 | frame[21], 0x0806);

    // ICMP echo request to the host.
    bytes::Builder ip;
    // The total length is 28: this 20-byte header and 8 bytes of ICMP. The checksum at 10 is 0
    // while the sum is taken.
    const uint8_t header[] = {0x45, 0, 0, 28, 0, 1, 0, 0, 64, 1, 0, 0};
    ip.put(header);
    ip.put(ownIp);
    ip.put(hostIp);
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum += static_cast<uint32_t>(ip.data()[i] << 8 | ip.data()[i + 1]);
    // The ten words add up to 0x20683, which folds to 0x0685; one fold is enough as no new carry
    // arises.
    sum = (sum & 0xFFFF) + (sum >> 16);
    // The complement is 0xF97A. patch16 writes the low byte first, so the bytes are swapped to go
    // out as F9 7A.
    ip.patch16(10, static_cast<uint16_t>(((~sum & 0xFF) << 8) | ((~sum >> 8) & 0xFF)));
    const uint8_t icmp[8] = {8, 0, 0xF7, 0xFE, 0, 1, 0, 0};  // checksum of {8,0,0,0,0,1,0,0}
    ip.put(icmp);
    f.host.sendFrame(ethernet(hostMac, own, 0x0800, ip.data()));
    auto pong = f.host.waitFor(0x0701, sched::ms(100));
    ASSERT_TRUE(pong);
    auto p = frameBytes(*pong);
    ASSERT_GE(p.size(), 14u + 8 + 28);
    EXPECT_EQ(p[22 + 20], 0);  // echo reply
    // The IP header starts at 22, after 14 + 8 bytes, with its source address 12 bytes in.
    EXPECT_TRUE(std::equal(hostIp, hostIp + 4, p.begin() + 22 + 12));
    EXPECT_EQ(f.dev.violations().total(), 0u);
}

TEST(Link, LinkTestFramesAreAnsweredAsInformationFrames) {
    Fixture f;
    f.enable();
    f.host.run(sched::ms(200));
    bytes::Builder t = testFrame(0x0102);
    f.host.sendFrame(t.data());
    auto reply = f.host.waitFor(0x0701, sched::ms(200));
    ASSERT_TRUE(reply);
    std::vector<uint8_t> d;
    // Low byte first, so that d is indexed by byte offset within the record's data.
    for (uint16_t w : reply->data) {
        d.push_back(static_cast<uint8_t>(w));
        d.push_back(static_cast<uint8_t>(w >> 8));
    }
    // The top three bits tell the kind of frame: 3 here, where the ARP reply had 1.
    EXPECT_EQ(reply->data[0] & 0xE000, 0x6000);
    ASSERT_GE(d.size(), 110u);
    // Byte n of the test frame's layout is at d[46 + n]: the type at 23 comes to 69, the sequence
    // number at 24 to 70.
    EXPECT_EQ(d[69], 1);                    // reply
    EXPECT_EQ(d[70] | d[71] << 8, 0x0102);  // our sequence number
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[72])), "Tarnet-AP-1");
    EXPECT_EQ(d[104], 120);  // how our frame arrived there
    EXPECT_EQ(d[7], 120);    // how the reply arrived here

    // A probe brings the access point's station list.
    t.patch16(12, 0x0A00);  // length 10, big-endian
    auto probe = t.data();
    // Type 2 makes it a probe. It ends right after the type, so 24 bytes less the 14 of the header
    // give the length 10 set above.
    probe[23] = 2;
    probe.resize(24);
    f.host.sendFrame(probe);
    auto list = f.host.waitFor(0x0701, sched::ms(200));
    ASSERT_TRUE(list);
    d.clear();
    for (uint16_t w : list->data) {
        d.push_back(static_cast<uint8_t>(w));
        d.push_back(static_cast<uint8_t>(w >> 8));
    }
    // One entry starts at 71, with ten bytes before a name field of 32, so at least 42 bytes must
    // follow.
    ASSERT_GE(d.size(), 71u + 42);
    EXPECT_EQ(d[69], 3);
    // The list has one entry, the other access point; the one that answers does not name itself.
    EXPECT_EQ(d[70], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[71 + 10])), "Tarnet-AP-2");
}

TEST(Link, RepliesCarryTheirRateAndWhatThePeerHeardAndTheTimelineChangesThem) {
    Scenario s = sim::air::defaultScenario();
    // Values unlike the 120 at which the reply itself is heard here, so that a mixed-up field
    // would show.
    s.accessPoints[0].rate = 20;
    s.accessPoints[0].heardSignal = 90;
    s.accessPoints[0].heardNoise = 40;
    s.timeline = {{sched::seconds(2), "Tarnet-AP-1", sim::air::Event::Kind::Rate, 55},
                  {sched::seconds(2), "Tarnet-AP-1", sim::air::Event::Kind::ReplyLoss, 1}};
    Fixture f(s);
    f.enable();
    f.host.run(sched::ms(200));
    const bytes::Builder t = testFrame(7);
    f.host.sendFrame(t.data());
    auto reply = f.host.waitFor(0x0701, sched::ms(200));
    ASSERT_TRUE(reply);
    auto d = bytes::bytesOf(std::span<const uint16_t>(reply->data));
    ASSERT_GE(d.size(), 110u);
    EXPECT_EQ(d[8], 20);    // the descriptor: how the reply came
    EXPECT_EQ(d[7], 120);   // its own signal, as heard here
    EXPECT_EQ(d[104], 90);  // what it heard of ours
    EXPECT_EQ(d[105], 40);
    EXPECT_EQ(d[107], 20);

    // Carries the clock past 2 s, where both events take effect.
    f.host.run(sched::seconds(2));
    f.host.sendFrame(t.data());
    EXPECT_FALSE(f.host.waitFor(0x0701, sched::ms(200)));  // now every frame is lost
    // No reply arrives to show the new rate, so it is read from the scenario itself.
    EXPECT_EQ(f.air.scenario().accessPoints[0].rate, 55);
}

TEST(Link, FramesWithoutALinkAreDroppedAndBadOnesCounted) {
    Fixture f;
    const auto own = fw::kDefaultMac;
    // The port was never enabled, so a well-formed frame has no link to go out on. It counts as
    // dropped, not as a violation.
    f.host.sendFrame(
        ethernet({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, own, 0x0806, std::vector<uint8_t>(28)));
    f.host.run(sched::ms(20));
    EXPECT_EQ(f.dev.stats().framesDropped, 1u);
    f.host.sendFrame(std::vector<uint8_t>(6));  // shorter than a header
    Header h;
    h.kind = kKindData;
    f.host.sendWire(buildMessage(h, encodeLtv(0xFD20, {})));  // data that is no frame
    f.host.run(sched::ms(20));
    // Each bad message counts once and under its own kind, so neither is taken for the other.
    EXPECT_EQ(f.dev.violations().count(Violation::BadFrame), 1u);
    EXPECT_EQ(f.dev.violations().count(Violation::DataNotFrame), 1u);
}

}  // namespace

TEST(Link, ReplyLossLeavesEveryNthTestFrameUnanswered) {
    // Six frames are sent. A loss of 3 takes every third, 6 - 6 / 3 = 4 answered; 1 takes all and
    // 0 none.
    for (auto [loss, answered] : {std::pair{0, 6}, {3, 4}, {1, 0}}) {
        SCOPED_TRACE(loss);
        Scenario s = sim::air::defaultScenario();
        s.accessPoints[0].replyLoss = static_cast<uint16_t>(loss);
        // The setting goes through the scenario's text form before use, so the reply-loss key is
        // tested as well.
        auto text = sim::air::formatScenario(s);
        auto parsed = sim::air::parseScenario(text);
        ASSERT_TRUE(parsed.scenario) << parsed.error;
        EXPECT_EQ(parsed.scenario->accessPoints[0].replyLoss, loss);
        Fixture f(*parsed.scenario);
        f.enable();
        f.host.run(sched::ms(200));
        const bytes::Builder t = testFrame(1);
        int replies = 0;
        for (int i = 0; i < 6; ++i) {
            f.host.sendFrame(t.data());
            // Waiting before the next frame is sent ties each reply to its own frame.
            if (f.host.waitFor(0x0701, sched::ms(200))) ++replies;
        }
        EXPECT_EQ(replies, answered);
    }
    // A loss that is not a number refuses the whole scenario.
    EXPECT_FALSE(sim::air::parseScenario("[access-point]\nname = a\nreply-loss = x\n").scenario);
}

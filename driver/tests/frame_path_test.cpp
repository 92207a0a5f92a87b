// The frame path: frames of every size class both ways through the air, the
// encapsulation each way, the receive filter, TransferData, the send limits
// and a reset, on the simulated clock.
#include <gtest/gtest.h>

#include "base/bytes.h"
#include "driver/core/ql_adapter.h"
#include "driver/tests/frame_fixture.h"
#include "driver/upper/un_adapter.h"
#include "driver/usb/device.h"
#include "platform/kernel/ndis_oids.h"

using namespace kern;
using namespace frametest;

namespace {

std::vector<uint8_t> bytesOf(const Mac& m) {
    return {m.begin(), m.end()};
}

// One echo exchange. ipTotal counts the IP header, the ICMP header and the payload, so the
// Ethernet frame handed down is 14 bytes longer.
struct EchoCase {
    const char* behaviour;
    size_t ipTotal;
    std::vector<size_t> pieces;  // how the protocol cuts the packet; empty: one buffer
};

void PrintTo(const EchoCase& c, std::ostream* os) {
    *os << c.behaviour;
}

// The sizes that meet an edge: 28 is the two headers with no payload, 29 leaves an odd frame that
// needs a pad byte, and 1500 fills the largest Ethernet frame. The split case cuts the 114-byte
// frame into 5 and 9 bytes of header, an empty buffer and the 100 bytes of IP, so the sender must
// gather the header from two buffers and step over one of no length.
const EchoCase kEchoCases[] = {
    {"smallest echo", 28, {}},
    {"odd length", 29, {}},
    {"header split across buffers", 100, {5, 9, 0, 100}},
    {"largest frame", 1500, {}},
};

class EchoThroughTheAir : public ::testing::TestWithParam<EchoCase> {};

// Sends one echo request and follows it out to the card and back as a reply. The frame leaves with
// a SNAP header of 8 bytes and the answer has to come up without it, so both conversions are
// checked in one pass.
TEST_P(EchoThroughTheAir, IsSentAsSnapAndAnsweredAsEthernetII) {
    const EchoCase& c = GetParam();
    FrameAdapter a;
    // framesToCard() reads what the tap recorded, so recording has to be on before the send.
    a.tap.recording = true;
    const std::vector<uint8_t> ip = echoRequest(c.ipTotal);
    const std::vector<uint8_t> frame = ethernetFrame(a.hostMac(), a.ownMac(), 0x0800, ip);
    std::vector<NdisProtocol::Piece> pieces;
    size_t at = 0;
    for (size_t n : c.pieces) {
        // Cutting the piece to what is left keeps the iterators below inside the frame, whatever
        // sizes a case lists.
        n = std::min(n, frame.size() - at);
        pieces.push_back({{frame.begin() + at, frame.begin() + at + n}, true});
        at += n;
    }
    // What the listed sizes leave over goes in one last buffer; with no sizes listed that is the
    // whole frame.
    if (at < frame.size()) pieces.push_back({{frame.begin() + at, frame.end()}, true});
    a.protocol().send(pieces);
    // One run of the simulated clock covers both the send's completion and the host's reply.
    a.m.runFor(sched::ms(100));

    ASSERT_EQ(a.protocol().sendsDone.size(), 1u);
    EXPECT_EQ(a.protocol().sendsDone[0].status, NDIS_STATUS_SUCCESS);
    const auto sent = a.framesToCard();
    ASSERT_EQ(sent.size(), 1u);
    bytes::Reader out(sent[0]);
    out.skip(12);
    // The length field takes the place of the EtherType and counts the SNAP header too: 28 bytes
    // of IP give 36. The pad byte of an odd frame is not counted.
    EXPECT_EQ(out.u16be(), c.ipTotal + 8) << "802.3 length";
    // LLC header AA AA 03, an OUI of three zeros as RFC 1042 has it, then the original EtherType.
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 14, sent[0].begin() + 22),
              (std::vector<uint8_t>{0xAA, 0xAA, 0x03, 0, 0, 0, 0x08, 0x00}));
    EXPECT_TRUE(std::equal(ip.begin(), ip.end(), sent[0].begin() + 22));
    // Rounds up to whole 16-bit words. For 29 bytes of IP the frame is 43, with SNAP 51, and 52
    // reach the card.
    EXPECT_EQ(sent[0].size(), (frame.size() + 8 + 1) / 2 * 2);

    ASSERT_EQ(a.protocol().receives.size(), 1u);
    const auto& r = a.protocol().receives[0];
    // The addresses are the request's, exchanged: the reply goes to this station and comes from
    // the host.
    EXPECT_EQ(std::vector<uint8_t>(r.header.begin(), r.header.begin() + 6), bytesOf(a.ownMac()));
    EXPECT_EQ(std::vector<uint8_t>(r.header.begin() + 6, r.header.begin() + 12),
              bytesOf(a.hostMac()));
    EXPECT_EQ(r.header[12] << 8 | r.header[13], 0x0800);
    // The lookahead holds the whole packet, so this protocol needs no TransferData call to get the
    // rest.
    ASSERT_EQ(r.lookahead.size(), c.ipTotal);
    EXPECT_EQ(r.packetSize, c.ipTotal);
    // Byte 20 is the ICMP type, the first byte after an IP header of 20 bytes.
    EXPECT_EQ(r.lookahead[20], 0) << "echo reply";
    // The comparison starts after the IP and ICMP headers, as those differ between request and
    // reply. For the 28-byte case the range is empty.
    EXPECT_TRUE(std::equal(ip.begin() + 28, ip.end(), r.lookahead.begin() + 28))
        << "payload echoed";
    EXPECT_EQ(a.protocol().receiveCompletes, 1);
    EXPECT_EQ(a.upper().statistics.sentFrames[kDirected], 1u);
    // Bytes are counted after the SNAP header is added but without the pad: 51 for the 29-byte
    // case, though 52 went to the card.
    EXPECT_EQ(a.upper().statistics.sentBytes[kDirected], frame.size() + 8);
    EXPECT_EQ(a.upper().statistics.receivedFrames[kDirected], 1u);
    EXPECT_EQ(a.card().violations().total(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EchoThroughTheAir, ::testing::ValuesIn(kEchoCases),
                         reqtest::kByBehaviour);

// An ARP request goes out as a broadcast and the reply comes back directed. Exactly one receive
// also shows that the station's own broadcast is not indicated to it.
TEST(FramePath, BroadcastArpIsAnsweredByTheHost) {
    FrameAdapter a;
    a.protocol().send(ethernetFrame(kBroadcastMac, a.ownMac(), 0x0806, arpRequest(a.ownMac())));
    a.m.runFor(sched::ms(100));
    EXPECT_EQ(a.upper().statistics.sentFrames[FrameClass::kBroadcast], 1u)
        << "counted by destination";
    ASSERT_EQ(a.protocol().receives.size(), 1u);
    const auto& r = a.protocol().receives[0];
    EXPECT_EQ(r.header[12] << 8 | r.header[13], 0x0806);
    // 28 bytes is an ARP packet for IPv4 over Ethernet, with no padding left on it.
    ASSERT_EQ(r.lookahead.size(), 28u);
    // The low byte of the ARP operation, where 1 is a request and 2 a reply. The sender's hardware
    // address follows it in bytes 8 to 13.
    EXPECT_EQ(r.lookahead[7], 2) << "ARP reply";
    EXPECT_EQ(std::vector<uint8_t>(r.lookahead.begin() + 8, r.lookahead.begin() + 14),
              bytesOf(a.hostMac()));
}

// One frame handed down and the form it must take on the card. total includes the 14-byte Ethernet
// header, and cls is the counter that has to move.
struct OutCase {
    const char* behaviour;
    Mac dest;
    uint16_t typeOrLength;
    size_t total;
    NDIS_STATUS status;
    std::vector<uint8_t> afterAddresses;  // bytes 12 on of the frame sent; empty: none sent
    FrameClass cls;
};

void PrintTo(const OutCase& c, std::ostream* os) {
    *os << c.behaviour;
}

// A type field above 1500 is an EtherType and gets a SNAP header; up to 1500 it is a length and
// the frame is left alone. A 60-byte frame has 46 bytes of data, which with SNAP makes the length
// 54; the largest has 1500, which makes 1508, or 0x05E4. IPX (0x8137) and AppleTalk ARP (0x80F3)
// take the bridge-tunnel OUI ending in F8, other types the one of zeros. The last two rows lie one
// byte outside the accepted range of 14 to 1514.
const OutCase kOutCases[] = {
    {"IP goes RFC 1042",
     kOtherStation,
     0x0800,
     60,
     NDIS_STATUS_SUCCESS,
     {0, 54, 0xAA, 0xAA, 3, 0, 0, 0, 0x08, 0},
     kDirected},
    {"IPX goes bridge-tunnelled",
     kOtherStation,
     0x8137,
     60,
     NDIS_STATUS_SUCCESS,
     {0, 54, 0xAA, 0xAA, 3, 0, 0, 0xF8, 0x81, 0x37},
     kDirected},
    {"AppleTalk ARP goes bridge-tunnelled",
     kGroup,
     0x80F3,
     60,
     NDIS_STATUS_SUCCESS,
     {0, 54, 0xAA, 0xAA, 3, 0, 0, 0xF8, 0x80, 0xF3},
     kMulticast},
    {"largest Ethernet II frame grows to 1522",
     kBroadcastMac,
     0x0800,
     1514,
     NDIS_STATUS_SUCCESS,
     {0x05, 0xE4, 0xAA, 0xAA, 3, 0, 0, 0, 0x08, 0},
     FrameClass::kBroadcast},
    {"802.3 frame goes as it is",
     kOtherStation,
     100,
     114,
     NDIS_STATUS_SUCCESS,
     {0, 100, 0, 1, 2, 3},
     kDirected},
    {"length 1500 is still 802.3",
     kOtherStation,
     1500,
     1514,
     NDIS_STATUS_SUCCESS,
     {0x05, 0xDC, 0, 1},
     kDirected},
    {"1501 is an EtherType",
     kOtherStation,
     1501,
     60,
     NDIS_STATUS_SUCCESS,
     {0, 54, 0xAA, 0xAA, 3, 0, 0, 0, 5, 0xDD},
     kDirected},
    {"13 bytes are refused", kOtherStation, 0x0800, 13, NDIS_STATUS_FAILURE, {}, kDirected},
    {"1515 bytes are refused", kOtherStation, 0x0800, 1515, NDIS_STATUS_FAILURE, {}, kDirected},
};

class FramesOut : public ::testing::TestWithParam<OutCase> {};

// Sends one frame per table row and compares what reached the card with the row. A refused frame
// still has to complete, with a failure status, or the protocol would never get its packet back.
TEST_P(FramesOut, TakeTheirEncapsulation) {
    const OutCase& c = GetParam();
    FrameAdapter a;
    a.tap.recording = true;
    // Without the test a total of 13 would wrap around to a huge unsigned size.
    std::vector<uint8_t> data(c.total > 14 ? c.total - 14 : 0);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> frame = ethernetFrame(c.dest, a.ownMac(), c.typeOrLength, data);
    // Only the 13-byte case changes here: ethernetFrame() builds a whole header of 14 bytes and
    // the last one is cut off.
    frame.resize(c.total);
    a.protocol().send(frame);
    a.m.runFor(sched::ms(50));
    ASSERT_EQ(a.protocol().sendsDone.size(), 1u);
    EXPECT_EQ(a.protocol().sendsDone[0].status, c.status);
    const auto sent = a.framesToCard();
    if (c.afterAddresses.empty()) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].begin(), sent[0].begin() + 6), bytesOf(c.dest));
    EXPECT_EQ(
        std::vector<uint8_t>(sent[0].begin() + 12, sent[0].begin() + 12 + c.afterAddresses.size()),
        c.afterAddresses);
    const bool converted = c.typeOrLength > 1500;
    // An exact size works because every accepted total in the table is even. An odd one would gain
    // a pad byte, which would upset this check and the comparison from the end of the frame below.
    EXPECT_EQ(sent[0].size(), c.total + (converted ? 8 : 0));
    // Compared backwards from the end, because the data starts at byte 14 of an unconverted frame
    // and at byte 22 of a converted one.
    EXPECT_TRUE(std::equal(data.begin(), data.end(),
                           sent[0].end() - static_cast<std::ptrdiff_t>(data.size())));
    EXPECT_EQ(a.upper().statistics.sentFrames[c.cls], 1u);
    EXPECT_EQ(a.card().violations().total(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, FramesOut, ::testing::ValuesIn(kOutCases), reqtest::kByBehaviour);

// One received frame and the form in which the protocol must see it. dataBytes includes the SNAP
// header where there is one.
struct InCase {
    const char* behaviour;
    uint16_t encapsulation;
    uint16_t etherType;  // after the SNAP header, or none for a plain 802.3 frame
    size_t dataBytes;    // after the 802.3 header
    bool ethernetII;     // indicated with an Ethernet II header
};

void PrintTo(const InCase& c, std::ostream* os) {
    *os << c.behaviour;
}

// The conversion is undone only where the encapsulation and type belong together: AppleTalk ARP
// under RFC 1042 keeps its 802.3 form, since the way out would have tunnelled it. Eight bytes of
// data are just a SNAP header and become an Ethernet II frame with no data; seven cannot hold one,
// so the frame stays as it came.
const InCase kInCases[] = {
    {"RFC 1042 IP becomes Ethernet II", 1, 0x0800, 100, true},
    {"RFC 1042 AppleTalk ARP stays 802.3", 1, 0x80F3, 100, false},
    {"bridge-tunnelled IPX becomes Ethernet II", 2, 0x8137, 100, true},
    {"plain 802.3 stays as it is", 0, 0, 100, false},
    {"RFC 1042 with only the SNAP header", 1, 0x0800, 8, true},
    {"too short for a SNAP header stays 802.3", 1, 0x0800, 7, false},
};

class FramesIn : public ::testing::TestWithParam<InCase> {};

// Builds the 802.3 frame a sender would have produced, injects it and checks the header and data
// indicated for it.
TEST_P(FramesIn, AreIndicatedInTheirProtocolsForm) {
    const InCase& c = GetParam();
    FrameAdapter a;
    std::vector<uint8_t> data(c.dataBytes);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x40 + i);
    if (c.encapsulation) {
        const uint8_t snap[8] = {0xAA,
                                 0xAA,
                                 3,
                                 0,
                                 0,
                                 static_cast<uint8_t>(c.encapsulation == 2 ? 0xF8 : 0),
                                 static_cast<uint8_t>(c.etherType >> 8),
                                 static_cast<uint8_t>(c.etherType)};
        // The 7-byte case gets the SNAP header without its last byte; copying all eight would run
        // past the data.
        std::copy(snap, snap + std::min<size_t>(8, data.size()), data.begin());
    }
    const auto frame =
        ethernetFrame(a.ownMac(), kOtherStation, static_cast<uint16_t>(data.size()), data);
    a.injectRecord(receiveRecord(c.encapsulation, frame));
    a.m.runFor(sched::ms(5));
    ASSERT_EQ(a.protocol().receives.size(), 1u);
    const auto& r = a.protocol().receives[0];
    EXPECT_EQ(std::vector<uint8_t>(r.header.begin(), r.header.begin() + 6), bytesOf(a.ownMac()));
    EXPECT_EQ(std::vector<uint8_t>(r.header.begin() + 6, r.header.begin() + 12),
              bytesOf(kOtherStation));
    if (c.ethernetII) {
        EXPECT_EQ(r.header[12] << 8 | r.header[13], c.etherType);
        // The SNAP header is gone from the data and its EtherType stands in the header instead:
        // 100 bytes received leave 92.
        EXPECT_EQ(r.lookahead, std::vector<uint8_t>(data.begin() + 8, data.end()));
    } else {
        // Left as 802.3, the frame keeps its length field, and any SNAP bytes stay part of the
        // data.
        EXPECT_EQ(r.header[12] << 8 | r.header[13], c.dataBytes);
        EXPECT_EQ(r.lookahead, data);
    }
    EXPECT_EQ(r.packetSize, r.lookahead.size());
}

INSTANTIATE_TEST_SUITE_P(Table, FramesIn, ::testing::ValuesIn(kInCases), reqtest::kByBehaviour);

// Tries each filter against four destinations: this station, another one, broadcast and a group. A
// filter of 0 must stop even frames for this station, and promiscuous takes them all.
TEST(FramePath, ReceiveFilterTakesOnlyWhatTheProtocolAskedFor) {
    struct Case {
        ULONG filter;
        bool own, other, broadcast, group;
    };
    const Case cases[] = {
        {NDIS_PACKET_TYPE_DIRECTED, true, false, false, false},
        {NDIS_PACKET_TYPE_DIRECTED | NDIS_PACKET_TYPE_BROADCAST, true, false, true, false},
        {NDIS_PACKET_TYPE_MULTICAST, false, false, false, true},
        {NDIS_PACKET_TYPE_PROMISCUOUS, true, true, true, true},
        {0, false, false, false, false},
    };
    FrameAdapter a;
    for (const Case& c : cases) {
        a.setFilter(c.filter);
        const Mac own = a.ownMac();
        const std::pair<Mac, bool> dests[] = {{own, c.own},
                                              {kOtherStation, c.other},
                                              {kBroadcastMac, c.broadcast},
                                              {kGroup, c.group}};
        for (const auto& [dest, taken] : dests) {
            // Receives pile up over all the cases on the one adapter, so each frame is judged by
            // the change in the count. The clock is not run: the indication has to happen within
            // injectRecord().
            const size_t before = a.protocol().receives.size();
            a.injectRecord(receiveRecord(
                0, ethernetFrame(dest, kOtherStation, 20, std::vector<uint8_t>(20, 1))));
            EXPECT_EQ(a.protocol().receives.size(), before + (taken ? 1 : 0))
                << "filter " << c.filter << " destination " << int{dest[0]};
        }
    }
}

// Feeds records whose lengths contradict their contents. None may be indicated, and each message
// has to go back to the pool, or a run of bad records would use it up.
TEST(FramePath, MalformedRecordsAreDroppedAndTheirMessagesReturned) {
    FrameAdapter a;
    const auto good = ethernetFrame(a.ownMac(), kOtherStation, 20, std::vector<uint8_t>(20, 1));
    std::vector<std::vector<uint8_t>> bad;
    // The good frame carries 20 bytes after its header, so 21 is the smallest excess; 0xFFFF tests
    // the same bound at the top of the 16-bit range.
    bad.push_back(receiveRecord(0, good, 21));  // more data than the record holds
    bad.push_back(receiveRecord(0, good, 0xFFFF));
    bad.push_back(receiveRecord(
        0, std::vector<uint8_t>(good.begin(), good.begin() + 13)));  // no whole header
    std::vector<uint8_t> claimsMore = receiveRecord(0, good);
    bytes::store16(claimsMore, 0, 0x4000);  // a length beyond the bytes received
    bad.push_back(claimsMore);
    std::vector<uint8_t> headOnly = receiveRecord(0, good);
    headOnly.resize(8);
    // Eight bytes are the length word and three more words, so here the length agrees with the
    // size and only the frame is absent. The length check alone would let this record through.
    bytes::store16(headOnly, 0, 3);
    bad.push_back(headOnly);

    // Taken before the injections, so that one lost message shows up as a lower count afterwards.
    const LONG pool = MessageListCount(&a.upper().usb->pool);
    for (const auto& record : bad) a.injectRecord(record);
    EXPECT_TRUE(a.protocol().receives.empty());
    EXPECT_EQ(MessageListCount(&a.upper().usb->pool), pool);
    a.injectRecord(receiveRecord(0, good));
    EXPECT_EQ(a.protocol().receives.size(), 1u) << "the adapter still receives";
}

// One TransferData call made from within a receive. pieces are the sizes of the destination
// buffers, and copied is the byte count reported, which can be above 0 on a failure.
struct TransferCase {
    const char* behaviour;
    UINT offset, count;
    std::vector<UINT> pieces;
    bool unmappable;
    NDIS_STATUS status;
    UINT copied;
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.behaviour;
}

// The frame has 100 bytes of data, 92 after the SNAP header. A range that ends beyond them is
// refused before anything is copied: 80 + 20 is 100, more than 92. When the buffers are at fault
// the part already copied is still reported: 30 bytes where 50 were asked and 20 + 10 fit, and 20
// where the second buffer cannot be mapped.
const TransferCase kTransferCases[] = {
    {"all data into three buffers", 0, 92, {30, 30, 32}, false, NDIS_STATUS_SUCCESS, 92},
    {"a part from an offset", 10, 20, {}, false, NDIS_STATUS_SUCCESS, 20},
    {"nothing asked", 0, 0, {}, false, NDIS_STATUS_SUCCESS, 0},
    {"past the indicated data", 80, 20, {}, false, NDIS_STATUS_FAILURE, 0},
    {"offset beyond the data", 200, 1, {}, false, NDIS_STATUS_FAILURE, 0},
    {"chain too short", 0, 50, {20, 10}, false, NDIS_STATUS_RESOURCES, 30},
    {"buffer that cannot be mapped", 0, 50, {20, 30}, true, NDIS_STATUS_RESOURCES, 20},
};

class TransferData : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferData, CopiesOnlyWithinTheIndicatedFrame) {
    const TransferCase& c = GetParam();
    FrameAdapter a;
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    const uint8_t snap[8] = {0xAA, 0xAA, 3, 0, 0, 0, 0x08, 0x00};
    std::copy(snap, snap + 8, data.begin());
    // The plan must be set first, because the protocol makes the transfer while the frame is being
    // indicated.
    a.protocol().transferOnReceive(
        NdisProtocol::TransferPlan{c.offset, c.count, c.pieces, c.unmappable});
    a.injectRecord(receiveRecord(1, ethernetFrame(a.ownMac(), kOtherStation, 100, data)));
    ASSERT_EQ(a.protocol().receives.size(), 1u);
    const auto& r = a.protocol().receives[0];
    EXPECT_EQ(r.transferStatus, c.status);
    EXPECT_EQ(r.transferredBytes, c.copied);
    // The offset counts from the data the protocol sees, not from the 802.3 data. With an offset
    // of 10 the first byte copied is number 18 of data.
    ASSERT_EQ(r.data.size(), c.copied);
    // The data after the Ethernet II header starts 8 bytes into the 802.3 data.
    EXPECT_TRUE(std::equal(r.data.begin(), r.data.end(), data.begin() + 8 + c.offset));
}

INSTANTIATE_TEST_SUITE_P(Table, TransferData, ::testing::ValuesIn(kTransferCases),
                         reqtest::kByBehaviour);

// Queues 60 frames of 1500 bytes with no clock run between them, so they outnumber the 45 messages
// that can be out at once. The other 15 must wait and still go out in the end.
TEST(FramePath, SendLimitsHoldUnderABurst) {
    FrameAdapter a;
    const LONG live = a.upper().usb->messagesLive;
    constexpr int kBurst = 60;
    for (int i = 0; i < kBurst; ++i)
        a.protocol().send(
            ethernetFrame(kOtherStation, a.ownMac(), 0x0800, std::vector<uint8_t>(1486, 7)));
    a.m.runFor(sched::seconds(3));

    const auto& events = a.protocol().events;
    // events keeps the order in which the protocol was called, so the completions before the first
    // "resources" are those of the sends that got a message at once.
    const auto firstResume = std::find(events.begin(), events.end(), "resources");
    ASSERT_NE(firstResume, events.end()) << "the burst ran out of messages";
    EXPECT_EQ(std::count(events.begin(), firstResume, "send-done"), 45)
        << "15 from the pool, 30 allocated";
    ASSERT_EQ(a.protocol().sendsDone.size(), size_t{kBurst});
    // Having to wait for a message is not an error the protocol gets to see.
    for (const auto& done : a.protocol().sendsDone) EXPECT_EQ(done.status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(a.upper().statistics.sentFrames[kDirected], uint64_t{kBurst});
    EXPECT_EQ(a.card().stats().framesToAir, uint64_t{kBurst});
    EXPECT_EQ(a.upper().pendingSends, 0);
    EXPECT_EQ(a.upper().usb->messagesLive, live) << "allocated messages are freed again";
}

// While blocked, the adapter completes a send with success although nothing is written to the card
// and no counter moves.
TEST(FramePath, BlockedAdapterDropsSendsSilently) {
    FrameAdapter a;
    a.tap.recording = true;
    a.core().blocked = 1;
    a.protocol().send(ethernetFrame(kOtherStation, a.ownMac(), 0x0800, std::vector<uint8_t>(46)));
    a.m.runFor(sched::ms(20));
    ASSERT_EQ(a.protocol().sendsDone.size(), 1u);
    EXPECT_EQ(a.protocol().sendsDone[0].status, NDIS_STATUS_SUCCESS);
    EXPECT_TRUE(a.framesToCard().empty());
    EXPECT_EQ(a.upper().statistics.sentFrames[kDirected], 0u);
    a.core().blocked = 0;
}

// Frames that arrive during a reset are dropped and their messages kept in circulation; the same
// frame is taken again once the reset is done.
TEST(FramePath, ResetDropsReceivedFramesAndFramesFlowAfterIt) {
    FrameAdapter a;
    const auto frame = ethernetFrame(a.ownMac(), kOtherStation, 20, std::vector<uint8_t>(20, 1));
    const LONG pool = MessageListCount(&a.upper().usb->pool);
    a.protocol().reset();
    // The reset does not start within the call, so the clock runs until the flag shows it. Without
    // this the drop checked below could not be put down to the reset.
    ASSERT_TRUE(
        a.m.sched.runUntil([&] { return a.upper().resetInProgress != 0; }, sched::seconds(2)));
    a.injectRecord(receiveRecord(0, frame));
    EXPECT_TRUE(a.protocol().receives.empty()) << "dropped during the reset";
    ASSERT_TRUE(
        a.m.sched.runUntil([&] { return !a.protocol().resetsDone.empty(); }, sched::seconds(15)));
    a.m.runFor(sched::ms(50));
    // The message of the frame dropped in mid-reset has to be back as well.
    EXPECT_EQ(MessageListCount(&a.upper().usb->pool), pool);
    a.injectRecord(receiveRecord(0, frame));
    EXPECT_EQ(a.protocol().receives.size(), 1u);
}

}  // namespace

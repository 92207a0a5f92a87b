// The general and 802.3 queries: the supported lists, the answers of the
// upper edge and of the core, short buffers answered with the bytes
// needed, the counters in 4 or 8 bytes, and the statistics after traffic.
#include <gtest/gtest.h>

#include <vector>

#include "driver/core/ql_adapter.h"
#include "driver/driver_globals.h"
#include "driver/tests/frame_fixture.h"
#include "driver/tests/info_fixture.h"

using namespace kern;
using infotest::Answer;
using infotest::query;

namespace {

// Asks a running adapter for its general, 802.3 and statistics values and checks the status, the
// bytes written and the bytes needed. The answers come from two layers, the core and the upper
// edge, which refuse a short buffer with different statuses, so the tables say which one a row
// expects. Most tests only read, and one adapter then serves a whole table; where configuration
// matters, each case starts its own. The last test sends real frames first, so that the counters
// have something to count.
struct ListCase {
    const char* what;
    uint32_t ndt;
    size_t oids;
};

TEST(SupportedList, IsTheCoreListThenTheUpperEdgesAndAShortBufferIsToldTheTotal) {
    // The core's 42 entries come first and the upper edge's 15 last, 57 together. NDT 1 puts 27
    // requests of 802.11 between them, which makes 84.
    const ListCase cases[] = {{"NDT 0", 0, 57}, {"NDT 1: the 802.11 requests too", 1, 84}};
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        reqtest::RunningAdapter a([&](MapConfigSource& v) { v.setDword("NDT", c.ndt); });
        // 400 bytes hold 100 entries, more than the longer list's 84, so this query cannot be
        // refused for its length.
        const Answer all = query(a.m, a.adapter, OID_GEN_SUPPORTED_LIST, 400);
        ASSERT_EQ(all.status, NDIS_STATUS_SUCCESS);
        // Stops the case if the size is wrong, because the offsets below are counted from it.
        ASSERT_EQ(all.done, 4 * c.oids);
        EXPECT_EQ(all.u32(0), OID_GEN_SUPPORTED_LIST);
        EXPECT_EQ(all.u32(4 * 41), OID_GEN_HARDWARE_STATUS) << "the core's last";
        // Counted from the end, since the start moves with the list: entry 42 of 57, but entry 69
        // of 84.
        EXPECT_EQ(all.u32(4 * (c.oids - 15)), OID_GEN_DIRECTED_BYTES_XMIT)
            << "the upper edge's first";
        EXPECT_EQ(all.u32(4 * (c.oids - 1)), OID_802_3_MAC_OPTIONS);
        if (c.ndt) {
            EXPECT_EQ(all.u32(4 * 42), OID_802_11_BSSID);
        }

        // One entry too short, 224 bytes for a list of 228. No partial list is given: nothing
        // counts as written and the whole size is needed.
        const Answer shortOne =
            query(a.m, a.adapter, OID_GEN_SUPPORTED_LIST, ULONG(4 * c.oids - 4));
        EXPECT_EQ(shortOne.status, NDIS_STATUS_INVALID_LENGTH);
        EXPECT_EQ(shortOne.needed, 4 * c.oids);
        EXPECT_EQ(shortOne.done, 0u);
    }
}

// The size of bytes is also the count expected as written, so a refused row leaves it empty and
// names the bytes needed instead.
struct AnswerCase {
    const char* what;
    NDIS_OID oid;
    ULONG length;
    NDIS_STATUS status;
    std::vector<uint8_t> bytes;  // what was written
    ULONG needed;
};

std::vector<uint8_t> le32(uint32_t v) {
    return infotest::u32Bytes(v);
}

TEST(GeneralQueries, AnswerFromTheUpperEdgeAndTheCore) {
    reqtest::RunningAdapter a(
        [](MapConfigSource& v) { v.setString("VendorDescription", "Tarnet RQ630"); });
    // Taken from the adapter itself, so the address rows and the vendor id, which is its first
    // three bytes and a zero, follow whatever address the card has.
    const std::array<uint8_t, 6> mac = a.core().permanentMac;
    const std::vector<uint8_t> macBytes(mac.begin(), mac.end());
    // Little-endian, so the first byte is the minor version: 01 05 is 5.1 and 00 05 is 5.0.
    const std::vector<uint8_t> version =
        kBuildNdis51 ? std::vector<uint8_t>{0x01, 0x05} : std::vector<uint8_t>{0x00, 0x05};
    // The closing zero counts, making 13 bytes, which is why a buffer of 12 is refused with 13
    // needed.
    const std::vector<uint8_t> vendor{'T', 'a', 'r', 'n', 'e', 't', ' ',
                                      'R', 'Q', '6', '3', '0', 0};
    // The link speed is in units of 100 bit/s, so 110000 is 11 Mbit/s. The total size of 1514 is
    // the 1500 of the frame plus the 14-byte Ethernet header. A short buffer gets BUFFER_TOO_SHORT
    // from the upper edge but INVALID_LENGTH from the core, both with the size needed. The driver
    // version 0x00070040 holds 7 in its high half and 64 in its low half.
    const AnswerCase cases[] = {
        {"link speed, whatever the card's rate", OID_GEN_LINK_SPEED, 4, NDIS_STATUS_SUCCESS,
         le32(110000), 0},
        {"lookahead", OID_GEN_CURRENT_LOOKAHEAD, 4, NDIS_STATUS_SUCCESS, le32(1514), 0},
        {"maximum lookahead", OID_GEN_MAXIMUM_LOOKAHEAD, 8, NDIS_STATUS_SUCCESS, le32(1514), 0},
        {"buffer space", OID_GEN_RECEIVE_BUFFER_SPACE, 4, NDIS_STATUS_SUCCESS, le32(1600), 0},
        {"block size", OID_GEN_TRANSMIT_BLOCK_SIZE, 4, NDIS_STATUS_SUCCESS, le32(1600), 0},
        {"send packets", OID_GEN_MAXIMUM_SEND_PACKETS, 4, NDIS_STATUS_SUCCESS, le32(1), 0},
        {"802.3 MAC options", OID_802_3_MAC_OPTIONS, 4, NDIS_STATUS_SUCCESS, le32(0), 0},
        {"upper edge, short: BUFFER_TOO_SHORT",
         OID_GEN_LINK_SPEED,
         3,
         NDIS_STATUS_BUFFER_TOO_SHORT,
         {},
         4},
        {"no power management", OID_PNP_CAPABILITIES, 64, NDIS_STATUS_NOT_SUPPORTED, {}, 0},
        {"no power query", OID_PNP_QUERY_POWER, 4, NDIS_STATUS_NOT_SUPPORTED, {}, 0},
        {"hardware ready", OID_GEN_HARDWARE_STATUS, 4, NDIS_STATUS_SUCCESS, le32(0), 0},
        {"802.3 medium", OID_GEN_MEDIA_IN_USE, 4, NDIS_STATUS_SUCCESS, le32(0), 0},
        {"frame size", OID_GEN_MAXIMUM_FRAME_SIZE, 4, NDIS_STATUS_SUCCESS, le32(1500), 0},
        {"total size", OID_GEN_MAXIMUM_TOTAL_SIZE, 4, NDIS_STATUS_SUCCESS, le32(1514), 0},
        {"vendor id", OID_GEN_VENDOR_ID, 4, NDIS_STATUS_SUCCESS, {mac[0], mac[1], mac[2], 0}, 0},
        {"vendor description with its zero", OID_GEN_VENDOR_DESCRIPTION, 64, NDIS_STATUS_SUCCESS,
         vendor, 0},
        {"description, short", OID_GEN_VENDOR_DESCRIPTION, 12, NDIS_STATUS_INVALID_LENGTH, {}, 13},
        {"driver version in 2 bytes", OID_GEN_DRIVER_VERSION, 4, NDIS_STATUS_SUCCESS, version, 0},
        {"MAC options", OID_GEN_MAC_OPTIONS, 4, NDIS_STATUS_SUCCESS, le32(0x0B), 0},
        {"vendor driver version 7.64", OID_GEN_VENDOR_DRIVER_VERSION, 4, NDIS_STATUS_SUCCESS,
         le32(0x00070040), 0},
        {"wireless", OID_GEN_PHYSICAL_MEDIUM, 4, NDIS_STATUS_SUCCESS, le32(1), 0},
        {"connected", OID_GEN_MEDIA_CONNECT_STATUS, 4, NDIS_STATUS_SUCCESS, le32(0), 0},
        {"no protocol options", OID_GEN_PROTOCOL_OPTIONS, 4, NDIS_STATUS_NOT_SUPPORTED, {}, 0},
        {"permanent address", OID_802_3_PERMANENT_ADDRESS, 6, NDIS_STATUS_SUCCESS, macBytes, 0},
        {"current address", OID_802_3_CURRENT_ADDRESS, 8, NDIS_STATUS_SUCCESS, macBytes, 0},
        {"address, short: INVALID_LENGTH",
         OID_802_3_CURRENT_ADDRESS,
         5,
         NDIS_STATUS_INVALID_LENGTH,
         {},
         6},
        {"list size", OID_802_3_MAXIMUM_LIST_SIZE, 4, NDIS_STATUS_SUCCESS, le32(32), 0},
        {"alignment errors", OID_802_3_RCV_ERROR_ALIGNMENT, 4, NDIS_STATUS_SUCCESS, le32(0), 0},
        {"late collisions", OID_802_3_XMIT_LATE_COLLISIONS, 4, NDIS_STATUS_SUCCESS, le32(0), 0},
        {"core, short", OID_GEN_MAXIMUM_FRAME_SIZE, 2, NDIS_STATUS_INVALID_LENGTH, {}, 4},
        {"unknown", 0x00FF0001, 4, NDIS_STATUS_NOT_SUPPORTED, {}, 0},
    };
    // Queries change nothing that a later row depends on, so they can share the adapter.
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer r = query(a.m, a.adapter, c.oid, c.length);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.done, c.bytes.size());
        // Compares just the bytes expected as written; the rest of a larger buffer is left out. A
        // row must not expect more bytes than its buffer has.
        EXPECT_EQ(r.first(c.bytes.size()), c.bytes);
        EXPECT_EQ(r.needed, c.needed);
    }
}

TEST(GeneralQueries, MediaConnectStatusFollowsTheLinkUnlessTheRoleAlwaysHasOne) {
    struct Case {
        const char* what;
        std::function<void(MapConfigSource&)> values;
        uint32_t status;
    };
    // The answer 0 means connected and 1 disconnected. Neither adapter finds its network, so the
    // difference comes from the port type alone.
    const Case cases[] = {
        {"no network to join", [](MapConfigSource& v) { v.setString("DesiredSSID", "nowhere"); },
         1},
        {"port type 3",
         [](MapConfigSource& v) {
             v.setString("DesiredSSID", "nowhere");
             v.setDword("PortType", 3);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values take effect at the start, so each case needs an adapter of its own.
        reqtest::RunningAdapter a(c.values);
        EXPECT_EQ(query(a.m, a.adapter, OID_GEN_MEDIA_CONNECT_STATUS, 4).u32(), c.status);
    }
}

// The same request is answered differently under the two NDIS versions, so each row carries both
// expectations and the test picks one pair.
struct CounterCase {
    const char* what;
    NDIS_OID oid;
    ULONG length;
    NDIS_STATUS status51, status50;
    ULONG size51, size50;  // bytes written, else bytes needed
};

TEST(Counters, FrameCountsFitTheBufferUnderNdis51AndAreFourBytesUnderNdis50) {
    // Under 5.1 a frame counter takes 8 bytes if they fit and 4 otherwise, so a buffer of 7 gets
    // 4. With 3 bytes nothing fits, and the size needed is the full 8. Under 5.0 it is 4 in each
    // case. Byte counters are 8 bytes under both, so 4 bytes are too few for them.
    const CounterCase cases[] = {
        {"frames, 4 bytes", OID_GEN_DIRECTED_FRAMES_XMIT, 4, NDIS_STATUS_SUCCESS,
         NDIS_STATUS_SUCCESS, 4, 4},
        {"frames, 8 bytes", OID_GEN_DIRECTED_FRAMES_XMIT, 8, NDIS_STATUS_SUCCESS,
         NDIS_STATUS_SUCCESS, 8, 4},
        {"frames, 7 bytes", OID_GEN_XMIT_OK, 7, NDIS_STATUS_SUCCESS, NDIS_STATUS_SUCCESS, 4, 4},
        {"frames, 3 bytes", OID_GEN_RCV_OK, 3, NDIS_STATUS_BUFFER_TOO_SHORT,
         NDIS_STATUS_BUFFER_TOO_SHORT, 8, 4},
        {"queue length", OID_GEN_TRANSMIT_QUEUE_LENGTH, 16, NDIS_STATUS_SUCCESS,
         NDIS_STATUS_SUCCESS, 8, 4},
        {"CRC errors", OID_GEN_RCV_CRC_ERROR, 4, NDIS_STATUS_SUCCESS, NDIS_STATUS_SUCCESS, 4, 4},
        {"bytes, 4 bytes", OID_GEN_DIRECTED_BYTES_XMIT, 4, NDIS_STATUS_BUFFER_TOO_SHORT,
         NDIS_STATUS_BUFFER_TOO_SHORT, 8, 8},
        {"bytes, 8 bytes", OID_GEN_BROADCAST_BYTES_RCV, 8, NDIS_STATUS_SUCCESS, NDIS_STATUS_SUCCESS,
         8, 8},
    };
    reqtest::RunningAdapter a;
    // Chosen at run time from the version the driver registered with, not from the build constant
    // used for the version query.
    const bool ndis51 = RegisteredNdisVersion == kNdisVersion51;
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer r = query(a.m, a.adapter, c.oid, c.length);
        const NDIS_STATUS status = ndis51 ? c.status51 : c.status50;
        const ULONG size = ndis51 ? c.size51 : c.size50;
        EXPECT_EQ(r.status, status);
        // One column serves both outcomes: the bytes written on success, the bytes needed on a
        // refusal.
        EXPECT_EQ(status == NDIS_STATUS_SUCCESS ? r.done : r.needed, size);
    }
}

TEST(Counters, CountFramesByClassAndTheCardsTalliesAfterTraffic) {
    frametest::FrameAdapter a;
    const frametest::Mac own = a.ownMac();
    // The host answers each echo; an ARP request goes to everyone.
    const std::vector<uint8_t> echo = frametest::echoRequest(100);
    for (int i = 0; i < 3; ++i)
        a.protocol().send(frametest::ethernetFrame(a.hostMac(), own, 0x0800, echo));
    a.protocol().send(frametest::ethernetFrame(frametest::kBroadcastMac, own, 0x0806,
                                               frametest::arpRequest(own)));
    // Long enough for the tallies to be read on their schedule.
    a.m.runFor(sched::seconds(7));
    // All four sends must have completed before the counters are worth reading.
    ASSERT_EQ(a.protocol().sendsDone.size(), 4u);

    // The total must be the sum of the classes: 3 directed, 1 broadcast and 0 multicast. count()
    // reads 4 or 8 bytes as answered, so these lines hold under both NDIS versions.
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_XMIT_OK, 8).count(), 4u);
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_DIRECTED_FRAMES_XMIT, 8).count(), 3u);
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_BROADCAST_FRAMES_XMIT, 8).count(), 1u);
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_MULTICAST_FRAMES_XMIT, 8).count(), 0u);
    // Sent in 802.3 form: 8 bytes of SNAP header more than handed down.
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_DIRECTED_BYTES_XMIT, 8).count(), 3u * (14 + 100 + 8));
    // Three echo replies and the ARP reply, each addressed to this card.
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_DIRECTED_FRAMES_RCV, 8).count(), 4u) << "the replies";
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_RCV_OK, 8).count(), 4u);

    // The structure starts with its own length, 104, and its 64-bit counters start at offset 8,
    // with 4 bytes of padding between.
    const Answer s = query(a.m, a.adapter, OID_802_11_STATISTICS, 104);
    ASSERT_EQ(s.status, NDIS_STATUS_SUCCESS);
    ASSERT_EQ(s.done, 104u);
    EXPECT_EQ(s.u32(0), 104u);
    // The broadcast frame is missing from this count and appears in the multicast one at 16, so
    // the four frames sent read as 3 and 1.
    EXPECT_EQ(s.u64(8), 3u) << "transmitted fragments";
    EXPECT_EQ(s.u64(16), 1u) << "multicast transmitted";
    EXPECT_EQ(s.u64(24), 0u) << "failed";
    EXPECT_EQ(s.u64(80), 4u) << "received fragments";
    EXPECT_EQ(s.u64(96), 0u) << "FCS errors";
    EXPECT_EQ(query(a.m, a.adapter, OID_GEN_XMIT_ERROR, 4).u32(), 0u);

    // One byte too few is refused outright, with the full 104 needed.
    const Answer shortOne = query(a.m, a.adapter, OID_802_11_STATISTICS, 103);
    EXPECT_EQ(shortOne.status, NDIS_STATUS_INVALID_LENGTH);
    EXPECT_EQ(shortOne.needed, 104u);
}

}  // namespace

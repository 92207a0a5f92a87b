// The scan and the link test through the built library, against the test
// driver on the default scenario's air: a scan lists its access points, the
// access point the adapter is joined to is named by its link-test reply, and
// what the queue holds besides is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/shared/identifiers.h"
#include "adapter/shared/uil_codes.h"
#include "base/bytes.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/library_machine.h"
#include "configapi/tests/typed_buffer_testing.h"
#include "testing/simulated_adapter.h"

using namespace configapitest;

namespace {

using CountGet = uint32_t(uint32_t*);
using ResultGet = uint32_t(ScanResultBuffer*, uint32_t);

// These have to match the default scenario and the simulated adapter, because the tests compare
// them with what comes back through the library.
const sim::air::MacAddress kAp1{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x01};
const sim::air::MacAddress kAp2{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x02};
const sim::air::MacAddress kOwnMac{0x00, 0x60, 0x1D, 0x12, 0x34, 0x56};

// One scan entry as the adapter reports it.
std::vector<uint16_t> entry(uint16_t channel, const sim::air::MacAddress& bssid,
                            uint16_t ssidLength, const std::string& ssid) {
    // The order is the adapter's: channel, noise, signal, BSSID, beacon interval, capability, then
    // the SSID with its length in front. The fixed noise and signal are those of Tarnet-AP-1.
    bytes::Builder b;
    b.u16(channel);
    b.u16(45);
    b.u16(120);
    b.put(bssid);
    b.u16(100);
    b.u16(1);
    auto counted =
        sim::rq630::countedString({reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size()});
    // Overwrites the true length after the text was laid out, so a test can claim a length that
    // does not fit the field, such as 40.
    counted[0] = ssidLength;
    for (uint16_t w : counted) b.u16(w);
    std::vector<uint16_t> words;
    // The queue takes 16-bit words, so the bytes are read back in pairs in the same byte order in
    // which the builder stored them.
    bytes::Reader r(b.data());
    while (r.remaining()) words.push_back(r.u16());
    return words;
}

// A link-test reply from sender, as the driver queues it.
std::vector<uint16_t> reply(const sim::air::MacAddress& sender, const std::string& name,
                            uint8_t subtype = 1) {
    // Builds the record front to back: a status word, 44 bytes left at zero, the two addresses,
    // the length, the SNAP header, the subtype and a 32-byte name. The sender and the subtype are
    // what the tests vary to make a reply the library must not accept.
    bytes::Builder b;
    b.u16(0x6000);
    b.zeros(44);
    b.put(kOwnMac);
    b.put(sender);
    // The one number here in big-endian order, as in the header of the test frame, where the same
    // 66 appears as the bytes 00 42.
    b.u16be(66);
    b.put(kLinkTestSnapHeader);
    b.u8(0);
    b.u8(subtype);
    b.u16(0);
    std::array<uint8_t, 32> field{};
    // The name may have at most 32 characters, as the copy does not check the room in the field.
    // Shorter names are followed by zeros.
    std::copy(name.begin(), name.end(), field.begin());
    b.put(field);
    // Fills the record up to 126 bytes in total, whatever has been written so far.
    b.zeros(126 - b.size());
    std::vector<uint16_t> words;
    bytes::Reader r(b.data());
    while (r.remaining()) words.push_back(r.u16());
    return words;
}

// Scans and link tests run through the exports against a simulated driver with its own clock, air
// and message queue. A count call runs the scan and fills the library's list; entryOf then reads
// single entries, numbered from 1, out of that list. The count therefore has to come first.
class ScanExports : public LibraryMachine {
  protected:
    ScanExports() { plugDriver(); }

    uint32_t count(const char* name, uint32_t& num) {
        uint32_t result = 0;
        run([&] { result = fn<CountGet>(name)(&num); });
        return result;
    }
    uint32_t entryOf(const char* name, uint32_t num, ScanResultBuffer& b) {
        // Starts from a fresh buffer each time, so nothing of an entry read earlier can pass for a
        // result of this call.
        b = typedBuffer<ScanResultBuffer>(ScanResultBufferType);
        uint32_t result = 0;
        run([&] { result = fn<ResultGet>(name)(&b, num); });
        return result;
    }
    uint32_t call(const char* name) {
        uint32_t r = 0;
        run([&] { r = fn<uint32_t()>(name)(); });
        return r;
    }
};

}  // namespace

TEST_F(ScanExports, AScanListsTheAccessPointsOfTheAir) {
    uint32_t num = 99;
    // Measured on the simulated clock. The library gives the adapter at least half a second
    // between starting the scan and asking for the results.
    const auto start = cpu_.now();
    EXPECT_EQ(count("QLScanNetworkGet", num), QL_SUCCESS);
    EXPECT_GE(cpu_.now() - start, sched::ms(500));
    ASSERT_EQ(num, 2u);
    struct Expected {
        uint32_t channel;
        int32_t signalDbm;
        int32_t noiseDbm;
        sim::air::MacAddress bssid;
        uint32_t capability;
        std::string ssid;
    };
    const Expected expected[] = {{3, -29, -102, kAp1, 0x0001, "tarnet"},
                                 {11, -54, -101, kAp2, 0x0011, "tarnet-office"}};
    // The loop counts from 0 but entry numbers start at 1.
    for (uint32_t i = 0; i < 2; ++i) {
        ScanResultBuffer b;
        EXPECT_EQ(entryOf("QLScanNetworkResultGet", i + 1, b), QL_SUCCESS);
        const Expected& e = expected[i];
        EXPECT_EQ(b.Channel, e.channel);
        EXPECT_EQ(b.SignalDbm, e.signalDbm);
        EXPECT_EQ(b.NoiseDbm, e.noiseDbm);
        EXPECT_EQ(sim::air::MacAddress(std::to_array(b.BSSID)), e.bssid);
        EXPECT_EQ(b.BeaconInterval, 100u);
        EXPECT_EQ(b.Capability, e.capability);
        EXPECT_STREQ(b.SSID, e.ssid.c_str());
        // A scan record carries no station name, so the entry gets this placeholder. A real name
        // needs the link test of QLScanAPResultGet.
        EXPECT_STREQ(b.Name, "u n k n o w n");
    }
    EXPECT_EQ(driver_.sequence(),
              "get 0827, put FCB2, action 0006, get 0820");  // the driver check first
    // The library opened the connection for this call and has to close it again.
    EXPECT_FALSE(driver_.connected());
}

TEST_F(ScanExports, TheJoinedAccessPointIsNamedByItsLinkTestReply) {
    uint32_t num = 0;
    // Restricts the list to one network. "tarnet-office" begins with the same letters but is not
    // listed, so the SSID has to match as a whole.
    run([&] { fn<uint32_t(const char*, uint32_t)>("QLDesiredSSIDSet")("tarnet", 6); });
    EXPECT_EQ(count("QLScanAPGet", num), QL_SUCCESS);
    ASSERT_EQ(num, 1u);
    const auto before = driver_.tallies();
    ScanResultBuffer b;
    EXPECT_EQ(entryOf("QLScanAPResultGet", 1, b), QL_SUCCESS);
    EXPECT_STREQ(b.SSID, "tarnet");
    EXPECT_STREQ(b.Name, "Tarnet-AP-1");

    // The test frame: to the access point, from the adapter's own address,
    // zero past its header.
    const auto& diag = driver_.requests[driver_.requests.size() - 3];
    ASSERT_EQ(diag.function, UIL_FUNC_SEND_DIAG_MSG);
    ASSERT_EQ(diag.message.size(), 78u);
    std::vector<uint8_t> expected(kAp1.begin(), kAp1.end());
    expected.insert(expected.end(), kOwnMac.begin(), kOwnMac.end());
    expected.insert(expected.end(), {0x00, 0x42});
    expected.insert(expected.end(), kLinkTestSnapHeader.begin(), kLinkTestSnapHeader.end());
    // Everything behind the SNAP header is expected to be zero up to the full 78 bytes.
    expected.resize(78, 0);
    EXPECT_EQ(diag.message, expected);
    EXPECT_EQ(diag.type, 0);

    // The tallies count the frame and its reply.
    const auto after = driver_.tallies();
    // The three counters touched here are the frame sent, its 78 bytes and the reply received.
    // Comparing differences keeps earlier traffic out of the check.
    EXPECT_EQ(after[0] - before[0], 1u);
    EXPECT_EQ(after[3] - before[3], 78u);
    EXPECT_EQ(after[10] - before[10], 1u);
    auto tallies = typedBuffer<TalliesBuffer>(TalliesBufferType, 0xEE);
    uint32_t result = 0;
    run([&] { result = fn<uint32_t(TalliesBuffer*)>("QLTalliesGet")(&tallies); });
    EXPECT_EQ(result, QL_SUCCESS);
    // Compares the complete list, so the export has to deliver the counters in the driver's own
    // order.
    EXPECT_EQ(std::vector<uint32_t>(tallies.Tally, tallies.Tally + MAX_TALLIES),
              std::vector<uint32_t>(driver_.tallies().begin(), driver_.tallies().end()));
    EXPECT_FALSE(driver_.connected());
}

TEST_F(ScanExports, ALostReplyLeavesTheNameUnknownAndReports9005) {
    uint32_t num = 0;
    ASSERT_EQ(count("QLScanAPGet", num), QL_SUCCESS);
    ASSERT_EQ(num, 2u);  // any network: both
    // The access point leaves after the scan. Its entry is still in the list, but nobody answers
    // the link test, so the call reports a failure and the name stays the placeholder.
    sim::air::Event gone;
    gone.target = "Tarnet-AP-1";
    gone.kind = sim::air::Event::Kind::OutOfRange;
    driver_.air().apply(gone);
    ScanResultBuffer b;
    EXPECT_EQ(entryOf("QLScanAPResultGet", 1, b), QL_DATA_NOT_AVAILABLE);
    EXPECT_STREQ(b.Name, "u n k n o w n");
    // The other access point is not the joined one: no link test at all.
    const size_t before = driver_.requests.size();
    EXPECT_EQ(entryOf("QLScanAPResultGet", 2, b), QL_SUCCESS);
    EXPECT_EQ(driver_.requests.size(), before);
    EXPECT_FALSE(driver_.connected());
}

TEST_F(ScanExports, OnlyTheAccessPointsOwnReplyNamesIt) {
    uint32_t num = 0;
    ASSERT_EQ(count("QLScanAPGet", num), QL_SUCCESS);
    // Already waiting: another station's reply, a station list and a record
    // of another kind; all are dropped on the way to the real reply.
    driver_.queue().queue(0x0822, reply(kAp2, "Impostor"));
    driver_.queue().queue(0x0822, reply(kAp1, "List", 3));
    driver_.queue().queue(0x0821, std::vector<uint16_t>{0, 0});
    ScanResultBuffer b;
    EXPECT_EQ(entryOf("QLScanAPResultGet", 1, b), QL_SUCCESS);
    EXPECT_STREQ(b.Name, "Tarnet-AP-1");
    // The real reply was taken from the queue as well, so nothing is left for a later call to trip
    // over.
    EXPECT_EQ(driver_.queue().size(), 0u);
}

TEST_F(ScanExports, RecordsBeforeTheResultsAreDroppedAndAnEmptyQueueEndsTheScan) {
    driver_.queue().queue(0x0821, std::vector<uint16_t>{0, 0});
    driver_.queue().queue(0x0822, reply(kAp2, "Someone"));
    uint32_t num = 0;
    EXPECT_EQ(count("QLScanNetworkGet", num), QL_SUCCESS);
    EXPECT_EQ(num, 2u);
    // Two polls bring the waiting records, which are thrown away, and the third brings the scan
    // results.
    EXPECT_EQ(driver_.count(UIL_FUNC_GET_INFO, 0x0820), 3);

    // Results that come later than the first poll are not waited for.
    driver_.radio().scanDelay = sched::ms(700);
    num = 99;
    EXPECT_EQ(count("QLScanNetworkGet", num), QL_DATA_NOT_AVAILABLE);
    // Set to 0 even though the scan failed, so the 99 from before the call does not survive.
    EXPECT_EQ(num, 0u);
    ScanResultBuffer b;
    // The first scan had found two entries. The failed one emptied the list, so even entry 1 is
    // now out of range.
    EXPECT_EQ(entryOf("QLScanNetworkResultGet", 1, b), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[!INTERVAL (1, <=, Num, <=, APs.len)]"), std::string::npos);
}

// Feeds the library handmade records to test two limits: a list of at most 32 entries, and an SSID
// of at most 32 characters whatever length the record claims.
TEST_F(ScanExports, AScanRecordGivesItsEntriesAndNoMoreThanTheListHolds) {
    struct Case {
        size_t entries;
        uint16_t ssidLength;
        uint32_t num;  // what the scan reports
        std::string ssid;
    };
    const Case cases[] = {
        {1, 5, 1, "abcde"},
        {32, 5, 32, "abcde"},
        // More than a record of the asked length holds: the driver cuts it.
        {40, 5, 32, "abcde"},
        // An SSID length past its field takes the field.
        {1, 40, 1, std::string("abcdefghijklmnopqrstuvwxyz012345")},
    };
    driver_.radio().scanDelay = sched::seconds(30);  // the adapter's own results come too late
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        std::vector<uint16_t> record;
        for (size_t i = 0; i < c.entries; ++i) {
            // Channels run from 1 to 14 and start over, so that an entry can be recognised by its
            // place: the 32nd has i = 31 and gets channel 1 + 31 % 14 = 4.
            const auto e = entry(static_cast<uint16_t>(1 + i % 14), kAp1, c.ssidLength,
                                 "abcdefghijklmnopqrstuvwxyz0123456789");
            record.insert(record.end(), e.begin(), e.end());
        }
        // Removes what the case before left behind, so the handmade record is the first thing the
        // scan finds.
        driver_.queue().clear();
        driver_.queue().queue(0xF101, record);
        uint32_t num = 0;
        EXPECT_EQ(count("QLScanNetworkGet", num), QL_SUCCESS);
        EXPECT_EQ(num, c.num);
        ScanResultBuffer b;
        EXPECT_EQ(entryOf("QLScanNetworkResultGet", c.num, b), QL_SUCCESS);
        EXPECT_EQ(b.Channel, 1 + (c.num - 1) % 14);
        // A claimed length of 5 cuts the text to "abcde". A claimed length of 40 is limited to 32,
        // which is exactly the text expected for that case.
        EXPECT_EQ(std::string(b.SSID), c.ssid.substr(0, std::min<size_t>(c.ssidLength, 32)));
        // One past the end, which for the full list means entry 33.
        EXPECT_EQ(entryOf("QLScanNetworkResultGet", c.num + 1, b), QL_INVALID_PARAMETER);
    }
}

// Pairs a bad number with a null buffer to show the order of the checks: the message is about the
// number. QLScanAPResultGet accepts number 1 here after nothing but QLScanNetworkGet, so both
// exports read the same list.
TEST_F(ScanExports, TheEntryNumberIsCheckedFirstAndEveryBufferChecked) {
    uint32_t num = 0;
    ASSERT_EQ(count("QLScanNetworkGet", num), QL_SUCCESS);
    struct Case {
        const char* name;
        bool null;
        uint32_t num;
        int32_t type;
        const char* text;
    };
    const Case cases[] = {
        {"QLScanNetworkResultGet", true, 0, 0, "!INTERVAL (1, <=, Num, <=, APs.len)"},
        {"QLScanAPResultGet", true, 3, 0, "!INTERVAL (1, <=, Num, <=, APs.len)"},
        {"QLScanNetworkResultGet", true, 1, 0, "Val == NULL"},
        {"QLScanAPResultGet", false, 1, KeyBufferType, "Val->TS.Type != ScanResultBufferType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto b = typedBuffer<ScanResultBuffer>(c.type);
        uint32_t result = 0;
        run([&] { result = fn<ResultGet>(c.name)(c.null ? nullptr : &b, c.num); });
        EXPECT_EQ(result, QL_INVALID_PARAMETER);
        EXPECT_NE(returnString().find(std::string("[") + c.text + "]"), std::string::npos);
    }
    run([&] { EXPECT_EQ(fn<CountGet>("QLScanAPGet")(nullptr), QL_INVALID_PARAMETER); });
    EXPECT_NE(returnString().find("[Num == NULL]"), std::string::npos);
}

TEST_F(ScanExports, AScanWhoseActionFailsLeavesNoConnection) {
    // Makes the driver refuse the scan action. The caller sees QL_NOT_CONNECTED, and the driver's
    // own code appears only in the general error text.
    driver_.faults.scanStatus = UIL_ERR_BUSY;
    uint32_t num = 0;
    EXPECT_EQ(count("QLScanNetworkGet", num), QL_NOT_CONNECTED);
    EXPECT_NE(generalErrorString().find("UIL_ERR_BUSY"), std::string::npos);
    EXPECT_FALSE(driver_.connected());
    // Confirms it from the caller's side: the failed scan left no connection that could be closed.
    EXPECT_EQ(call("QLDisconnect"), QL_NOT_CONNECTED);

    // Held by the caller, the connection stays the caller's.
    driver_.faults.scanStatus.reset();
    // From here on the caller holds the connection. The scans and the link test use it and must
    // leave it open, until the caller's own QLDisconnect ends it.
    ASSERT_EQ(call("QLConnect"), QL_SUCCESS);
    EXPECT_EQ(count("QLScanNetworkGet", num), QL_SUCCESS);
    EXPECT_TRUE(driver_.connected());
    ScanResultBuffer b;
    uint32_t bssidNum = 0;
    ASSERT_EQ(count("QLScanAPGet", bssidNum), QL_SUCCESS);
    EXPECT_EQ(entryOf("QLScanAPResultGet", 1, b), QL_SUCCESS);
    EXPECT_STREQ(b.Name, "Tarnet-AP-1");
    EXPECT_TRUE(driver_.connected());
    EXPECT_EQ(call("QLDisconnect"), QL_SUCCESS);
}

// The adapter status, connection and scan providers over a fake request
// layer: what is published on which change, and the scan list built from
// ScanResults records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "applet/status/scan_provider.h"
#include "applet/status/status_adapter_provider.h"
#include "applet/status/status_connection_provider.h"
#include "applet/status/status_dispatcher.h"
#include "applet/status/status_poll_timer.h"
#include "applet/status/tests/status_fakes.h"
#include "applet/tests/recording_requests.h"
#include "platform/tests/temp_machine.h"
#include "testing/case_names.h"
#include "testing/driver_records.h"

namespace statustest {
namespace {

// Drives the real status, connection and scan providers through a dispatcher whose driver answers
// come from a table of records. The fixture fills that table with a joined adapter; a test changes
// a record, publishes poll ticks by hand and reads what reached the sink as "type/state" lines.
// Delivery happens inside Publish, so the log can be checked as soon as the ticks return. The sink
// subscribes before the dispatcher starts, while providers subscribe during it, and that order
// decides the sequence of nested publications. ScanTest adds the scan provider to the running
// dispatcher and reads its list of networks.
class ProviderTest : public ::testing::Test {
  protected:
    // What the applet reads of the registry goes to a machine of the test's own.
    win32::testing::TempMachine machine;
    applettest::DriverAnswers drv;
    // Refers to drv, so drv has to be declared, and thus built, before it.
    applettest::ListedAdapter scope{drv};
    Ref<CStatusDispatcher> d{new CStatusDispatcher};
    Ref<CAdapterStatusProvider> status{new CAdapterStatusProvider};
    Ref<CConnectionProvider> connection{new CConnectionProvider};
    // Declared ahead of the timer, which keeps a reference to it. The log itself is not checked;
    // it keeps the timer's lines apart from what the sink saw.
    Log timerLog;
    Ref<FakeItem> tick{new FakeItem(kItemTimerTick, "tick")};
    Ref<FakeProvider> timer{new FakeProvider("timer", timerLog, {kItemTimerTick})};
    Ref<StateSink> sink{new StateSink};

    ProviderTest() {
        // A new item starts as not available, so the tick has to be made available by hand.
        tick->SetState(kStateAvailable);
        // Providers that subscribe to ticks while the dispatcher runs are handed this item at
        // once, before a test publishes its first tick.
        timer->items.push_back(tick);
        drv.setWords(
            0x0825, {0x4C51, 0x494B, 0x3556, 0x0031, 0x0740, 0x0415, 0, 0, 64, 0, 0xC000, 0, 0, 0});
        drv.setWords(0x0826, {0x33, 2, 7, 64});
        drv.setWords(0xFD02, {0x15, 2, 1, 0});
        drv.setWords(0xFD20, {31, 2, 8, 42});
        drv.setWords(0xFC01, {0x5402, 0xAA4E, 0x0100});
        drv.setWords(0xFD40, {4});
        drv.setWords(0xFDC1, {3});
        drv.setWords(0xFC20, {0});
        drv.setWords(0xFD41, fakes::countedStringWords("tarnet", 6));
        drv.setWords(0xFD42, {0x5402, 0xAA4E, 0x0200});
    }
    ~ProviderTest() override {
        // The providers are stopped and released here, while the driver answers and the listed
        // adapter they work with still exist.
        d->Stop();
        d->Clear();
    }
    // As the windows do: the poll timer, then the providers.
    void start(std::vector<int32_t> types = {3, 7, 10}) {
        // The sink is subscribed ahead of Start and so sits behind anything a provider subscribes
        // from its own Start. For an item that both want, the provider is served first.
        d->AddProvider(timer.get());
        d->AddProvider(status.get());
        d->AddProvider(connection.get());
        for (int32_t t : types) d->Subscribe(sink.get(), t);
        d->Start();
    }
    void ticks(int n) {
        // Takes the place of the clock: each Publish is one poll, and the count of polls is exact.
        for (int i = 0; i < n; ++i) d->Publish(tick.get());
    }
};

TEST_F(ProviderTest, JoinedAdapterIsPublishedOnceThenNothingWhileSteady) {
    start();
    // Looks for each line on its own, leaving open in which order and how often the items are
    // published during Start.
    for (const char* seen : {"3/0", "7/0", "10/0"})
        EXPECT_NE(std::find(sink->log.begin(), sink->log.end(), seen), sink->log.end()) << seen;
    char name[64];
    EXPECT_EQ(connection->nameItem()->GetNetworkName(name, sizeof name), S_OK);
    EXPECT_STREQ(name, "tarnet");
    uint16_t channel = 0;
    status->portItem()->GetCurrentChannel(&channel);
    EXPECT_EQ(channel, 3);
    sink->log.clear();
    // Ten polls with unchanged answers must add nothing, as the providers publish on a change and
    // not on each poll.
    ticks(10);
    EXPECT_TRUE(sink->log.empty());
}

TEST_F(ProviderTest, ChannelChangePublishesPortThenNameThenBssidOnce) {
    start();
    sink->log.clear();
    // The channel goes from 3 to 11 while the states stay at 0, so a changed value is enough for a
    // publication.
    drv.setWords(0xFDC1, {11});
    ticks(1);
    // The connection provider subscribed after the sink, so it gets the
    // port item first and publishes from inside that dispatch.
    EXPECT_EQ(sink->log, (Log{"7/0", "10/0", "3/0"}));
}

TEST_F(ProviderTest, SearchingMakesBothConnectionItemsUnavailableAndEmpty) {
    start();
    sink->log.clear();
    drv.setWords(0xFD40, {2});
    // The first tick gives all three lines. The second finds the same answers and must add none.
    ticks(2);
    EXPECT_EQ(sink->log, (Log{"10/1", "7/1", "3/0"}));
    char name[8] = "x";
    // The old name must not linger: the call fails, the caller's buffer is emptied and, as the
    // next check shows, the item's stored record is cleared as well.
    EXPECT_EQ(connection->nameItem()->GetNetworkName(name, sizeof name), E_PENDING);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(connection->nameItem()->ssidRecord[6], 0);
}

TEST_F(ProviderTest, PortStatusZeroToOneIsPublishedAsNotAvailable) {
    drv.setWords(0xFD40, {0});
    start({3});
    sink->log.clear();
    // The dispatcher is already running with status 0, so the one line expected below comes from
    // the step to 1 and not from the start.
    drv.setWords(0xFD40, {1});
    ticks(1);
    EXPECT_EQ(sink->log, (Log{"3/1"}));
}

// One setting of the flags word with what the info item must then show. readsIdentities tells
// whether record 0x0826 is requested at all.
struct FlagCase {
    uint16_t flags;
    int32_t state;
    uint16_t readResult;
    bool readsIdentities;
};

class InfoFlags : public ProviderTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(InfoFlags, DecideTheInfoItem) {
    auto words = drv.records[0x0825];
    // Replaces the flags in a copy of the fixture's record, so the name and version words stay
    // valid and only the flags decide the outcome.
    words[10] = GetParam().flags;
    drv.setWords(0x0825, words);
    start({2});
    int32_t state = -1;
    status->infoItem()->GetState(&state);
    EXPECT_EQ(state, GetParam().state);
    uint16_t result = 0;
    status->infoItem()->GetReadResult(&result);
    EXPECT_EQ(result, GetParam().readResult);
    // The identities are read only in the rows with 0x4000 set, 0x4000 and 0xC000. The other three
    // rows must not even send the request.
    EXPECT_EQ(drv.count("get 0826") > 0, GetParam().readsIdentities);
}

INSTANTIATE_TEST_SUITE_P(Flags, InfoFlags,
                         ::testing::Values(FlagCase{0x1000, 1, 65, false},
                                           FlagCase{0x2000, 1, 65, false},
                                           FlagCase{0x4000, 0, 0, true},
                                           FlagCase{0xC000, 0, 0, true},
                                           FlagCase{0x0000, 1, 0, false}),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Flags%04X", info.param.flags);
                             return std::string(name);
                         });

TEST_F(ProviderTest, InfoItemCarriesNameIdentitiesAndAddress) {
    start({2});
    auto* info = status->infoItem();
    char name[9];
    // The name field is four words, or 8 bytes, and the call asks for room for all of it plus a
    // terminator: 8 is refused and 9 accepted, although "QLKIV51" itself would fit in 8.
    EXPECT_EQ(info->GetDriverName(name, 8), E_INVALIDARG);
    EXPECT_EQ(info->GetDriverName(name, 9), S_OK);
    EXPECT_STREQ(name, "QLKIV51");
    uint16_t v = 0;
    info->GetDriverMajor(&v);
    EXPECT_EQ(v, 7);
    info->GetStationMinor(&v);
    EXPECT_EQ(v, 42);
    info->GetControlVersionHigh(&v);
    EXPECT_EQ(v, 4);
    info->GetControlVersionLow(&v);
    EXPECT_EQ(v, 5);
    uint8_t mac[6];
    info->GetMacAddress(mac, 6);
    // The words are stored low byte first: 0x5402, 0xAA4E and 0x0100 give 02 54, 4E AA and 00 01.
    EXPECT_EQ(std::vector<uint8_t>(mac, mac + 6),
              (std::vector<uint8_t>{2, 0x54, 0x4E, 0xAA, 0, 1}));
}

TEST_F(ProviderTest, NoAdapterPublishesThePortItemOnceAndNeverTheInfoItem) {
    // Has to happen before the start, so that the providers find no adapter from their first
    // request on.
    scope.dropAdapter();
    start({2, 3});
    ticks(3);
    // The sink also asked for type 2 and gets nothing of it. The port item is published as not
    // available once, and three further polls do not repeat it.
    EXPECT_EQ(sink->log, (Log{"3/1"}));
}

TEST_F(ProviderTest, NameAndBssidAreBoundedByTheirFields) {
    drv.setWords(0xFD41,
                 fakes::countedStringWords(std::string(32, 'n'), 200));  // a count past the name
    start();
    char name[64];
    EXPECT_EQ(connection->nameItem()->GetNetworkName(name, sizeof name), S_OK);
    // The record claims 200 characters but the name field holds 32, so the count is cut to the
    // field.
    EXPECT_EQ(std::strlen(name), 32u);
    // A short buffer is no error here: 5 bytes take four characters and the terminator. GetBssid
    // below refuses a short buffer instead, since part of an address is of no use.
    EXPECT_EQ(connection->nameItem()->GetNetworkName(name, 5), S_OK);
    EXPECT_STREQ(name, "nnnn");
    uint8_t bssid[6];
    EXPECT_EQ(connection->bssidItem()->GetBssid(bssid, 5), E_INVALIDARG);
    EXPECT_EQ(connection->bssidItem()->GetBssid(bssid, 6), S_OK);
    EXPECT_EQ(bssid[5], 2);
}

TEST_F(ProviderTest, EmptyBssidAnswerMakesTheItemUnavailable) {
    start({10});
    sink->log.clear();
    drv.records.erase(0xFD42);  // answered with length 0
    // The answer is just as empty on the second and third tick, so the item changes state once and
    // is published once.
    ticks(3);
    EXPECT_EQ(sink->log, (Log{"10/1"}));
}

// ---- the scan list and provider

std::vector<uint16_t> scanEntry(uint16_t channel, const Bssid& bssid, const std::string& ssid,
                                uint16_t ssidLength) {
    // The length is passed apart from the text, so a test can claim more characters than the field
    // holds, as with 200 for a name of 32.
    ScanEntry e = fakes::scanEntryOf(channel, bssid, ssid, ssidLength);
    e.noise = 40;
    e.signal = 100;
    e.beaconInterval = 100;
    e.capability = 1;
    return fakes::scanEntryWords(e);
}

std::vector<uint16_t> results(std::initializer_list<std::vector<uint16_t>> entries) {
    std::vector<uint16_t> all;
    // Entries follow one another without separators, as the payload of a single record. The
    // record's length and type words are not part of it.
    for (const auto& e : entries) all.insert(all.end(), e.begin(), e.end());
    return all;
}

class ScanTest : public ProviderTest {
  protected:
    Ref<CScanProvider> scan{new CScanProvider};

    void startScan() {
        start({3, 9});
        // Forgets the requests made while the other providers started. The scan provider is added
        // to a running dispatcher and so started at once, and what is recorded from here on
        // includes its first requests.
        drv.calls.clear();
        drv.puts.clear();
        d->AddProvider(scan.get());
    }
    std::vector<std::string> groups() {
        std::vector<std::string> names;
        INetworkGroup* g = nullptr;
        // First and Next hand out counted references, so each group and entry is released inside
        // its loop. The list and the group keep the position themselves, so releasing the object
        // does not disturb the walk.
        for (HRESULT r = scan->list()->First(&g); r == S_OK; r = scan->list()->Next(&g)) {
            char name[34];
            g->GetName(name, sizeof name);
            int n = 0;
            IScanEntry* e = nullptr;
            for (HRESULT q = g->First(&e); q == S_OK; q = g->Next(&e)) {
                ++n;
                e->Release();
            }
            // Written as name and number of access points: "tarnet:2" is one network heard from
            // two stations, and ":1" one without a name.
            names.push_back(std::string(name) + ":" + std::to_string(n));
            g->Release();
        }
        return names;
    }
};

TEST_F(ScanTest, ResultsAreGroupedByNameAndAccessPoint) {
    startScan();
    drv.queueRecord(0xF101, results({scanEntry(3, {2, 0, 0, 0, 0, 1}, "tarnet", 6),
                                     scanEntry(6, {2, 0, 0, 0, 0, 2}, "tarnet", 6),
                                     scanEntry(9, {2, 0, 0, 0, 0, 3}, "tarnet-office", 13),
                                     scanEntry(1, {2, 0, 0, 0, 0, 4}, "", 0),
                                     scanEntry(1, {2, 0, 0, 0, 0, 5}, std::string(32, 'l'), 200)}));
    ticks(1);
    // Five entries give four groups: the two named "tarnet" have different addresses and share a
    // group, the entry with no name gets its own, and the claimed length of 200 is cut to 32.
    EXPECT_EQ(groups(), (std::vector<std::string>{"tarnet:2", "tarnet-office:1", ":1",
                                                  std::string(32, 'l') + ":1"}));
    drv.queueRecord(0xF101, results({scanEntry(11, {2, 0, 0, 0, 0, 2}, "tarnet", 6)}));
    ticks(1);
    INetworkGroup* g = nullptr;
    ASSERT_EQ(scan->list()->First(&g), S_OK);
    IScanEntry* e = nullptr;
    g->First(&e);
    e->Release();
    // Next goes on from the group's own position, so releasing the first entry beforehand is fine.
    g->Next(&e);  // the second access point, seen again
    uint32_t seen = 0;
    uint16_t channel = 0;
    e->GetSeenCount(&seen);
    e->GetChannel(&channel);
    // The count starts at 0 and goes up when a known address is heard again, so a second sighting
    // makes it 1. The entry is updated in place, and its channel moves from 6 to 11.
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(channel, 11);
    e->Release();
    g->Release();
    EXPECT_EQ(sink->log.back(), "9/0");
}

TEST_F(ScanTest, RecordsShorterOrLongerThanTheirWordsHoldNoInventedEntries) {
    startScan();
    // 24 words are 48 bytes, less than the 50 bytes a CScanEntry is built from in the last test,
    // so the record holds no whole entry.
    drv.queueRecord(0xF101, std::vector<uint16_t>(24, 0));  // length 25: no entry
    ticks(1);
    EXPECT_TRUE(groups().empty());
    EXPECT_EQ(sink->log.back(), "9/0");  // still published
    auto one = scanEntry(3, {2, 0, 0, 0, 0, 1}, "tarnet", 6);
    // Put into the queue directly, so that the length word added in front can be one that does not
    // match the words behind it.
    drv.queue.push_back(one);
    // Claims more than the drain's buffer: what lies past the record's own
    // words comes as zeros, one hidden network, and nothing is read past
    // the copy.
    drv.queue.back().insert(drv.queue.back().begin(), {0xFFFF, 0xF101});
    ticks(1);
    EXPECT_EQ(groups(), (std::vector<std::string>{"tarnet:1", ":1"}));
}

struct RangeCase {
    const char* name;
    std::vector<uint16_t> range;
    bool fails;
    uint16_t putType;
};

class ScanName : public ScanTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ScanName, FollowsTheStationFirmwareRange) {
    drv.setWords(0xFD21, GetParam().range);
    if (GetParam().fails) {  // never the type asked for
        drv.setWords(0xFD22, {0, 4, 1, 8, 20});
        // A request for 0xFD21 is answered with a record of another type, which has to count as a
        // failed read. The range set above, with a top of 8, must then not be used, so the result
        // is the same as for a top of 11.
        drv.answerAs[0xFD21] = 0xFD22;
    }
    startScan();
    ASSERT_FALSE(drv.puts.empty());
    const auto& put = drv.puts.back();
    EXPECT_EQ(put.size(), 19u);
    // The length word counts what follows it: the type, the name's count and 16 words of name make
    // 18, or 19 words in all. The 17 zeros after the type are an empty name.
    EXPECT_EQ(put[0], 18);
    EXPECT_EQ(put[1], GetParam().putType);
    EXPECT_EQ(std::count(put.begin() + 2, put.end(), 0), 17);
    EXPECT_EQ(drv.count("action 6"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ScanName,
                         ::testing::Values(RangeCase{"Top8", {0, 4, 1, 8, 8}, false, 0xFC02},
                                           RangeCase{"Top10", {0, 4, 1, 8, 10}, false, 0xFC02},
                                           RangeCase{"Top11", {0, 4, 1, 8, 11}, false, 0xFCB2},
                                           RangeCase{"ReadFails", {0, 4, 1, 8, 8}, true, 0xFCB2}),
                         tarnet::testing::byCaseName);

TEST_F(ScanTest, TheDesiredNameGoesBackOnlyWhereScansWentThroughIt) {
    start({3});
    // The dispatcher hands out its device only while it runs, hence the start beforehand. The scan
    // provider is not added in this test, so it plays no part in the puts.
    const Ref<IAdapterDevice> device = deviceOf(d.get());
    ASSERT_TRUE(device);
    auto putBack = [&](uint16_t top, const std::string& ssid) {
        drv.setWords(0xFD21, {0, 4, 1, 8, top});
        drv.puts.clear();
        putDesiredName(*device, ssid);
        // Returned by value, so an earlier result stays valid when the next call clears drv.puts.
        return drv.puts;
    };
    const auto old = putBack(10, "tarnet");
    ASSERT_EQ(old.size(), 1u);
    // The name is packed low byte first: 0x6174 is "ta", 0x6E72 is "rn" and 0x7465 is "et". The
    // rest of the 32 bytes is filled with zeros.
    EXPECT_EQ(old[0], (std::vector<uint16_t>{18, 0xFC02, 6, 0x6174, 0x6E72, 0x7465, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(putBack(11, "tarnet").empty());
    // A longer text keeps to the record's 32 bytes.
    const auto cut = putBack(8, std::string(40, 'x'));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), 19u);
    EXPECT_EQ(cut[0][2], 32);
    // Word 18 is the last of the record. It holds two characters of the name, so the 32 bytes are
    // filled to the end without a terminator.
    EXPECT_EQ(cut[0][18], 0x7878);
}

TEST_F(ScanTest, TicksWithoutResultsScanOnEveryThird) {
    startScan();
    drv.calls.clear();  // the scan the port item asked for
    std::vector<int> scans;
    for (int i = 1; i <= 9; ++i) {
        ticks(1);
        // The count is a running total. It goes up at i = 2, 5 and 8, which are the third, sixth
        // and ninth tick once the one received on subscribing is included.
        scans.push_back(drv.count("action 6"));
    }
    // The tick handed over when the provider subscribed counted as the first.
    EXPECT_EQ(scans, (std::vector<int>{0, 1, 1, 1, 2, 2, 2, 3, 3}));
}

TEST(ScanEntry, BssidTextNeedsEighteenBytesAndPadsTheThirdAndSixthWithBlanks) {
    uint8_t raw[50] = {};
    const uint8_t bssid[6] = {0x00, 0x0A, 0x05, 0x1B, 0x02, 0x0C};
    // The address lies at byte 6 of the raw entry.
    std::memcpy(raw + 6, bssid, 6);
    Ref<CScanEntry> e(new CScanEntry(raw));
    char text[18];
    EXPECT_EQ(e->GetBssidText(text, 17), E_INVALIDARG);
    EXPECT_EQ(e->GetBssidText(text, 18), S_OK);
    // Six pairs and five dashes make 17 characters, and the terminator is the eighteenth byte. The
    // third byte, 0x05, and the sixth, 0x0C, get a blank in place of the leading zero, while the
    // fifth, 0x02, keeps it.
    EXPECT_STREQ(text, "00-0A- 5-1B-02- C");
}

}  // namespace
}  // namespace statustest

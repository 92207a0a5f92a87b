// The link-test engine and its queue reader, and the access points' names,
// against a scripted seam on the simulated clock.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "adapter/shared/identifiers.h"
#include "monitor/resources.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/info_frames.h"
#include "monitor/tests/machine_file.h"
#include "monitor/tests/running_monitor.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/win32/crt_file.h"

namespace monitor {
namespace {

using sched::ms;
using testing::frameData;
using testing::record;
using testing::reply;
using testing::Reply;

constexpr Mac kAp{0x00, 0x60, 0x1D, 0x11, 0x22, 0x33};
constexpr Mac kOther{0x00, 0x60, 0x1D, 0x44, 0x55, 0x66};
constexpr const char* kFolder = "C:\\Program Files\\Tarnet";

// An entry takes 42 bytes from byte 71 on: the address first, the name at offset 10, cut to the 32
// bytes that remain. One entry makes 71 + 42 = 113 bytes. The count byte at 70 comes from its own
// argument, so a test can claim more entries than the record holds.
std::vector<uint16_t> stationList(const std::vector<std::pair<Mac, std::string>>& entries,
                                  uint8_t count) {
    std::vector<uint8_t> d = frameData(kAp, 3, 71 + 42 * entries.size());
    d[70] = count;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::copy(entries[i].first.begin(), entries[i].first.end(), d.begin() + 71 + 42 * i);
        std::memcpy(d.data() + 71 + 42 * i + 10, entries[i].second.data(),
                    std::min<size_t>(entries[i].second.size(), 32));
    }
    return record(0x0822, d);
}

// The fixture makes kAp both the card's current access point and the address of station 0, so that
// replies from kAp count for slot 0 and those from kOther come from a stranger.
class Engine : public testing::MonitorState {
  protected:
    LinkTest& t = parts.linkTest();

    void SetUp() override {
        MonitorState::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure is
        // asked for here before its objects are used.
        if (HasFatalFailure()) return;
        m.programFolder = kFolder;
        ResetMonitorState(m);
        m.session.sessionLevel = 2;
        m.card.portStatus = 4;
        m.card.currentBssid = kAp;
        t.station(0).mac = kAp;
    }
    // Runs one ReadMessageQueue call on the simulated CPU. The result comes out through the
    // captured r, which stays 0 if the call sets nothing.
    uint32_t read() {
        uint32_t r = 0;
        onCpu([&] { r = t.ReadMessageQueue(); });
        return r;
    }
    void send(int n) {
        onCpu([&] {
            for (int i = 0; i < n; ++i) t.SendTestFrame();
        });
    }
};

// The jump from reply 2 to reply 5 skips frames 3 and 4, which makes two lost at once. The next
// number awaited is the last one seen plus one, 5 + 1 = 6.
TEST_F(Engine, RepliesOneTwoFiveLoseTwoAndAwaitSix) {
    send(5);
    for (uint16_t s : {1, 2, 5}) seam.queue.push_back(reply(kAp, {.sequence = s}));
    EXPECT_EQ(read(), 0u);
    EXPECT_EQ(t.current().received, 3u);
    EXPECT_EQ(t.current().lost, 2u);
    EXPECT_EQ(t.expected(), 6);
    EXPECT_TRUE(t.replySeen());
}

TEST_F(Engine, UnansweredFramesCountLostAfterTheLimitAndBigGapsDoNot) {
    send(7);
    EXPECT_EQ(t.current().sent, 7u);
    // No reply has come, so loss can come from the limit alone: with the 5 frames that a reset
    // allows when power management is off, 7 - 5 = 2 are given up.
    EXPECT_EQ(t.current().lost, 2u);
    EXPECT_EQ(t.sequence(), 8);
    ASSERT_EQ(seam.frames.size(), 7u);
    const auto& f = seam.frames[0];
    ASSERT_EQ(f.size(), 78u);
    EXPECT_TRUE(std::equal(kAp.begin(), kAp.end(), f.begin()));
    EXPECT_EQ(f[12], 0x00);
    EXPECT_EQ(f[13], 0x42);
    EXPECT_EQ(f[23], 0);
    EXPECT_EQ(f[24], 1);
    // The two ends of the filling: it has 0 at byte 26 and 51 at byte 77, and 77 - 26 = 51, as for
    // bytes that count up by one.
    EXPECT_EQ(f[26], 0);
    EXPECT_EQ(f[77], 51);

    // A restarted peer answers far off: no lost frames for that.
    seam.queue.push_back(reply(kAp, {.sequence = 3}));
    // Reply 3 adds no loss, since frames 1 and 2 were counted when the limit was passed. Reply
    // 3000 skips 4 to 2999, 2996 numbers, and none of them is counted; the awaited number still
    // follows it to 3001.
    seam.queue.push_back(reply(kAp, {.sequence = 3000}));
    read();
    EXPECT_EQ(t.current().lost, 2u + 0u);
    EXPECT_EQ(t.expected(), 3001);
}

TEST_F(Engine, ProbeAndSearchFrames) {
    onCpu([&] {
        t.SendProbeFrame();
        t.SendSearchFrame();
    });
    ASSERT_EQ(seam.frames.size(), 2u);
    EXPECT_EQ(seam.frames[0].size(), 24u);
    // The length byte covers what follows the 14 bytes of the Ethernet header: 24 - 14 = 10.
    EXPECT_EQ(seam.frames[0][13], 0x0A);
    EXPECT_EQ(seam.frames[0][23], 2);
    EXPECT_TRUE(std::equal(kLinkTestGroupAddress.begin(), kLinkTestGroupAddress.end(),
                           seam.frames[1].begin()));
    // Probe and search frames stay out of the sent count; otherwise they would look like test
    // frames that got no answer.
    EXPECT_EQ(t.current().sent, 0u);
}

TEST_F(Engine, SmoothingFollowsMinimumAndMaximumAndHistoriesMarkNoLink) {
    LinkStat s;
    s.feed(100, 1);
    EXPECT_EQ(s.avg[0], 100u);
    // The first value is taken as it is, a later one is blended in: 90 fits three parts old and
    // one part new, (3 * 100 + 60) / 4. Minimum and maximum follow the blended value, which is why
    // the minimum is 90 and not the raw 60.
    s.feed(60, 2);
    EXPECT_EQ(s.avg[0], 90u);
    EXPECT_EQ(s.min[0], 90u);
    EXPECT_EQ(s.max[0], 100u);
    EXPECT_EQ(s.minTime[0], 2);

    // A step without a link writes 255 as its mark, so that a gap can be told from a measured
    // level. The next step puts its value in front and moves the mark to place 1.
    s.historyStep(false);
    EXPECT_EQ(s.avgHistory[0][0], 255);
    s.historyStep(true);
    EXPECT_EQ(s.avgHistory[0][0], 90);
    EXPECT_EQ(s.avgHistory[0][1], 255);
    EXPECT_EQ(s.restart[1], 1u);
    // With the two steps above, these 58 make 60. By then the second history has its first value,
    // while the third still holds nothing but the mark at its front.
    for (int i = 2; i < 60; ++i) s.historyStep(true);
    EXPECT_EQ(s.avgHistory[1][0], 90);
    EXPECT_EQ(s.avgHistory[2][0], 255);

    EXPECT_EQ(clampLevel(20), 47);
    EXPECT_EQ(clampLevel(200), 139);
    // The first pair is spelled out because the list's element type is deduced from it; the others
    // are bare braces. Code 10 shares index 0, the place outside the five rates listed before it.
    for (auto [code, index] : {std::pair{20, 1}, {50, 2}, {55, 3}, {80, 4}, {110, 5}, {10, 0}})
        EXPECT_EQ(rateIndex(static_cast<uint8_t>(code)), index);
}

TEST_F(Engine, ReplyFeedsBothSidesAndClasses) {
    // The local side gives 100 - 60 = 40 and class 1, the remote side 70 - 60 = 10 and class 3.
    // The overall class is 3, the worse of the two. Rate code 110 is counted at index 5, as
    // rateIndex gives it.
    seam.queue.push_back(reply(
        kAp, {.signal = 100, .noise = 60, .rate = 110, .remoteSignal = 70, .remoteNoise = 60}));
    read();
    const LinkTestStation& s = t.station(0);
    EXPECT_EQ(s.localSnr.avg[0], 40u);
    EXPECT_EQ(s.localClass, 1);
    EXPECT_EQ(s.remoteSnr.avg[0], 10u);
    EXPECT_EQ(s.remoteClass, 3);
    EXPECT_EQ(s.overallClass, 3);
    EXPECT_EQ(s.localRates[5], 1u);
    EXPECT_STREQ(s.name.data(), "Tarnet-AP-1");
}

TEST_F(Engine, DiagnoseResultsAndWhatWaitsBehindThem) {
    struct Case {
        uint16_t w0, w1;
        const char* text;
    };
    // Both words zero mean success; otherwise they are printed as four hex digits each. The
    // expected texts are single-byte strings: \xE4 is one character, and the escape ends there
    // because the t after it is no hex digit.
    for (const Case& c :
         {Case{0, 0, "Keine Fehler bei Diagnose"},
          Case{0x0203, 0x0010, "Fehler bei Diagnose: FW-Integrit\xE4t (0203:0010)"},
          Case{0x0105, 0x0001, "Fehler bei Diagnose: HW-Integrit\xE4t (0105:0001)"}}) {
        seam.calls.clear();
        m.card.cardCheckAllowed = true;
        onCpu([&] { t.SetTestState(Diagnosing); });
        EXPECT_EQ(seam.count("action 11"), 1u);
        EXPECT_EQ(seam.count("action 4"), 1u);
        // The two words go into the record low byte first. The scan results queued behind them
        // show that a diagnose result ends the read: one record is left over, and a second call
        // takes it.
        seam.queue.push_back(
            record(0x0821, {uint8_t(c.w0), uint8_t(c.w0 >> 8), uint8_t(c.w1), uint8_t(c.w1 >> 8)}));
        seam.queue.push_back(record(0xF101, std::vector<uint8_t>(51)));
        read();
        EXPECT_EQ(t.diagnoseText(), c.text);
        EXPECT_EQ(t.GetTestState(), Done);
        EXPECT_EQ(seam.count("action 12"), 1u);
        EXPECT_EQ(seam.count("action 128"), 1u);
        EXPECT_EQ(seam.queue.size(), 1u) << "the scan results wait for the next call";
        read();
        EXPECT_TRUE(seam.queue.empty());
    }
    // Another tool's diagnose restarts nothing of ours.
    seam.calls.clear();
    // In the Idle state a result of the same type must not set off action 12, which follows a
    // diagnose the engine started itself.
    t.SetTestState(Idle);
    seam.queue.push_back(record(0x0821, {0, 0, 0, 0}));
    read();
    EXPECT_EQ(seam.count("action 12"), 0u);

    // Without permission the state goes straight on to Done and leaves a text, so nobody waits for
    // a result that was not asked for.
    m.card.cardCheckAllowed = false;
    onCpu([&] { t.SetTestState(Diagnosing); });
    EXPECT_EQ(t.diagnoseText(), "Diagnose cannot be performed");
    EXPECT_EQ(t.GetTestState(), Done);
}

TEST_F(Engine, SearchFindsAtMostFortyNineStations) {
    t.SetTestState(Searching);
    for (int i = 0; i < 52; ++i) {
        Mac mac = kOther;
        // 52 different addresses, more than the engine has room for. The first of them then comes
        // once more and must raise the count of slot 1 to 2 instead of taking another slot.
        mac[5] = static_cast<uint8_t>(i);
        seam.queue.push_back(reply(mac, {}));
    }
    Mac first = kOther;
    first[5] = 0;
    seam.queue.push_back(reply(first, {.sequence = 2}));  // found again: no new slot
    read();
    EXPECT_EQ(t.stationCount(), 49u);
    EXPECT_EQ(t.station(1).received, 2u);
    EXPECT_EQ(t.GetTestState(), Searching);
    // The search ends in a read, not by itself: once a second of simulated time has passed, the
    // next ReadMessageQueue call moves the state on.
    cpu.runFor(ms(1000));
    read();
    EXPECT_EQ(t.GetTestState(), SearchTimedOut);
}

TEST_F(Engine, ForeignRepliersAndBadFramesAreIgnored) {
    seam.queue.push_back(reply(kOther, {.name = "Evil"}));
    seam.queue.push_back(reply(kAp, {}, 120));                          // one byte short
    seam.queue.push_back(stationList({{kOther, "Tarnet-AP-2"}}, 255));  // claims 255 entries
    seam.queue.push_back(record(0x0820, {1, 2, 3}));  // the empty queue, any length
    // This reply is a good one, but it lies behind the empty-queue record, which ends the read.
    // That is why station 0 has received nothing and one record is left.
    seam.queue.push_back(reply(kAp, {}));
    read();
    EXPECT_EQ(t.station(0).received, 0u);
    // The list claimed 255 entries and held one; the one that is there is still taken. A name
    // learned from such a list is shown with a star in front.
    EXPECT_EQ(parts.names().Lookup(kOther, "?"), "*Tarnet-AP-2");
    EXPECT_EQ(seam.queue.size(), 1u);

    // A queue that never empties ends the call after 512 records.
    seam.queue.clear();
    // 600 - 512 = 88 records stay for later calls.
    for (int i = 0; i < 600; ++i) seam.queue.push_back(record(0x0823, {0, 0}));
    read();
    EXPECT_EQ(seam.queue.size(), 88u);
}

// With power management on, the sleep time raises the number of unanswered frames allowed from 5
// to 9. The limit is worked out during the reset, so a changed card setting counts from the next
// reset on.
TEST_F(Engine, ResetSetsTheLostLimitFromPowerManagement) {
    m.card.pmEnabled = 1;
    m.card.maxSleepDuration = 1000;
    onCpu([&] { t.ResetLinkTest(); });
    EXPECT_EQ(t.lostLimit(), 9);
    m.card.pmEnabled = 0;
    onCpu([&] { t.ResetLinkTest(); });
    EXPECT_EQ(t.lostLimit(), 5);
}

TEST_F(Engine, AProfileChangeStartsTheTestAfresh) {
    send(3);
    seam.queue.push_back(reply(kAp, {.sequence = 1}));
    read();
    m.card.pmEnabled = 1;
    m.card.maxSleepDuration = 1000;
    // The change must clear the counters, take both numbers back to 1 and work out the limit anew
    // from the new settings, here 9.
    onCpu([&] { parts.launcher().AfterProfileChange(); });
    EXPECT_EQ(t.current().sent, 0u);
    EXPECT_EQ(t.current().received, 0u);
    EXPECT_EQ(t.sequence(), 1);
    EXPECT_EQ(t.expected(), 1);
    EXPECT_EQ(t.lostLimit(), 9);
}

TEST_F(Engine, NameAnswerGoesToTheLookupAndTheCache) {
    parts.stations().ForgetAccessPointName();
    onCpu([&] { parts.stations().ApNameLookupStep(); });  // step 1: the query starts
    EXPECT_EQ(t.lookupStep, 2);
    onCpu([&] { parts.stations().ApNameLookupStep(); });  // step 2: the first frame
    EXPECT_EQ(seam.frames.size(), 1u);
    seam.queue.push_back(reply(kAp, {.name = "Tarnet-AP-1"}));
    onCpu([&] { parts.stations().ApNameLookupStep(); });
    // The answer may be used up in the third call or leave the lookup at step 3; the extra call
    // covers the second case, so the test does not depend on which step reads the queue.
    if (t.lookupStep == 3) onCpu([&] { parts.stations().ApNameLookupStep(); });
    EXPECT_EQ(t.lookupStep, 0);
    EXPECT_EQ(m.card.apName, "Tarnet-AP-1");
    EXPECT_TRUE(m.stations.accessPoint().answers);
    EXPECT_TRUE(m.stations.accessPoint().nameReceived);
    EXPECT_EQ(parts.names().Lookup(kAp, "?"), "Tarnet-AP-1");
}

TEST_F(Engine, QueryScheduleSendsAtItsTicksAndGivesUp) {
    CApInfoCache& c = parts.cache();
    c.StartQuery(kAp);
    std::vector<int> sends;
    int code = 0, tick = 0;
    // The loop leaves before tick is raised for the call that gives up, so that call is number
    // tick + 1, 211. The bound of 300 ends the test if GiveUp never comes.
    while ((code = c.QueryTick(kAp)) != CApInfoCache::GiveUp) {
        ++tick;
        if (code == CApInfoCache::Send) sends.push_back(tick);
        ASSERT_LT(tick, 300);
    }
    EXPECT_EQ(sends, (std::vector<int>{1, 3, 10, 30, 60, 90, 120, 150, 180, 210}));
    EXPECT_EQ(tick + 1, 211);
    EXPECT_EQ(c.QueryTick(kAp), CApInfoCache::NoQuery);

    c.StartQuery(kAp);
    // A tick for another address starts the query over for that address. The name is blank at
    // first; after five more ticks the address in brackets stands in for it.
    EXPECT_EQ(c.QueryTick(kOther), CApInfoCache::Restarted);
    EXPECT_EQ(c.DisplayName(), "");
    for (int i = 0; i < 5; ++i) c.QueryTick(kOther);
    EXPECT_EQ(c.DisplayName(), "[00-60-1D-44-55-66]");
}

TEST_F(Engine, GiveUpSetsTheNote) {
    parts.stations().ForgetAccessPointName();
    // One step starts the query and 211 ticks run it to its end, hence 212. The ten frames are the
    // ten sends of the schedule above.
    for (int i = 0; i < 212 && t.lookupStep != 0; ++i)
        onCpu([&] { parts.stations().ApNameLookupStep(); });
    EXPECT_EQ(t.lookupStep, 0);
    EXPECT_EQ(m.stations.accessPoint().note, LoadText(m, 4009));
    EXPECT_EQ(seam.frames.size(), 10u);
}

// Binary mode keeps the bytes as given, line ends and zeros included. A failed ASSERT leaves this
// helper but not the test that called it.
void writeFile(const std::string& windowsPath, const std::string& bytes) {
    FILE* f = win32::openCrtFile(windowsPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

const std::string kAplist = std::string(kFolder) + "\\aplist.txt";
const std::string kApinfo = std::string(kFolder) + "\\apinfo.txt";

TEST_F(Engine, NamesBothPartsAndTheirFile) {
    CApNameTable& n = parts.names();
    n.SetName(kAp, {}, "user name", 0);
    // 32 characters go in and 31 come out, as the last place is for the end mark. The name in part
    // 1 is found ahead of the user's name in part 0 and gets the star.
    n.SetName(kAp, {}, std::string(32, 'x'), 1);
    EXPECT_EQ(n.Lookup(kAp, "?"), "*" + std::string(31, 'x'));
    // Comma and line feed separate fields and lines in the file, so they turn into blanks in the
    // name; kept as they are, they would break the line when it is read back.
    n.SetName(kOther, {}, "a,b\nc", 0);
    EXPECT_EQ(n.Lookup(kOther, "?"), "a b c");
    n.SaveNames();
    const std::string first = testing::machineFile(kAplist);
    EXPECT_EQ(first,
              "00601d112233,user name                       ,\r\n"
              "00601d445566,a b c                           ,\r\n");
    // Loading keeps the padding blanks as part of the name. The file must still come out the same
    // after another save, without growing.
    n.LoadNames();
    n.SaveNames();
    EXPECT_EQ(testing::machineFile(kAplist), first);

    // An empty name is never an answer; the user's entry goes, the rest close up.
    n.SetName(kOther, {}, "", 1);
    n.SetName(kOther, {}, "", 0);
    EXPECT_EQ(n.Lookup(kOther, "?"), "?");
    n.RemoveUserName(kAp);
    EXPECT_EQ(n.Lookup(kAp, "?"), "*" + std::string(31, 'x'));
    n.SetName(kOther, {}, "back", 0);
    n.SaveNames();
    EXPECT_EQ(testing::machineFile(kAplist), "00601d445566,back                            ,\r\n");
}

TEST_F(Engine, HostileAplistKeepsTheGoodLines) {
    std::string text =
        "zz601d112233,bad hex,\n"
        "000000000000,all zero,\n"
        "00601d11223,short,\n" +
        std::string(300, 'q') + "\n" + "00601d112233,padded name                    ,10.0.0.1\n";
    // The four bad lines take no slot, so the padded name is entry 0 and n0 is entry 1. The table
    // is full at entry 999 with n998; the other lines are dropped. i + 1 avoids the all-zero
    // address, which is refused.
    for (int i = 0; i < 1200; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "0000000%05x,n%d,\n", i + 1, i);
        text += line;
    }
    writeFile(kAplist, text);
    CApNameTable& n = parts.names();
    n.LoadNames();
    EXPECT_EQ(n.userEntries()[0].mac, kAp);
    EXPECT_EQ(std::string(n.userEntries()[0].name.data()), "padded name                    ");
    EXPECT_EQ(n.userEntries()[0].ip, (std::array<uint8_t, 4>{10, 0, 0, 1}));
    EXPECT_EQ(n.userEntries()[999].name.data(), std::string("n998"));
}

// No more is read than 1000 lines of 99 characters take: a file without line
// ends (or without an end) cannot hold the monitor at its start.
TEST_F(Engine, AplistIsReadOnlyUpToItsLargestSize) {
    const std::string good = "00601d112233,after the junk,\n";
    CApNameTable& n = parts.names();
    // After 99000 bytes of junk the good line still lies inside the first 100000 bytes; after
    // 100001 it lies beyond them. The second round also shows that loading drops the name the
    // first one had found.
    for (const size_t junk : {99'000, 100'001}) {
        SCOPED_TRACE(junk);
        writeFile(kAplist, std::string(junk, '\0') + "\n" + good);
        n.LoadNames();
        EXPECT_EQ(n.Lookup(kAp, "?"), junk < 100'000 ? "after the junk" : "?");
    }
}

TEST_F(Engine, CacheRecordsRoundTripAndTheOldestGoes) {
    CApInfoCache& c = parts.cache();
    c.LoadCache();
    // A line feed in the address and one in the name show that records are read by their size and
    // not line by line.
    Mac withLf = kAp;
    withLf[3] = 0x0A;
    c.StoreName(withLf, "line\nfeed", 1);
    c.SaveCache();
    const std::string saved = testing::machineFile(kApinfo);
    EXPECT_EQ(saved.substr(0, 15), "version_01.01\r\n");
    c.LoadCache();
    ASSERT_EQ(c.count(), 1u);
    EXPECT_EQ(c.record(0).mac, withLf);
    EXPECT_STREQ(c.record(0).name.data(), "line\nfeed");
    c.SaveCache();
    EXPECT_EQ(testing::machineFile(kApinfo), saved);

    for (int i = 0; i < 99; ++i) {
        Mac mac = kOther;
        // The first byte runs from 1 to 99, so none of these equals kOther, whose first byte is 0.
        // With the record already there they fill the 100 places, and the second between them
        // gives each its own age.
        mac[0] = static_cast<uint8_t>(i + 1);
        cpu.runFor(ms(1000));
        c.StoreName(mac, "n", 1);
    }
    cpu.runFor(ms(1000));
    c.StoreName(kOther, "newest", 1);
    EXPECT_EQ(c.count(), 100u);
    // The table was full, so the new name took the place of the oldest record, the one in slot 0.
    EXPECT_EQ(c.record(0).mac, kOther);

    // A file cut inside a record, or of another version, gives what is whole.
    writeFile(kApinfo, saved.substr(0, saved.size() - 3));
    c.LoadCache();
    EXPECT_EQ(c.count(), 0u);
    writeFile(kApinfo, "version_01.02\r\n" + saved.substr(15));
    c.LoadCache();
    EXPECT_EQ(c.count(), 0u);
}

}  // namespace
}  // namespace monitor

// The link test's log: whole sessions against golden files (manual with
// comments, automatic, per second, per minute), the record line's fields,
// formats and hostile names, and what a closing sheet writes.
#include "monitor/link_sheet/link_log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "monitor/link_engine.h"
#include "monitor/link_sheet/link_log_record.h"
#include "monitor/log/log_file.h"
#include "monitor/log/reg_dword.h"
#include "monitor/tests/log_fixture.h"
#include "platform/win32/time.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;
using testing::kApMac;

constexpr const char* kLog = "log\\link.log";

// Channel c lies 10 * c higher: fill(l, 40, 3) gives 40, 37, 43 in channel 0 and 60, 57, 63 in
// channel 2. The figures are unsigned, so spread must not exceed avg.
void fill(LinkStat& l, uint32_t avg, uint32_t spread) {
    for (size_t c = 0; c < kChannels; ++c) {
        l.avg[c] = avg + 10 * c;
        l.min[c] = avg - spread + 10 * c;
        l.max[c] = avg + spread + 10 * c;
    }
}

// What the engine would have measured: each channel's figures apart by 10,
// so a record shows which channel it took.
void measure(LinkTestStation& st, uint32_t received, uint32_t lost) {
    st.received = received;
    st.lost = lost;
    // The spreads differ from one quantity to the next, so a record that mixes up two of them
    // shows it even where the averages agree, as with the two noise figures of 60.
    fill(st.localSnr, 40, 3);
    fill(st.localSignal, 100, 4);
    fill(st.localNoise, 60, 2);
    fill(st.remoteSnr, 38, 5);
    fill(st.remoteSignal, 98, 6);
    fill(st.remoteNoise, 60, 1);
}

void name(LinkTestStation& st, const std::string& text) {
    // Clearing first removes the rest of a longer earlier name. The copy stops one short of the
    // array, so a zero always ends it.
    st.name.fill(0);
    std::memcpy(st.name.data(), text.data(), std::min(text.size(), st.name.size() - 1));
}

// Runs a LinkLog on the fixture's settings without a sheet or log page: start() leaves the
// settings as the page would, and tick() stands in for the sheet's timer.
class LinkLogTest : public testing::LogFixture {
  protected:
    LinkEngine& test = parts.linkTest();
    std::vector<std::string> comments;
    // Each prompt for a comment takes the next entry of comments, and an empty text once they are
    // used up. A test can thus tell from what is left how often it was asked.
    LinkLog log{toolHost, test, s, [this] {
                    const std::string c = comments.empty() ? "" : comments.front();
                    if (!comments.empty()) comments.erase(comments.begin());
                    return c;
                }};
    // Both run on from one tick() call to the next, as the sheet's own counters do.
    uint64_t ticks = 0, automatic = 0;

    void SetUp() override {
        LogFixture::SetUp();
        test.station(0).mac = kApMac;
        onCpu([this] { test.ResetLinkTest(); });
        name(test.station(0), "Tarnet-AP-1");
    }
    // What the page leaves after an accepted start in this mode.
    void start(uint32_t mode) {
        s.mode = s.previousMode = mode;
        s.openFileName = s.fileName;
        s.pending |= pending::Header;
        s.started = s.modeChanged = true;
        // Tests that measure before the start take this bit back, or the reset would clear their
        // figures.
        if (mode != ManualLog) s.pending |= pending::ResetStatistics;
    }
    // n of the sheet's 250 ms ticks, the engine measuring before each.
    void tick(int n, bool remeasure = true) {
        // The time allowed is that of the sleeps and 10 ms more for the last tick to finish: 4260
        // ms for n = 17.
        onCpu(
            [this, n, remeasure] {
                for (int i = 0; i < n; ++i) {
                    win32::Sleep(250);
                    // Received goes 7, 8, 9 and lost 0, 1 in turn. The pattern starts again with
                    // each call, so a tick(1) measures 7 and 0.
                    if (remeasure) measure(test.current(), 7 + i % 3, i % 2);
                    log.LinkLogTick(ticks++, automatic);
                }
            },
            ms(250) * n + ms(10));
    }
    size_t records() const {
        const std::string text = file(kLog);
        size_t n = 0;
        // A record line begins with two commas and the year. The date under a session's end line
        // has no commas before it and is not counted.
        for (size_t at = 0; (at = text.find("\r\n,,2026", at)) != std::string::npos; ++at) ++n;
        return n;
    }
};

TEST_F(LinkLogTest, ManualSessionAsksForEachCommentAndEndsWhenTheModeGoesToNone) {
    s.comments = true;
    // The comma and the line break would split the record line if they were written as they are.
    comments = {"Raum 12, Fenster\r\nauf", "Flur"};
    start(ManualLog);
    tick(1);
    // In manual mode one press gives one record: the log clears started itself.
    EXPECT_FALSE(s.started);
    EXPECT_TRUE(s.blink);
    tick(3);  // nothing until the next press
    // Records give the time to the minute, so 90 seconds make sure that the second one shows a
    // later time.
    onCpu([] { win32::Sleep(90'000); }, ms(90'001));
    s.started = s.modeChanged = true;
    tick(1);
    EXPECT_TRUE(comments.empty());
    s.mode = NoLog;
    // The end is pending work, so the next tick writes it although the mode is already NoLog.
    s.pending |= pending::End;
    tick(1);
    expectGolden(kLog, "manual.log");
}

TEST_F(LinkLogTest, AutomaticSessionWritesOnceInItsIntervalOnAFileWithContent) {
    put(kLog, "earlier\r\n");
    s.interval = 2;
    start(AutomaticLog);
    // An interval of 2 is 8 ticks, so 17 ticks cover two intervals and one tick more.
    tick(17);
    expectGolden(kLog, "automatic.log");
}

TEST_F(LinkLogTest, PermanentPerSecondWritesEveryFourthTickFromTheSecondsChannel) {
    measure(test.current(), 12, 1);
    start(PermanentLog);
    s.pending &= ~pending::ResetStatistics;  // the measurement stands for a running test
    // Two spans of four ticks and one more. Measuring again would replace the 12 received and 1
    // lost set above.
    tick(9, false);
    expectGolden(kLog, "per_second.log");
}

TEST_F(LinkLogTest, PermanentPerMinuteWritesEvery240TicksFromTheMinutesChannel) {
    measure(test.current(), 300, 4);
    s.perMinute = true;
    start(PermanentLog);
    s.pending &= ~pending::ResetStatistics;
    // Two minutes of 240 ticks and one tick more.
    tick(481, false);
    expectGolden(kLog, "per_minute.log");
}

TEST_F(LinkLogTest, AutomaticWithIntervalZeroWritesOnEveryTick) {
    s.interval = 0;
    start(AutomaticLog);
    tick(5);
    EXPECT_EQ(records(), 5u);
}

TEST_F(LinkLogTest, PendingWorkIsDoneWhileStoppedAndRecordsOnlyWhileStarted) {
    start(AutomaticLog);
    // With interval 0 every tick would write a record if the log were started, so the zero count
    // below is due to started alone.
    s.interval = 0;
    s.started = false;
    onCpu([this] { log.ProcessPending(); });
    EXPECT_EQ(s.pending, 0u);
    EXPECT_EQ(file(kLog).rfind("norvex wireless networking Stelmon Protokoll\r\n", 0), 0u);
    tick(4);
    EXPECT_EQ(records(), 0u);
}

TEST_F(LinkLogTest, ARecordThatCannotBeWrittenIsLostWithoutAMessage) {
    s.fileName = "nowhere\\link.log";
    start(AutomaticLog);
    s.interval = 0;
    tick(2);
    // The missing folder is not created, and the header still counts as done, so it is not tried
    // again at each tick.
    EXPECT_FALSE(fs::exists(work / "nowhere"));
    EXPECT_TRUE(desk.messageBoxes().empty());
    EXPECT_EQ(s.pending, 0u);
}

TEST_F(LinkLogTest, ClosingWithAModeSetEndsTheSessionAndSavesTheInterval) {
    struct Case {
        uint32_t mode;
        bool started;
        bool endLine;
    };
    // The mode decides on the end line, not started: a manual session is stopped between presses
    // and still has to be ended.
    for (const Case c : {Case{NoLog, false, false}, Case{ManualLog, false, true},
                         Case{AutomaticLog, true, true}, Case{PermanentLog, false, true}}) {
        fs::remove(work / "log" / "link.log");
        s.mode = c.mode;
        s.started = c.started;
        // A different interval for each case, so a value saved by the case before cannot pass for
        // this one.
        s.interval = 40 + c.mode;
        onCpu([this] { LogSheetClosing(toolHost, s); });
        EXPECT_EQ(file(kLog),
                  c.endLine ? "\r\nEnd Link Test Log Session\r\n2026/03/14-09:26\r\n" : "")
            << c.mode;
        EXPECT_EQ(GetRegDword(toolHost, "Loginterval_L", 0), 40 + c.mode);
    }
}

TEST(LogText, FieldKindsAndOutsideText) {
    LogText t;
    t.WriteField("a", field::Plain);
    t.WriteField("b", field::Blank);
    t.WriteField("c", field::Line);
    t.WriteField("d", field::QuotedLine);
    t.WriteField("e", field::Comma);
    t.WriteField("f", 6);  // any other kind with bit 2: a line end
    t.WriteNumber("%5d", -42, field::Comma);
    t.WriteMac(kApMac, field::Line);
    t.WriteField(std::string(300, 'x'), field::Plain);  // no field buffer to cut it
    EXPECT_EQ(t.bytes(), "ab c\r\n\"d\"\r\ne,f\r\n  -42,00601D112233\r\n" + std::string(300, 'x'));
    // The comma becomes a semicolon, and the tab and each control character one blank. The umlaut
    // stays.
    EXPECT_EQ(LogSafe("Büro 3,\tOst\x01\x7F;"), "Büro 3; Ost  ;");
}

TEST(LinkRecordLine, FieldsNamesAndResourceFormats) {
    LinkTestStation st;
    measure(st, 1234, 56);
    LinkRecordFields r;
    r.start = testing::kCalendarSeconds;
    r.duration = 25;
    r.channel = 3;
    r.bssid = kApMac;
    // Signal and noise are printed less 149: the local signal of 100, 96 and 104 appears as -49,
    // -53 and -45, the noise of 60 as -89. The signal-to-noise figures stay as measured.
    const std::string values =
        ",    1234,    56,  40,  37,  43, -49, -53, -45, -89, -91, -87,  38,  33,  43, -51, "
        "-57, -45, -89, -90, -88";
    // A station name is filled up to 32 characters, here 11 and 21 blanks. The BSSID that replaces
    // a missing name is not filled up.
    const std::string pad32 = std::string(32 - 11, ' ');
    struct Case {
        const char* what;
        std::string stationName, timeText, valuesText;
        std::string expected;
    };
    const std::string prefix = ",,2026/03/14-09:26,      25, 3";
    // A format text is used only if its conversions match those of the shipped one; otherwise the
    // shipped text takes its place and the line comes out unchanged. Other separators are
    // accepted, so the date can read 2026.03.14 09:26.
    const Case cases[] = {
        {"named station", "Tarnet-AP-1", kShippedTimeFormat, kShippedLinkValuesFormat,
         prefix + ",Tarnet-AP-1" + pad32 + values},
        {"no name: the BSSID", "", kShippedTimeFormat, kShippedLinkValuesFormat,
         prefix + ",00601D112233" + values},
        {"hostile name", "a,b\r\nc\x7F", kShippedTimeFormat, kShippedLinkValuesFormat,
         prefix + ",a;b  c " + std::string(32 - 7, ' ') + values},
        {"time text of other conversions", "", "%s %n", kShippedLinkValuesFormat,
         prefix + ",00601D112233" + values},
        {"time text with a cut-off conversion", "", std::string(kShippedTimeFormat) + "%",
         kShippedLinkValuesFormat, prefix + ",00601D112233" + values},
        {"time text of the same conversions", "", "%04d.%02d.%02d %02d:%02d",
         kShippedLinkValuesFormat, ",,2026.03.14 09:26,      25, 3,00601D112233" + values},
        {"values text of fewer conversions", "", kShippedTimeFormat, ",%8ld,%6ld,%4d",
         prefix + ",00601D112233" + values},
        {"values text of wider conversions", "", kShippedTimeFormat,
         ";%8ld;%6ld;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%s",
         prefix + ",00601D112233" + values},
        {"values text of the same conversions", "", kShippedTimeFormat,
         ";%8ld;%6ld;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d;%4d",
         prefix + ",00601D112233" +
             [&] {
                 std::string v = values;
                 std::replace(v.begin(), v.end(), ',', ';');
                 return v;
             }()},
    };
    for (const Case& c : cases) {
        name(st, c.stationName);
        EXPECT_EQ(LinkRecordLine(LinkRecordFormats::checked(c.timeText, c.valuesText), r, st),
                  c.expected)
            << c.what;
    }
    // The seconds and minutes channels.
    r.statChannel = 2;
    // Channel 2 lies 20 above channel 0: 40, 37, 43 become 60, 57, 63, and the signal is 120 - 149
    // = -29.
    EXPECT_NE(LinkRecordLine({}, r, st).find(",  60,  57,  63, -29,"), std::string::npos);
}

}  // namespace
}  // namespace monitor

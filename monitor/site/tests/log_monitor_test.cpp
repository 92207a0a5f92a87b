// The site monitor's log: whole sessions against golden files (manual with
// comments, automatic, a close with a mode set), only the selected
// network's access points written, hostile names kept in their field.
#include "monitor/site/log_monitor.h"

#include "monitor/log/log_file.h"
#include "monitor/log/reg_dword.h"
#include "monitor/tests/log_fixture.h"
#include "platform/win32/time.h"

namespace monitor {
namespace {

using sched::ms;

constexpr const char* kLog = "log\\monitor.log";

struct Seen {
    uint8_t last;
    const char* ssid;
    uint16_t channel, signal, noise;
};

// A ScanResults record of these access points.
std::vector<uint16_t> scanRecord(const std::vector<Seen>& seen) {
    std::vector<uint16_t> r{static_cast<uint16_t>(seen.size() * 25 + 1), 0xF101};
    for (const Seen& a : seen) {
        const std::string ssid = a.ssid;
        std::array<uint16_t, 25> e{a.channel, a.noise, a.signal,
                                   0x5402,    0xAA4E,  static_cast<uint16_t>(a.last << 8),
                                   100,       1,       static_cast<uint16_t>(ssid.size())};
        for (size_t i = 0; i < ssid.size(); ++i)
            e[9 + i / 2] |= static_cast<uint16_t>(uint8_t(ssid[i]) << (i % 2 * 8));
        r.insert(r.end(), e.begin(), e.end());
    }
    return r;
}

class MonitorLogTest : public testing::LogFixture {
  protected:
    std::vector<std::string> comments;
    SiteContext site{toolHost, parts.scanView(), parts.names(), parts.linkTest()};
    MonitorLog log{site, s, [this] {
                       const std::string c = comments.empty() ? "" : comments.front();
                       if (!comments.empty()) comments.erase(comments.begin());
                       return c;
                   }};
    uint64_t automatic = 0;

    void SetUp() override {
        LogFixture::SetUp();
        s = InitialLogSettings(toolHost, kMonitorLogKind);
        m.card.networkName = "tarnet";
        // An access point of another network sits between ours in the table.
        scan({{0x01, "tarnet", 3, 120, 45},
              {0x10, "office", 1, 80, 40},
              {0x03, "tarnet", 6, 100, 40}});
        parts.names().SetName(Mac{0x02, 0x54, 0x4E, 0xAA, 0x00, 0x03}, {}, "Lobby, Ost", 1);
        parts.scanTable().SetSelectedNetwork("tarnet");
        onCpu([this] { parts.linkTest().setTestStart(win32::crtTime()); });
    }
    void scan(const std::vector<Seen>& seen) {
        const auto r = scanRecord(seen);
        parts.scanTable().OnScanResults(r, (r.size() - 2) * 2);
    }
    // What the page leaves after an accepted start in this mode.
    void start(uint32_t mode) {
        s.mode = s.previousMode = mode;
        s.openFileName = s.fileName;
        s.pending |= pending::Header;
        s.started = s.modeChanged = true;
    }
    void tick(int n) {
        onCpu(
            [this, n] {
                for (int i = 0; i < n; ++i) {
                    win32::Sleep(250);
                    log.MonitorLogTick(automatic);
                }
            },
            ms(250) * n + ms(10));
    }
};

TEST_F(MonitorLogTest, ManualSessionWritesOneBlockPerPressWithItsComment) {
    s.comments = true;
    comments = {"Raum 12, Fenster\r\nauf", ""};
    start(ManualLog);
    tick(1);
    EXPECT_FALSE(s.started);
    EXPECT_TRUE(s.blink);
    EXPECT_TRUE(s.comment.empty());
    tick(3);  // nothing until the next press
    onCpu([] { win32::Sleep(90'000); }, ms(90'001));
    scan({{0x01, "tarnet", 3, 110, 45}, {0x10, "office", 1, 80, 40}, {0x03, "tarnet", 6, 100, 40}});
    s.started = true;
    tick(1);  // an empty comment adds no second block
    EXPECT_TRUE(comments.empty());
    s.mode = NoLog;
    s.pending |= pending::End;
    tick(1);
    expectGolden(kLog, "monitor_manual.log");
}

TEST_F(MonitorLogTest, AutomaticSessionWritesOnceInItsInterval) {
    put(kLog, "earlier\r\n");
    s.interval = 2;
    start(AutomaticLog);
    tick(17);
    expectGolden(kLog, "monitor_automatic.log");
}

TEST_F(MonitorLogTest, ClosingWithAModeSetEndsTheSessionNeverStartedAndSavesTheInterval) {
    s.interval = 30;
    start(AutomaticLog);
    s.started = false;
    tick(2);  // the header only
    onCpu([this] { LogSheetClosing(toolHost, s); });
    expectGolden(kLog, "monitor_close.log");
    EXPECT_EQ(GetRegDword(toolHost, "Loginterval_M", 0), 30u);
}

TEST_F(MonitorLogTest, PermanentModeIsNotSupportedForTheSiteMonitor) {
    start(PermanentLog);
    tick(4);
    EXPECT_EQ(file(kLog).find(",,2026"), std::string::npos);
}

}  // namespace
}  // namespace monitor

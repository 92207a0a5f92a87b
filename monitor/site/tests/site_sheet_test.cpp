// The site monitor sheet's scan requests on a scripted seam: when the next
// is asked for after a request the adapter took, one it refused, and
// results; on XP the name put before each, its result not looked at.
#include "monitor/site/site_sheet.h"

#include "adapter/shared/uil_codes.h"
#include "monitor/tests/log_fixture.h"
#include "platform/ui/user.h"

namespace monitor {
namespace {

using sched::ms;

class SiteSheetTest : public testing::LogFixture {
  protected:
    void SetUp() override {
        LogFixture::SetUp();
        m.session.osType = 32;
        onCpu([this] { parts.windows().Cmonsheet(); }, ms(100));
        ASSERT_NE(parts.siteMonitor(), nullptr);
        seam.calls.clear();
        seam.puts.clear();
    }
    void TearDown() override {
        if (parts.siteMonitor()) user.clickButton(parts.siteMonitor()->hwnd(), win32::IDCANCEL);
        cpu.runFor(ms(300));
    }
    // The ticks at which scans were asked for over the next n ticks.
    std::vector<int> scanTicks(int n) {
        std::vector<int> at;
        for (int tick = 1; tick <= n; ++tick) {
            const size_t before = seam.count("action 6");
            cpu.runFor(ms(250));
            if (seam.count("action 6") > before) at.push_back(tick);
        }
        return at;
    }
    // A result record for one access point, queued for the next read.
    void queueResult() {
        std::vector<uint16_t> r{26,     0xF101, 3, 40, 90,     0x5402, 0xAA4E,
                                0x0100, 100,    1, 6,  0x6174, 0x6E72, 0x7465};
        r.resize(27);
        seam.queue.push_back(r);
    }
};

TEST_F(SiteSheetTest, AFailedRequestRetriesAfterTwoTicksATakenOneAfterThirtySeconds) {
    seam.actionResult = 4;  // refused
    EXPECT_EQ(scanTicks(7), (std::vector<int>{2, 4, 6}));
    seam.actionResult = 0;
    const std::vector<int> taken = scanTicks(125);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1] - taken[0], 120);
}

TEST_F(SiteSheetTest, ResultsBringTheNextRequestFourTicksLater) {
    scanTicks(2);
    ASSERT_EQ(seam.count("action 6"), 1u);
    queueResult();
    // Read on the first tick, so asked for four ticks after it.
    EXPECT_EQ(scanTicks(6), (std::vector<int>{5}));
    EXPECT_EQ(parts.scanTable().filteredCount(), 1);
}

TEST_F(SiteSheetTest, OnXpTheDesiredNamePrecedesEachScan) {
    struct Case {
        uint32_t os;
        std::string desired;
        size_t puts;
        uint16_t count;
    };
    for (const Case& c : {Case{32, "NNNNNN", 1, 6}, Case{32, std::string(32, 'N'), 1, 32},
                          Case{2, "NNNNNN", 0, 0}}) {
        m.session.osType = c.os;
        std::vector<uint16_t> text{static_cast<uint16_t>(c.desired.size())};
        for (size_t i = 0; i < c.desired.size(); i += 2) text.push_back(0x4E4E);
        seam.setWords(rid::DesiredSSID, text);
        seam.puts.clear();
        seam.actionResult = 4;
        scanTicks(2);
        ASSERT_EQ(seam.puts.size(), c.puts) << c.desired;
        if (!c.puts) continue;
        const std::vector<uint16_t>& put = seam.puts[0];
        ASSERT_EQ(put.size(), 19u);
        EXPECT_EQ(put[0], 18);
        EXPECT_EQ(put[1], 0xFCB2);
        EXPECT_EQ(put[2], c.count);
        for (size_t w = 0; w < 16; ++w) EXPECT_EQ(put[3 + w], w < c.count / 2u ? 0x4E4E : 0) << w;
    }
}

TEST_F(SiteSheetTest, ARefusedNameLeavesTheCardStateAndTheScanStillGoesOut) {
    const int state = m.card.state;
    seam.putResult = UIL_ERR_NO_DRV;
    seam.actionResult = UIL_SUCCESS;
    scanTicks(2);
    EXPECT_EQ(seam.puts.size(), 1u);
    EXPECT_EQ(seam.count("action 6"), 1u);
    EXPECT_EQ(m.card.state, state);
}

}  // namespace
}  // namespace monitor

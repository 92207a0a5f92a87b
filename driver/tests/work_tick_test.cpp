// The core tick's schedule: the rate and the tallies read after a connect
// and then in turn, nothing while a tool blocks the adapter, and an NDIS
// reset completed with and without a link.
#include <gtest/gtest.h>

#include <vector>

#include "adapter/shared/record_types.h"
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/tests/core_fixture.h"

using namespace kern;
using coretest::CoreRig;
using coretest::DriverMachine;

namespace {

// Notes the moments, in seconds after the connect, at which the rate and the tallies are asked
// for, so that tests can compare them with the schedule.
struct ScheduleRig : CoreRig {
    void settle() {
        start();
        m->runFor(sched::seconds(2));
        fake.records[0xFD44] = {11};
        fake.onRequest = [this](uint16_t type, bool get) {
            const double at = double(m->sched.now() - connectedAt) / double(sched::seconds(1));
            if (type == 0xFD44 && get) rateReads.push_back(at);
        };
        // The tally read is recognised by its inquire command and record id; the size test has to
        // come before the two indexed reads.
        fake.onChipCommand = [this](std::span<const uint16_t> words) {
            if (words.size() >= 2 && words[0] == CHIP_INQUIRE && words[1] == RID_TALLIES)
                tallyReads.push_back(double(m->sched.now() - connectedAt) /
                                     double(sched::seconds(1)));
        };
    }
    void connect() {
        // Taken before the report is handled, because both callbacks subtract it when they run.
        connectedAt = m->sched.now();
        run([this] {
            a->ifb->f.linkStatus = 1;
            QLLinkStatus(a);
        });
    }
    sched::Nanos connectedAt = 0;
    std::vector<double> rateReads, tallyReads;  // seconds after the connect
};

void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
    // A wrong count ends this helper before the loop can index past want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.5) << i;
}

TEST(CoreTick, RateAndTalliesAreReadOnTheirSchedule) {
    ScheduleRig r;
    r.settle();
    ASSERT_TRUE(r.a);
    r.connect();
    // At 4 runs a second the third tally read falls at 16 s and the fourth rate read at 19 s, so
    // 16.5 s ends between them.
    r.m->runFor(sched::ms(16500));
    // Two core-tick runs per 500-ms tick: the rate 4 runs after the connect,
    // the tallies after 16, then each every 24 runs.
    expectNear(r.rateReads, {1, 7, 13});
    expectNear(r.tallyReads, {4, 10, 16});
    EXPECT_EQ(r.a->keptLinkSpeed, 110000u);

    // Set at 16.5 s, the failure meets the rate read due at 19 s, inside the next 3 s.
    r.fake.failures[0xFD44] = CXF_ERR_TIME_OUT;
    r.m->runFor(sched::seconds(3));
    EXPECT_EQ(r.a->keptLinkSpeed, 20000u) << "a failed read";
}

TEST(CoreTick, BlockedAdapterIsNotPolled) {
    ScheduleRig r;
    r.settle();
    ASSERT_TRUE(r.a);
    r.connect();
    // Blocked before the first 4 runs have passed; otherwise these 10 s would show rate reads at 1
    // and 7 s and a tally read at 4 s.
    r.a->blocked = 1;
    r.m->runFor(sched::seconds(10));
    EXPECT_TRUE(r.rateReads.empty());
    EXPECT_TRUE(r.tallyReads.empty());
    r.a->blocked = 0;
    // 12 runs cover the rest of the first countdown but not the 24 runs to a second rate read.
    r.m->runFor(sched::seconds(3));
    EXPECT_EQ(r.rateReads.size(), 1u) << "the countdown goes on where it stopped";
}

struct ResetCase {
    const char* what;
    bool link;
    // Without a link, 40 runs at 4 a second take 10 s, hence the window of 8 to 10.5 s.
    double earliest, latest;  // seconds after the reset
    std::vector<NDIS_STATUS> indicated;
};

TEST(CoreTick, ResetCompletesWithAndWithoutALink) {
    const ResetCase cases[] = {
        {"with a link: once it is back",
         true,
         0,
         2.5,
         {NDIS_STATUS_MEDIA_DISCONNECT, NDIS_STATUS_MEDIA_CONNECT}},
        {"without a link: within 40 runs", false, 8, 10.5, {}},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(c.what);
        DriverMachine m;
        ASSERT_EQ(m.load(), STATUS_SUCCESS);
        m.addCard();
        if (!c.link) m.config(0).setString("DesiredSSID", "nowhere");
        NdisAdapter* a = m.start(0);
        ASSERT_TRUE(a->started());
        m.runFor(sched::seconds(2));
        ASSERT_EQ(m.core(a)->mediaState == NDIS_STATUS_MEDIA_CONNECT, c.link);
        const size_t seen = a->protocol().statuses.size();
        const sched::Nanos start = m.sched.now();
        m.run([&] { a->protocol().reset(); });
        m.sched.runUntil([&] { return !a->protocol().resetsDone.empty(); }, sched::seconds(20));
        ASSERT_EQ(a->protocol().resetsDone.size(), 1u);
        const double took = double(m.sched.now() - start) / double(sched::seconds(1));
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
        EXPECT_EQ(a->protocol().resetsDone[0].status, NDIS_STATUS_SUCCESS);
        // A further second lets an indication that trails the completion show up in the
        // comparison.
        m.runFor(sched::seconds(1));
        EXPECT_EQ(std::vector<NDIS_STATUS>(
                      a->protocol().statuses.begin() + static_cast<std::ptrdiff_t>(seen),
                      a->protocol().statuses.end()),
                  c.indicated);
    }
}

}  // namespace

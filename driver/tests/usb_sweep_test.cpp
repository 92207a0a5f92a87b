// Many seeds of each fault: a put followed by a get of the same record never
// reads what an earlier request was answered with, and at 10% of any one
// fault no pair fails.
#include <gtest/gtest.h>

#include <functional>

#include "driver/tests/usb_sim_fixture.h"

using namespace usbtest;
using sim::rq630::Direction;
using sim::rq630::MessageFault;

namespace {

// A pair is counted at most once: as failed if either request failed, otherwise as stale if the
// answer is not the value just put.
struct Tally {
    int failed = 0;
    int stale = 0;
};

// Runs the pairs on a new machine; the seed goes to the adapter's fault generator, so a reported
// seed can be run again.
Tally runPairs(uint64_t seed, uint16_t pairs,
               const std::function<void(sim::rq630::Faults&)>& inject) {
    sim::rq630::AdapterOptions o;
    o.faultSeed = seed;
    SimMachine m(o);
    Tally t;
    if (!m.create()) {
        // Without a device no pair can run, so all of them count as failed and the caller's check
        // for zero trips.
        t.failed = pairs;
        return t;
    }
    // The faults are set only after creation, so the start itself runs undisturbed.
    inject(m.rq().faults());
    // Each pair puts a different value, which is what exposes an old answer: if pair 7 reads back
    // 6, it was given the answer of pair 6.
    for (uint16_t i = 1; i <= pairs; ++i) {
        const uint16_t put = m.put(0xFC0C, {i});
        LTV answer;
        const uint16_t get = m.get(0xFC0C, &answer);
        // After a failed put the record may still hold the earlier value, so such a pair is not
        // judged for staleness.
        if (put != usbresult::kSuccess || get != usbresult::kSuccess)
            ++t.failed;
        else if (answer.words != std::vector<uint16_t>{i})
            ++t.stale;
    }
    return t;
}

void bothWays(sim::rq630::Faults& f, MessageFault fault, double p) {
    f.set(fault, Direction::Out, p);
    f.set(fault, Direction::In, p);
}

// A timed-out attempt's message is still delivered by the restart, and its
// answer used to end the next request of the same type.
TEST(UsbSweep, HeavyLossNeverReadsAnEarlierAnswer) {
    for (MessageFault fault : {MessageFault::Drop, MessageFault::Corrupt}) {
        // At 30% loss each way requests may fail, so the failures are only printed; a stale answer
        // is not tolerated at any rate.
        const Tally t =
            runPairs(3, 200, [fault](sim::rq630::Faults& f) { bothWays(f, fault, 0.3); });
        EXPECT_EQ(t.stale, 0) << "fault " << int(fault) << ", " << t.failed << " failed";
    }
}

struct SweepCase {
    const char* name;
    MessageFault fault;
    Direction direction;
};

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, HundredSeedsOfTwoHundredPairsAtTenPercent) {
    // 100 seeds of 200 pairs make 20,000 pairs for each case.
    constexpr uint64_t kSeeds = 100;
    constexpr uint16_t kPairs = 200;
    Tally total;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const Tally t = runPairs(seed, kPairs, [](sim::rq630::Faults& f) {
            f.set(GetParam().fault, GetParam().direction, 0.1);
        });
        // Checked per seed rather than on the total, so that the message names the seed to repeat.
        EXPECT_EQ(t.failed + t.stale, 0)
            << "seed " << seed << ": " << t.failed << " failed, " << t.stale << " stale";
        total.failed += t.failed;
        total.stale += t.stale;
    }
    // The totals go into the test report as properties, also when the test passes.
    RecordProperty("failed", total.failed);
    RecordProperty("stale", total.stale);
}

// Five faults, each in one direction at a time, so a failure points to one kind of fault on one
// side.
INSTANTIATE_TEST_SUITE_P(
    Usb, Sweep,
    ::testing::Values(SweepCase{"DropOut", MessageFault::Drop, Direction::Out},
                      SweepCase{"DropIn", MessageFault::Drop, Direction::In},
                      SweepCase{"DuplicateOut", MessageFault::Duplicate, Direction::Out},
                      SweepCase{"DuplicateIn", MessageFault::Duplicate, Direction::In},
                      SweepCase{"ReorderOut", MessageFault::Reorder, Direction::Out},
                      SweepCase{"ReorderIn", MessageFault::Reorder, Direction::In},
                      SweepCase{"CorruptOut", MessageFault::Corrupt, Direction::Out},
                      SweepCase{"CorruptIn", MessageFault::Corrupt, Direction::In},
                      SweepCase{"DelayOut", MessageFault::Delay, Direction::Out},
                      SweepCase{"DelayIn", MessageFault::Delay, Direction::In}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The driver's entry, its adapters' start and halt, and the instance table.
#include <gtest/gtest.h>

#include "driver/core/ql_adapter.h"
#include "driver/tests/core_machine.h"
#include "driver/upper/driver_globals.h"
#include "driver/upper/instance_table.h"
#include "driver/upper/un_adapter.h"

using namespace kern;
using coretest::DriverMachine;

namespace {

TEST(AdapterStart, CardComesUpJoinsTheNetworkAndHaltLeavesNothing) {
    DriverMachine m;
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    m.addCard();
    NdisAdapter* a = m.start(0);
    ASSERT_TRUE(a->started()) << std::hex << a->initializeStatus();
    QLAdapter* core = m.core(a);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->cardState, kCardEnabled);
    m.runFor(sched::seconds(2));
    EXPECT_EQ(m.card(0).mac().portStatus(), 4) << "joined";
    EXPECT_EQ(m.card(0).stats().downloads, 1u);
    EXPECT_EQ(m.card(0).violations().total(), 0u);
    m.halt(a);
    EXPECT_EQ(m.poolBlocks(), 0u);
    EXPECT_EQ(m.instancesInUse(), 0);
}

}  // namespace

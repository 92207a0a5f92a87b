// Adapter initialization and halt: the USB values of the driver key, the
// failures with their error-log entries, instance numbers and the wrapper,
// and adapters side by side.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/core/error_log.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/driver_globals.h"
#include "driver/instance_table.h"
#include "driver/tests/core_machine.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/usb_values.h"

using namespace kern;
using coretest::DriverMachine;

namespace {

// ---- USB values

struct UsbCase {
    const char* what;
    // The driver key of the case; a name not listed here reads as absent.
    std::map<std::u16string, uint32_t> values;
    // Decides which value is consulted for power management: PowerMode when true, PMEnabled when
    // false.
    bool ndis51;
    // In the order transport flags, retire time-out, read cache seconds, tracing; {0, 250, 3,
    // false} is what an empty key gives.
    UsbSettings expected;
    // Names the reader must not even ask for, because another value has already settled the
    // matter.
    std::vector<std::u16string> notRead;
};

// In USBOptions 0x00305000 the 5 is the retire time-out and the 3 the cache seconds. As 3 is also
// the default, only the notRead names show that it came from the options. USBPowerSave 2 defers to
// a second value: under 5.1, PowerMode 1 gives power save and 2 gives the following flag; under
// 5.0, PMEnabled 1 gives power save and 2 gives nothing. USBPowerSave 1 is power save without
// asking further.
TEST(UsbValues, OptionFieldsStandForTheSeparateValues) {
    // clang-format off
    const UsbCase cases[] = {
        {"nothing set", {}, true, {0, 250, 3, false}, {}},
        {"retire and cache from the options", {{u"USBOptions", 0x00305000}}, true, {0, 5, 3, false},
         {u"USBRetireTimeout", u"USBReadCacheTimeout"}},
        {"retire time-out limited", {{u"USBRetireTimeout", 1000}}, true, {0, 255, 3, false}, {}},
        {"tracing from the options", {{u"USBOptions", 0x10}, {u"USBTracing", 0}}, true, {0, 250, 3, true},
         {u"USBTracing"}},
        {"tracing on its own", {{u"USBTracing", 7}}, true, {0, 250, 3, true}, {}},
        {"one read and one write", {{u"USBFlags", 1}}, true, {kTransportOneReadOneWrite, 250, 3, false}, {}},
        {"power save from the options", {{u"USBOptions", 0x100}, {u"USBPowerSave", 2}}, true,
         {kTransportPowerSave, 250, 3, false}, {u"USBPowerSave", u"PowerMode"}},
        {"power save follows PowerMode 2", {{u"USBPowerSave", 2}, {u"PowerMode", 2}}, true,
         {kTransportPowerSaveFollows, 250, 3, false}, {u"PMEnabled"}},
        {"PowerMode 1 is power save", {{u"USBPowerSave", 2}, {u"PowerMode", 1}}, true,
         {kTransportPowerSave, 250, 3, false}, {}},
        {"PowerMode not consulted without bit 1", {{u"USBPowerSave", 1}, {u"PowerMode", 2}}, true,
         {kTransportPowerSave, 250, 3, false}, {u"PowerMode"}},
        {"NDIS 5.0 consults PMEnabled", {{u"USBPowerSave", 2}, {u"PMEnabled", 1}, {u"PowerMode", 2}}, false,
         {kTransportPowerSave, 250, 3, false}, {u"PowerMode"}},
        {"NDIS 5.0 knows no flag 2", {{u"USBPowerSave", 2}, {u"PMEnabled", 2}}, false, {0, 250, 3, false}, {}},
    };
    // clang-format on
    for (const UsbCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::u16string> read;
        const UsbSettings s = readUsbSettings(
            [&](std::u16string_view name) -> std::optional<uint32_t> {
                // Noted before the lookup, so names that are absent from the key count as read
                // too.
                read.emplace_back(name);
                auto it = c.values.find(std::u16string(name));
                if (it == c.values.end()) return std::nullopt;
                return it->second;
            },
            c.ndis51);
        EXPECT_EQ(s.transportFlags, c.expected.transportFlags);
        EXPECT_EQ(s.retireTimeout, c.expected.retireTimeout);
        EXPECT_EQ(s.readCacheSeconds, c.expected.readCacheSeconds);
        EXPECT_EQ(s.tracing, c.expected.tracing);
        for (const auto& name : c.notRead) EXPECT_EQ(std::count(read.begin(), read.end(), name), 0);
    }
}

// ---- Failures

struct FailureCase {
    const char* what;
    // Prepares the fault; left empty where plugged or media alone makes the start fail.
    std::function<void(DriverMachine&)> arrange;
    // False adds the adapter with its driver key but no card on the port.
    bool plugged;
    // The media offered at initialization; the driver needs 802.3 among them.
    std::vector<NDIS_MEDIUM> media;
    NDIS_STATUS status;
    // The expected error log in order; empty where the failure is reported by status alone.
    std::vector<ErrorLogEntry> log;
};

// Pairs each code with its values under the one adapter these cases start. The comparison below
// looks at codes and values, not at the adapter name.
std::vector<ErrorLogEntry> entries(
    std::initializer_list<std::pair<NDIS_ERROR_CODE, std::vector<ULONG>>> list) {
    std::vector<ErrorLogEntry> out;
    for (const auto& [code, values] : list) out.push_back({"adapter0", code, values});
    return out;
}

TEST(AdapterStart, FailuresLogWhereTheyHappenedAndLeaveNothingBehind) {
    // The log stores its values as ULONG, so the status is converted once for the tables below.
    const ULONG failed = ULONG(NDIS_STATUS_FAILURE);
    const std::vector<NDIS_MEDIUM> ethernet{NdisMedium802_3};
    // Two cases fail a kCoreTag allocation. Without a third argument the first one fails, which is
    // the core itself; with 1 the first passes and the second, the control block, fails. The later
    // failure ends in a different status and leaves two log entries instead of none.
    const FailureCase cases[] = {
        {"no Environment value",
         [](DriverMachine& m) { m.config(0).erase("Environment"); },
         true,
         ethernet,
         NDIS_STATUS_FAILURE,
         {}},
        {"no memory for the upper edge",
         [](DriverMachine& m) { m.kernel.failAllocations(kUpperTag, 1); }, true, ethernet,
         NDIS_STATUS_FAILURE,
         entries({{kErrorOutOfResources, {failed, kUpperSourceTag, kLineUpperAllocation}}})},
        {"no card on the port",
         {},
         false,
         ethernet,
         NDIS_STATUS_FAILURE,
         entries({{kErrorOutOfResources, {0, kUpperSourceTag, kLineUsbDevice}}})},
        {"no memory for the core",
         [](DriverMachine& m) { m.kernel.failAllocations(kCoreTag, 1); },
         true,
         ethernet,
         NDIS_STATUS_FAILURE,
         {}},
        {"no memory for the control block",
         [](DriverMachine& m) { m.kernel.failAllocations(kCoreTag, 1, 1); }, true, ethernet,
         NDIS_STATUS_ADAPTER_NOT_FOUND,
         entries({{kErrorOutOfResources, {}},
                  {kErrorUnsupportedConfiguration, {1, kLineSetupAdapter, failed}}})},
        {"no 802.3 among the media",
         {},
         true,
         {NdisMedium802_5, NdisMediumWan},
         NDIS_STATUS_UNSUPPORTED_MEDIA,
         {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        DriverMachine m;
        ASSERT_EQ(m.load(), STATUS_SUCCESS);
        m.addCard({}, c.plugged);
        // Runs after the load and before the start, so an injected failure is spent on the adapter
        // and not on the driver's entry.
        if (c.arrange) c.arrange(m);
        NdisAdapter* a = m.start(0, c.media);
        EXPECT_FALSE(a->started());
        EXPECT_EQ(a->initializeStatus(), c.status);
        // Stops here on a different count, because the loop indexes both lists by the same i.
        ASSERT_EQ(m.errorLog().size(), c.log.size());
        for (size_t i = 0; i < c.log.size(); ++i) {
            EXPECT_EQ(m.errorLog()[i].code, c.log[i].code);
            EXPECT_EQ(m.errorLog()[i].values, c.log[i].values);
        }
        // Gives any timer or work item left behind the time to run before the leftovers are
        // counted.
        m.runFor(sched::seconds(2));
        EXPECT_EQ(m.poolBlocks(), 0u);
        EXPECT_EQ(m.instancesInUse(), 0);
        EXPECT_EQ(a->unclosedConfigurations(), 0);
        EXPECT_EQ(AdapterCount, 0u);
    }
}

TEST(AdapterStart, WithEveryInstanceEntryTakenTheAdapterFailsUntilOneIsFree) {
    DriverMachine m;
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    for (int i = 0; i < 3; ++i) m.addCard();
    NdisAdapter* first = m.start(0);
    NdisAdapter* second = m.start(1);
    ASSERT_TRUE(first->started() && second->started());
    // The other 30 entries are held by adapters that are still starting.
    std::vector<int> held;
    for (int i = 2; i < kInstanceEntries; ++i)
        held.push_back(InstanceClaim(WrapperHandle, nullptr, nullptr));
    // The claims went from entry 2 up to the last index, so the table is full: 2 running adapters
    // and 30 held entries make 32.
    EXPECT_EQ(held.back(), kInstanceEntries - 1);

    NdisAdapter* refused = m.start(2);
    EXPECT_FALSE(refused->started());
    ASSERT_EQ(m.errorLog().size(), 1u);
    EXPECT_EQ(m.errorLog()[0].code, kErrorOutOfResources);
    EXPECT_EQ(m.errorLog()[0].values,
              (std::vector<ULONG>{0, kUpperSourceTag, kLineInstanceTableFull}));

    // Frees entry 0, the only free one, so the next start has to take it.
    m.halt(first);
    NdisAdapter* third = m.start(2);
    ASSERT_TRUE(third->started());
    EXPECT_EQ(m.upper(third)->instanceIndex, 0) << "the freed entry is taken again";
    // These entries belong to no adapter, so no halt gives them back; left claimed in the global
    // table they would reach later tests.
    for (int i : held) InstanceRelease(i);
}

// ---- Running adapters

std::vector<uint16_t> drvInfoData(const QLAdapter* a) {
    // Skips the length word and the record number and returns the data alone. The record must hold
    // at least those two words.
    return {a->drvInfo.begin() + 2, a->drvInfo.end()};
}

TEST(AdapterStart, CardComesUpJoinsTheNetworkAndHaltLeavesNothing) {
    DriverMachine m;
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    m.addCard();
    NdisAdapter* a = m.start(0);
    ASSERT_TRUE(a->started()) << std::hex << a->initializeStatus();
    EXPECT_EQ(a->unclosedConfigurations(), 0);
    const QLAdapter* core = m.core(a);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->cardState, kCardEnabled);
    EXPECT_EQ(AdapterCount, 1u);
    // The length counts the words after itself: one for the record number and 14 of data make 15.
    EXPECT_EQ(core->drvInfo[0], 15);
    EXPECT_EQ(core->drvInfo[1], 0x0825);
    // The name is packed two characters to a word, low byte first: 'Q' is 0x51 and 'L' is 0x4C,
    // giving 0x4C51. The seventh character stands alone, so its high byte is zero.
    const std::vector<uint16_t> expected{'Q' | 'L' << 8,
                                         'K' | 'I' << 8,
                                         'V' | '5' << 8,
                                         '1',
                                         0x0740,
                                         0x0415,
                                         0,
                                         0,
                                         64,
                                         0xFFFF,
                                         0,
                                         0,
                                         0,
                                         0};
    EXPECT_EQ(drvInfoData(core), expected);

    // Joining takes simulated time, while the card is already enabled when start returns.
    m.runFor(sched::seconds(2));
    EXPECT_EQ(m.card(0).mac().portStatus(), 4) << "joined";
    EXPECT_EQ(m.card(0).stats().downloads, 1u);
    EXPECT_EQ(m.card(0).violations().total(), 0u);
    // NDIS 5.1 starts out believing the medium is connected; the driver
    // says otherwise once, then the join is indicated.
    const std::vector<NDIS_STATUS> initial =
        kBuildNdis51
            ? std::vector<NDIS_STATUS>{NDIS_STATUS_MEDIA_DISCONNECT, NDIS_STATUS_MEDIA_CONNECT}
            : std::vector<NDIS_STATUS>{NDIS_STATUS_MEDIA_CONNECT};
    // Compares the whole list, so a repeated or extra indication fails as well.
    EXPECT_EQ(a->protocol().statuses, initial);

    m.halt(a);
    EXPECT_EQ(m.poolBlocks(), 0u);
    EXPECT_EQ(m.instancesInUse(), 0);
    EXPECT_EQ(AdapterCount, 0u);
    EXPECT_EQ(m.ndis.driver()->terminateCount, 1) << "the last halt ends the wrapper";
}

TEST(AdapterStart, InstanceNumbersAreTheLowestFreeAndTheWrapperEndsWithTheLastAdapter) {
    DriverMachine m;
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    for (int i = 0; i < 3; ++i) m.addCard();
    NdisAdapter* a = m.start(0);
    NdisAdapter* b = m.start(1);
    ASSERT_TRUE(a->started() && b->started());
    EXPECT_EQ(m.upper(a)->instanceNumber, 0);
    EXPECT_EQ(m.upper(b)->instanceNumber, 1);
    EXPECT_EQ(m.core(a)->instanceDigit[0], '0');
    EXPECT_EQ(m.core(b)->instanceDigit[0], '1');

    // Halting the first of two must not end the wrapper. It frees number 0 while the other adapter
    // keeps 1, so the next start gets 0 and not 2.
    m.halt(a);
    EXPECT_EQ(m.ndis.driver()->terminateCount, 0);
    NdisAdapter* c = m.start(2);
    ASSERT_TRUE(c->started());
    EXPECT_EQ(m.upper(c)->instanceNumber, 0) << "never the number of a running adapter";
    EXPECT_EQ(m.core(c)->instanceDigit[0], '0');
    m.halt(b);
    // The last adapter to go. Only after this halt may the wrapper be terminated, and only once.
    m.halt(c);
    EXPECT_EQ(m.ndis.driver()->terminateCount, 1);
    EXPECT_EQ(m.poolBlocks(), 0u);
}

TEST(AdapterStart, TwoAdaptersRunSideBySideAndOneHaltsUnderTheOther) {
    DriverMachine m;
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    m.addCard();
    m.addCard();
    NdisAdapter* a = m.start(0);
    NdisAdapter* b = m.start(1);
    ASSERT_TRUE(a->started() && b->started());
    const QLAdapter* ca = m.core(a);
    const QLAdapter* cb = m.core(b);
    // Each adapter needs a control block of its own; a shared one would mix the two cards'
    // requests.
    EXPECT_NE(ca->ifb, cb->ifb);
    EXPECT_EQ(ca->cardState, kCardEnabled);
    EXPECT_EQ(cb->cardState, kCardEnabled);
    EXPECT_NE(ca->permanentMac, cb->permanentMac);
    EXPECT_EQ(AdapterCount, 2u);
    m.runFor(sched::seconds(2));
    EXPECT_EQ(m.card(0).mac().portStatus(), 4);
    EXPECT_EQ(m.card(1).mac().portStatus(), 4);

    m.halt(a);
    // Long enough for the remaining adapter's periodic work to run many times without the other.
    // Its card must stay joined and see no protocol violation.
    m.runFor(sched::seconds(10));
    EXPECT_EQ(m.core(b)->cardState, kCardEnabled);
    EXPECT_EQ(m.card(1).mac().portStatus(), 4);
    EXPECT_EQ(m.card(1).violations().total(), 0u);
    EXPECT_EQ(AdapterCount, 1u);
    m.halt(b);
    EXPECT_EQ(m.poolBlocks(), 0u);
}

TEST(AdapterStart, AdapterWhoseCardCannotBeEnabledStillStarts) {
    DriverMachine m;
    ASSERT_EQ(m.load(), STATUS_SUCCESS);
    m.addCard();
    m.addCard();
    // Two ways of not getting enabled: this key tells the driver to leave the card off, while the
    // other card is switched on but does not answer. Both are set before the start, when the
    // enable would run.
    m.config(0).setDword("Configured", 0);
    m.card(1).faults().silent = true;
    NdisAdapter* unconfigured = m.start(0);
    NdisAdapter* silent = m.start(1);
    ASSERT_TRUE(unconfigured->started());
    ASSERT_TRUE(silent->started());
    EXPECT_EQ(m.core(unconfigured)->cardState, kCardDisabled);
    // The enable gave up when the control layer found no answer; the state
    // stays where set-up left it, and the core tick lifts the guard.
    QLAdapter* s = m.core(silent);
    EXPECT_EQ(s->cardState, kCardConfiguring);
    m.runFor(sched::seconds(3));
    // After three seconds of ticks neither the guard nor the control block may still be held by
    // the request that got no answer.
    EXPECT_EQ(s->controlGuard, 0);
    EXPECT_EQ(s->ifb->f.busy, 0);
}

}  // namespace

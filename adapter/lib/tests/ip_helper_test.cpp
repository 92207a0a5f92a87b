// The IP Helper binding over scripted entry points: the bounded buffer
// growth, the adapter search by name and description over chained records,
// the interface index and the release and renewal results.
#include "adapter/lib/ip_helper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "platform/tests/temp_machine.h"

namespace {

using namespace iphelper;

// One adapter as the scripted library reports it; dhcp goes into the record's DhcpEnabled word.
struct Adapter {
    std::string name, description;
    uint32_t index;
    uint32_t dhcp;
};

// What the scripted library answers.
struct Script {
    std::vector<Adapter> adapters;
    // Reports an overflow while leaving the size as it was, so the caller has to grow the buffer
    // by its own step.
    bool endlessOverflow = false;
    uint32_t adaptersError = 0;
    std::vector<uint32_t> sizesAsked;
    uint32_t badNext = 0;  // an offset to put in the last record's Next
    // Results are handed out front first, one for each call; an empty queue answers 0.
    std::deque<uint32_t> releaseResults, renewResults;
    std::vector<std::string> calls;
};
// The entry points are plain functions without a context argument, so they reach the running
// test's script through this pointer.
Script* gScript = nullptr;

uint32_t getAdaptersInfo(uint8_t* buffer, uint32_t* size) {
    gScript->sizesAsked.push_back(*size);
    if (gScript->adaptersError) return gScript->adaptersError;
    const uint32_t needed = static_cast<uint32_t>(gScript->adapters.size() * kAdapterInfoSize);
    if (gScript->endlessOverflow || *size < needed) {
        *size = gScript->endlessOverflow ? *size : needed;
        // Windows' ERROR_BUFFER_OVERFLOW; the needed size has gone back through the size argument.
        return 111;
    }
    // The strings below are copied without their terminators; these zeros end them.
    std::memset(buffer, 0, *size);
    std::span<uint8_t> out(buffer, *size);
    for (size_t i = 0; i < gScript->adapters.size(); ++i) {
        const Adapter& a = gScript->adapters[i];
        const size_t at = i * kAdapterInfoSize;
        const bool last = i + 1 == gScript->adapters.size();
        // Next holds an offset from the buffer's start, not a pointer: with 640-byte records the
        // first carries 640 and the second 1280. The last carries badNext, where 0 is the regular
        // end of the chain.
        bytes::store32(out, at + adapter_info::Next,
                       last ? gScript->badNext : static_cast<uint32_t>(at + kAdapterInfoSize));
        std::memcpy(buffer + at + adapter_info::AdapterName, a.name.data(), a.name.size());
        std::memcpy(buffer + at + adapter_info::Description, a.description.data(),
                    a.description.size());
        bytes::store32(out, at + adapter_info::Index, a.index);
        bytes::store32(out, at + adapter_info::DhcpEnabled, a.dhcp);
    }
    return 0;
}

// Lays out a count word and then one map per adapter from offset 4 on. Only the index at the start
// of each map is written.
uint32_t getInterfaceInfo(uint8_t* buffer, uint32_t* size) {
    std::span<uint8_t> out(buffer, *size);
    bytes::store32(out, 0, static_cast<uint32_t>(gScript->adapters.size()));
    for (size_t i = 0; i < gScript->adapters.size(); ++i)
        bytes::store32(out, 4 + i * kIndexMapSize, gScript->adapters[i].index);
    return 0;
}

uint32_t next(std::deque<uint32_t>& results) {
    if (results.empty()) return 0;
    const uint32_t r = results.front();
    results.pop_front();
    return r;
}
uint32_t release(const uint8_t* map) {
    // The first byte of a map is the low byte of its index, enough to tell the small indexes used
    // here apart.
    gScript->calls.push_back("release " + std::to_string(map[0]));
    return next(gScript->releaseResults);
}
uint32_t renew(const uint8_t* map) {
    gScript->calls.push_back("renew " + std::to_string(map[0]));
    return next(gScript->renewResults);
}

const iphelper::testing::Entries kEntries{getAdaptersInfo, getInterfaceInfo, release, renew};

// Gives each test three adapters with indexes 2, 3 and 4 and one load already held. The destructor
// gives that load back, so a test that unloads it must load again before it ends.
class IpHelperTest : public ::testing::Test {
  protected:
    Script script;
    IpHelperTest() {
        gScript = &script;
        iphelper::testing::useEntries(&kEntries);
        // The third adapter has neither name nor description: if an empty search text were
        // compared like any other, it would find this one alone instead of all three.
        script.adapters = {{"{wired}", "Wired Ethernet", 2, 1},
                           {"{5F0A}", "wireless PC card RQ480", 3, 1},
                           {"", "", 4, 1}};
        EXPECT_EQ(LoadIpHelper(), 1);
    }
    ~IpHelperTest() override {
        UnloadIpHelper();
        iphelper::testing::useEntries(nullptr);
        gScript = nullptr;
    }
    // The count goes in as the room in the array and comes back as the number of adapters found,
    // so room may be at most 5. Returns their indexes in chain order.
    std::vector<uint32_t> found(const char* text, bool byName, uint32_t room = 5,
                                int expect = kFound) {
        AdapterInfo out[5];
        uint32_t count = room;
        EXPECT_EQ(FindWirelessInterfaces(text, byName, out, &count), expect);
        std::vector<uint32_t> indexes;
        for (uint32_t i = 0; i < count; ++i) indexes.push_back(adapterIndex(out[i]));
        return indexes;
    }
};

TEST_F(IpHelperTest, AdaptersMatchExactlyByNameOrDescriptionAndEmptySelectsAll) {
    EXPECT_EQ(found("{5F0A}", true), std::vector<uint32_t>{3});
    EXPECT_EQ(found("wireless PC card RQ480", false), std::vector<uint32_t>{3});
    // Differs from the description in case only, which is enough to miss.
    EXPECT_EQ(found("wireless pc card rq480", false, 5, kNoneFound), std::vector<uint32_t>{});
    EXPECT_EQ(found("", true), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(found(nullptr, false, 2), (std::vector<uint32_t>{2, 3}));  // room for 2
}

TEST_F(IpHelperTest, BufferGrowsByTheStepOrWhatWasAskedAndGivesUpAfterEightRounds) {
    script.adapters.resize(8, {"x", "y", 9, 0});  // 5120 bytes: more than one step
    found("", true);
    // The first 3200 bytes hold five records. The library then asks for 5120, but one step more
    // gives 6400, and the larger of the two is taken.
    EXPECT_EQ(script.sizesAsked, (std::vector<uint32_t>{3200, 6400}));
    script.sizesAsked.clear();
    script.endlessOverflow = true;
    found("", true, 5, kAdaptersInfoFailed);
    // The first call and eight larger ones, each 3200 bytes up on the last, end at 28800.
    EXPECT_EQ(script.sizesAsked.size(), 9u);
    EXPECT_EQ(script.sizesAsked.back(), 3200u * 9);
    script.endlessOverflow = false;
    script.adaptersError = 232;  // no adapters at all
    found("", true, 5, kAdaptersInfoFailed);
}

TEST_F(IpHelperTest, ChainThatPointsBackwardsOrOutsideEndsTheWalk) {
    // The last record starts at 1280. 0 ends the chain, 640 would lead back to the second record
    // and round again, 100000 lies outside the buffer and 5 points back into the first record. In
    // each case the three adapters come out once.
    for (uint32_t bad : {0u, 640u, 100000u, 5u}) {
        script.badNext = bad;
        EXPECT_EQ(found("", true), (std::vector<uint32_t>{2, 3, 4})) << bad;
    }
}

TEST_F(IpHelperTest, ReleaseAndRenewResults) {
    AdapterInfo out[5];
    uint32_t count = 5;
    ASSERT_EQ(FindWirelessInterfaces("", true, out, &count), kFound);
    // In turn these give done, retry and failed. No renewal result is queued, so the renewal gets
    // 0 and is done.
    script.releaseResults = {0, 2, 50};
    EXPECT_EQ(ReleaseRenewInterface(out[1], false), kDone);
    EXPECT_EQ(ReleaseRenewInterface(out[1], false), kRetry);
    EXPECT_EQ(ReleaseRenewInterface(out[1], false), kFailed);
    EXPECT_EQ(ReleaseRenewInterface(out[1], true), kDone);
    EXPECT_EQ(script.calls,
              (std::vector<std::string>{"release 3", "release 3", "release 3", "renew 3"}));
    AdapterInfo stranger = out[1];
    // Turns index 3 into 77, which is in none of the interface maps.
    stranger[adapter_info::Index] = 77;
    EXPECT_EQ(ReleaseRenewInterface(stranger, true), kNoIndex);
    AdapterInfo fixed = out[1];
    std::memset(fixed.data() + adapter_info::DhcpEnabled, 0, 4);
    EXPECT_EQ(ReleaseRenewInterface(fixed, true), kFailed);
    // Still the four calls from above: neither the unknown index nor the adapter without DHCP
    // reached an entry point.
    EXPECT_EQ(script.calls.size(), 4u);
}

TEST_F(IpHelperTest, LoadsNestAndTheLastUnloadForgetsTheEntryPoints) {
    // The second load, on top of the fixture's; the first unload therefore leaves the search
    // working and the next one ends it.
    EXPECT_EQ(LoadIpHelper(), 1);
    UnloadIpHelper();
    AdapterInfo out[1];
    uint32_t count = 1;
    EXPECT_EQ(FindWirelessInterfaces("", true, out, &count), kFound);
    UnloadIpHelper();
    EXPECT_EQ(FindWirelessInterfaces("", true, out, &count), kNotLoaded);
    EXPECT_EQ(ReleaseRenewInterface(out[0], true), kNotLoaded);
    EXPECT_EQ(LoadIpHelper(), 1);  // for the fixture's own unload
}

// Runs without the fixture, so no scripted entry points stand in for the module.
TEST(IpHelperModule, MissingLibraryLeavesNothingLoaded) {
    // Windows 95 has no IP Helper module in its system folder.
    win32::testing::TempMachine machine({win32::Edition::Win95});
    EXPECT_EQ(LoadIpHelper(), 0);
    AdapterInfo out[1];
    uint32_t count = 1;
    EXPECT_EQ(FindWirelessInterfaces("", true, out, &count), kNotLoaded);
}

}  // namespace

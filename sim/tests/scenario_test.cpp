/*
 * Checks the text form of a scenario: what parseScenario fills in, which error it gives, and
 * whether formatScenario's output can be read back. Round trips format a scenario, parse that
 * text, format the result and compare the two texts, so no field-by-field comparison is needed. A
 * parse that fails leaves the scenario empty and explains itself in the error, which is why the
 * scenario is asserted before it is used. The last test goes through a file in a temporary folder.
 */
#include "sim/air/scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/tests/temp_folder.h"

namespace {

using namespace sim::air;

TEST(Scenario, DefaultHasTwoAccessPointsAndSurvivesItsOwnFormat) {
    const Scenario s = defaultScenario();
    ASSERT_EQ(s.accessPoints.size(), 2u);
    auto parsed = parseScenario(formatScenario(s));
    ASSERT_TRUE(parsed.scenario) << parsed.error;
    EXPECT_EQ(formatScenario(*parsed.scenario), formatScenario(s));
    EXPECT_TRUE(parsed.scenario->accessPoints[1].privacy());
    // 5 bytes is the shorter of the two key lengths the parser accepts, 5 and 13.
    EXPECT_EQ(parsed.scenario->accessPoints[1].key->bytes.size(), 5u);
}

TEST(Scenario, TimelineAndStationsParse) {
    auto r = parseScenario(
        "[access-point]\nname = A\nbssid = 02:00:00:00:00:01\nssid = net\n"
        "[station]\nname = peer\nmac = 02:00:00:00:00:09\nchannel = 6\n"
        "[timeline]\n1500ms A signal=60\n3s A out-of-range # gone\n4s peer in-range\n");
    ASSERT_TRUE(r.scenario) << r.error;
    // The remark after # is cut off, and an event may name an access point or a station.
    ASSERT_EQ(r.scenario->timeline.size(), 3u);
    EXPECT_EQ(r.scenario->timeline[0].at, sched::ms(1500));
    EXPECT_EQ(r.scenario->timeline[0].value, 60);
    EXPECT_EQ(r.scenario->timeline[1].kind, Event::Kind::OutOfRange);
    EXPECT_EQ(r.scenario->stations[0].channel, 6);
}

TEST(Scenario, AnswerRatesAndHeardLevelsSurviveTheirFormat) {
    auto r = parseScenario(
        "[access-point]\nname = A\nbssid = 02:00:00:00:00:01\nrate = 20\nheard-signal = 90\n"
        "[station]\nname = peer\nmac = 02:00:00:00:00:09\nheard-noise = 0\n"
        "[timeline]\n2s A rate=55\n3s peer reply-loss=4\n");
    ASSERT_TRUE(r.scenario) << r.error;
    const AccessPoint& a = r.scenario->accessPoints[0];
    EXPECT_EQ(a.rate, 20);
    EXPECT_EQ(a.heardSignal, 90);
    // Not given in the text, so it stays unset, unlike the explicit 0 of the station below.
    EXPECT_FALSE(a.heardNoise);
    const Station& peer = r.scenario->stations[0];
    EXPECT_EQ(peer.rate, kDefaultRate);
    EXPECT_EQ(peer.heardNoise, 0);  // zero is a level, not "unset"
    ASSERT_EQ(r.scenario->timeline.size(), 2u);
    EXPECT_EQ(r.scenario->timeline[0].kind, Event::Kind::Rate);
    EXPECT_EQ(r.scenario->timeline[1].kind, Event::Kind::ReplyLoss);
    EXPECT_EQ(r.scenario->timeline[1].value, 4);
    auto again = parseScenario(formatScenario(*r.scenario));
    ASSERT_TRUE(again.scenario) << again.error;
    EXPECT_EQ(formatScenario(*again.scenario), formatScenario(*r.scenario));
    // A rate left at its default is not written. The search covers the whole text, so a name
    // containing these letters would fail it too.
    EXPECT_EQ(formatScenario(defaultScenario()).find("rate"), std::string::npos);
}

TEST(Scenario, FaultsParseForAnAdapterOrEveryOneAndSurviveTheirFormat) {
    auto r = parseScenario(
        "[faults]\nseed = 3\ndrop = 30%\ncorrupt = 0.1 in\ndelay-by = 250ms\nsilent = 30s\n"
        "[faults]\nadapter = 2\nhalt = bulk-in 1500ms\nunplug = 45s\n");
    ASSERT_TRUE(r.scenario) << r.error;
    ASSERT_EQ(r.scenario->faults.size(), 2u);
    const FaultPlan& all = r.scenario->faults[0];
    // Without an adapter key the plan covers every adapter; the second plan is limited to adapter
    // 2.
    EXPECT_TRUE(all.appliesTo(1) && all.appliesTo(3));
    EXPECT_EQ(all.seed, 3u);
    // A rate without a direction becomes two entries, so drop takes indexes 0 and 1, and corrupt,
    // given for one direction, takes index 2.
    ASSERT_EQ(all.rates.size(), 3u);  // drop both ways, corrupt in
    EXPECT_EQ(all.rates[1].direction, Direction::In);
    EXPECT_DOUBLE_EQ(all.rates[2].probability, 0.1);
    EXPECT_EQ(all.delayBy, sched::ms(250));
    const FaultPlan& second = r.scenario->faults[1];
    EXPECT_FALSE(second.appliesTo(1));
    // Faults that begin at a given time are kept in timed, in the order written; halt also carries
    // its endpoint.
    ASSERT_EQ(second.timed.size(), 2u);
    EXPECT_EQ(second.timed[0].endpoint, kBulkIn);
    EXPECT_EQ(second.timed[0].at, sched::ms(1500));
    EXPECT_EQ(describeFaultPlan(second), "adapter 2: halt = bulk-in 1500ms, unplug = 45s");
    auto again = parseScenario(formatScenario(*r.scenario));
    ASSERT_TRUE(again.scenario) << again.error;
    EXPECT_EQ(formatScenario(*again.scenario), formatScenario(*r.scenario));
}

TEST(Scenario, ATinyRateSurvivesItsFormat) {
    // About 6.9e-15, which six decimals would show as zero. The formatted number must be readable
    // by the parser and come out the same when formatted again.
    auto r = parseScenario("[faults]\ncorrupt = 0.0000000000000068787064 in\n");
    ASSERT_TRUE(r.scenario) << r.error;
    const std::string once = formatScenario(*r.scenario);
    auto again = parseScenario(once);
    ASSERT_TRUE(again.scenario) << again.error << "\n" << once;
    EXPECT_EQ(formatScenario(*again.scenario), once);
}

TEST(Scenario, BadInputIsRefusedWithItsLine) {
    // Lines are counted from 1. Several values sit just past a limit: channel 15, key index 4, a
    // key of 4 bytes, an SSID of 33 characters, adapter 5, heard-noise 256. Rate 11 is refused
    // although 110 is allowed. The unknown timeline name is the one error here without a line
    // number.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"name = x\n", "line 1: key outside a section"},
        {"[access-point]\nchannel = 15\n", "line 2: channel must be 1 to 14"},
        {"[access-point]\nbssid = 02:00:00:00:00\n", "line 2: bad bssid"},
        {"[access-point]\nkey = 4:0102030405\n",
         "line 2: key must be an index 0 to 3 and 5 or 13 bytes in hex"},
        {"[access-point]\nkey = 0:01020304\n",
         "line 2: key must be an index 0 to 3 and 5 or 13 bytes in hex"},
        {"[access-point]\nssid = 123456789012345678901234567890123\n",
         "line 2: ssid longer than 32 bytes"},
        {"[access-point]\ncolour = red\n", "line 2: unknown key 'colour'"},
        {"[router]\n", "line 1: unknown section [router]"},
        {"[timeline]\n5s nobody out-of-range\n", "timeline names unknown 'nobody'"},
        {"[access-point]\nname = A\n[timeline]\nsoon A in-range\n", "line 4: bad time"},
        {"[access-point]\nname = A\n[timeline]\n1s A signal=300\n",
         "line 4: level must be 0 to 255"},
        {"[faults]\ndrop = 130%\n", "line 2: drop needs a rate of 0% to 100% (or 0 to 1)"},
        {"[faults]\ndrop = 0.5 sideways\n", "line 2: drop's direction must be in, out or both"},
        {"[faults]\nadapter = 5\n", "line 2: adapter must be 1 to 4"},
        {"[faults]\nstall = bulk-sideways 1s\n",
         "line 2: stall names bulk-out, bulk-in or interrupt"},
        {"[faults]\nunplug = later\n", "line 2: unplug needs the time it begins"},
        {"[faults]\nsmoke = 1\n", "line 2: unknown key 'smoke'"},
        {"[station]\nrate = 30\n", "line 2: rate must be 10, 20, 50, 55, 80 or 110"},
        {"[access-point]\nheard-noise = 256\n", "line 2: heard-noise must be 0 to 255"},
        {"[access-point]\nname = A\n[timeline]\n1s A rate=11\n",
         "line 4: rate must be 10, 20, 50, 55, 80 or 110"},
        {"[access-point]\nname = A\n[timeline]\n1s A reply-loss=-1\n",
         "line 4: reply-loss must be 0 to 65535"},
    };
    for (const auto& c : cases) {
        auto r = parseScenario(c.text);
        EXPECT_FALSE(r.scenario) << c.text;
        // Compares the whole message, so a change of wording in the parser has to be made here as
        // well.
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

TEST(Scenario, DefaultFileIsWrittenWholeIntoTheMachineDirectory) {
    const auto dir = win32::testing::makeTempFolder("tarnet-scenario");
    ASSERT_TRUE(writeDefaultScenario(dir));
    auto loaded = loadScenario(dir);
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    EXPECT_EQ(loaded.scenario->accessPoints[0].name, "Tarnet-AP-1");
    // The temporary file beside the target must be gone once the write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(kScenarioFile) + ".tmp")));
    std::filesystem::remove_all(dir);
    // With the folder removed, loading gives no scenario and does not fall back to the default
    // one.
    EXPECT_FALSE(loadScenario(dir).scenario);
}

}  // namespace

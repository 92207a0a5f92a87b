// Enabling the card: "Configured", the firmware decision of "DLT" with its
// download failures and retries, the radio switch, a control layer that
// does not answer, and the replay without firmware.
#include <gtest/gtest.h>

#include <vector>

#include "adapter/shared/record_types.h"
#include "driver/core/put_record.h"
#include "driver/cxf/cxf_codes.h"
#include "driver/tests/core_fixture.h"
#include "driver/upper/un_adapter.h"

using namespace kern;
using coretest::CoreRig;

namespace {

// Every attempt that fails in these tests fails at this request. CoreRig::downloads() counts puts
// of 0x0852 instead, so a failed attempt still counts as one download.
constexpr uint16_t kDownloadEnd = 0x0855;

std::vector<uint16_t> subCodes(const CoreRig& r) {
    return r.fake.chipCommands();
}

// Only tells whether the command was sent at all. Order and repeats are checked by comparing the
// whole of subCodes(), as the replay test does.
bool sent(const std::vector<uint16_t>& codes, uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// "Configured" is 0 from the start, so neither the start nor the later enable may bring the card
// up. The status is compared whole: PRESENT must be the only bit left.
TEST(CardEnable, UnconfiguredCardIsNeverEnabled) {
    CoreRig r;
    r.start([](MapConfigSource& c) { c.setDword("Configured", 0); });
    ASSERT_TRUE(r.a);
    r.enable();
    EXPECT_EQ(r.a->cardState, kCardDisabled);
    EXPECT_EQ(r.a->ifb->f.status, IFB_STATUS_PRESENT);
    EXPECT_EQ(r.a->ifb->f.errors, kErrorNotConfigured);
    EXPECT_FALSE(sent(subCodes(r), CHIP_ENABLE_PORT));
    EXPECT_EQ(r.downloads(), 0u);
    EXPECT_TRUE(r.configurationPuts().empty()) << "no replay";
}

// One enable of a sequence: what the card reports and refuses beforehand,
// and what the enable did.
struct Step {
    std::vector<uint16_t> identity;  // FD20 before the enable; empty: as left
    bool downloadFails = false;
    // Puts of 0x0852 during this enable alone, failed attempts included.
    size_t downloads;
    LONG state;
    // The value of params.dlt once the enable is over. A 1 that has become 0 means later enables
    // stay with the card's own firmware.
    uint32_t dltAfter;
};

struct DecisionCase {
    const char* what;
    uint32_t dlt;
    std::vector<Step> steps;
};

// The steps of a case share one rig, so params.dlt, downloadSucceeded and the fake's identity
// carry over from one enable to the next. In the "older card" case the first enable loads the
// image and leaves DLT at 1; the second finds the identity that was left, loads nothing and sets
// DLT to 0; the third then has nothing to decide.
TEST(CardEnable, FirmwareIsDownloadedAsDltSays) {
    // The last two words are the version. The fixture gives 8.42 as the identity after a download,
    // so 8.40 is older than the image and 8.44 newer.
    const std::vector<uint16_t> v840{31, 2, 8, 40}, v844{31, 2, 8, 44};
    const DecisionCase cases[] = {
        {"0: never", 0, {{v840, false, 0, kCardEnabled, 0}}},
        {"1: an older card gets the image once; it keeps it",
         1,
         {{v840, false, 1, kCardEnabled, 1},
          {{}, false, 0, kCardEnabled, 0},
          {{}, false, 0, kCardEnabled, 0}}},
        {"1: a newer card keeps its own, even after it changes",
         1,
         {{v844, false, 0, kCardEnabled, 0}, {v840, false, 0, kCardEnabled, 0}}},
        {"1: the first download fails: the card's own firmware from then on",
         1,
         {{v840, true, 1, kCardEnabled, 0}, {v840, false, 0, kCardEnabled, 0}}},
        {"1: a card that lost the image and refuses it five times stays disabled",
         1,
         {{v840, false, 1, kCardEnabled, 1}, {v840, true, 5, kCardDisabled, 1}}},
        {"2: always",
         2,
         {{v840, false, 1, kCardEnabled, 2},
          {{}, false, 1, kCardEnabled, 2},
          {v844, false, 1, kCardEnabled, 2}}},
        {"2: a first failure falls back to the card's own as well",
         2,
         {{v840, true, 1, kCardEnabled, 0}, {v840, false, 0, kCardEnabled, 0}}},
        {"2: a failure after a success is not retried",
         2,
         {{v840, false, 1, kCardEnabled, 2}, {{}, true, 1, kCardEnabled, 2}}},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        CoreRig r;
        r.start();
        ASSERT_TRUE(r.a);
        // The start has already enabled the card once. Both values are put back so that the first
        // step counts as the first enable; a success left over would turn a fallback case into a
        // retry case.
        r.a->params.dlt = c.dlt;
        r.a->downloadSucceeded = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("enable " + std::to_string(i + 1));
            if (!s.identity.empty()) r.fake.records[RID_STA_IDENTITY] = s.identity;
            // The failure holds for the whole enable, so each retry meets it too: five downloads
            // when the card had taken the image before, one when it never had. It must be erased
            // for the next step, as the rig is shared.
            if (s.downloadFails)
                r.fake.failures[kDownloadEnd] = CXF_ERR_TIME_OUT;
            else
                r.fake.failures.erase(kDownloadEnd);
            // Without this, downloads() would add up the steps before.
            r.fake.log.clear();
            r.enable();
            EXPECT_EQ(r.downloads(), s.downloads);
            EXPECT_EQ(r.a->cardState, s.state);
            EXPECT_EQ(r.a->params.dlt, s.dltAfter);
        }
    }
}

// By version alone 8.44 would keep its own firmware at DLT 1, as the table above shows. Only the
// station range, 13 to 14 here against the 8 to 8 that fits in the next test, makes the
// difference.
TEST(CardEnable, NewerCardWithAnIncompatibleStationRangeStillGetsTheImage) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    r.fake.records[RID_STA_IDENTITY] = {31, 2, 8, 44};
    r.fake.records[RID_STA_SUP_RANGE] = {0, 4, 1, 13, 14};
    r.enable();
    EXPECT_EQ(r.downloads(), 1u);
}

TEST(CardEnable, SuccessfulDownloadReinitializesTheControlLayerBeforeTheMac) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    // The card's resident firmware does not fit the driver's station range;
    // the image it receives does.
    r.fake.records[RID_STA_SUP_RANGE] = {0, 4, 1, 13, 14};
    // The range changes in the middle of the enable, when the download's last request goes out.
    // The expectations below therefore hold only if the core goes by the range as it stands after
    // the download, not by the one it met first.
    r.fake.onRequest = [&r](uint16_t type, bool) {
        if (type == kDownloadEnd) r.fake.records[RID_STA_SUP_RANGE] = {0, 4, 1, 8, 8};
    };
    r.enable();
    EXPECT_EQ(r.downloads(), 1u);
    EXPECT_EQ(r.a->cardState, kCardEnabled);
    EXPECT_EQ(r.a->ifb->f.status & IFB_STATUS_INCOMP_STA, 0);
    EXPECT_TRUE(r.portEnabled());
}

// An access point has no resident firmware to fall back to: where a station's first failure leaves
// the card enabled, here a single failed attempt disables it and sets kErrorApDownload. The apFlag
// is 1 in both runs.
TEST(CardEnable, AccessPointImageFailureDisablesTheCard) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        CoreRig r;
        r.start([](MapConfigSource& c) { c.setDword("APMode", 1); });
        ASSERT_TRUE(r.a);
        if (fails) r.fake.failures[kDownloadEnd] = CXF_ERR_TIME_OUT;
        r.fake.log.clear();
        r.enable();
        EXPECT_EQ(r.downloads(), 1u);
        EXPECT_EQ(r.a->ifb->f.apFlag, 1);
        EXPECT_EQ(r.a->cardState, fails ? kCardDisabled : kCardEnabled);
        EXPECT_EQ(r.a->ifb->f.errors, fails ? kErrorApDownload : 0);
    }
}

// One download is due in both runs: the station at the default DLT of 1 with firmware 8.40, and
// the access point for its own image. The card still ends disabled, although the download
// succeeded.
TEST(CardEnable, RadioOffRunsTheFirmwareDecisionAndLeavesThePortOff) {
    for (uint32_t ap : {0u, 1u}) {
        SCOPED_TRACE(ap);
        CoreRig r;
        r.start([ap](MapConfigSource& c) {
            c.setDword("DriverEnable", 0);
            c.setDword("APMode", ap);
        });
        ASSERT_TRUE(r.a);
        r.fake.log.clear();
        r.enable();
        EXPECT_EQ(r.downloads(), 1u);
        EXPECT_EQ(r.a->cardState, kCardDisabled);
        EXPECT_FALSE(r.portEnabled());
        // The port was not marked, yet the disable reaches the card.
        EXPECT_TRUE(sent(subCodes(r), CHIP_DISABLE_PORT));
        EXPECT_FALSE(sent(subCodes(r), CHIP_ENABLE_PORT));
        EXPECT_EQ(r.a->ifb->f.status,
                  ap ? IFB_STATUS_PRESENT | IFB_STATUS_AP_MODE : IFB_STATUS_PRESENT);
        // 0xFC07 is the kept maximum data length, a record of the replay, so its absence shows
        // that the replay did not run.
        EXPECT_TRUE(r.putsOf(0xFC07).empty()) << "no replay";
    }
}

TEST(CardEnable, UnansweredInitializationKeepsTheStateAndTheTickLiftsTheGuard) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    EXPECT_EQ(r.a->cardState, kCardEnabled);
    // Every chip command now times out, so the enable fails at its initialization, before it reads
    // the identity.
    r.fake.failures[RID_CHIP_COMMAND] = CXF_ERR_TIME_OUT;
    r.enable();
    EXPECT_EQ(r.a->cardState, kCardEnabled) << "the state is not changed";
    EXPECT_EQ(r.a->controlGuard, 1);
    EXPECT_TRUE(r.fake.requestsOf(RID_STA_IDENTITY).empty()) << "the enable stopped";
    // Nothing but the clock runs here, so the guard must be lifted by a timer of the driver and
    // not by a further call.
    r.m->runFor(sched::seconds(3));
    EXPECT_EQ(r.a->controlGuard, 0);
    EXPECT_EQ(r.a->ifb->f.busy, 0);
}

// Both statuses begin as FAILURE, so the SUCCESS below must come from the calls themselves. The
// port bit is the one the start set: a blocked adapter is neither enabled anew nor shut off.
TEST(CardEnable, BlockedAdapterIsLeftAlone) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    r.a->blocked = 1;
    BOOLEAN addressing = FALSE;
    NDIS_STATUS reset = NDIS_STATUS_FAILURE, shutdown = NDIS_STATUS_FAILURE;
    r.run([&] {
        QLEnableCard(r.a);
        reset = QLReset(&addressing, r.a);
        shutdown = QLShutdown(r.a);
    });
    EXPECT_EQ(reset, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(shutdown, NDIS_STATUS_SUCCESS);
    EXPECT_TRUE(r.fake.log.empty());
    EXPECT_TRUE(r.portEnabled());
}

// DLT is 1 and the card reports 8.40, for which an enable would load the image; a reconfigure must
// not. The chip commands are compared as a whole list, so an extra, missing or reordered one fails
// the test.
TEST(Reconfigure, ReplaysWithoutFirmwareAndEnablesThePort) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    NDIS_STATUS status = NDIS_STATUS_FAILURE;
    r.run([&] { status = QLReconfigure(r.a); });
    EXPECT_EQ(status, NDIS_STATUS_SUCCESS);
    EXPECT_EQ(r.downloads(), 0u);
    EXPECT_EQ(subCodes(r),
              (std::vector<uint16_t>{CHIP_DISABLE_PORT, CHIP_INITIALIZE, CHIP_ENABLE_PORT}));
    EXPECT_FALSE(r.configurationPuts().empty());
    EXPECT_EQ(r.a->cardState, kCardEnabled);
}

// Each pass sets one of the three conditions after a normal start. Unlike QLEnableCard, which
// leaves a blocked adapter as it is, QLReconfigure takes the card to disabled in all three.
TEST(Reconfigure, PortStaysOffForRadioOffBlockOrDisassociation) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        CoreRig r;
        r.start();
        ASSERT_TRUE(r.a);
        if (which == 0) r.a->kept.driverEnable.value() = 0;
        if (which == 1) r.a->blocked = 1;
        if (which == 2) r.a->disassociated = 1;
        r.run([&] { QLReconfigure(r.a); });
        EXPECT_EQ(r.a->cardState, kCardDisabled);
        EXPECT_FALSE(r.portEnabled());
        EXPECT_TRUE(r.configurationPuts().empty());
    }
}

TEST(Reconfigure, FailureTellsNdisTheMediumIsDisconnected) {
    CoreRig r;
    r.start();
    ASSERT_TRUE(r.a);
    // Lets the indications that follow from the start arrive first, so that they fall into the
    // count taken next.
    r.m->runFor(sched::seconds(1));
    const size_t before = r.adapter->protocol().statuses.size();
    r.a->mediaState = NDIS_STATUS_MEDIA_DISCONNECT;  // whatever NDIS was told last
    r.fake.failures[RID_CHIP_COMMAND] = CXF_ERR_TIME_OUT;
    NDIS_STATUS status = NDIS_STATUS_SUCCESS;
    // The stored media state already says disconnected, yet exactly one more indication is
    // expected: the failure path must report it without comparing with the last one.
    r.run([&] { status = QLReconfigure(r.a); });
    EXPECT_EQ(status, NDIS_STATUS_FAILURE);
    EXPECT_EQ(r.a->cardState, kCardDisabled);
    r.m->runFor(sched::ms(10));
    const auto& statuses = r.adapter->protocol().statuses;
    ASSERT_EQ(statuses.size(), before + 1);
    EXPECT_EQ(statuses.back(), NDIS_STATUS_MEDIA_DISCONNECT);
}

}  // namespace

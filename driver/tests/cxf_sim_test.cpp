// The control layer and the download against the simulated RQ630.
#include <gtest/gtest.h>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf.h"
#include "driver/cxf/download.h"
#include "driver/cxf/release_image.h"
#include "driver/tests/cxf_sim_device.h"

namespace {

using Words = std::vector<uint16_t>;

// Members are built in this order and destroyed in reverse: the scheduler must exist before the
// device, whose requests run on the current scheduler, and the device before the IFB that refers
// to it.
struct SimFixture {
    explicit SimFixture(sim::rq630::AdapterOptions options = {}) : device(std::move(options)) {
        CXFConnect(ifb, 0);
        CXFRegisterRing(ifb, ring);
    }
    // The length includes the type word, so it must be at least 1; the code of the call is left in
    // result.
    LTV get(uint16_t type, uint16_t length) {
        LTV r{type, Words(length - 1u), true};
        result = CXFGetInfo(ifb, r);
        return r;
    }
    // The access point flag goes first, before the ranges are read and the image is handed over;
    // 127 gives the range record room for 126 data words.
    uint16_t download(const DownloadImage& image, uint16_t apFlag) {
        CXFPutInfo(ifb, LTV{RID_AP_FLAG, {apFlag}});
        return CXFDownload(ifb, get(RID_DRV_ACT_RANGES_PRI, 127), image);
    }

    sched::Scheduler scheduler;
    SimDevice device;
    IFB ifb{device};
    std::array<uint16_t, 1024> ring{};
    uint16_t result = 0;
};

TEST(CxfSim, StartUpAndPortControlsReachTheAdapter) {
    SimFixture f;
    ASSERT_TRUE(f.device.opened());
    EXPECT_EQ(CXFInitialize(f.ifb, CXF_INIT_ENABLE_START),
              CXF_ERR_INCOMP_PRI);  // not yet known present
    EXPECT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
    EXPECT_EQ(f.ifb.f.status, IFB_STATUS_PRESENT);
    EXPECT_TRUE(f.ifb.readyForDiag());
    // Major version in the high byte, minor in the low: 8 * 256 + 40 = 2088 is 8.40.
    EXPECT_EQ(f.ifb.stationVersion(), 8 * 256 + 40);
    EXPECT_EQ(f.ifb.downloadChunkBytes(), 1024);
    EXPECT_EQ(f.get(RID_USB_BOARD_SUP_RANGE, 6).words.size(), 5u);

    EXPECT_EQ(CXFEnablePort(f.ifb, 0), CXF_SUCCESS);
    // Simulated time runs on before the MAC is asked, so the adapter can act on the request.
    f.scheduler.runFor(sched::ms(10));
    EXPECT_TRUE(f.device.adapter().mac().portEnabled(0));
    EXPECT_EQ(CXFDisablePort(f.ifb, 0), CXF_SUCCESS);
    f.scheduler.runFor(sched::ms(10));
    EXPECT_FALSE(f.device.adapter().mac().portEnabled(0));
    EXPECT_EQ(f.device.adapter().violations().total(), 0u);
}

struct Incompatible {
    const char* name;
    uint16_t type;
    Words value;
    uint16_t result;
};

// Each case swaps in a single range record the driver cannot work with. The code found at
// initialization has to stick: enabling the port gives it again, while the put of another record
// is refused with CXF_ERR_INCOMP_FEATURE.
TEST(CxfSim, IncompatibleAdaptersAreRefused) {
    const Incompatible cases[] = {
        {"hardware interface", RID_HSI_SUP_RANGE, {0, 6, 5, 1, 1}, CXF_ERR_INCOMP_PRI},
        {"primary firmware", RID_PRI_SUP_RANGE, {0, 3, 2, 3, 4}, CXF_ERR_INCOMP_PRI},
        {"USB board", RID_USB_BOARD_SUP_RANGE, {0, 25, 1, 2, 3}, CXF_ERR_INCOMP_PRI},
        {"USB loader", RID_USB_LOADER_SUP_RANGE, {0, 26, 2, 1, 1}, CXF_ERR_INCOMP_PRI},
        {"station firmware", RID_STA_SUP_RANGE, {0, 4, 1, 13, 14}, CXF_ERR_INCOMP_STA},
    };
    for (const Incompatible& c : cases) {
        SCOPED_TRACE(c.name);
        sim::rq630::AdapterOptions options;
        // Records in the USB board's type range are set in a table of their own, apart from the
        // other overrides.
        if (c.type >= RID_USB_BOARD_IDENTITY && c.type <= RID_USB_LOADER_ACT_RANGES)
            options.boardRecords[c.type] = c.value;
        else
            options.recordOverrides[c.type] = c.value;
        SimFixture f(options);
        EXPECT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), c.result);
        EXPECT_EQ(CXFEnablePort(f.ifb, 0), c.result);
        EXPECT_EQ(CXFPutInfo(f.ifb, LTV{0xFC03, {6}}), CXF_ERR_INCOMP_FEATURE);
        // Gives an enable that slipped through time to arrive, so the check below would catch it.
        f.scheduler.runFor(sched::ms(10));
        EXPECT_FALSE(f.device.adapter().mac().portEnabled(0));
    }
}

TEST(CxfSim, StationDownloadRunsAndTheAdapterReportsTheImage) {
    SimFixture f;
    ASSERT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
    ASSERT_EQ(f.download(stationDownloadImage(), 0), CXF_SUCCESS);
    EXPECT_EQ(f.device.adapter().violations().total(), 0u)
        << f.device.adapter().mac().download().lastError();
    EXPECT_EQ(f.device.adapter().stats().downloads, 1u);
    // Initializing again makes the IFB take up the version of the image now running, 8.42.
    EXPECT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
    EXPECT_EQ(f.ifb.stationVersion(), 8 * 256 + 42);
    EXPECT_EQ(f.get(RID_STA_IDENTITY, 5), (LTV{RID_STA_IDENTITY, {31, 2, 8, 42}}));
}

TEST(CxfSim, AccessPointDownloadRunsTheAccessPointImage) {
    SimFixture f;
    ASSERT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
    ASSERT_EQ(f.download(accessPointDownloadImage(), 1), CXF_SUCCESS);
    EXPECT_EQ(f.device.adapter().violations().total(), 0u)
        << f.device.adapter().mac().download().lastError();
    const auto& started = f.device.adapter().mac().download().started();
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->kind, kImageKindAccessPoint);
    EXPECT_FALSE(f.device.adapter().mac().stationFirmware());
}

TEST(CxfSim, BadProductionDataCrcFailsBeforeAnyPut) {
    SimFixture f;
    ASSERT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
    // Set after initialization has succeeded, so the fault meets the download alone.
    f.device.adapter().faults().badProductionCrc = true;
    EXPECT_EQ(f.download(stationDownloadImage(), 0), CXF_ERR_DL_FAILED);
    EXPECT_FALSE(f.device.adapter().mac().download().inProgress());
    EXPECT_EQ(f.device.adapter().stats().downloads, 0u);
}

TEST(CxfSim, SilentAdapterTimesOutTheInitialization) {
    SimFixture f;
    // request() gives up after 1500 ms on the simulated clock, and that timeout has to come out of
    // the initialization unchanged.
    f.device.adapter().faults().silent = true;
    EXPECT_EQ(CXFControl(f.ifb, CXF_CTL_INITIALIZE), CXF_ERR_TIME_OUT);
}

}  // namespace

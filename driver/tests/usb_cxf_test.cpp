// The control layer over this transport against the simulated adapter: the
// start-up exchange, a port, and the station firmware download.
#include <gtest/gtest.h>

#include "adapter/shared/record_types.h"
#include "driver/core/usb_cxf_device.h"
#include "driver/cxf/cxf.h"
#include "driver/cxf/download.h"
#include "driver/cxf/release_image.h"
#include "driver/instance_table.h"
#include "driver/tests/usb_sim_fixture.h"

using namespace usbtest;

namespace {

TEST(UsbCxf, ControlLayerStartsTheAdapterAndDownloadsTheStationFirmware) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    UsbCxfDevice link;
    IFB ifb{link};
    link.bind(&ifb);
    // The initialize handler's hops, with tokens standing in for the upper
    // edge's and the core's records: the device finds the adapter through them.
    alignas(8) static char upperToken, coreToken, wrapper, miniport;
    auto* upper = reinterpret_cast<UNAdapter*>(&upperToken);
    auto* core = reinterpret_cast<QLAdapter*>(&coreToken);
    InstanceReset();
    const int entry = InstanceClaim(&wrapper, &miniport, upper);
    ASSERT_GE(entry, 0);
    InstanceSetCore(core, &miniport);
    InstanceSetIfb(&ifb, core);
    InstanceSetUsb(m.device, upper);
    std::array<uint16_t, 1024> ring{};
    m.run([&] {
        CXFConnect(ifb, 0);
        CXFRegisterRing(ifb, ring);
        EXPECT_EQ(CXFControl(ifb, CXF_CTL_INITIALIZE), CXF_SUCCESS);
        LTV board{RID_USB_BOARD_SUP_RANGE, std::vector<uint16_t>(5, 0)};
        EXPECT_EQ(CXFGetInfo(ifb, board), CXF_SUCCESS);
        EXPECT_EQ(board.words.size(), 5u);
        EXPECT_EQ(CXFEnablePort(ifb, 0), CXF_SUCCESS);
        LTV actor{RID_DRV_ACT_RANGES_PRI, std::vector<uint16_t>(126, 0)};
        CXFGetInfo(ifb, actor);
        EXPECT_EQ(CXFDownload(ifb, actor, stationDownloadImage()), CXF_SUCCESS);
    });
    InstanceRelease(entry);
    // Without its adapter the device answers as the control layer expects.
    std::array<uint16_t, 1> none{};
    LTV answer{RID_PORT_STATUS, {}};
    EXPECT_EQ(link.request(RID_PORT_STATUS, none, &answer), CXF_ERR_NO_NIC);
    EXPECT_EQ(link.sendDiag({}), CXF_ERR_BUSY);
    EXPECT_TRUE(link.boardInfo().empty());
    EXPECT_EQ(m.rq().stats().downloads, 1u);
    EXPECT_EQ(m.rq().violations().total(), 0u) << m.rq().mac().download().lastError();
}

}  // namespace

// The control layer over this transport against the simulated adapter: the
// start-up exchange, a port, and the station firmware download.
#include <gtest/gtest.h>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf.h"
#include "driver/cxf/download.h"
#include "driver/cxf/release_image.h"
#include "driver/tests/usb_sim_fixture.h"
#include "driver/usb/cxf_link.h"

using namespace usbtest;

namespace {

TEST(UsbCxf, ControlLayerStartsTheAdapterAndDownloadsTheStationFirmware) {
    SimMachine m;
    ASSERT_NE(m.create(), nullptr);
    USBCxfDevice link(m.device);
    IFB ifb{link};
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
    EXPECT_EQ(m.rq().stats().downloads, 1u);
    EXPECT_EQ(m.rq().violations().total(), 0u) << m.rq().mac().download().lastError();
}

}  // namespace

/*
 * Answers global connects, disconnects and puts with a bare success and leaves gets to the
 * simulator, whose records, queue and clock therefore carry on unchanged across a disconnect.
 */
#include "monitor/demo/demo_seam.h"

#include "adapter/shared/record_reads.h"
#include "adapter/shared/uil_codes.h"

namespace monitor::demo {

uint32_t DemoSeam::globalConnect() {
    return UIL_SUCCESS;
}

uint32_t DemoSeam::globalDisconnect() {
    return UIL_SUCCESS;
}

uint32_t DemoSeam::disconnect() {
    return UIL_SUCCESS;
}

uint32_t DemoSeam::getInfo(std::span<uint16_t> ltv) {
    if (ltv.size() >= 2 && ltv[1] == rid::HWStatus) return UIL_ERR_NO_DRV;
    return sim_.DemoGetInfo(ltv);
}

uint32_t DemoSeam::putInfo(std::span<uint16_t>) {
    return UIL_SUCCESS;
}

}  // namespace monitor::demo

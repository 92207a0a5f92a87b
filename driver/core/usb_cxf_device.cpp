/*
 * Passes the control layer's calls on to the USB device behind ifb_, and where the lookup finds
 * none answers CXF_ERR_NO_NIC for a record request, CXF_ERR_BUSY for a diagnostic frame and an
 * empty span for board information.
 */
#include "driver/core/usb_cxf_device.h"

#include "driver/cxf/cxf_codes.h"
#include "driver/instance_table.h"
#include "driver/usb/requests.h"

uint16_t UsbCxfDevice::request(uint16_t type, std::span<const uint16_t> data, LTV* answer) {
    USBDevice* device = InstanceIfbToUsb(ifb_);
    if (!device) return CXF_ERR_NO_NIC;
    return USBRequest(device, type, data, answer);
}

uint16_t UsbCxfDevice::sendDiag(std::span<const uint8_t> bytes) {
    USBDevice* device = InstanceIfbToUsb(ifb_);
    if (!device) return CXF_ERR_BUSY;
    return USBSendDiag(device, bytes);
}

std::span<const uint8_t> UsbCxfDevice::boardInfo() const {
    const USBDevice* device = InstanceIfbToUsb(ifb_);
    return device ? USBBoardInfo(device) : std::span<const uint8_t>();
}

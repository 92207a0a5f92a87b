/*
 * Keeps track of the bridge controller's image and loads it through vendor requests. The load
 * reads the resident-region descriptor, holds the processor, writes the memory, releases the
 * processor and finally sends the start request. The order matters, because the memory is replaced
 * while the processor is meant to stand still.
 */
#include "driver/usb/bridge_firmware.h"

#include <algorithm>
#include <atomic>

#include "base/bytes.h"
#include "driver/usb/bus.h"
#include "firmware/images.h"

using namespace kern;

namespace {

// Null selects the built-in image.
std::atomic<uint8_t*> gImage{nullptr};
std::atomic<size_t> gImageSize{0};

NTSTATUS holdProcessor(USBDevice* d, bool hold) {
    const uint8_t value = hold ? 1 : 0;
    return USBVendorRequest(d, kVendorWriteMemory, kBridgeResetRegister, 0,
                            std::span<const uint8_t>(&value, 1));
}

// The resident region is kept by the boot loader when its descriptor says
// it starts at 256 and holds at most 512 bytes.
bool residentRegionKept(std::span<const uint8_t> descriptor) {
    // A descriptor shorter than 8 bytes fails one of the two loads and so leads to a full load.
    uint16_t start = 0, size = 0;
    return bytes::load16(descriptor, 4, start) && bytes::load16(descriptor, 6, size) &&
           start == kBridgeResidentStart && size <= kBridgeResidentMax;
}

}  // namespace

std::span<uint8_t> USBBridgeImage() {
    if (uint8_t* p = gImage.load()) return {p, gImageSize.load()};
    return fw::bridgeImage();
}

void USBUseBridgeImage(std::span<uint8_t> image) {
    // The size is stored before the pointer because USBBridgeImage reads them the other way round:
    // once it sees the new pointer, the matching size is in place. The bytes are not copied, so
    // the caller's image must outlive its use.
    gImageSize.store(image.size());
    gImage.store(image.empty() ? nullptr : image.data());
}

NTSTATUS USBLoadBridgeFirmware(USBDevice* d) {
    uint8_t descriptor[20] = {};
    uint32_t got = 0;
    const NTSTATUS described =
        USBGetDescriptor(d, kDescriptorResidentRegion, 0, descriptor, sizeof descriptor, &got);
    const bool partial =
        NT_SUCCESS(described) && residentRegionKept(std::span<const uint8_t>(descriptor, got));

    const std::span<uint8_t> image = USBBridgeImage();
    const size_t length = std::min(image.size(), kBridgeImageLength);
    const size_t low = std::min<size_t>(length, kBridgeHighMemory);
    const size_t high = length > kBridgeHighMemory ? length - kBridgeHighMemory : 0;

    // With no image there is nothing to write. The descriptor read then serves as the test of the
    // device: its failure is returned, otherwise only the start request is sent.
    if (length == 0 || image[0] == 0xFF) {
        if (!NT_SUCCESS(described)) return described;
        return USBVendorRequest(d, kVendorBridgeStarted, 0, 0);
    }

    holdProcessor(d, true);
    // This writes to the held image itself, which is why the span is not const. A shorter image
    // has no such byte.
    if (length > kBridgeScratchOffset) image[kBridgeScratchOffset] = 0;

    const std::span<const uint8_t> bytes(image.data(), low);
    const size_t residentEnd = kBridgeResidentStart + kBridgeResidentMax;
    NTSTATUS status = STATUS_UNSUCCESSFUL;
    for (int attempt = 0; attempt < kBridgeLoadTries; ++attempt) {
        if (partial) {
            // Both pieces around the resident region must arrive.
            status = USBWriteMemory(d, kVendorWriteMemory, 0,
                                    bytes.first(std::min(low, size_t(kBridgeResidentStart))));
            // The second piece starts at 256 + 512 = 768. An image of 6976 bytes is sent as bytes
            // 0 to 255 and 768 to 6975, and the 512 between them are left as they are on the
            // bridge.
            if (NT_SUCCESS(status) && low > residentEnd)
                status = USBWriteMemory(d, kVendorWriteMemory, static_cast<uint16_t>(residentEnd),
                                        bytes.subspan(residentEnd));
        } else {
            status = USBWriteMemory(d, kVendorWriteMemory, 0, bytes);
        }
        if (NT_SUCCESS(status)) break;
    }
    // The processor is not released here, so a load that failed five times does not start it on a
    // partly written image.
    if (!NT_SUCCESS(status)) return status;

    status = holdProcessor(d, false);
    if (!NT_SUCCESS(status)) return status;

    if (high > 0) {
        const std::span<const uint8_t> upper(image.data() + kBridgeHighMemory, high);
        for (int attempt = 0; attempt < kBridgeLoadTries; ++attempt) {
            status = USBWriteMemory(d, kVendorWriteHighMemory, kBridgeHighMemory, upper);
            if (NT_SUCCESS(status)) break;
        }
        if (!NT_SUCCESS(status)) return status;
    }
    // The bridge runs only once it has taken this request.
    return USBVendorRequest(d, kVendorBridgeStarted, 0, 0);
}

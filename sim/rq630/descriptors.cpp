#include "sim/rq630/descriptors.h"

#include "base/bytes.h"

namespace sim::rq630 {

std::map<uint16_t, std::vector<uint16_t>> defaultBoardRecords() {
    return {
        {0x0880, {5, 0x0880, 25, 1, 1, 2}},           // board identity
        {0x0881, {6, 0x0881, 0, 25, 1, 1, 1}},        // board supplier range
        {0x0882, {5, 0x0882, 26, 1, 1, 1}},           // loader identity
        {0x0883, {6, 0x0883, 0, 26, 1, 1, 1}},        // loader supplier range
        {0x0884, {6, 0x0884, 1, 25, 1, 1, 1}},        // loader actor range against the board
    };
}

std::vector<uint8_t> deviceDescriptor(const AdapterOptions& o) {
    bytes::Builder b;
    b.u8(18);
    b.u8(1);
    b.u16(0x0110);
    b.u8(0xFF);  // vendor-specific class
    b.u8(0);
    b.u8(0);
    b.u8(64);
    b.u16(o.vendorId);
    b.u16(o.productId);
    b.u16(o.deviceRelease);
    b.u8(o.manufacturer.empty() ? 0 : 1);
    b.u8(o.product.empty() ? 0 : 2);
    b.u8(o.serial.empty() ? 0 : 3);
    b.u8(1);
    return b.take();
}

bool pipesOnAlternateOne(const AdapterOptions& o) {
    return o.vendorId == kBridgeVendorId && o.productId == kBridgeProductId;
}

namespace {
void endpoint(bytes::Builder& b, uint8_t address, uint8_t attributes, uint16_t size, uint8_t interval) {
    b.u8(7);
    b.u8(5);
    b.u8(address);
    b.u8(attributes);
    b.u16(size);
    b.u8(interval);
}

void interface(bytes::Builder& b, uint8_t alternate, const AdapterOptions& o, bool withPipes) {
    b.u8(9);
    b.u8(4);
    b.u8(0);
    b.u8(alternate);
    b.u8(withPipes ? (o.interruptEndpoint ? 3 : 2) : 0);
    b.u8(0xFF);
    b.u8(0);
    b.u8(0);
    b.u8(0);
    if (!withPipes) return;
    if (o.interruptEndpoint) endpoint(b, kEpInterruptIn, 3, 8, 10);
    endpoint(b, kEpBulkIn, 2, kBulkPacketSize, 0);
    endpoint(b, kEpBulkOut, 2, kBulkPacketSize, 0);
}
}  // namespace

std::vector<uint8_t> configurationDescriptor(const AdapterOptions& o) {
    bytes::Builder b;
    b.u8(9);
    b.u8(2);
    b.u16(0);  // total length, patched below
    b.u8(1);
    b.u8(1);
    b.u8(0);
    b.u8(0x80);
    b.u8(100);  // 200 mA
    if (pipesOnAlternateOne(o)) {
        interface(b, 0, o, false);
        interface(b, 1, o, true);
    } else {
        interface(b, 0, o, true);
    }
    b.patch16(2, static_cast<uint16_t>(b.size()));
    return b.take();
}

std::optional<std::vector<uint8_t>> stringDescriptor(const AdapterOptions& o, uint8_t index) {
    bytes::Builder b;
    if (index == 0) {
        b.u8(4);
        b.u8(3);
        b.u16(0x0409);
        return b.take();
    }
    const std::string* s = index == 1 ? &o.manufacturer : index == 2 ? &o.product : index == 3 ? &o.serial : nullptr;
    if (!s || s->empty()) return std::nullopt;
    const size_t chars = std::min<size_t>(s->size(), 126);
    b.u8(static_cast<uint8_t>(2 + 2 * chars));
    b.u8(3);
    for (size_t i = 0; i < chars; ++i) b.u16(static_cast<uint8_t>((*s)[i]));
    return b.take();
}

std::optional<std::vector<uint8_t>> residentDescriptor(const AdapterOptions& o) {
    if (!o.residentRegion) return std::nullopt;
    bytes::Builder b;
    b.u8(20);
    b.u8(kDescriptorResident);
    b.u16(0x0100);
    b.u16(o.residentStart);
    b.u16(o.residentSize);
    b.zeros(12);
    return b.take();
}

std::vector<uint8_t> boardDescriptor(const AdapterOptions& o) {
    bytes::Builder b;
    b.u16(0);
    for (const auto& [type, words] : o.boardRecords)
        for (uint16_t w : words) b.u16(w);
    b.patch16(0, static_cast<uint16_t>(b.size()));
    return b.take();
}

}  // namespace sim::rq630

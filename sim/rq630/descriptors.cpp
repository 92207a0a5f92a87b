/*
 * Builds the byte blocks the adapter answers descriptor requests with, from fixed field tables and
 * the options. Each standard descriptor is a struct whose defaults are the fixed values; a caller
 * overrides what varies, and an encode overload writes the fields in wire order. Lengths that
 * depend on the content start as zero and are patched once the block is complete. The string
 * indexes in the device descriptor and the cases in the string lookup must agree, as must an
 * interface's endpoint count and the endpoints written after it.
 */
#include "sim/rq630/descriptors.h"

#include "adapter/shared/record_types.h"
#include "base/bytes.h"

namespace sim::rq630 {

std::map<uint16_t, std::vector<uint16_t>> defaultBoardRecords() {
    // Each value is a whole record in words: length, type, data. The length leaves itself out, so
    // 5 covers the type and four data words. The type stands both as the map key and as the second
    // word, and only the words are sent, so the two must be kept equal.
    return {
        {RID_USB_BOARD_IDENTITY, {5, RID_USB_BOARD_IDENTITY, 25, 1, 1, 2}},  // board identity
        {RID_USB_BOARD_SUP_RANGE,
         {6, RID_USB_BOARD_SUP_RANGE, 0, 25, 1, 1, 1}},  // board supplier range
        {RID_USB_LOADER_IDENTITY, {5, RID_USB_LOADER_IDENTITY, 26, 1, 1, 1}},  // loader identity
        {RID_USB_LOADER_SUP_RANGE,
         {6, RID_USB_LOADER_SUP_RANGE, 0, 26, 1, 1, 1}},  // loader supplier range
        {RID_USB_LOADER_ACT_RANGES,
         {6, RID_USB_LOADER_ACT_RANGES, 1, 25, 1, 1, 1}},  // loader actor range against the board
    };
}

namespace {

// The standard descriptors' fields in their wire order; each type has one
// encoder below, and the adapter's fixed values are the tables' defaults.
struct DeviceFields {
    uint8_t length = 18;
    uint8_t type = 1;
    uint16_t usbRelease = 0x0110;
    uint8_t deviceClass = 0xFF;  // vendor-specific
    uint8_t deviceSubClass = 0;
    uint8_t deviceProtocol = 0;
    uint8_t maxPacketSize0 = 64;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t deviceRelease = 0;
    uint8_t manufacturerString = 0;
    uint8_t productString = 0;
    uint8_t serialString = 0;
    uint8_t configurations = 1;
};

struct ConfigurationFields {
    uint8_t length = 9;
    uint8_t type = 2;
    uint16_t totalLength = 0;  // patched once the interfaces are in
    uint8_t interfaces = 1;
    uint8_t configurationValue = 1;
    uint8_t configurationString = 0;
    // Bit 7 is the one USB requires to be set; with the self-powered and remote wake-up bits
    // clear, the device draws its power from the bus.
    uint8_t attributes = 0x80;
    uint8_t maxPower = 100;  // 200 mA
};

struct InterfaceFields {
    uint8_t length = 9;
    uint8_t type = 4;
    uint8_t interfaceNumber = 0;
    uint8_t alternateSetting = 0;
    uint8_t endpoints = 0;
    uint8_t interfaceClass = 0xFF;
    uint8_t interfaceSubClass = 0;
    uint8_t interfaceProtocol = 0;
    uint8_t interfaceString = 0;
};

struct EndpointFields {
    uint8_t length = 7;
    uint8_t type = 5;
    uint8_t address = 0;
    uint8_t attributes = 0;
    uint16_t maxPacketSize = 0;
    uint8_t interval = 0;
};

struct ResidentFields {
    // 20 is two single bytes, three 16-bit words and the 12 reserved bytes, so a change to
    // kReserved must change it too.
    uint8_t length = 20;
    uint8_t type = kDescriptorResident;
    uint16_t version = 0x0100;
    uint16_t start = 0;
    uint16_t size = 0;
    static constexpr size_t kReserved = 12;
};

// In the attributes, 3 marks an interrupt endpoint and 2 a bulk one. Bit 7 of the address makes it
// an IN endpoint.
constexpr EndpointFields kInterruptEndpoint{
    .address = kEpInterruptIn, .attributes = 3, .maxPacketSize = 8, .interval = 10};
constexpr EndpointFields kBulkInEndpoint{
    .address = kEpBulkIn, .attributes = 2, .maxPacketSize = kBulkPacketSize};
constexpr EndpointFields kBulkOutEndpoint{
    .address = kEpBulkOut, .attributes = 2, .maxPacketSize = kBulkPacketSize};
constexpr uint16_t kLanguageEnglishUs = 0x0409;
constexpr uint8_t kStringType = 3;
// The length field is one byte: 126 characters give 2 + 2 * 126 = 254, while 127 would give 256
// and wrap to 0.
constexpr size_t kMaxStringChars = 126;

void encode(bytes::Builder& b, const DeviceFields& d) {
    b.u8(d.length);
    b.u8(d.type);
    b.u16(d.usbRelease);
    b.u8(d.deviceClass);
    b.u8(d.deviceSubClass);
    b.u8(d.deviceProtocol);
    b.u8(d.maxPacketSize0);
    b.u16(d.vendorId);
    b.u16(d.productId);
    b.u16(d.deviceRelease);
    b.u8(d.manufacturerString);
    b.u8(d.productString);
    b.u8(d.serialString);
    b.u8(d.configurations);
}

// Written field by field because the struct is not the wire image: with 16-bit alignment it is
// padded to 10 bytes, and the descriptor has 9.
void encode(bytes::Builder& b, const ConfigurationFields& c) {
    b.u8(c.length);
    b.u8(c.type);
    b.u16(c.totalLength);
    b.u8(c.interfaces);
    b.u8(c.configurationValue);
    b.u8(c.configurationString);
    b.u8(c.attributes);
    b.u8(c.maxPower);
}

void encode(bytes::Builder& b, const InterfaceFields& i) {
    b.u8(i.length);
    b.u8(i.type);
    b.u8(i.interfaceNumber);
    b.u8(i.alternateSetting);
    b.u8(i.endpoints);
    b.u8(i.interfaceClass);
    b.u8(i.interfaceSubClass);
    b.u8(i.interfaceProtocol);
    b.u8(i.interfaceString);
}

void encode(bytes::Builder& b, const EndpointFields& e) {
    b.u8(e.length);
    b.u8(e.type);
    b.u8(e.address);
    b.u8(e.attributes);
    b.u16(e.maxPacketSize);
    b.u8(e.interval);
}

void encode(bytes::Builder& b, const ResidentFields& r) {
    b.u8(r.length);
    b.u8(r.type);
    b.u16(r.version);
    b.u16(r.start);
    b.u16(r.size);
    b.zeros(ResidentFields::kReserved);
}

// Writes one alternate setting of interface 0, followed at once by its endpoints, since a host
// assigns endpoints to the interface descriptor before them. The count is 3 with the interrupt
// endpoint, 2 without it and 0 when the setting has no pipes.
void interface(bytes::Builder& b, uint8_t alternate, const AdapterOptions& o, bool withPipes) {
    InterfaceFields i{.alternateSetting = alternate};
    if (withPipes) i.endpoints = o.interruptEndpoint ? 3 : 2;
    encode(b, i);
    if (!withPipes) return;
    if (o.interruptEndpoint) encode(b, kInterruptEndpoint);
    encode(b, kBulkInEndpoint);
    encode(b, kBulkOutEndpoint);
}

}  // namespace

std::vector<uint8_t> deviceDescriptor(const AdapterOptions& o) {
    bytes::Builder b;
    // Index 0 tells the host there is no such string, so an empty option is never advertised; 1, 2
    // and 3 are the indexes stringDescriptor answers.
    encode(b, DeviceFields{.vendorId = o.vendorId,
                           .productId = o.productId,
                           .deviceRelease = o.deviceRelease,
                           .manufacturerString = uint8_t(o.manufacturer.empty() ? 0 : 1),
                           .productString = uint8_t(o.product.empty() ? 0 : 2),
                           .serialString = uint8_t(o.serial.empty() ? 0 : 3)});
    return b.take();
}

bool pipesOnAlternateOne(const AdapterOptions& o) {
    return o.vendorId == kBridgeVendorId && o.productId == kBridgeProductId;
}

std::vector<uint8_t> configurationDescriptor(const AdapterOptions& o) {
    bytes::Builder b;
    encode(b, ConfigurationFields{});
    if (pipesOnAlternateOne(o)) {
        // Both settings carry interface number 0, so the configuration still counts one interface.
        // The host has to select setting 1 before it has any endpoints.
        interface(b, 0, o, false);
        interface(b, 1, o, true);
    } else {
        interface(b, 0, o, true);
    }
    // The total sits at offset 2, after length and type, and covers everything sent. With the
    // interrupt endpoint it is 9 + 9 + 3 * 7 = 39 bytes, and the extra empty setting makes it 48.
    b.patch16(2, static_cast<uint16_t>(b.size()));
    return b.take();
}

std::optional<std::vector<uint8_t>> stringDescriptor(const AdapterOptions& o, uint8_t index) {
    bytes::Builder b;
    if (index == 0) {
        b.u8(4);
        b.u8(kStringType);
        b.u16(kLanguageEnglishUs);
        return b.take();
    }
    const std::string* s = index == 1   ? &o.manufacturer
                           : index == 2 ? &o.product
                           : index == 3 ? &o.serial
                                        : nullptr;
    // An unknown index and an empty string get the same answer, none.
    if (!s || s->empty()) return std::nullopt;
    const size_t chars = std::min<size_t>(s->size(), kMaxStringChars);
    // The length counts its own two header bytes and two bytes a character: a three-letter string
    // gives 8. Longer strings are cut at kMaxStringChars.
    b.u8(static_cast<uint8_t>(2 + 2 * chars));
    b.u8(kStringType);
    // Every byte becomes one 16-bit unit. The cast stops a signed char from extending its sign:
    // byte 0xE9 must go out as 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < chars; ++i) b.u16(static_cast<uint8_t>((*s)[i]));
    return b.take();
}

std::optional<std::vector<uint8_t>> residentDescriptor(const AdapterOptions& o) {
    if (!o.residentRegion) return std::nullopt;
    bytes::Builder b;
    encode(b, ResidentFields{.start = o.residentStart, .size = o.residentSize});
    return b.take();
}

std::vector<uint8_t> boardDescriptor(const AdapterOptions& o) {
    bytes::Builder b;
    // Holds the place of the byte count, which includes these two bytes. The five default records
    // are 33 words, so the block is 2 + 66 = 68 bytes.
    b.u16(0);
    for (const auto& [type, words] : o.boardRecords)
        for (uint16_t w : words) b.u16(w);
    b.patch16(0, static_cast<uint16_t>(b.size()));
    return b.take();
}

}  // namespace sim::rq630

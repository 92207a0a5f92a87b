// Record 0x0824: the context's fields as words, in their order. Where the
// context holds a buffer only whether one is registered is shown, never
// where it lies.
#include "base/bytes.h"
#include "driver/cxf/cxf.h"

std::array<uint8_t, kIfbImageBytes> CXFImage(const IFB& ifb) {
    std::array<uint8_t, kIfbImageBytes> image{};
    const IfbFields& f = ifb.f;
    bytes::Writer w(image);
    w.u16(f.handle);
    w.u16(f.word64);
    w.u8(f.byte9);
    w.u8(0);
    w.u8(f.versionMajor);
    w.u8(f.versionMinor);
    for (uint32_t t : f.tallies) w.u32(t);
    w.u32(f.ringOverflow);
    w.u16(f.status);
    w.u16(f.portMask);
    w.u32(f.ring.empty() ? 0 : 1);
    w.u16(static_cast<uint16_t>(f.ring.size()));
    w.u16(f.ringWrite);
    w.u16(f.ringRead);
    w.u16(f.ringNextLength);
    w.u16(f.busy);
    w.u32(f.flags);
    w.u16(f.signature);
    w.u16(f.apFlag);
    w.u32(f.filters.empty() ? 0 : 1);
    w.u8(f.ready[0]);
    w.u8(f.ready[1]);
    for (uint16_t v : f.recordBuffer) w.u16(v);
    for (uint16_t v : f.compat) w.u16(v);
    w.u16(f.linkStatus);
    w.u16(f.warnings);
    w.u16(f.errors);
    return image;
}

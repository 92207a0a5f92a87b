/*
 * Builds and checks the ten-byte header in front of each message. Both directions share one
 * checksum over the first eight bytes: USBBuildHeader computes it once those are written, and
 * USBCheckHeader recomputes it before comparing the payload length with what arrived.
 */
#include "driver/usb/wire.h"

#include "base/bytes.h"

uint16_t USBHeaderChecksum(std::span<const uint8_t> header8) {
    uint16_t sum = 0;
    // Doubling makes byte order count: 1, 2 sums to 4 but 2, 1 to 5.
    for (size_t i = 0; i < 8 && i < header8.size(); ++i)
        sum = static_cast<uint16_t>(2 * sum + header8[i]);
    return sum;
}

bool USBBuildHeader(std::span<uint8_t> wire, uint8_t sequence, uint8_t kind,
                    uint16_t payloadLength) {
    if (wire.size() < 10) return false;
    bytes::Writer w(wire.first(10));
    w.u8(kWireMagic0);
    w.u8(kWireMagic1);
    w.u8(sequence);
    w.u8(0);  // the driver never acknowledges nor asks for a restart
    w.u8(kind);
    w.u8(0);
    w.u16(payloadLength);
    w.u16(USBHeaderChecksum(wire.first(8)));
    return w.ok();
}

WireCheck USBCheckHeader(std::span<const uint8_t> received, WireHeader* out) {
    if (received.size() < 10) return WireCheck::Bad;
    if (received[0] == kWireFiller) return WireCheck::Filler;
    bytes::Reader r(received);
    const uint8_t m0 = r.u8(), m1 = r.u8();
    WireHeader h;
    h.sequence = r.u8();
    h.ack = r.u8();
    h.kind = r.u8();
    r.u8();
    h.payloadLength = r.u16();
    const uint16_t sum = r.u16();
    if (!r.ok() || m0 != kWireMagic0 || m1 != kWireMagic1 ||
        sum != USBHeaderChecksum(received.first(8)))
        return WireCheck::Bad;
    const size_t body = received.size() - 10;
    // One surplus byte is accepted, matching the pad USBWrittenLength adds.
    if (body != h.payloadLength && body != size_t(h.payloadLength) + 1) return WireCheck::Bad;
    if (out) *out = h;
    return WireCheck::Good;
}

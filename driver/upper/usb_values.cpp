/*
 * Turns registry values into the transport's settings. Packed fields of USBOptions come first; a
 * field of zero counts as not given, so the separate value or its default is used. For example,
 * options of 0x5C8100 give power save 1, a retire time-out of 200 and a read cache of 5.
 */
#include "driver/upper/usb_values.h"

#include <algorithm>

namespace {

constexpr uint32_t kOptionTracing = 0x10;

uint32_t field(uint32_t options, int shift, uint32_t mask) {
    return options >> shift & mask;
}

uint32_t valueOr(const ReadIntegerValue& read, std::u16string_view name, uint32_t fallback) {
    return read(name).value_or(fallback);
}

}  // namespace

UsbSettings readUsbSettings(const ReadIntegerValue& read, bool ndis51Build) {
    UsbSettings s;
    // Read for its place in the order; it changes nothing.
    (void)read(u"DoNotApplyWEP");
    if (valueOr(read, u"USBFlags", 0) & 1) s.transportFlags |= kTransportOneReadOneWrite;
    const uint32_t options = valueOr(read, u"USBOptions", 0);

    uint32_t powerSave = field(options, 8, 0xF);
    if (powerSave == 0) powerSave = valueOr(read, u"USBPowerSave", 0);
    if (powerSave & 1) s.transportFlags |= kTransportPowerSave;
    // Bits 0 and 1 act independently, so a value of 3 applies both. This one leaves the decision
    // to a second value, and a mode other than 1 or 2 adds no flag.
    if (powerSave & 2) {
        if (ndis51Build) {
            const uint32_t mode = valueOr(read, u"PowerMode", 0);
            if (mode == 1) s.transportFlags |= kTransportPowerSave;
            if (mode == 2) s.transportFlags |= kTransportPowerSaveFollows;
        } else if (valueOr(read, u"PMEnabled", 0) == 1) {
            s.transportFlags |= kTransportPowerSave;
        }
    }

    uint32_t retire = field(options, 12, 0xFF);
    if (retire == 0) retire = valueOr(read, u"USBRetireTimeout", 250);
    // The separate value can exceed the 8-bit field, so 300 becomes 255.
    s.retireTimeout = static_cast<uint16_t>(std::min<uint32_t>(retire, 255));

    uint32_t cache = field(options, 20, 0xF);
    if (cache == 0) cache = valueOr(read, u"USBReadCacheTimeout", 3);
    s.readCacheSeconds = static_cast<uint16_t>(std::min<uint32_t>(cache, 0xFFFF));

    s.tracing = (options & kOptionTracing) != 0 || valueOr(read, u"USBTracing", 0) != 0;
    return s;
}

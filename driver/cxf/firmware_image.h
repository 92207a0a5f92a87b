// A firmware image for the adapter's MAC controller as the download reads
// it: segments with their load addresses, the start address, the plugs
// where adapter-specific values go, the image's compatibility ranges and its
// identity. The download works on its own copy, so an image it was given is
// never written to.
#pragma once

#include <cstdint>
#include <vector>

#include "adapter/shared/ltv.h"
#include "adapter/shared/record_types.h"

inline constexpr uint16_t kImageKindStation = RID_STA_IDENTITY;
inline constexpr uint16_t kImageKindAccessPoint = 0x014B;

struct ImageSegment {
    uint32_t loadAddress = 0;    // never 0: that ends a segment list
    bool crc = false;            // the last 2 bytes carry the CRC-16/ARC of the rest
    std::vector<uint8_t> bytes;  // at most 0xFFFF
};

struct ImagePlug {
    uint32_t code = 0;     // production-data record code, or information record type
    uint32_t address = 0;  // adapter address the value goes to
    uint32_t length = 0;   // bytes: exact for production data, at most for information records
};

struct DownloadImage {
    std::vector<ImageSegment> segments;
    uint32_t startAddress = 0;
    std::vector<ImagePlug> productionPlugs;
    std::vector<ImagePlug> infoPlugs;
    std::vector<LTV>
        compatibility;  // MFI (0xFD22) and CFI (0xFD23) actor ranges, station supplier range
    LTV identity;       // type: kind; words: component, variant, major, minor
    // Production-data records, back to back, that stand in for those an
    // adapter lacks (codes 0x0005, 0x0108, 0x0109, 0x0150, 0x0160, 0x0161).
    std::vector<uint16_t> defaultRecords;
};

/*
 * Converts a firmware release's raw tables, which end in zero entries, into a DownloadImage
 * holding its own copies. Each list may be absent, which gives an empty one. The two accessors
 * convert on their first call and return the same object from then on.
 */
#include "driver/cxf/release_image.h"

namespace {

// Far beyond any release: a list without its end marker stops here.
constexpr size_t kMaxEntries = 256;

std::vector<ImagePlug> plugsOf(const fw::Plug* plugs) {
    std::vector<ImagePlug> out;
    for (size_t i = 0; plugs && i < kMaxEntries && plugs[i].code != 0; ++i)
        out.push_back({plugs[i].code, plugs[i].address, plugs[i].length});
    return out;
}

}  // namespace

DownloadImage downloadImageOf(const fw::FirmwareImage& image,
                              std::span<const uint16_t> defaultRecords) {
    DownloadImage d;
    for (size_t i = 0; image.segments && i < kMaxEntries && image.segments[i].loadAddress != 0;
         ++i) {
        const fw::Segment& s = image.segments[i];
        const uint8_t* bytes = s.data ? s.data + 4 : nullptr;  // after the spare header room
        d.segments.push_back(
            {s.loadAddress, s.crcFlag != 0,
             bytes ? std::vector<uint8_t>(bytes, bytes + s.length) : std::vector<uint8_t>{}});
    }
    d.startAddress = image.startAddress;
    d.productionPlugs = plugsOf(image.productionPlugs);
    d.infoPlugs = plugsOf(image.infoPlugs);
    for (size_t i = 0; image.compatibility && i < kMaxEntries; ++i) {
        // Word 0 counts the words after it, the type included: a count of 3 yields type slot[1]
        // and data slot[2] and slot[3]. The cap keeps the copy inside the slot.
        const uint16_t* slot = image.compatibility[i];
        if (slot[0] == 0) break;
        const size_t length = std::min<size_t>(slot[0], fw::kSlotWords - 1);
        d.compatibility.push_back({slot[1], std::vector<uint16_t>(slot + 2, slot + 1 + length)});
    }
    // Word 1 is the type and words 2 to 5 are the data, four words in all.
    if (image.identity) d.identity = {image.identity[1], {image.identity + 2, image.identity + 6}};
    d.defaultRecords.assign(defaultRecords.begin(), defaultRecords.end());
    return d;
}

const DownloadImage& stationDownloadImage() {
    static const DownloadImage image =
        downloadImageOf(fw::stationImage(), fw::defaultProductionRecords());
    return image;
}

const DownloadImage& accessPointDownloadImage() {
    static const DownloadImage image =
        downloadImageOf(fw::accessPointImage(), fw::defaultProductionRecords());
    return image;
}

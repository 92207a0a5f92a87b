/*
 * Hands out the generated firmware and production data, and makes altered copies of them. The
 * image accessors and bridgeImage give shared, writable objects, so a change made through one call
 * shows in the next. ImageCopy and productionDataFor copy first and change only their copy.
 */
#include "firmware/images.h"

#include <algorithm>

#include "firmware/crc16.h"

namespace fw::generated {
FirmwareImage& stationImageData();
FirmwareImage& accessPointImageData();
extern const uint8_t kBridge[];
extern const uint16_t kProduction[];
extern const size_t kProductionWords;
extern const uint16_t kDefaults[];
extern const size_t kDefaultsWords;
}  // namespace fw::generated

namespace fw {

FirmwareImage& stationImage() {
    return generated::stationImageData();
}
FirmwareImage& accessPointImage() {
    return generated::accessPointImageData();
}

ImageCopy::ImageCopy(const FirmwareImage& from) : image_(from) {
    for (const Segment* s = from.segments; s && s->loadAddress != 0; ++s) {
        // The length leaves out the 4 spare bytes in front, so a segment of 3072 bytes copies as
        // 3076.
        data_.emplace_back(s->data, s->data + 4 + s->length);
        segments_.push_back(*s);
    }
    // Until this loop redirects them, the copied descriptors still point at the source image's
    // bytes.
    for (size_t i = 0; i < segments_.size(); ++i) segments_[i].data = data_[i].data();
    // The end marker goes in before the array's address is taken, because growing the vector can
    // move it.
    segments_.push_back(Segment{});
    image_.segments = segments_.data();
}

std::span<uint8_t> bridgeImage() {
    static std::vector<uint8_t> image(generated::kBridge, generated::kBridge + kBridgeImageSize);
    return image;
}

std::span<const uint8_t> pristineBridgeImage() {
    return {generated::kBridge, kBridgeImageSize};
}

std::span<const uint16_t> productionData() {
    return {generated::kProduction, generated::kProductionWords};
}

std::vector<uint16_t> productionDataFor(const std::array<uint8_t, 6>& mac) {
    std::vector<uint16_t> words(productionData().begin(), productionData().end());
    // Walk to the address record and the end record; the generated data holds both.
    size_t at = 0;
    while (at + 1 < words.size() && words[at] != 0) {
        const size_t len = words[at];
        // The length counts the code word too, so 4 means three data words. Bytes 0x02, 0x54
        // become the word 0x5402.
        if (words[at + 1] == kProductionMacCode && len == 4) {
            for (size_t i = 0; i < 3; ++i)
                words[at + 2 + i] = static_cast<uint16_t>(mac[2 * i] | (mac[2 * i + 1] << 8));
        }
        if (words[at + 1] == 0x0000) {
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i < at + 2; ++i) {
                bytes.push_back(static_cast<uint8_t>(words[i]));
                bytes.push_back(static_cast<uint8_t>(words[i] >> 8));
            }
            // The sum is taken after the address was replaced, so it covers the new bytes.
            words[at + 2] = crc16Arc(bytes);
            break;
        }
        at += len + 1;
    }
    return words;
}

std::span<const uint16_t> defaultProductionRecords() {
    return {generated::kDefaults, generated::kDefaultsWords};
}

}  // namespace fw

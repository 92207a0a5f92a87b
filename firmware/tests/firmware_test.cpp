/*
 * Checks the checksum against known values, and the generated images and production data against
 * the layout that code walking them relies on. The images are shared by the whole process, so the
 * one test that alters segment bytes does it in an ImageCopy.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "firmware/crc16.h"
#include "firmware/images.h"

namespace {

std::span<const uint8_t> text(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Firmware, Crc16ArcCheckValues) {
    EXPECT_EQ(fw::crc16Arc(text("123456789")), 0xBB3D);
    EXPECT_EQ(fw::crc16Arc(text("abc")), 0x9738);
}

TEST(Firmware, ImagesHaveTwoSegmentsAndTheirIdentities) {
    struct Case {
        fw::FirmwareImage& image;
        uint16_t kind, component, variant;
    } cases[] = {{fw::stationImage(), fw::kKindStation, 31, 2},
                 {fw::accessPointImage(), fw::kKindAccessPoint, 331, 1}};
    for (auto& c : cases) {
        size_t n = 0;
        for (auto* s = c.image.segments; s->loadAddress; ++s) ++n;
        EXPECT_EQ(n, 2u);
        const uint16_t* id = c.image.identity;
        EXPECT_EQ(id[0], 5);
        EXPECT_EQ(id[1], c.kind);
        EXPECT_EQ(id[2], c.component);
        EXPECT_EQ(id[3], c.variant);
        // Major and minor joined in one number: 8 * 100 + 42 = 842.
        EXPECT_EQ(id[4] * 100 + id[5], 842);
        // Every plug lies wholly inside segment 0.
        const auto& seg0 = c.image.segments[0];
        for (auto* p = c.image.productionPlugs; p->code; ++p) {
            EXPECT_GE(p->address, seg0.loadAddress);
            // A plug must stay clear of the last 2 bytes, which can hold the segment's CRC: in
            // 3072 bytes it ends at offset 3070 or before.
            EXPECT_LE(p->address + p->length, seg0.loadAddress + seg0.length - 2u);
        }
    }
}

TEST(Firmware, ProductionDataEndsWithItsCrc) {
    for (auto mac : {fw::kDefaultMac, std::array<uint8_t, 6>{0x02, 1, 2, 3, 4, 5}}) {
        const auto words = fw::productionDataFor(mac);
        std::vector<uint8_t> bytes;
        for (uint16_t w : words) {
            bytes.push_back(static_cast<uint8_t>(w));
            bytes.push_back(static_cast<uint8_t>(w >> 8));
        }
        // Stops the test here on a short result, since size() - 3 would wrap around below.
        ASSERT_GE(words.size(), 3u);
        ASSERT_EQ(words[words.size() - 3], 2);  // end record {2, 0, crc}
        ASSERT_EQ(words[words.size() - 2], 0);
        // The CRC leaves out its own two bytes. The second address passes only if the sum was made
        // anew.
        EXPECT_EQ(fw::crc16Arc(std::span<const uint8_t>(bytes).first(bytes.size() - 2)),
                  words.back());
        EXPECT_LE(words.size(), 1000u);
    }
}

TEST(Firmware, ImageCopyLeavesTheSharedImageAlone) {
    fw::ImageCopy copy(fw::stationImage());
    // Index 4 is the first byte after the spare ones. Flipping all its bits must make the two
    // differ, unless both images share one buffer.
    copy.image().segments[0].data[4] ^= 0xFF;
    EXPECT_NE(copy.image().segments[0].data[4], fw::stationImage().segments[0].data[4]);
    EXPECT_EQ(fw::bridgeImage().size(), fw::kBridgeImageSize);
    EXPECT_NE(fw::pristineBridgeImage()[0], 0xFF);
}

}  // namespace

/*
 * Runs whole firmware downloads against the simulated device and checks what it runs afterwards,
 * or why it refused. The download helper plays the host and can break one chosen rule on the way;
 * the tests then read the violations, the last error and the identity records. Each case opens a
 * fresh device, so its counts start from nothing.
 */
#include "sim/rq630/download.h"

#include <gtest/gtest.h>

#include "firmware/crc16.h"
#include "sim/tests/test_host.h"

namespace {

using namespace sim::test;

struct Fixture {
    sched::Scheduler sch;
    Rq630 dev;
    TestHost host{dev};
    Fixture() { EXPECT_TRUE(host.open()); }
};

enum class Spoil { None, SegmentCrc, MissingPlug, ChunkBeforeSegment, SkipLastChunk };

// A download as the host does it: read the production data, plug it into a
// private copy of the image, CRC the flagged segments, send the chunks.
void download(TestHost& host, const fw::FirmwareImage& shared, Spoil spoil, uint16_t chunk = 1024) {
    const uint16_t params[] = {0, 1000, 0, 0, 0, 0, 0, 0, 0, 0};
    auto pd = host.put(0x0800, params);
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(pd);
    // Plugging and the CRCs below write into the segment data, so they must work on a copy.
    fw::ImageCopy copy(shared);
    fw::FirmwareImage& img = copy.image();
    auto segmentAt = [&](uint32_t address) -> fw::Segment* {
        // A load address of 0 ends the segment list, as a code of 0 ends the plugs.
        for (auto* s = img.segments; s->loadAddress; ++s)
            if (address >= s->loadAddress && address < s->loadAddress + s->length) return s;
        return nullptr;
    };
    for (auto* p = img.productionPlugs; p->code; ++p) {
        // Leaves the MAC address place as the image had it, for the device to notice.
        if (spoil == Spoil::MissingPlug && p->code == fw::kProductionMacCode) continue;
        auto value = productionValue(static_cast<uint16_t>(p->code), pd->data,
                                     fw::defaultProductionRecords());
        if (!value) continue;
        ASSERT_EQ(value->size(), p->length);
        fw::Segment* s = segmentAt(p->address);
        ASSERT_NE(s, nullptr);
        // Segment data starts with four bytes that are not loaded, so load address + 6 is
        // data[10].
        std::copy(value->begin(), value->end(), s->data + 4 + (p->address - s->loadAddress));
    }
    auto put32 = [&](uint16_t type, uint32_t v) {
        // Low word first: 0x00012345 goes out as {0x2345, 0x0001}.
        const uint16_t w[] = {static_cast<uint16_t>(v), static_cast<uint16_t>(v >> 16)};
        host.sendReliable(type, w);
    };
    put32(0x0852, img.startAddress);
    for (auto* s = img.segments; s->loadAddress; ++s) {
        uint8_t* bytes = s->data + 4;
        if (s->crcFlag) {
            // The CRC covers all but the last two bytes, which hold it low byte first. It has to
            // follow the plugging, which changes bytes it covers.
            uint16_t crc = fw::crc16Arc({bytes, static_cast<size_t>(s->length - 2)});
            if (spoil == Spoil::SegmentCrc) crc ^= 1;
            bytes[s->length - 2] = static_cast<uint8_t>(crc);
            bytes[s->length - 1] = static_cast<uint8_t>(crc >> 8);
        }
        if (spoil != Spoil::ChunkBeforeSegment) put32(0x0853, s->loadAddress);
        for (size_t at = 0; at < s->length; at += chunk) {
            const size_t n = std::min<size_t>(chunk, s->length - at);
            // Drops the chunk that reaches the end: with 3072 bytes in chunks of 1024, the one at
            // 2048.
            if (spoil == Spoil::SkipLastChunk && at + n == s->length) break;
            // An odd count rounds up, and the high byte of the last word stays 0.
            std::vector<uint16_t> words((n + 1) / 2, 0);
            for (size_t i = 0; i < n; ++i)
                words[i / 2] |= static_cast<uint16_t>(bytes[at + i] << ((i % 2) * 8));
            host.sendReliable(0x0854, words);
        }
        host.run(sched::ms(20));
    }
    // This put must be answered even for a spoiled image; the refusal shows in the violations.
    ASSERT_TRUE(host.put(0x0855, {}));
}

TEST(Download, GoodImageRunsWithItsIdentityAndDefaults) {
    struct Case {
        fw::FirmwareImage& image;
        uint16_t chunk;
    } cases[] = {
        {fw::stationImage(), 1024}, {fw::stationImage(), 256}, {fw::accessPointImage(), 2040}};
    for (auto& c : cases) {
        Fixture f;
        const uint16_t channel[] = {11};
        // Moves the channel off its default first, so that reading 3 later proves the reset.
        f.host.put(0xFC03, channel);
        download(f.host, c.image, Spoil::None, c.chunk);
        EXPECT_EQ(f.dev.violations().total(), 0u) << f.dev.mac().download().lastError();
        EXPECT_EQ(f.dev.stats().downloads, 1u);
        EXPECT_EQ(f.host.get(0xFC03)->data,
                  (std::vector<uint16_t>{3}));  // back to the firmware's default
        auto sta = f.host.get(0xFD20);
        if (&c.image == &fw::stationImage()) {
            EXPECT_EQ(sta->data, (std::vector<uint16_t>{31, 2, 8, 42}));
            EXPECT_EQ(f.host.get(0xFD21)->data, (std::vector<uint16_t>{0, 4, 1, 8, 8}));
        } else {
            EXPECT_EQ(sta->length, 0);  // an access point has no station identity
        }
    }
    // The shared image is untouched by a download from a copy.
    EXPECT_EQ(fw::stationImage().segments[0].data[4 + 3072 - 1], 0);
}

TEST(Download, BadImagesAreRejectedAndLeaveNoStationFirmware) {
    struct Case {
        Spoil spoil;
        Violation v;
        const char* why;
    } cases[] = {
        {Spoil::SegmentCrc, Violation::DownloadRejected, "segment CRC mismatch"},
        {Spoil::MissingPlug, Violation::DownloadRejected, "production value not plugged"},
        {Spoil::SkipLastChunk, Violation::DownloadRejected, "segment not written whole"},
        {Spoil::ChunkBeforeSegment, Violation::DownloadOutOfOrder, ""},
    };
    for (auto& c : cases) {
        Fixture f;
        download(f.host, fw::stationImage(), c.spoil);
        // A lower bound only, since one broken rule may be counted for more than one message.
        EXPECT_GE(f.dev.violations().count(c.v), 1u) << c.why;
        // A message out of order sets no error text, hence the empty string in its case.
        EXPECT_EQ(f.dev.mac().download().lastError(), c.why);
        // Only a rejected image must leave the device without station firmware; for the
        // out-of-order case it is enough that no download is counted.
        if (c.v == Violation::DownloadRejected) {
            EXPECT_EQ(f.host.get(0xFD20)->length, 0);
            EXPECT_FALSE(f.dev.mac().stationFirmware());
        }
        EXPECT_EQ(f.dev.stats().downloads, 0u);
    }
}

}  // namespace

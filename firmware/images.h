// The firmware the driver holds for the adapter (bridge, station and access
// point images) and the production data the adapter itself carries. All of it
// is synthetic, made by the generator in this folder at build time.
//
// The image descriptors are in the layout the driver's download walks: segment
// lists ended by load address 0, plug lists ended by code 0, 128-byte
// compatibility slots ended by a slot of length 0. The driver writes into an
// image while it downloads (CRC words, plugged values, chunk headers), so the
// descriptors and their data are mutable; ImageCopy gives a private copy for a
// download that must not touch the shared one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "adapter/shared/record_types.h"

namespace fw {

struct Segment {
    uint32_t loadAddress = 0;  // 0 ends the list
    uint16_t length = 0;       // bytes of the segment
    uint16_t crcFlag = 0;      // 1: the last 2 bytes carry the CRC-16/ARC of the rest
    uint8_t* data = nullptr;   // 4 spare bytes (room for a record header), then the segment
};

struct Plug {
    uint32_t code = 0;     // production-data record code or information record type; 0 ends
    uint32_t address = 0;  // adapter address the value goes to
    uint32_t length = 0;   // bytes: exact for production data, at most for information records
};

inline constexpr size_t kSlotWords = 64;  // one compatibility slot: 128 bytes
using CompatibilitySlot = uint16_t[kSlotWords];

struct FirmwareImage {
    Segment* segments = nullptr;
    uint32_t startAddress = 0;
    const Plug* productionPlugs = nullptr;
    const Plug* infoPlugs = nullptr;
    const CompatibilitySlot* compatibility = nullptr;
    const uint16_t* identity = nullptr;  // {5, kind type, component, variant, major, minor}
};

inline constexpr uint16_t kKindStation = RID_STA_IDENTITY;
inline constexpr uint16_t kKindAccessPoint = 0x014B;

FirmwareImage& stationImage();
FirmwareImage& accessPointImage();

// A deep copy of an image: its own segment data, the same read-only tables.
class ImageCopy {
  public:
    explicit ImageCopy(const FirmwareImage& from);
    ImageCopy(const ImageCopy&) = delete;
    ImageCopy& operator=(const ImageCopy&) = delete;
    FirmwareImage& image() { return image_; }

  private:
    std::vector<Segment> segments_;
    std::vector<std::vector<uint8_t>> data_;
    FirmwareImage image_;
};

// The bridge controller's firmware, 6976 bytes loaded from address 0. The
// driver may change it (byte 4252 before each load); pristineBridgeImage() is
// what the generator made.
inline constexpr size_t kBridgeImageSize = 6976;
inline constexpr size_t kBridgeScratchByte = 4252;
std::span<uint8_t> bridgeImage();
std::span<const uint8_t> pristineBridgeImage();

// Production data: records {length, code, data} back to back, ended by
// {2, 0x0000, CRC-16/ARC of every byte from the first record through the end
// record's type word}. The generated one carries kDefaultMac.
inline constexpr std::array<uint8_t, 6> kDefaultMac = {0x02, 0x54, 0x4E, 0x06, 0x30, 0x01};
inline constexpr uint16_t kProductionMacCode = 0x0101;
std::span<const uint16_t> productionData();
// The same production data with another station address, CRC recomputed.
std::vector<uint16_t> productionDataFor(const std::array<uint8_t, 6>& mac);
// Records the driver stands in when the adapter's production data lacks
// them (codes 0x0005, 0x0108, 0x0109, 0x0150, 0x0160, 0x0161), back to back.
std::span<const uint16_t> defaultProductionRecords();

// The firmware's own directory at its start address, which the adapter reads
// to check a download before it starts the image.
inline constexpr uint32_t kDirectoryMagic = 0x57464E54;  // "TNFW"

}  // namespace fw

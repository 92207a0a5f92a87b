// The control layer's context of one adapter. The core makes one per
// adapter, hands it the adapter's USB half, and keeps it from initialization
// to halt; CXFConnect sets its fields afresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/cxf/cxf_device.h"
#include "driver/cxf/cxf_lock.h"

// Status word.
inline constexpr uint16_t IFB_STATUS_PRESENT = 0x8000;
inline constexpr uint16_t IFB_STATUS_PORT_ENABLED = 0x4000;
inline constexpr uint16_t IFB_STATUS_INCOMP_PRI =
    0x2000;  // primary firmware, hardware interface, USB board or loader
inline constexpr uint16_t IFB_STATUS_INCOMP_STA = 0x1000;
inline constexpr uint16_t IFB_STATUS_FEATURE_WARNING = 0x0800;
inline constexpr uint16_t IFB_STATUS_NO_STA_IDENTITY = 0x0400;
inline constexpr uint16_t IFB_STATUS_AP_MODE = 0x0200;
inline constexpr uint16_t IFB_STATUS_CONTROL_18 = 0x0100;

// Warning bits (record 0x0823, first word).
inline constexpr uint16_t IFB_WARN_POWER_MANAGEMENT = 0x01;
inline constexpr uint16_t IFB_WARN_ENCRYPTION_VERSION = 0x02;
inline constexpr uint16_t IFB_WARN_ENCRYPTION_ABSENT = 0x04;

inline constexpr size_t kIfbTallies = 28;
inline constexpr size_t kIfbAdapterTallies = 23;  // the ones the adapter's 0xF100 carries
inline constexpr size_t kIfbImageBytes = 256;
inline constexpr uint16_t kIfbSignature = 0x7D37;
inline constexpr uint32_t kIfbConnectFlags = 0x40000;
// Revision "4.15": the major digit, then the minor digits as decimal nibbles.
inline constexpr uint8_t kCxfVersionMajor = 0x04;
inline constexpr uint8_t kCxfVersionMinor = 0x15;
inline constexpr uint16_t kCxfVersionWord = kCxfVersionMajor << 8 | kCxfVersionMinor;
inline constexpr size_t kIfbMaxPorts = 8;

// One entry of the filter table: a record of this type queued in the ring
// is also copied, cut to maxLength words, into the buffer (which must hold
// maxLength + 1 words, the length word among them).
struct FilterEntry {
    uint16_t maxLength = 0;
    uint16_t type = 0;
    std::span<uint16_t> buffer;
};

// Indexes into the compatibility values.
enum class Compat : uint8_t { Primary, HardwareInterface, Station, UsbBoard, UsbLoader, Count };

// The fields CXFConnect sets afresh.
struct IfbFields {
    uint16_t handle = 0;
    uint16_t word64 = 0;
    uint8_t byte9 = 0;
    uint8_t versionMajor = 0;
    uint8_t versionMinor = 0;
    std::array<uint32_t, kIfbTallies> tallies{};
    uint32_t ringOverflow = 0;
    uint16_t status = 0;
    uint16_t portMask = 0;
    // The ring: the buffer is the core's, registered by CXFRegisterRing.
    std::span<uint16_t> ring;
    uint16_t ringWrite = 0;
    uint16_t ringRead = 0;
    uint16_t ringNextLength = 0;
    uint16_t busy = 0;
    uint32_t flags = 0;
    uint16_t signature = 0;
    uint16_t apFlag = 0;
    std::span<const FilterEntry> filters;
    std::array<uint8_t, 2> ready{};
    // Holds the 0xFD01 answer {length, type, 3 words}; the last word the
    // station firmware version, major x 256 + minor.
    std::array<uint16_t, 6> recordBuffer{};
    std::array<uint16_t, static_cast<size_t>(Compat::Count)> compat{};
    uint16_t linkStatus = 0;
    uint16_t warnings = 0;
    uint16_t errors = 0;
    // Record 0x0836 as the core last put it (value words, at most 16).
    std::array<uint16_t, 16> kept0836{};
    uint16_t kept0836Words = 0;
};

struct IFB {
    explicit IFB(CxfDevice& adapter) : device(&adapter) {}
    IFB(const IFB&) = delete;
    IFB& operator=(const IFB&) = delete;

    CxfDevice* device;
    IfbFields f;
    RingLock ringLock;  // the ring, its indexes, overflow count and the filter table

    uint16_t compat(Compat c) const { return f.compat[static_cast<size_t>(c)]; }
    bool present() const { return (f.status & IFB_STATUS_PRESENT) != 0; }
    bool apMode() const { return (f.status & IFB_STATUS_AP_MODE) != 0; }
    // The private request sends diagnostic frames only while this is set.
    bool readyForDiag() const { return f.ready[1] != 0; }
    uint16_t stationVersion() const { return f.recordBuffer[5]; }
    // Third data word of the 0xFD01 answer read at initialization.
    uint16_t downloadChunkBytes() const { return f.recordBuffer[4]; }
};

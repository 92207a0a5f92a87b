// The adapter's USB descriptors: device, configuration, strings, and the two
// vendor descriptors (0x41 resident region, 0x42 board information).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/rq630/options.h"

namespace sim::rq630 {

inline constexpr uint8_t kEpInterruptIn = 0x81;
inline constexpr uint8_t kEpBulkIn = 0x82;
inline constexpr uint8_t kEpBulkOut = 0x02;
inline constexpr uint16_t kBulkPacketSize = 64;
inline constexpr uint8_t kDescriptorResident = 0x41;
inline constexpr uint8_t kDescriptorBoard = 0x42;

std::vector<uint8_t> deviceDescriptor(const AdapterOptions& o);
// The bridge controller's own identity has its pipes on alternate setting 1.
bool pipesOnAlternateOne(const AdapterOptions& o);
std::vector<uint8_t> configurationDescriptor(const AdapterOptions& o);
// Index 0 is the language list; 1 to 3 manufacturer, product, serial.
std::optional<std::vector<uint8_t>> stringDescriptor(const AdapterOptions& o, uint8_t index);
std::optional<std::vector<uint8_t>> residentDescriptor(const AdapterOptions& o);
// {16-bit byte count of the whole block, LTVs back to back}.
std::vector<uint8_t> boardDescriptor(const AdapterOptions& o);

}  // namespace sim::rq630

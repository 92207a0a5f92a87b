// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final
// exclusive-or. The adapter's production data and firmware segments carry it.
#pragma once

#include <cstdint>
#include <span>

namespace fw {

uint16_t crc16Arc(std::span<const uint8_t> bytes, uint16_t crc = 0);

}  // namespace fw

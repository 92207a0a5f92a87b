// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final
// exclusive-or ("123456789" gives 0xBB3D). The adapter's production data and
// firmware segments carry it.
#pragma once

#include <cstdint>
#include <span>

uint16_t crc16Arc(std::span<const uint8_t> bytes, uint16_t crc = 0);

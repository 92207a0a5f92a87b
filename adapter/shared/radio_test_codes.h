// The radio's type-approval commands: the sub-codes of the 11-word
// ChipCommand put that the monitor sends and the adapter obeys, with the
// flag a register number carries.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t CHIP_WRITE_REGISTER = 0x0831;
inline constexpr uint16_t CHIP_START_TRANSMIT = 0x0E38;
inline constexpr uint16_t CHIP_STOP_TRANSMIT = 0x0F38;
inline constexpr uint16_t CHIP_LED_TEST = 0x0C38;
inline constexpr uint16_t CHIP_REGISTER_FLAG = 0x80;
// The LED test's two parameters: every LED, every pattern.
inline constexpr uint16_t CHIP_LED_MODE = 3;
inline constexpr uint16_t CHIP_LED_MASK = 0xFFFF;
// Sub-code, up to three parameters, zeros.
inline constexpr size_t CHIP_TEST_COMMAND_WORDS = 11;

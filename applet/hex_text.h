// Keys typed or stored as hex digits: the provisioning import and the
// security page read them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace applet {

// Hex digit pairs into bytes, high digit first; count characters are
// looked at, an odd last one is dropped. 0 at the first character that is
// no hex digit (the bytes before it stay).
int HexToBytes(std::span<uint8_t> out, std::string_view text, size_t count);

}  // namespace applet

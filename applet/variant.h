// The two builds of the applet: QNKIV51.CPL is variant 1, QNKIV51B.CPL
// variant 2. They differ only in the variant they report, the "version"
// text they write and the driver identity they accept.
#pragma once

#include <cstdint>

namespace applet {

inline constexpr uint32_t kAppletMajor = 7;
inline constexpr uint32_t kAppletMinor = 64;

uint32_t appletVariant();

}  // namespace applet

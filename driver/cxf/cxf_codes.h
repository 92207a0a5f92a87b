// The control layer's result codes and ChipCommand's sub-codes. Results
// travel unchanged in the private request's status word, so their values are
// the tools' too.
#pragma once

#include <cstdint>

inline constexpr uint16_t CXF_SUCCESS = 0;
inline constexpr uint16_t CXF_ERR_TIME_OUT = 4;
inline constexpr uint16_t CXF_ERR_NO_NIC = 5;
inline constexpr uint16_t CXF_ERR_BUSY = 6;
inline constexpr uint16_t CXF_ERR_LEN = 8;
inline constexpr uint16_t CXF_ERR_INCOMP_PRI = 9;
inline constexpr uint16_t CXF_ERR_INCOMP_STA = 10;
inline constexpr uint16_t CXF_ERR_INCOMP_FEATURE = 11;
// The firmware download's own range: 128 to 159 pass up as they are.
inline constexpr uint16_t CXF_ERR_DL_FIRST = 128;
inline constexpr uint16_t CXF_ERR_DL_PDA_PLUG =
    138;  // production-data plug missing or of another length
inline constexpr uint16_t CXF_ERR_DL_INFO_PLUG = 139;  // information record longer than its plug
inline constexpr uint16_t CXF_ERR_DL_PDA_READ = 145;   // production data could not be read
inline constexpr uint16_t CXF_ERR_DL_FAILED = 146;     // any other download failure
inline constexpr uint16_t CXF_ERR_DL_IMAGE_KIND =
    147;  // the image is neither station nor access point
inline constexpr uint16_t CXF_ERR_DL_LAST = 159;
// A call this layer refuses outright: a port beyond 7, or a registration
// record (ring, filter table) that only the driver's internal calls may make.
inline constexpr uint16_t CXF_ERR_BAD_ARG = 255;

// ChipCommand sub-codes; a port's enable and disable add port x 256.
inline constexpr uint16_t CHIP_INITIALIZE = 0x0000;
inline constexpr uint16_t CHIP_INITIALIZE_MODE2 = 0x0100;
inline constexpr uint16_t CHIP_ENABLE_PORT = 0x0001;
inline constexpr uint16_t CHIP_DISABLE_PORT = 0x0002;
inline constexpr uint16_t CHIP_SELF_TEST = 0x0003;
inline constexpr uint16_t CHIP_INQUIRE = 0x0011;

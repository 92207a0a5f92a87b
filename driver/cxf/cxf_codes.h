// The control layer's result codes and the record types it answers, holds
// or sends itself. Results travel unchanged in the private request's status
// word, so their values are the tools' too.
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
inline constexpr uint16_t CXF_ERR_DL_PDA_PLUG = 138;   // production-data plug missing or of another length
inline constexpr uint16_t CXF_ERR_DL_INFO_PLUG = 139;  // information record longer than its plug
inline constexpr uint16_t CXF_ERR_DL_PDA_READ = 145;   // production data could not be read
inline constexpr uint16_t CXF_ERR_DL_FAILED = 146;     // any other download failure
inline constexpr uint16_t CXF_ERR_DL_IMAGE_KIND = 147; // the image is neither station nor access point
inline constexpr uint16_t CXF_ERR_DL_LAST = 159;
// A call this layer refuses outright: a port beyond 7, or a registration
// record (ring, filter table) that only the driver's internal calls may make.
inline constexpr uint16_t CXF_ERR_BAD_ARG = 255;

// Records the layer answers or holds.
inline constexpr uint16_t RID_MESSAGE_QUEUE = 0x0820;
inline constexpr uint16_t RID_DIAGNOSE = 0x0821;
inline constexpr uint16_t RID_INFO_FRAME = 0x0822;
inline constexpr uint16_t RID_WARNING = 0x0823;
inline constexpr uint16_t RID_IFB_IMAGE = 0x0824;
inline constexpr uint16_t RID_DRV_INFO = 0x0825;
inline constexpr uint16_t RID_DRV_IDENTITY = 0x0826;
inline constexpr uint16_t RID_DRV_SUP_RANGE = 0x0827;
inline constexpr uint16_t RID_DRV_ACT_RANGES_PRI = 0x0828;
inline constexpr uint16_t RID_DRV_ACT_RANGES_STA = 0x0829;
inline constexpr uint16_t RID_DRV_ACT_RANGES_HSI = 0x082A;
inline constexpr uint16_t RID_RING_REGISTER = 0x0830;
inline constexpr uint16_t RID_RING_POST = 0x0831;
inline constexpr uint16_t RID_TALLIES_CLEAR = 0x0833;
inline constexpr uint16_t RID_ERROR_BITS = 0x0834;
inline constexpr uint16_t RID_AP_FLAG = 0x0835;
inline constexpr uint16_t RID_KEPT_0836 = 0x0836;
inline constexpr uint16_t RID_FILTER_REGISTER = 0x0839;
inline constexpr uint16_t RID_USB_BOARD_IDENTITY = 0x0880;
inline constexpr uint16_t RID_USB_BOARD_SUP_RANGE = 0x0881;
inline constexpr uint16_t RID_USB_LOADER_IDENTITY = 0x0882;
inline constexpr uint16_t RID_USB_LOADER_SUP_RANGE = 0x0883;
inline constexpr uint16_t RID_USB_LOADER_ACT_RANGES = 0x0884;
inline constexpr uint16_t RID_DRV_ACT_RANGES_USB_LOADER = 0x0885;
inline constexpr uint16_t RID_DRV_ACT_RANGES_USB_BOARD = 0x0886;

// Records the layer sends to the adapter or reads from it for its checks.
inline constexpr uint16_t RID_PRODUCTION_DATA = 0x0800;
inline constexpr uint16_t RID_PRODUCTION_DATA_ANSWER = 0x0801;
inline constexpr uint16_t RID_PARAM_READ_2 = 0x0802;
inline constexpr uint16_t RID_PARAM_READ_6 = 0x0806;
inline constexpr uint16_t RID_ADAPTER_MODE = 0x0702;
inline constexpr uint16_t RID_DL_FIRST = 0x0850;
inline constexpr uint16_t RID_DL_START = 0x0852;
inline constexpr uint16_t RID_DL_ADDRESS = 0x0853;
inline constexpr uint16_t RID_DL_DATA = 0x0854;
inline constexpr uint16_t RID_DL_END = 0x0855;
inline constexpr uint16_t RID_CHIP_COMMAND = 0x0860;
inline constexpr uint16_t RID_PORT_STATE = 0xF000;
inline constexpr uint16_t RID_TALLIES = 0xF100;
inline constexpr uint16_t RID_SCAN_RESULTS = 0xF101;
inline constexpr uint16_t RID_POWER_MANAGEMENT = 0xFC09;
inline constexpr uint16_t RID_ENCRYPTION_SWITCH = 0xFC20;
inline constexpr uint16_t RID_DOWNLOAD = 0xFD01;
inline constexpr uint16_t RID_PRI_SUP_RANGE = 0xFD03;
inline constexpr uint16_t RID_HSI_SUP_RANGE = 0xFD09;
inline constexpr uint16_t RID_CARD_PROFILE = 0xFD14;
inline constexpr uint16_t RID_STA_IDENTITY = 0xFD20;
inline constexpr uint16_t RID_STA_SUP_RANGE = 0xFD21;

// ChipCommand sub-codes; a port's enable and disable add port x 256.
inline constexpr uint16_t CHIP_INITIALIZE = 0x0000;
inline constexpr uint16_t CHIP_INITIALIZE_MODE2 = 0x0100;
inline constexpr uint16_t CHIP_ENABLE_PORT = 0x0001;
inline constexpr uint16_t CHIP_DISABLE_PORT = 0x0002;
inline constexpr uint16_t CHIP_SELF_TEST = 0x0003;
inline constexpr uint16_t CHIP_INQUIRE = 0x0011;

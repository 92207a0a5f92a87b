// The record types every component names: the driver and its control
// layer, the simulated adapter, the libraries and the tools read this one
// table. A record is named as the system names it.
#pragma once

#include <cstdint>

// The bridge's own records.
inline constexpr uint16_t RID_ADAPTER_MODE = 0x0702;
inline constexpr uint16_t RID_PRODUCTION_DATA = 0x0800;
inline constexpr uint16_t RID_PRODUCTION_DATA_ANSWER = 0x0801;
inline constexpr uint16_t RID_PARAM_READ_2 = 0x0802;
inline constexpr uint16_t RID_PARAM_READ_6 = 0x0806;
inline constexpr uint16_t RID_DL_FIRST = 0x0850;
inline constexpr uint16_t RID_DL_START = 0x0852;
inline constexpr uint16_t RID_DL_ADDRESS = 0x0853;
inline constexpr uint16_t RID_DL_DATA = 0x0854;
inline constexpr uint16_t RID_DL_END = 0x0855;
inline constexpr uint16_t RID_CHIP_COMMAND = 0x0860;  // ChipCommand

// Records the control layer answers or holds.
inline constexpr uint16_t RID_MESSAGE_QUEUE = 0x0820;
inline constexpr uint16_t RID_DIAGNOSE = 0x0821;
inline constexpr uint16_t RID_INFO_FRAME = 0x0822;
inline constexpr uint16_t RID_WARNING = 0x0823;
inline constexpr uint16_t RID_IFB_IMAGE = 0x0824;
inline constexpr uint16_t RID_DRV_INFO = 0x0825;      // DRVInfo
inline constexpr uint16_t RID_DRV_IDENTITY = 0x0826;  // DRVIdentity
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

// Records the driver core keeps and answers itself.
inline constexpr uint16_t RID_KEY_TEXT = 0x0900;       // the scrambled key text
inline constexpr uint16_t RID_AP_MODE = 0x0901;        // APMode
inline constexpr uint16_t RID_DRIVER_ENABLE = 0x0902;  // DriverEnable
inline constexpr uint16_t RID_HW_STATUS = 0x0903;      // HWStatus

// The MAC controller's records.
inline constexpr uint16_t RID_PORT_STATE = 0xF000;
inline constexpr uint16_t RID_TALLIES = 0xF100;           // Tallies
inline constexpr uint16_t RID_SCAN_RESULTS = 0xF101;      // ScanResults
inline constexpr uint16_t RID_PORT_TYPE = 0xFC00;         // PortType
inline constexpr uint16_t RID_OWN_MAC_ADDRESS = 0xFC01;   // OwnMACAddress
inline constexpr uint16_t RID_DESIRED_SSID = 0xFC02;      // DesiredSSID
inline constexpr uint16_t RID_OWN_CHANNEL = 0xFC03;       // OwnChannel
inline constexpr uint16_t RID_OWN_SSID = 0xFC04;          // OwnSSID
inline constexpr uint16_t RID_SYSTEM_SCALE = 0xFC06;      // SystemScale
inline constexpr uint16_t RID_POWER_MANAGEMENT = 0xFC09;  // PMEnabled
inline constexpr uint16_t RID_ENCRYPTION_SWITCH = 0xFC20;
inline constexpr uint16_t RID_MICROWAVE_ROBUSTNESS = 0xFC25;  // MicroWaveRobustness
inline constexpr uint16_t RID_MULTICAST_LIST = 0xFC80;
inline constexpr uint16_t RID_CREATE_IBSS = 0xFC81;              // CreateIBSS
inline constexpr uint16_t RID_FRAGMENTATION_THRESHOLD = 0xFC82;  // ThresholdFragmentation
inline constexpr uint16_t RID_RTS_THRESHOLD = 0xFC83;            // RTSThreshold
inline constexpr uint16_t RID_PROMISCUOUS = 0xFC85;
inline constexpr uint16_t RID_DEFAULT_KEYS = 0xFCB0;  // DefaultKeys, write-only
inline constexpr uint16_t RID_TX_KEY_ID = 0xFCB1;     // the transmit key's index
inline constexpr uint16_t RID_SCAN_SSID = 0xFCB2;     // ScanSSID, the name a scan asks for
inline constexpr uint16_t RID_DOWNLOAD = 0xFD01;      // Download
inline constexpr uint16_t RID_PRI_IDENTITY = 0xFD02;
inline constexpr uint16_t RID_PRI_SUP_RANGE = 0xFD03;
inline constexpr uint16_t RID_CFI_ACT_RANGES_PRI = 0xFD04;
inline constexpr uint16_t RID_HSI_SUP_RANGE = 0xFD09;
inline constexpr uint16_t RID_NIC_IDENTITY = 0xFD0B;
inline constexpr uint16_t RID_MFI_SUP_RANGE = 0xFD0C;
inline constexpr uint16_t RID_CFI_SUP_RANGE = 0xFD0D;
inline constexpr uint16_t RID_CHANNEL_LIST = 0xFD10;  // the channels the adapter allows
inline constexpr uint16_t RID_CARD_PROFILE = 0xFD14;
inline constexpr uint16_t RID_STA_IDENTITY = 0xFD20;
inline constexpr uint16_t RID_STA_SUP_RANGE = 0xFD21;
inline constexpr uint16_t RID_MFI_ACT_RANGES = 0xFD22;
inline constexpr uint16_t RID_CFI_ACT_RANGES_STA = 0xFD23;
inline constexpr uint16_t RID_PORT_STATUS = 0xFD40;   // PortStatus
inline constexpr uint16_t RID_CURRENT_SSID = 0xFD41;  // CurrentSSID
inline constexpr uint16_t RID_CURRENT_BSSID = 0xFD42;
inline constexpr uint16_t RID_AP_MAC_ADDRESS = 0xFD86;

// Further records of the MAC controller that the status monitor reads.
inline constexpr uint16_t RID_PM_EPS = 0xFC0A;                // PMEPS
inline constexpr uint16_t RID_MAX_SLEEP_DURATION = 0xFC0C;    // MaxSleepDuration
inline constexpr uint16_t RID_OWN_NAME = 0xFC0E;              // OwnName
inline constexpr uint16_t RID_TX_RATE_CONTROL = 0xFC84;       // TXRateControl
inline constexpr uint16_t RID_NIC_SERIAL_NUMBER = 0xFD0A;     // NICSerialNumber
inline constexpr uint16_t RID_COMMS_QUALITY = 0xFD43;         // CommunicationsQuality
inline constexpr uint16_t RID_CURRENT_TX_RATE = 0xFD44;       // CurrentTXRate
inline constexpr uint16_t RID_SCALE_THRESHOLD = 0xFD46;       // ScaleThreshold
inline constexpr uint16_t RID_CURRENT_REMOTE_RATES = 0xFD50;  // CurrentRemoteRates
inline constexpr uint16_t RID_CURRENT_USED_RATES = 0xFD51;    // CurrentUsedRates
inline constexpr uint16_t RID_CURRENT_CHANNEL = 0xFDC1;       // CurrentChannel

// The records the applet's status objects and the status monitor read and
// write, under the names the tools give them (the shared table's numbers),
// and the byte counts they read them with (length word, type word and
// data).
#pragma once

#include <cstdint>

#include "adapter/shared/record_types.h"

namespace rid {

// Each name here takes its number from record_types.h, so a record is renumbered there and these
// follow. Both sets are plain uint16_t constants and compare equal.
inline constexpr uint16_t OwnMACAddress = RID_OWN_MAC_ADDRESS;
inline constexpr uint16_t DesiredSSID = RID_DESIRED_SSID;
inline constexpr uint16_t OwnSSID = RID_OWN_SSID;
inline constexpr uint16_t ScanSSID = RID_SCAN_SSID;
inline constexpr uint16_t SystemScale = RID_SYSTEM_SCALE;
inline constexpr uint16_t PMEnabled = RID_POWER_MANAGEMENT;
inline constexpr uint16_t PMEPS = RID_PM_EPS;
inline constexpr uint16_t MaxSleepDuration = RID_MAX_SLEEP_DURATION;
inline constexpr uint16_t OwnName = RID_OWN_NAME;
inline constexpr uint16_t EncryptionEnabled = RID_ENCRYPTION_SWITCH;
inline constexpr uint16_t MicrowaveRobustness = RID_MICROWAVE_ROBUSTNESS;
inline constexpr uint16_t CreateIBSS = RID_CREATE_IBSS;
inline constexpr uint16_t RTSThreshold = RID_RTS_THRESHOLD;
inline constexpr uint16_t TXRateControl = RID_TX_RATE_CONTROL;
inline constexpr uint16_t PRIIdentity = RID_PRI_IDENTITY;
inline constexpr uint16_t PRISupRange = RID_PRI_SUP_RANGE;
inline constexpr uint16_t HSISupRange = RID_HSI_SUP_RANGE;
inline constexpr uint16_t NICSerialNumber = RID_NIC_SERIAL_NUMBER;
inline constexpr uint16_t NICIdentity = RID_NIC_IDENTITY;
inline constexpr uint16_t CardProfile = RID_CARD_PROFILE;
inline constexpr uint16_t STAIdentity = RID_STA_IDENTITY;
inline constexpr uint16_t STASupRange = RID_STA_SUP_RANGE;
// This is 0xFD40, a different record from RID_PORT_STATE (0xF000), which has no short name here.
inline constexpr uint16_t PortStatus = RID_PORT_STATUS;
inline constexpr uint16_t CurrentSSID = RID_CURRENT_SSID;
inline constexpr uint16_t CurrentBSSID = RID_CURRENT_BSSID;
inline constexpr uint16_t CommunicationsQuality = RID_COMMS_QUALITY;
inline constexpr uint16_t CurrentTXRate = RID_CURRENT_TX_RATE;
inline constexpr uint16_t ScaleThreshold = RID_SCALE_THRESHOLD;
inline constexpr uint16_t CurrentRemoteRates = RID_CURRENT_REMOTE_RATES;
inline constexpr uint16_t CurrentUsedRates = RID_CURRENT_USED_RATES;
inline constexpr uint16_t CurrentChannel = RID_CURRENT_CHANNEL;
// The same name exists in read_size with another meaning: rid::Warning is the record number
// 0x0823, read_size::Warning the byte count 8. Both are uint16_t, so the compiler accepts one in
// place of the other.
inline constexpr uint16_t Warning = RID_WARNING;
inline constexpr uint16_t DRVInfo = RID_DRV_INFO;
inline constexpr uint16_t DRVIdentity = RID_DRV_IDENTITY;
inline constexpr uint16_t DRVSupRange = RID_DRV_SUP_RANGE;
inline constexpr uint16_t DRVActRangesPRI = RID_DRV_ACT_RANGES_PRI;
inline constexpr uint16_t DRVActRangesSTA = RID_DRV_ACT_RANGES_STA;
inline constexpr uint16_t DRVActRangesHSI = RID_DRV_ACT_RANGES_HSI;
inline constexpr uint16_t USBBoardIdentity = RID_USB_BOARD_IDENTITY;
inline constexpr uint16_t USBBoardSupRange = RID_USB_BOARD_SUP_RANGE;
inline constexpr uint16_t USBLoaderIdentity = RID_USB_LOADER_IDENTITY;
inline constexpr uint16_t USBLoaderSupRange = RID_USB_LOADER_SUP_RANGE;
inline constexpr uint16_t USBLoaderActRanges = RID_USB_LOADER_ACT_RANGES;
// The loader comes before the board here (0x0885, then 0x0886), the reverse of the identity and
// range records above (board 0x0880, loader 0x0882).
inline constexpr uint16_t DRVActRangesUSBLoader = RID_DRV_ACT_RANGES_USB_LOADER;
inline constexpr uint16_t DRVActRangesUSBBoard = RID_DRV_ACT_RANGES_USB_BOARD;
inline constexpr uint16_t DriverEnable = RID_DRIVER_ENABLE;
inline constexpr uint16_t HWStatus = RID_HW_STATUS;
inline constexpr uint16_t MessageQueue = RID_MESSAGE_QUEUE;
inline constexpr uint16_t Diagnose = RID_DIAGNOSE;
inline constexpr uint16_t InfoFrame = RID_INFO_FRAME;
inline constexpr uint16_t ScanResults = RID_SCAN_RESULTS;

}  // namespace rid

namespace read_size {

// A record's length word counts the type word and the data in 16-bit words, so a read size is 2 *
// length + 2. Here 12 bytes are 4 of head and 4 data words, which matches a length word of 5.
inline constexpr uint16_t Identity = 12;
inline constexpr uint16_t SupRange = 14;
// 4 head bytes and 124 data bytes, or 62 words.
inline constexpr uint16_t ActRange = 128;
inline constexpr uint16_t DrvInfo = 32;
inline constexpr uint16_t Warning = 8;
inline constexpr uint16_t Serial = 16;
inline constexpr uint16_t Profile = 10;
// 34 data bytes, enough for a 16-bit count and 32 characters, the longest SSID that 802.11 allows.
inline constexpr uint16_t CountedString = 38;
// 4 head bytes and the 6 bytes of a MAC address.
inline constexpr uint16_t Address = 10;
inline constexpr uint16_t Quality = 10;
// The smallest size here: the head and a single 16-bit value.
inline constexpr uint16_t Word = 6;
inline constexpr uint16_t Scale = 18;
// The work record every get goes through, and the buffer that drains the
// message queue.
inline constexpr uint16_t WorkRecord = 3004;
// The hardware status block: its length word, and the data bytes kept.
inline constexpr uint16_t HwStatusLength = 107;
// Counts data bytes alone, without the two head words that the read sizes above include. It equals
// HwStatusLength in number but is a separate constant, so changing one leaves the other as it was.
inline constexpr uint16_t HwStatusBytes = 107;

}  // namespace read_size

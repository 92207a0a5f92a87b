// The records the status monitor reads and writes, and the sizes in bytes
// it asks for them (length word, type word and data).
#pragma once

#include <cstdint>

namespace monitor::rid {

// These values go into the second word of a record: GetInfo and ReadHWStatus write them there to
// tell the driver which record is wanted.
inline constexpr uint16_t OwnMACAddress = 0xFC01;
inline constexpr uint16_t DesiredSSID = 0xFC02;
inline constexpr uint16_t OwnSSID = 0xFC04;
inline constexpr uint16_t SystemScale = 0xFC06;
inline constexpr uint16_t PMEnabled = 0xFC09;
inline constexpr uint16_t PMEPS = 0xFC0A;
inline constexpr uint16_t MaxSleepDuration = 0xFC0C;
inline constexpr uint16_t OwnName = 0xFC0E;
inline constexpr uint16_t EncryptionEnabled = 0xFC20;
inline constexpr uint16_t MicrowaveRobustness = 0xFC25;
inline constexpr uint16_t CreateIBSS = 0xFC81;
inline constexpr uint16_t RTSThreshold = 0xFC83;
inline constexpr uint16_t TXRateControl = 0xFC84;
inline constexpr uint16_t PRIIdentity = 0xFD02;
inline constexpr uint16_t PRISupRange = 0xFD03;
inline constexpr uint16_t HSISupRange = 0xFD09;
inline constexpr uint16_t NICSerialNumber = 0xFD0A;
inline constexpr uint16_t NICIdentity = 0xFD0B;
inline constexpr uint16_t CardProfile = 0xFD14;
inline constexpr uint16_t STAIdentity = 0xFD20;
inline constexpr uint16_t STASupRange = 0xFD21;
inline constexpr uint16_t PortStatus = 0xFD40;
inline constexpr uint16_t CurrentSSID = 0xFD41;
inline constexpr uint16_t CurrentBSSID = 0xFD42;
inline constexpr uint16_t CommunicationsQuality = 0xFD43;
inline constexpr uint16_t CurrentTXRate = 0xFD44;
inline constexpr uint16_t ScaleThreshold = 0xFD46;
inline constexpr uint16_t CurrentRemoteRates = 0xFD50;
inline constexpr uint16_t CurrentUsedRates = 0xFD51;
inline constexpr uint16_t CurrentChannel = 0xFDC1;
inline constexpr uint16_t Warning = 0x0823;
inline constexpr uint16_t DRVInfo = 0x0825;
inline constexpr uint16_t DRVIdentity = 0x0826;
inline constexpr uint16_t DRVSupRange = 0x0827;
inline constexpr uint16_t DRVActRangesPRI = 0x0828;
inline constexpr uint16_t DRVActRangesSTA = 0x0829;
inline constexpr uint16_t DRVActRangesHSI = 0x082A;
inline constexpr uint16_t USBBoardIdentity = 0x0880;
inline constexpr uint16_t USBBoardSupRange = 0x0881;
inline constexpr uint16_t USBLoaderIdentity = 0x0882;
inline constexpr uint16_t USBLoaderSupRange = 0x0883;
inline constexpr uint16_t USBLoaderActRanges = 0x0884;
inline constexpr uint16_t DRVActRangesUSBLoader = 0x0885;
inline constexpr uint16_t DRVActRangesUSBBoard = 0x0886;
inline constexpr uint16_t DriverEnable = 0x0902;
inline constexpr uint16_t HWStatus = 0x0903;

}  // namespace monitor::rid

namespace monitor::size {

// These sizes count whole records in bytes, so they must stay even and at least 4 for GetInfo to
// send them. The length word counts the words after itself: 12 bytes make 12 / 2 - 1 = 5, the type
// word and four data words.
inline constexpr uint16_t Identity = 12;
inline constexpr uint16_t SupRange = 14;
// 128 bytes give a length word of 63 and leave 62 words of data.
inline constexpr uint16_t ActRange = 128;
inline constexpr uint16_t DrvInfo = 32;
// A size, while the Warning in rid is the record number; 8 bytes leave two data words.
inline constexpr uint16_t Warning = 8;
inline constexpr uint16_t Serial = 16;
inline constexpr uint16_t Profile = 10;
// Four header bytes leave 34 bytes of data, or 17 words.
inline constexpr uint16_t CountedString = 38;
// Leaves 6 bytes of data, the size of a MAC address.
inline constexpr uint16_t Address = 10;
inline constexpr uint16_t Quality = 10;
// The smallest record here that carries data: two header words and one value, so the length word
// is 2.
inline constexpr uint16_t Word = 6;
inline constexpr uint16_t Scale = 18;
// The work record every get goes through.
inline constexpr uint16_t WorkRecord = 3004;
// The hardware status block: its length word, and the data bytes kept.
inline constexpr uint16_t HwStatusLength = 107;
// The same number as HwStatusLength in another unit. That one counts words, the type word and 106
// data words; this one keeps 107 bytes of them, 53 words and half of the next.
inline constexpr uint16_t HwStatusBytes = 107;

}  // namespace monitor::size

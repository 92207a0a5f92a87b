// The records the status objects read and write, and the sizes they read
// them with.
#pragma once

#include <cstdint>
#include <string_view>

namespace status {

inline constexpr uint16_t kRecMessageQueue = 0x0820;
inline constexpr uint16_t kRecInfoFrame = 0x0822;
inline constexpr uint16_t kRecWarning = 0x0823;
inline constexpr uint16_t kRecDrvInfo = 0x0825;
inline constexpr uint16_t kRecDrvIdentity = 0x0826;
inline constexpr uint16_t kRecPriIdentity = 0xFD02;
inline constexpr uint16_t kRecStaIdentity = 0xFD20;
inline constexpr uint16_t kRecStaSupRange = 0xFD21;
inline constexpr uint16_t kRecOwnMacAddress = 0xFC01;
inline constexpr uint16_t kRecDesiredSsid = 0xFC02;
inline constexpr uint16_t kRecEncryptionEnabled = 0xFC20;
inline constexpr uint16_t kRecScanSsid = 0xFCB2;
inline constexpr uint16_t kRecPortStatus = 0xFD40;
inline constexpr uint16_t kRecCurrentSsid = 0xFD41;
inline constexpr uint16_t kRecCurrentBssid = 0xFD42;
inline constexpr uint16_t kRecCurrentChannel = 0xFDC1;
inline constexpr uint16_t kRecScanResults = 0xF101;

// Byte counts of the reads.
inline constexpr uint16_t kDrvInfoBytes = 32;
inline constexpr uint16_t kIdentityBytes = 12;
inline constexpr uint16_t kOwnMacBytes = 10;
inline constexpr uint16_t kWordRecordBytes = 6;
inline constexpr uint16_t kCurrentSsidBytes = 38;
inline constexpr uint16_t kCurrentBssidBytes = 10;
inline constexpr uint16_t kSupRangeBytes = 14;
inline constexpr uint16_t kMaxRecordBytes = 3004;  // also the drain's buffer

inline constexpr std::string_view kProductCode = "KIV";

// Results of the request layer that the device treats apart.
inline constexpr uint32_t kResultMax = 63;  // CXF_ERR_MAX: every larger result is stored as it
inline constexpr uint32_t kNoDriver = 66;
inline constexpr uint32_t kNoAdapter = 255;
inline constexpr uint16_t kActionScan = 6;

}  // namespace status

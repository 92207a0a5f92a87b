// The status objects' names for the records they read and write (the
// shared table's numbers), and the sizes they read them with.
#pragma once

#include <cstdint>
#include <string_view>

#include "adapter/shared/record_types.h"

namespace status {

inline constexpr uint16_t kRecMessageQueue = RID_MESSAGE_QUEUE;
inline constexpr uint16_t kRecInfoFrame = RID_INFO_FRAME;
inline constexpr uint16_t kRecWarning = RID_WARNING;
inline constexpr uint16_t kRecDrvInfo = RID_DRV_INFO;
inline constexpr uint16_t kRecDrvIdentity = RID_DRV_IDENTITY;
inline constexpr uint16_t kRecPriIdentity = RID_PRI_IDENTITY;
inline constexpr uint16_t kRecStaIdentity = RID_STA_IDENTITY;
inline constexpr uint16_t kRecStaSupRange = RID_STA_SUP_RANGE;
inline constexpr uint16_t kRecOwnMacAddress = RID_OWN_MAC_ADDRESS;
inline constexpr uint16_t kRecDesiredSsid = RID_DESIRED_SSID;
inline constexpr uint16_t kRecEncryptionEnabled = RID_ENCRYPTION_SWITCH;
inline constexpr uint16_t kRecScanSsid = RID_SCAN_SSID;
inline constexpr uint16_t kRecPortStatus = RID_PORT_STATUS;
inline constexpr uint16_t kRecCurrentSsid = RID_CURRENT_SSID;
inline constexpr uint16_t kRecCurrentBssid = RID_CURRENT_BSSID;
inline constexpr uint16_t kRecCurrentChannel = RID_CURRENT_CHANNEL;
inline constexpr uint16_t kRecScanResults = RID_SCAN_RESULTS;

// Byte counts of the reads.
inline constexpr uint16_t kDrvInfoBytes = 32;
inline constexpr uint16_t kIdentityBytes = 12;
inline constexpr uint16_t kOwnMacBytes = 10;
inline constexpr uint16_t kWordRecordBytes = 6;
inline constexpr uint16_t kCurrentSsidBytes = 38;
inline constexpr uint16_t kCurrentBssidBytes = 10;
inline constexpr uint16_t kSupRangeBytes = 14;
inline constexpr uint16_t kMaxRecordBytes = 3004;  // also the drain's buffer

// Results of the request layer that the device treats apart.
inline constexpr uint32_t kResultMax = 63;  // CXF_ERR_MAX: every larger result is stored as it
inline constexpr uint32_t kNoDriver = 66;
inline constexpr uint32_t kNoAdapter = 255;
inline constexpr uint16_t kActionScan = 6;

}  // namespace status

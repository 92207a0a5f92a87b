// The setting exports: one getter, and for a writable setting one setter,
// per adapter or driver record. Each list below is one family of records
// with the same form; the exports, their names and their checks are made
// from these lists, and the tests read the same table.
#pragma once

#include <cstdint>
#include <span>

#include "adapter/shared/record_types.h"

// Value records {2, type, value}: name, record, the setter's range.
#define QL_VALUE_SETTINGS(X)                                 \
    X(PortType, RID_PORT_TYPE, 1, 3)                         \
    X(Channel, RID_OWN_CHANNEL, 0, 14)                       \
    X(ATIMWindow, RID_ATIM_WINDOW, 0, 100)                   \
    X(SystemScale, RID_SYSTEM_SCALE, 1, 3)                   \
    X(MaxDataLength, RID_MAX_DATA_LENGTH, 350, 2304)         \
    X(PMEnabled, RID_POWER_MANAGEMENT, 0, 2)                 \
    X(PMEPS, RID_PM_EPS, 0, 1)                               \
    X(MulticastReceive, RID_MULTICAST_RECEIVE, 0, 1)         \
    X(MaxSleepDuration, RID_MAX_SLEEP_DURATION, 1, 65535)    \
    X(PMHoldoverDuration, RID_PM_HOLDOVER_DURATION, 1, 1000) \
    X(EncryptionEnabled, RID_ENCRYPTION_SWITCH, 0, 1)        \
    X(Authentication, RID_AUTHENTICATION, 1, 2)              \
    X(MulticastRate, RID_MULTICAST_RATE, 1, 4)               \
    X(MicrowaveRobustness, RID_MICROWAVE_ROBUSTNESS, 0, 1)   \
    X(LoadBalancing, RID_LOAD_BALANCING, 0, 1)               \
    X(MediumDistribution, RID_MEDIUM_DISTRIBUTION, 0, 1)     \
    X(CreateIBSS, RID_CREATE_IBSS, 0, 1)                     \
    X(RTSThreshold, RID_RTS_THRESHOLD, 0, 2347)              \
    X(TXRateControl, RID_TX_RATE_CONTROL, 1, 7)              \
    X(PromiscuousMode, RID_PROMISCUOUS, 0, 1)                \
    X(WakeOnLAN, RID_PROMISCUOUS, 0, 1)                      \
    X(TXKeyId, RID_TX_KEY_ID, 0, 3)                          \
    X(TickTime, RID_TICK_TIME, 0, 65535)                     \
    X(APMode, RID_AP_MODE, 0, 1)                             \
    X(AckTO, RID_ACK_TIMEOUT, 0, 1000)                       \
    X(BcnInt, RID_BEACON_INTERVAL, 64, 65535)

// Read-only value records: name, record, whether the port status is read
// after the record.
#define QL_VALUE_INFOS(X)                                        \
    X(MaxLoadTime, RID_MAX_LOAD_TIME, false)                     \
    X(ChannelList, RID_CHANNEL_LIST, false)                      \
    X(TempType, RID_TEMP_TYPE, false)                            \
    X(PortStatus, RID_PORT_STATUS, false)                        \
    X(CurrentTXRate, RID_CURRENT_TX_RATE, true)                  \
    X(CurrentBeaconInterval, RID_CURRENT_BEACON_INTERVAL, false) \
    X(ProtocolRspTime, RID_PROTOCOL_RSP_TIME, false)             \
    X(CurrentShortRetryLimit, RID_SHORT_RETRY_LIMIT, false)      \
    X(CurrentLongRetryLimit, RID_LONG_RETRY_LIMIT, false)        \
    X(MaxTransmitLifetime, RID_MAX_TRANSMIT_LIFETIME, false)     \
    X(MaxReceiveLifetime, RID_MAX_RECEIVE_LIFETIME, false)       \
    X(CFPollable, RID_CF_POLLABLE, false)                        \
    X(PrivacyOptionImplemented, RID_PRIVACY_OPTION, false)       \
    X(CurrentRemoteRates, RID_CURRENT_REMOTE_RATES, false)       \
    X(CurrentUsedRates, RID_CURRENT_USED_RATES, false)           \
    X(CurrentSystemScale, RID_CURRENT_SYSTEM_SCALE, false)       \
    X(PHYType, RID_PHY_TYPE, false)                              \
    X(CurrentChannel, RID_CURRENT_CHANNEL, false)                \
    X(CurrentPowerState, RID_CURRENT_POWER_STATE, false)         \
    X(CCAMode, RID_CCA_MODE, false)                              \
    X(MemCtl, RID_MEM_CTL, false)

// MAC addresses {4, type, 6 bytes}.
#define QL_ADDRESS_SETTINGS(X)            \
    X(OwnMACAddress, RID_OWN_MAC_ADDRESS) \
    X(WDSAddress, RID_WDS_ADDRESS)
#define QL_ADDRESS_INFOS(X) X(CurrentBSSID, RID_CURRENT_BSSID, true)

// Counted strings {18, type, byte count, 32 bytes}: name, record, the
// getter's smallest buffer and its result, the setter's largest size and
// its result, whether the setter wants printable text.
#define QL_STRING_SETTINGS(X)                                   \
    X(SSID, RID_OWN_SSID, 32, 9001, 32, 9001, false)            \
    X(OwnName, RID_OWN_NAME, 32, 9004, 32, 9001, true)          \
    X(DesiredSSID, RID_DESIRED_SSID, 32, 9001, 32, 9004, false) \
    X(ScanSSID, RID_SCAN_SSID, 32, 9001, 32, 9001, false)
#define QL_STRING_INFOS(X)                                        \
    X(RegulatoryDomains, RID_REGULATORY_DOMAINS, 10, 9004, false) \
    X(CurrentSSID, RID_CURRENT_SSID, 32, 9004, true)

// The test records 0xFFF0 to 0xFFFF are among the lists above, but for
// the clock control (0xFFFC), whose getter logs under a name of its own, and
// the test MAC address (0xFFF7), whose setter takes a group address too.

// Byte lists {size / 2 + 1, type, bytes}: name, record, the getter's
// smallest buffer, the setter's largest size.
#define QL_BYTES_SETTINGS(X) X(GroupAddresses, RID_MULTICAST_LIST, 192, 192)
#define QL_BYTES_INFOS(X)                         \
    X(NICSerialNumber, RID_NIC_SERIAL_NUMBER, 12) \
    X(CIS, RID_CIS, 480)                          \
    X(ReadSP, RID_READ_SP, 512)                   \
    X(FileName, RID_FILE_NAME, 30)

enum class SettingFamily : uint8_t { Value, Address, String, ByteList, RadioStatus, Encryption };

struct SettingRow {
    const char* getName = nullptr;  // null: no getter
    const char* setName = nullptr;  // null: read only
    uint16_t record = 0;            // the getter's record
    uint16_t setRecord = 0;         // the setter's record
    SettingFamily family = SettingFamily::Value;
    uint32_t minimum = 0;  // value setters' range
    uint32_t maximum = 0;
    const char* rangeText = nullptr;
    uint32_t getMinSize = 0;  // string and byte-list getters: "*Size < n"
    uint32_t getSizeResult = 0;
    const char* getSizeText = nullptr;
    uint32_t setMaxSize = 0;  // string and byte-list setters: "Size > n"
    uint32_t setSizeResult = 0;
    const char* setSizeText = nullptr;
    bool printable = false;            // the setter checks QLIsPrintString
    bool portStatusAfter = false;      // the getter reads the port status after its record
    const char* getLogName = nullptr;  // the getter's name in its log lines; null: getName
    bool groupAddress = false;         // the address setter takes a group address
};

namespace settings {
enum Id : unsigned {
#define QL_ID(name, ...) name,
    QL_VALUE_SETTINGS(QL_ID) QL_VALUE_INFOS(QL_ID) QL_ADDRESS_SETTINGS(QL_ID)
        QL_ADDRESS_INFOS(QL_ID) QL_STRING_SETTINGS(QL_ID) QL_STRING_INFOS(QL_ID)
            QL_BYTES_SETTINGS(QL_ID) QL_BYTES_INFOS(QL_ID)
#undef QL_ID
                RadioStatus,
    Encryption,
    ClkCtl,
    OwnMACAdr,
    Count
};
}  // namespace settings

const SettingRow& settingRow(settings::Id id);
std::span<const SettingRow> SettingTable();

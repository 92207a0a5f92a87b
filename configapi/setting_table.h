// The setting exports: one getter, and for a writable setting one setter,
// per adapter or driver record. Each list below is one family of records
// with the same form; the exports, their names and their checks are made
// from these lists, and the tests read the same table.
#pragma once

#include <cstdint>
#include <span>

// Value records {2, type, value}: name, record, the setter's range.
#define QL_VALUE_SETTINGS(X)               \
    X(PortType, 0xFC00, 1, 3)              \
    X(Channel, 0xFC03, 0, 14)              \
    X(ATIMWindow, 0xFC05, 0, 100)          \
    X(SystemScale, 0xFC06, 1, 3)           \
    X(MaxDataLength, 0xFC07, 350, 2304)    \
    X(PMEnabled, 0xFC09, 0, 2)             \
    X(PMEPS, 0xFC0A, 0, 1)                 \
    X(MulticastReceive, 0xFC0B, 0, 1)      \
    X(MaxSleepDuration, 0xFC0C, 1, 65535)  \
    X(PMHoldoverDuration, 0xFC0D, 1, 1000) \
    X(EncryptionEnabled, 0xFC20, 0, 1)     \
    X(Authentication, 0xFC21, 1, 2)        \
    X(MulticastRate, 0xFC23, 1, 4)         \
    X(MicrowaveRobustness, 0xFC25, 0, 1)   \
    X(LoadBalancing, 0xFC26, 0, 1)         \
    X(MediumDistribution, 0xFC27, 0, 1)    \
    X(CreateIBSS, 0xFC81, 0, 1)            \
    X(RTSThreshold, 0xFC83, 0, 2347)       \
    X(TXRateControl, 0xFC84, 1, 7)         \
    X(PromiscuousMode, 0xFC85, 0, 1)       \
    X(WakeOnLAN, 0xFC85, 0, 1)             \
    X(TXKeyId, 0xFCB1, 0, 3)               \
    X(TickTime, 0xFCE0, 0, 65535)          \
    X(APMode, 0x0901, 0, 1)                \
    X(AckTO, 0xFFF6, 0, 1000)              \
    X(BcnInt, 0xFFF9, 64, 65535)

// Read-only value records: name, record, whether the port status is read
// after the record.
#define QL_VALUE_INFOS(X)                      \
    X(MaxLoadTime, 0xFD00, false)              \
    X(ChannelList, 0xFD10, false)              \
    X(TempType, 0xFD12, false)                 \
    X(PortStatus, 0xFD40, false)               \
    X(CurrentTXRate, 0xFD44, true)             \
    X(CurrentBeaconInterval, 0xFD45, false)    \
    X(ProtocolRspTime, 0xFD47, false)          \
    X(CurrentShortRetryLimit, 0xFD48, false)   \
    X(CurrentLongRetryLimit, 0xFD49, false)    \
    X(MaxTransmitLifetime, 0xFD4A, false)      \
    X(MaxReceiveLifetime, 0xFD4B, false)       \
    X(CFPollable, 0xFD4C, false)               \
    X(PrivacyOptionImplemented, 0xFD4F, false) \
    X(CurrentRemoteRates, 0xFD50, false)       \
    X(CurrentUsedRates, 0xFD51, false)         \
    X(CurrentSystemScale, 0xFD52, false)       \
    X(PHYType, 0xFDC0, false)                  \
    X(CurrentChannel, 0xFDC1, false)           \
    X(CurrentPowerState, 0xFDC2, false)        \
    X(CCAMode, 0xFDC3, false)                  \
    X(MemCtl, 0xFFFD, false)

// MAC addresses {4, type, 6 bytes}.
#define QL_ADDRESS_SETTINGS(X) \
    X(OwnMACAddress, 0xFC01)   \
    X(WDSAddress, 0xFC08)
#define QL_ADDRESS_INFOS(X) X(CurrentBSSID, 0xFD42, true)

// Counted strings {18, type, byte count, 32 bytes}: name, record, the
// getter's smallest buffer and its result, the setter's largest size and
// its result, whether the setter wants printable text.
#define QL_STRING_SETTINGS(X)                         \
    X(SSID, 0xFC04, 32, 9001, 32, 9001, false)        \
    X(OwnName, 0xFC0E, 32, 9004, 32, 9001, true)      \
    X(DesiredSSID, 0xFC02, 32, 9001, 32, 9004, false) \
    X(ScanSSID, 0xFCB2, 32, 9001, 32, 9001, false)
#define QL_STRING_INFOS(X)                        \
    X(RegulatoryDomains, 0xFD11, 10, 9004, false) \
    X(CurrentSSID, 0xFD41, 32, 9004, true)

// The test records 0xFFF0 to 0xFFFF are among the lists above, but for
// the clock control (0xFFFC), whose getter logs under a name of its own, and
// the test MAC address (0xFFF7), whose setter takes a group address too.

// Byte lists {size / 2 + 1, type, bytes}: name, record, the getter's
// smallest buffer, the setter's largest size.
#define QL_BYTES_SETTINGS(X) X(GroupAddresses, 0xFC80, 192, 192)
#define QL_BYTES_INFOS(X)          \
    X(NICSerialNumber, 0xFD0A, 12) \
    X(CIS, 0xFD13, 480)            \
    X(ReadSP, 0xFFF0, 512)         \
    X(FileName, 0xFFFF, 30)

enum class SettingFamily : uint8_t { Value, Address, String, ByteList, RadioStatus, Encryption };

struct SettingRow {
    const char* getName;  // null: no getter
    const char* setName;  // null: read only
    uint16_t record;      // the getter's record
    uint16_t setRecord;   // the setter's record
    SettingFamily family;
    uint32_t minimum;  // value setters' range
    uint32_t maximum;
    const char* rangeText;
    uint32_t getMinSize;  // string and byte-list getters: "*Size < n"
    uint32_t getSizeResult;
    const char* getSizeText;
    uint32_t setMaxSize;  // string and byte-list setters: "Size > n"
    uint32_t setSizeResult;
    const char* setSizeText;
    bool printable;          // the setter checks QLIsPrintString
    bool portStatusAfter;    // the getter reads the port status after its record
    const char* getLogName;  // the getter's name in its log lines; null: getName
    bool groupAddress;       // the address setter takes a group address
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

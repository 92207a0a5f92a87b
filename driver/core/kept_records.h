// The configuration records the driver keeps for the card and replays, in
// order, each time it enables it: an LTV (length word, type word, value
// words) in a fixed room, as the tools' puts update them and the replay
// sends them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "adapter/shared/ltv.h"
#include "adapter/shared/record_types.h"

// Room in words, the length word included.
template <size_t Room>
struct KeptRecord {
    static_assert(Room >= 3);
    std::array<uint16_t, Room> w{};

    uint16_t length() const { return w[0]; }
    uint16_t type() const { return w[1]; }
    uint16_t value() const { return w[2]; }
    uint16_t& value() { return w[2]; }
    void setHeader(uint16_t length, uint16_t type) {
        w[0] = length;
        w[1] = type;
    }
    std::span<uint16_t> words() { return w; }
    std::span<const uint16_t> words() const { return w; }
};

// Value records {2, type, value}.
using KeptValue = KeptRecord<3>;

struct KeptRecords {
    KeptValue maxDataLength;         // 0xFC07, always 1508
    KeptValue portType;              // 0xFC00
    KeptValue txRateControl;         // 0xFC84
    KeptValue systemScale;           // 0xFC06
    KeptValue ownChannel;            // 0xFC03
    KeptValue rtsThreshold;          // 0xFC83
    KeptValue powerManagement;       // 0xFC09
    KeptValue multicastReceive;      // 0xFC0B
    KeptValue maxSleepDuration;      // 0xFC0C
    KeptValue createIbss;            // 0xFC81
    KeptValue microwaveRobustness;   // 0xFC25
    KeptValue multicastRate;         // 0xFC23
    KeptValue ownAtimWindow;         // 0xFC05
    KeptValue pmHoldoverDuration;    // 0xFC0D
    KeptValue ownDtimPeriod;         // 0xFC10
    KeptValue multicastPmBuffering;  // 0xFC17
    KeptValue rejectAny;             // 0xFC18
    KeptValue authentication;        // 0xFC21
    KeptValue excludeUnencrypted;    // 0xFC22
    KeptValue intraBssRelay;         // 0xFC24
    KeptValue fc86;                  // 0xFC86, 0, never replayed
    KeptRecord<19> desiredSsid;      // 0xFC02 {18, type, byte count, 32 bytes}
    KeptRecord<20> ownSsid;          // 0xFC04 {(n + 1) / 2 + 2, type, n, name, 0}
    KeptRecord<20> ownName;          // 0xFC0E
    KeptRecord<5> macAddress;  // 0xFC01 {4, type, address}, kept only for a 6-byte registry address
    KeptRecord<2 + 3 * 32> multicastList;  // 0xFC80 {3n + 1, type, n addresses}
    KeptRecord<66> encryption;             // 0x0900 {count / 2 + 1, type, text}
    KeptValue driverEnable;                // 0x0902, the radio switch
};

// What a tool's put does to the driver's copy of a record.
enum class KeptPut : uint8_t {
    None,       // the copy stays as it is
    ValueWord,  // the kept value word is replaced
    Whole,      // the kept record is replaced whole, length word and all
};

struct KeptRecordRule {
    uint16_t type;
    bool valueRecord;  // a value record {2, type, value}, its header written at start
    KeptPut put;
};

// The value records first, in the order their headers are written, then the
// other records a put changes. The AP mode's value word is held as its
// registry value.
inline constexpr KeptRecordRule kKeptRecordRules[] = {
    {RID_PORT_TYPE, true, KeptPut::ValueWord},
    {RID_TX_RATE_CONTROL, true, KeptPut::ValueWord},
    {RID_SYSTEM_SCALE, true, KeptPut::ValueWord},
    {RID_OWN_CHANNEL, true, KeptPut::ValueWord},
    {RID_RTS_THRESHOLD, true, KeptPut::ValueWord},
    {RID_POWER_MANAGEMENT, true, KeptPut::ValueWord},
    {RID_MULTICAST_RECEIVE, true, KeptPut::ValueWord},
    {RID_MAX_SLEEP_DURATION, true, KeptPut::ValueWord},
    {RID_CREATE_IBSS, true, KeptPut::Whole},
    {RID_MICROWAVE_ROBUSTNESS, true, KeptPut::None},
    {RID_MULTICAST_RATE, true, KeptPut::None},
    {RID_ATIM_WINDOW, true, KeptPut::Whole},
    {RID_PM_HOLDOVER_DURATION, true, KeptPut::Whole},
    {RID_OWN_DTIM_PERIOD, true, KeptPut::Whole},
    {RID_MULTICAST_PM_BUFFERING, true, KeptPut::Whole},
    {RID_REJECT_ANY, true, KeptPut::Whole},
    {RID_AUTHENTICATION, true, KeptPut::Whole},
    {RID_EXCLUDE_UNENCRYPTED, true, KeptPut::Whole},
    {RID_INTRA_BSS_RELAY, true, KeptPut::Whole},
    {RID_AP_MODE, false, KeptPut::ValueWord},
    {RID_KEY_TEXT, false, KeptPut::Whole},
    {RID_DRIVER_ENABLE, false, KeptPut::Whole},
    {RID_DESIRED_SSID, false, KeptPut::Whole},
    {RID_OWN_SSID, false, KeptPut::Whole},
    {RID_OWN_NAME, false, KeptPut::Whole},
};

// The value records' types, in the table's order.
inline constexpr auto kValueRecordTypes = [] {
    constexpr size_t count = [] {
        size_t n = 0;
        for (const KeptRecordRule& r : kKeptRecordRules) n += r.valueRecord ? 1 : 0;
        return n;
    }();
    std::array<uint16_t, count> types{};
    size_t i = 0;
    for (const KeptRecordRule& r : kKeptRecordRules)
        if (r.valueRecord) types[i++] = r.type;
    return types;
}();

// What a put of that type does to the driver's copy.
KeptPut keptPutOf(uint16_t type);

// The kept record of that type (its whole room), or an empty span.
std::span<uint16_t> keptRecord(KeptRecords& kept, uint16_t type);
std::span<const uint16_t> keptRecord(const KeptRecords& kept, uint16_t type);

// The record as it is sent: its type and length - 1 value words, cut to
// the room.
LTV keptLtv(std::span<const uint16_t> record);

// Replaces the kept record with a whole record (length word, type, data);
// false, and the record unchanged, when it does not fit the room.
bool keepWhole(std::span<uint16_t> record, const LTV& ltv);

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

// The value records in the order their headers are written.
inline constexpr uint16_t kValueRecordTypes[] = {
    RID_PORT_TYPE,
    RID_TX_RATE_CONTROL,
    RID_SYSTEM_SCALE,
    RID_OWN_CHANNEL,
    RID_RTS_THRESHOLD,
    RID_POWER_MANAGEMENT,
    RID_MULTICAST_RECEIVE,
    RID_MAX_SLEEP_DURATION,
    RID_CREATE_IBSS,
    RID_MICROWAVE_ROBUSTNESS,
    RID_MULTICAST_RATE,
    RID_ATIM_WINDOW,
    RID_PM_HOLDOVER_DURATION,
    RID_OWN_DTIM_PERIOD,
    RID_MULTICAST_PM_BUFFERING,
    RID_REJECT_ANY,
    RID_AUTHENTICATION,
    RID_EXCLUDE_UNENCRYPTED,
    RID_INTRA_BSS_RELAY,
};

// The kept record of that type (its whole room), or an empty span.
std::span<uint16_t> keptRecord(KeptRecords& kept, uint16_t type);
std::span<const uint16_t> keptRecord(const KeptRecords& kept, uint16_t type);

// The record as it is sent: its type and length - 1 value words, cut to
// the room.
LTV keptLtv(std::span<const uint16_t> record);

// Replaces the kept record with a whole record (length word, type, data);
// false, and the record unchanged, when it does not fit the room.
bool keepWhole(std::span<uint16_t> record, const LTV& ltv);

/*
 * Finds, reads and replaces the kept configuration records by type. slot gives a record's first
 * word and room its size, and keptRecord joins them into a span that keepWhole writes and keptLtv
 * reads back. The length word stored in front decides how many value words come out again, while
 * the room bounds both directions. Which puts may change a record is a separate question, answered
 * by keptPutOf from the rule table.
 */
#include "driver/core/kept_records.h"

#include <algorithm>

#include "adapter/shared/record_types.h"

namespace {

// clang-format off
template <class Kept>
auto* slot(Kept& k, uint16_t type) {
    // A template, so one table serves both const and mutable records; the cast in the default case
    // gives every return the same pointer type.
    switch (type) {
    case RID_MAX_DATA_LENGTH: return &k.maxDataLength.w[0];
    case RID_PORT_TYPE: return &k.portType.w[0];
    case RID_TX_RATE_CONTROL: return &k.txRateControl.w[0];
    case RID_SYSTEM_SCALE: return &k.systemScale.w[0];
    case RID_OWN_CHANNEL: return &k.ownChannel.w[0];
    case RID_RTS_THRESHOLD: return &k.rtsThreshold.w[0];
    case RID_POWER_MANAGEMENT: return &k.powerManagement.w[0];
    case RID_MULTICAST_RECEIVE: return &k.multicastReceive.w[0];
    case RID_MAX_SLEEP_DURATION: return &k.maxSleepDuration.w[0];
    case RID_CREATE_IBSS: return &k.createIbss.w[0];
    case RID_MICROWAVE_ROBUSTNESS: return &k.microwaveRobustness.w[0];
    case RID_MULTICAST_RATE: return &k.multicastRate.w[0];
    case RID_ATIM_WINDOW: return &k.ownAtimWindow.w[0];
    case RID_PM_HOLDOVER_DURATION: return &k.pmHoldoverDuration.w[0];
    case RID_OWN_DTIM_PERIOD: return &k.ownDtimPeriod.w[0];
    case RID_MULTICAST_PM_BUFFERING: return &k.multicastPmBuffering.w[0];
    case RID_REJECT_ANY: return &k.rejectAny.w[0];
    case RID_AUTHENTICATION: return &k.authentication.w[0];
    case RID_EXCLUDE_UNENCRYPTED: return &k.excludeUnencrypted.w[0];
    case RID_INTRA_BSS_RELAY: return &k.intraBssRelay.w[0];
    case RID_FC86: return &k.fc86.w[0];
    case RID_DESIRED_SSID: return &k.desiredSsid.w[0];
    case RID_OWN_SSID: return &k.ownSsid.w[0];
    case RID_OWN_NAME: return &k.ownName.w[0];
    case RID_OWN_MAC_ADDRESS: return &k.macAddress.w[0];
    case RID_MULTICAST_LIST: return &k.multicastList.w[0];
    case RID_KEY_TEXT: return &k.encryption.w[0];
    case RID_DRIVER_ENABLE: return &k.driverEnable.w[0];
    default: return static_cast<decltype(&k.fc86.w[0])>(nullptr);
    }
}

template <class Kept>
size_t room(Kept& k, uint16_t type) {
    // Goes with the switch in slot: a record longer than a value record needs a case here too, or
    // its span is cut to three words.
    switch (type) {
    case RID_DESIRED_SSID: return k.desiredSsid.w.size();
    case RID_OWN_SSID: return k.ownSsid.w.size();
    case RID_OWN_NAME: return k.ownName.w.size();
    case RID_OWN_MAC_ADDRESS: return k.macAddress.w.size();
    case RID_MULTICAST_LIST: return k.multicastList.w.size();
    case RID_KEY_TEXT: return k.encryption.w.size();
    default: return KeptValue{}.w.size();
    }
}

}  // namespace
// clang-format on

std::span<uint16_t> keptRecord(KeptRecords& kept, uint16_t type) {
    // The null test matters because room answers three words even for a type that has no slot.
    uint16_t* first = slot(kept, type);
    return first ? std::span<uint16_t>(first, room(kept, type)) : std::span<uint16_t>();
}

std::span<const uint16_t> keptRecord(const KeptRecords& kept, uint16_t type) {
    const uint16_t* first = slot(kept, type);
    return first ? std::span<const uint16_t>(first, room(kept, type)) : std::span<const uint16_t>();
}

KeptPut keptPutOf(uint16_t type) {
    // A type can have a slot and still no rule, as the MAC address and the multicast list do; a
    // put then leaves the copy alone.
    for (const KeptRecordRule& r : kKeptRecordRules)
        if (r.type == type) return r.put;
    return KeptPut::None;
}

LTV keptLtv(std::span<const uint16_t> record) {
    LTV ltv;
    if (record.size() < 2) return ltv;
    ltv.type = record[1];
    // A length word of 0 would wrap when 1 is taken off, so it yields no values. A length of 2
    // gives one value word; a length of 40 in a three-word room is also cut to one.
    const size_t valueWords = std::min<size_t>(record[0] ? record[0] - 1u : 0u, record.size() - 2);
    ltv.words.assign(record.begin() + 2,
                     record.begin() + 2 + static_cast<std::ptrdiff_t>(valueWords));
    return ltv;
}

bool keepWhole(std::span<uint16_t> record, const LTV& ltv) {
    // Two words go to the header, so a three-word room takes one value word at most. The empty
    // span of an unknown type is refused here as well.
    if (record.size() < 2 || ltv.words.size() + 2 > record.size()) return false;
    // The whole room is zeroed, so a shorter name leaves nothing of the longer one before it.
    std::fill(record.begin(), record.end(), uint16_t{0});
    record[0] = ltv.length();
    record[1] = ltv.type;
    std::copy(ltv.words.begin(), ltv.words.end(), record.begin() + 2);
    return true;
}

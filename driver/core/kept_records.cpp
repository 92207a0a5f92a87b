#include "driver/core/kept_records.h"

#include <algorithm>

namespace {

// clang-format off
template <class Kept>
auto* slot(Kept& k, uint16_t type) {
    switch (type) {
    case 0xFC07: return &k.maxDataLength.w[0];
    case 0xFC00: return &k.portType.w[0];
    case 0xFC84: return &k.txRateControl.w[0];
    case 0xFC06: return &k.systemScale.w[0];
    case 0xFC03: return &k.ownChannel.w[0];
    case 0xFC83: return &k.rtsThreshold.w[0];
    case 0xFC09: return &k.powerManagement.w[0];
    case 0xFC0B: return &k.multicastReceive.w[0];
    case 0xFC0C: return &k.maxSleepDuration.w[0];
    case 0xFC81: return &k.createIbss.w[0];
    case 0xFC25: return &k.microwaveRobustness.w[0];
    case 0xFC23: return &k.multicastRate.w[0];
    case 0xFC05: return &k.ownAtimWindow.w[0];
    case 0xFC0D: return &k.pmHoldoverDuration.w[0];
    case 0xFC10: return &k.ownDtimPeriod.w[0];
    case 0xFC17: return &k.multicastPmBuffering.w[0];
    case 0xFC18: return &k.rejectAny.w[0];
    case 0xFC21: return &k.authentication.w[0];
    case 0xFC22: return &k.excludeUnencrypted.w[0];
    case 0xFC24: return &k.intraBssRelay.w[0];
    case 0xFC86: return &k.fc86.w[0];
    case 0xFC02: return &k.desiredSsid.w[0];
    case 0xFC04: return &k.ownSsid.w[0];
    case 0xFC0E: return &k.ownName.w[0];
    case 0xFC01: return &k.macAddress.w[0];
    case 0xFC80: return &k.multicastList.w[0];
    case 0x0900: return &k.encryption.w[0];
    case 0x0902: return &k.driverEnable.w[0];
    default: return static_cast<decltype(&k.fc86.w[0])>(nullptr);
    }
}

template <class Kept>
size_t room(Kept& k, uint16_t type) {
    switch (type) {
    case 0xFC02: return k.desiredSsid.w.size();
    case 0xFC04: return k.ownSsid.w.size();
    case 0xFC0E: return k.ownName.w.size();
    case 0xFC01: return k.macAddress.w.size();
    case 0xFC80: return k.multicastList.w.size();
    case 0x0900: return k.encryption.w.size();
    default: return KeptValue{}.w.size();
    }
}

}  // namespace
// clang-format on

std::span<uint16_t> keptRecord(KeptRecords& kept, uint16_t type) {
    uint16_t* first = slot(kept, type);
    return first ? std::span<uint16_t>(first, room(kept, type)) : std::span<uint16_t>();
}

std::span<const uint16_t> keptRecord(const KeptRecords& kept, uint16_t type) {
    const uint16_t* first = slot(kept, type);
    return first ? std::span<const uint16_t>(first, room(kept, type)) : std::span<const uint16_t>();
}

LTV keptLtv(std::span<const uint16_t> record) {
    LTV ltv;
    if (record.size() < 2) return ltv;
    ltv.type = record[1];
    const size_t valueWords = std::min<size_t>(record[0] ? record[0] - 1u : 0u, record.size() - 2);
    ltv.words.assign(record.begin() + 2,
                     record.begin() + 2 + static_cast<std::ptrdiff_t>(valueWords));
    return ltv;
}

bool keepWhole(std::span<uint16_t> record, const LTV& ltv) {
    if (record.size() < 2 || ltv.words.size() + 2 > record.size()) return false;
    std::fill(record.begin(), record.end(), uint16_t{0});
    record[0] = ltv.length();
    record[1] = ltv.type;
    std::copy(ltv.words.begin(), ltv.words.end(), record.begin() + 2);
    return true;
}

// What each value setter leaves behind once the apply has run, the same
// whichever driver answers: the number given, what the value getter then
// gives back, and why.
#pragma once

#include <cstdint>
#include <vector>

namespace configapitest {

struct ValueSetterOutcome {
    const char* setter;
    uint32_t number;
    uint32_t readBack;
    const char* why;
};

inline constexpr ValueSetterOutcome kValueSetterOutcomes[] = {
    {"QLPortTypeSet", 3, 3, "kept, sent at the apply"},
    {"QLChannelSet", 7, 7, "kept and replayed"},
    {"QLATIMWindowSet", 50, 50, "kept whole and replayed"},
    {"QLSystemScaleSet", 2, 2, "kept and replayed"},
    {"QLMaxDataLengthSet", 2000, 1508, "the apply sends the driver's constant"},
    {"QLPMEnabledSet", 2, 2, "kept and replayed"},
    {"QLPMEPSSet", 1, 1, "neither kept nor replayed: the card keeps it"},
    {"QLMulticastReceiveSet", 0, 0, "kept and replayed"},
    {"QLMaxSleepDurationSet", 300, 300, "kept and replayed"},
    {"QLPMHoldoverDurationSet", 500, 500, "kept whole and replayed"},
    {"QLEncryptionEnabledSet", 1, 0, "the apply sends the kept key record's flag"},
    {"QLAuthenticationSet", 2, 2, "kept whole and replayed"},
    {"QLMulticastRateSet", 4, 2, "the copy keeps the registry value"},
    {"QLMicrowaveRobustnessSet", 1, 0, "the copy keeps the registry value"},
    {"QLLoadBalancingSet", 0, 0, "the card keeps it"},
    {"QLMediumDistributionSet", 0, 0, "the card keeps it"},
    {"QLCreateIBSSSet", 1, 1, "no apply"},
    {"QLRTSThresholdSet", 1000, 1000, "no apply"},
    {"QLTXRateControlSet", 7, 7, "no apply"},
    {"QLPromiscuousModeSet", 1, 1, "no apply"},
    {"QLWakeOnLANSet", 0, 0, "the promiscuous-mode record"},
    {"QLTXKeyIdSet", 2, 2, "no apply"},
    {"QLTickTimeSet", 500, 500, "no apply"},
};

// One case of the setter tables: a value setter takes its number, the
// others their bytes.
struct SetterCase {
    const char* setter;
    uint32_t number;             // value setters
    std::vector<uint8_t> bytes;  // the others
    uint32_t readBack;           // what the value getter gives afterwards
    const char* why;
};

// The value setters' cases, to which a test adds those of the others.
inline std::vector<SetterCase> valueSetterCases() {
    std::vector<SetterCase> cases;
    for (const auto& v : kValueSetterOutcomes)
        cases.push_back({v.setter, v.number, {}, v.readBack, v.why});
    return cases;
}

}  // namespace configapitest

// Records of the driver's queue as a test scripts them: a record of bytes,
// and a link-test reply from a station.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/shared/identifiers.h"
#include "monitor/card_status.h"

namespace monitor::testing {

inline std::vector<uint16_t> record(uint16_t type, const std::vector<uint8_t>& data) {
    // The first word counts the words after it, type included: 121 bytes take 61 data words, so it
    // holds 62. An odd last byte gets a zero high half.
    std::vector<uint16_t> r{static_cast<uint16_t>(1 + (data.size() + 1) / 2), type};
    for (size_t i = 0; i < data.size(); i += 2)
        r.push_back(static_cast<uint16_t>(data[i] | (i + 1 < data.size() ? data[i + 1] << 8 : 0)));
    return r;
}

// bytes must be at least 70, since the subtype goes to offset 69 unchecked; what is not written
// stays zero.
inline std::vector<uint8_t> frameData(const Mac& sender, uint8_t subtype, size_t bytes) {
    std::vector<uint8_t> d(bytes);
    std::copy(sender.begin(), sender.end(), d.begin() + 52);
    std::copy(kLinkTestSnapHeader.begin(), kLinkTestSnapHeader.end(), d.begin() + 60);
    d[69] = subtype;
    return d;
}

struct Reply {
    uint16_t sequence = 1;
    std::string name = "Tarnet-AP-1";
    uint8_t signal = 100, noise = 60, rate = 110, remoteSignal = 100, remoteNoise = 60;
};

// bytes must be at least 108 here, for the rate at offset 107.
inline std::vector<uint16_t> reply(const Mac& sender, const Reply& r, size_t bytes = 121) {
    std::vector<uint8_t> d = frameData(sender, 1, bytes);
    d[6] = r.noise;
    d[7] = r.signal;
    d[8] = r.rate;
    // Low byte first: sequence 0x0102 is stored as 02, 01.
    d[70] = static_cast<uint8_t>(r.sequence);
    d[71] = static_cast<uint8_t>(r.sequence >> 8);
    // Cut at 32 bytes, the name ends before remoteSignal at 104; a shorter one is followed by
    // zeros.
    std::memcpy(d.data() + 72, r.name.data(), std::min<size_t>(r.name.size(), 32));
    d[104] = r.remoteSignal;
    d[105] = r.remoteNoise;
    d[107] = r.rate;
    return record(0x0822, d);
}

}  // namespace monitor::testing

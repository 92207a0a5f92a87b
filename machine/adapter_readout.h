// What a tool reads of a running adapter through the access library: its
// address, its driver's identity and its link, for the demo and the tools
// that show an adapter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/shared/record_types.h"

namespace machine {

// 0xFFFF: the step did not run.
inline constexpr uint32_t kNotRun = 0xFFFF;

struct AdapterReadout {
    uint32_t connect = kNotRun;
    uint32_t macStatus = kNotRun;
    std::array<uint8_t, 6> mac{};
    uint32_t identityStatus = kNotRun;
    std::array<uint16_t, 4> identity{};  // component, variant, major, minor
    uint32_t portStatusStatus = kNotRun;
    uint16_t portStatus = 0;
    uint32_t ssidStatus = kNotRun;
    std::string ssid;  // the network joined
    uint32_t disconnect = kNotRun;
};

// A get on the calling tool's connection: value receives the words after
// the type word (its size is what is asked for). The library's result.
uint32_t getRecord(uint16_t type, std::span<uint16_t> value);
uint32_t putRecord(uint16_t type, std::span<const uint16_t> value);

// A counted string record (count word, then the bytes): what it holds, the
// count bounded by the record.
std::string countedText(std::span<const uint16_t> value);
// The value words of a counted string record of capacity bytes.
std::vector<uint16_t> countedWords(std::string_view text, size_t capacity);

// The gets on the calling tool's open connection.
void readAdapterRecords(AdapterReadout& readout);
// A whole session: connect, the gets, disconnect.
AdapterReadout readAdapter(std::string_view productCode);

// "disabled", "searching", "ad-hoc", "joined", "out of range", else "state n".
std::string portStatusText(uint16_t status);
// The readout for people, one line per thing read.
std::vector<std::string> describeReadout(const AdapterReadout& readout);

}  // namespace machine

// Arbitrary scenario files: parsed strictly or refused, never a crash; what
// parses formats and parses again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/air/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = sim::air::parseScenario(text);
    if (!first.scenario) return 0;
    const std::string once = sim::air::formatScenario(*first.scenario);
    auto second = sim::air::parseScenario(once);
    if (!second.scenario || sim::air::formatScenario(*second.scenario) != once) std::abort();
    return 0;
}

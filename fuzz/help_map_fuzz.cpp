// "cnvchm.txt" as anyone may leave it in the current folder: the reader
// takes at most 199 pairs and never fails.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "monitor/tray/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto map =
        monitor::ReadHelpMap(std::string_view(reinterpret_cast<const char*>(data), size));
    if (map.size() > monitor::kHelpMapPairs) std::abort();
    return 0;
}

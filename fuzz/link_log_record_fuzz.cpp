// A link-log record of any test station: its counts, its figures on every
// channel, its name and the BSSID come from the input. However the station
// calls itself, the record is one line of the same 25 column separators.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "monitor/link_sheet/link_log_record.h"

namespace {

uint32_t dword(FuzzInput& in) {
    return in.word() | static_cast<uint32_t>(in.word()) << 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in({data, size});
    monitor::LinkTestStation st;
    st.received = dword(in);
    st.lost = dword(in);
    st.forEachStat([&](monitor::LinkStat& l) {
        for (size_t c = 0; c < monitor::kChannels; ++c) {
            l.avg[c] = dword(in);
            l.min[c] = dword(in);
            l.max[c] = dword(in);
        }
    });
    monitor::LinkRecordFields r;
    r.start = static_cast<int64_t>(dword(in)) * 8;
    r.duration = static_cast<int32_t>(dword(in));
    r.channel = static_cast<int16_t>(in.word());
    for (uint8_t& b : r.bssid) b = in.byte();
    r.statChannel = in.byte();
    // The rest is the name, as long as the field holds it.
    for (size_t i = 0; i + 1 < st.name.size() && !in.empty(); ++i)
        st.name[i] = static_cast<char>(in.byte());

    const std::string line = monitor::LinkRecordLine({}, r, st);
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (std::count(line.begin(), line.end(), ',') != 25) std::abort();
    return 0;
}

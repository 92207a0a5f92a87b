// The resource library's time and record formats (texts 4200 and 1615) as
// any library may hold them, split at the first zero byte: a text is used
// only with exactly the shipped conversions, so formatting a record with it
// never reads an argument it was not given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "monitor/link_sheet/link_log_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.find('\0');
    const std::string timeText(all.substr(0, cut));
    const std::string valuesText(cut == std::string_view::npos ? std::string_view{}
                                                               : all.substr(cut + 1));
    const auto f = monitor::LinkRecordFormats::checked(timeText, valuesText);
    if (f.time != timeText && f.time != monitor::kShippedTimeFormat) std::abort();
    if (f.values != valuesText && f.values != monitor::kShippedLinkValuesFormat) std::abort();
    monitor::LinkTestStation st;
    st.name[0] = 'A';
    monitor::LinkRecordFields r;
    r.start = 1773480360;
    const std::string line = monitor::LinkRecordLine(f, r, st);
    if (line.rfind(",,", 0) != 0) std::abort();
    return 0;
}

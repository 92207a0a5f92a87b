/*
 * Turns a numeric result code into its name for texts and traces. CodeName asks the library's own
 * table, then uilResultName, then the adapter control table, and takes the first name that is not
 * empty. The order matters where tables share a number.
 */
#include "configapi/ql_codes.h"

#include <array>

#include "adapter/shared/uil_codes.h"

namespace {

// The names are string literals, so the views that CodeName returns from these tables do not
// expire.
struct CodeEntry {
    uint32_t value;
    std::string_view name;
};

// A larger size without a new row would add an entry with value 0 and an empty name.
constexpr std::array<CodeEntry, 13> kQlNames{{
    {QL_SUCCESS, "QL_SUCCESS"},
    {QL_GENERAL_ERROR, "QL_GENERAL_ERROR"},
    {QL_INVALID_PARAMETER, "QL_INVALID_PARAMETER"},
    {QL_FUNCTION_NOT_SUPPORTED, "QL_FUNCTION_NOT_SUPPORTED"},
    {QL_FUNCTION_NOT_AVAILABLE, "QL_FUNCTION_NOT_AVAILABLE"},
    {QL_INPUT_BUFFER_INSUFFICIENT, "QL_INPUT_BUFFER_INSUFFICIENT"},
    {QL_DATA_NOT_AVAILABLE, "QL_DATA_NOT_AVAILABLE"},
    {QL_DATA_NOT_WRITEABLE, "QL_DATA_NOT_WRITEABLE"},
    {QL_NO_MEMORY, "QL_NO_MEMORY"},
    {QL_NOT_CONNECTED, "QL_NOT_CONNECTED"},
    {QL_INCOMPATIBLE, "QL_INCOMPATIBLE"},
    {QL_COMPATIBLE, "QL_COMPATIBLE"},
    {QL_COMPATIBILITY_UNCHECKED, "QL_COMPATIBILITY_UNCHECKED"},
}};

// The adapter control layer's results, as they pass through a request.
constexpr std::array<CodeEntry, 22> kCxfNames{{
    {0, "CXF_SUCCESS"},
    {3, "CXF_ERR_DIAG_1"},
    {4, "CXF_ERR_TIME_OUT"},
    {5, "CXF_ERR_NO_NIC"},
    {6, "CXF_ERR_BUSY"},
    {7, "CXF_ERR_SEQ_BUG"},
    {8, "CXF_ERR_LEN"},
    {9, "CXF_ERR_INCOMP_PRI"},
    {10, "CXF_ERR_INCOMP_STA"},
    {11, "CXF_ERR_INCOMP_FEATURE"},
    {12, "CXF_ERR_DCWA"},
    {63, "CXF_ERR_MAX"},
    {128, "CXF_ERR_DEFUNCT"},
    {129, "CXF_ERR_DEFUNCT_INI"},
    {130, "CXF_ERR_DEFUNCT_AUX"},
    {131, "CXF_ERR_DEFUNCT_TIMER"},
    {132, "CXF_ERR_DEFUNCT_TIME_OUT"},
    {133, "CXF_ERR_DEFUNCT_ALLOC"},
    {134, "CXF_ERR_DEFUNCT_CMD_SEQ"},
    {135, "CXF_ERR_DEFUNCT_DL"},
    {136, "CXF_ERR_DEFUNCT_FREEZE"},
    {256, "CXF_ERR_CMD"},
}};

// A template because the two tables differ in length.
template <size_t N>
std::string_view find(const std::array<CodeEntry, N>& table, uint32_t code) {
    for (const auto& e : table)
        if (e.value == code) return e.name;
    // An empty view means not found, which lets CodeName go on to the next table.
    return {};
}

}  // namespace

// Code 0 gives "QL_SUCCESS", so the "CXF_SUCCESS" entry is not reached from here.
std::string_view CodeName(uint32_t code) {
    if (auto n = find(kQlNames, code); !n.empty()) return n;
    if (auto n = uilResultName(code); !n.empty()) return n;
    if (auto n = find(kCxfNames, code); !n.empty()) return n;
    return "unrecognized error";
}

#include "driver/core/keep_tables.h"

#include <algorithm>
#include <array>

#include "adapter/shared/record_types.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_codes.h"

namespace {

// Puts that replace only the kept value word.
constexpr std::array<uint16_t, 9> kValueWordTypes{
    RID_PORT_TYPE,        RID_OWN_CHANNEL,       RID_SYSTEM_SCALE,
    RID_POWER_MANAGEMENT, RID_MULTICAST_RECEIVE, RID_MAX_SLEEP_DURATION,
    RID_RTS_THRESHOLD,    RID_TX_RATE_CONTROL,   RID_AP_MODE,
};

// Puts that replace the kept record whole, length word and all.
constexpr std::array<uint16_t, 14> kWholeRecordTypes{
    RID_KEY_TEXT,
    RID_DRIVER_ENABLE,
    RID_DESIRED_SSID,
    RID_OWN_SSID,
    RID_OWN_NAME,
    RID_ATIM_WINDOW,
    RID_PM_HOLDOVER_DURATION,
    RID_OWN_DTIM_PERIOD,
    RID_MULTICAST_PM_BUFFERING,
    RID_REJECT_ANY,
    RID_AUTHENTICATION,
    RID_EXCLUDE_UNENCRYPTED,
    RID_INTRA_BSS_RELAY,
    RID_CREATE_IBSS,
};

template <size_t N>
bool listed(const std::array<uint16_t, N>& table, uint16_t type) {
    return std::find(table.begin(), table.end(), type) != table.end();
}

}  // namespace

uint16_t keepPut(QLAdapter& a, const LTV& record) {
    const uint16_t type = record.type;
    if (listed(kValueWordTypes, type)) {
        // Room for exactly one value word.
        if (!record.available || record.words.size() != 1) return CXF_ERR_LEN;
        const uint16_t value = record.words[0];
        if (type == RID_AP_MODE) {
            // Held as the registry value, whose range is 0 to 1.
            a.params.apMode = value != 0 ? 1 : 0;
            return CXF_SUCCESS;
        }
        const std::span<uint16_t> kept = keptRecord(a.kept, type);
        if (kept.size() < 3) return CXF_SUCCESS;
        kept[2] = value;
        return CXF_SUCCESS;
    }
    if (listed(kWholeRecordTypes, type))
        return keepWhole(keptRecord(a.kept, type), record) ? CXF_SUCCESS : CXF_ERR_LEN;
    return CXF_SUCCESS;
}

bool putReachesCard(uint16_t type) {
    return type != RID_KEY_TEXT && type != RID_AP_MODE && type != RID_DRIVER_ENABLE &&
           type != RID_PORT_TYPE;
}

bool putRefusedFromTools(uint16_t type) {
    return (type >= RID_RING_REGISTER && type <= RID_FILTER_REGISTER) ||
           (type >= RID_DL_FIRST && type <= RID_DL_END);
}

/*
 * Routes a put by the rule the kept-record table gives its type: the value word is replaced, the
 * whole record is replaced, or nothing is kept and the put still succeeds. The two predicates look
 * at the type alone, and nothing here talks to the card.
 */
#include "driver/core/keep_tables.h"

#include "adapter/shared/record_types.h"
#include "driver/core/kept_records.h"
#include "driver/core/ql_adapter.h"
#include "driver/cxf/cxf_codes.h"

uint16_t keepPut(QLAdapter& a, const LTV& record) {
    const uint16_t type = record.type;
    const KeptPut put = keptPutOf(type);
    if (put == KeptPut::ValueWord) {
        // Room for exactly one value word.
        if (!record.available || record.words.size() != 1) return CXF_ERR_LEN;
        const uint16_t value = record.words[0];
        // Must come before the lookup: the AP mode has no slot among the kept records and would
        // come back as an empty span.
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
    if (put == KeptPut::Whole)
        return keepWhole(keptRecord(a.kept, type), record) ? CXF_SUCCESS : CXF_ERR_LEN;
    return CXF_SUCCESS;
}

bool putReachesCard(uint16_t type) {
    return type != RID_KEY_TEXT && type != RID_AP_MODE && type != RID_DRIVER_ENABLE &&
           type != RID_PORT_TYPE;
}

bool putRefusedFromTools(uint16_t type) {
    // Both ranges include their end types.
    return (type >= RID_RING_REGISTER && type <= RID_FILTER_REGISTER) ||
           (type >= RID_DL_FIRST && type <= RID_DL_END);
}

/*
 * Wraps loose words or a kept record as an LTV for CXFPutInfo and passes its result back.
 */
#include "driver/core/put_record.h"

#include "adapter/shared/record_types.h"
#include "driver/core/kept_records.h"

namespace {}  // namespace

uint16_t putRecord(IFB& ifb, uint16_t type, std::initializer_list<uint16_t> words) {
    return CXFPutInfo(ifb, LTV{type, std::vector<uint16_t>(words), true});
}

uint16_t putKept(IFB& ifb, std::span<const uint16_t> record) {
    return CXFPutInfo(ifb, keptLtv(record));
}

void setErrorBits(IFB& ifb, uint16_t bits) {
    // The leading word picks the operation, 0 to set and 1 to clear; the result is dropped.
    putRecord(ifb, RID_ERROR_BITS, {0, bits});
}
void clearErrorBits(IFB& ifb, uint16_t bits) {
    putRecord(ifb, RID_ERROR_BITS, {1, bits});
}

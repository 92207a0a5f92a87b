/*
 * Turns a list of values into the variadic NDIS error-log call; the adapter form takes the handle
 * from its adapter and passes three values on.
 */
#include "driver/core/error_log.h"

#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"

void logError(kern::NDIS_HANDLE miniportHandle, kern::NDIS_ERROR_CODE code,
              std::initializer_list<kern::ULONG> values) {
    if (!miniportHandle) return;
    const kern::ULONG* v = values.begin();
    // clang-format off
    switch (values.size()) {
    // The count argument must match the values that follow it, hence a separate call for each
    // size.
    case 0: kern::NdisWriteErrorLogEntry(miniportHandle, code, 0); break;
    case 1: kern::NdisWriteErrorLogEntry(miniportHandle, code, 1, v[0]); break;
    case 2: kern::NdisWriteErrorLogEntry(miniportHandle, code, 2, v[0], v[1]); break;
    // Lists of three or more end here; values after the third are dropped.
    default: kern::NdisWriteErrorLogEntry(miniportHandle, code, 3, v[0], v[1], v[2]); break;
    }
    // clang-format on
}

void QLLogError(QLAdapter* adapter, kern::ULONG errorCode, kern::ULONG value1, kern::ULONG value2,
                kern::ULONG value3) {
    if (!adapter) return;
    logError(adapter->miniportHandle, errorCode, {value1, value2, value3});
}

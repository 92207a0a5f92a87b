// The records the driver holds about itself: its identity and the ranges of
// the adapter's components it works with.
#include <array>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf.h"

// The NDIS 5.0 build (QLKIV51) is variant 1, the NDIS 5.1 build variant 2;
// both come from these sources.
#ifndef CXF_DRIVER_VARIANT
#define CXF_DRIVER_VARIANT 2
#endif

namespace {

const std::array<LTV, 7>& driverRecords() {
    static const std::array<LTV, 7> records{{
        {RID_DRV_IDENTITY, {51, CXF_DRIVER_VARIANT, 7, 64}},
        {RID_DRV_SUP_RANGE, {0, 5, 51, 7, 7}},
        {RID_DRV_ACT_RANGES_PRI, {1, 3, 2, 1, 1, 1, 1, 2}},
        {RID_DRV_ACT_RANGES_STA, {1, 4, 1, 8, 12}},
        {RID_DRV_ACT_RANGES_HSI, {1, 6, 0, 0, 0, 1, 1, 2, 2, 1, 1, 3, 1, 1}},
        {RID_DRV_ACT_RANGES_USB_LOADER, {1, 26, 1, 1, 1}},
        {RID_DRV_ACT_RANGES_USB_BOARD, {1, 25, 1, 1, 1, 2, 1, 1, 3, 1, 1}},
    }};
    return records;
}

}  // namespace

const LTV* CXFDriverRecord(uint16_t type) {
    for (const LTV& r : driverRecords())
        if (r.type == type) return &r;
    return nullptr;
}

uint16_t CXFCheckRange(IFB& ifb, uint16_t actorType, uint16_t supplierType) {
    const LTV* actor = CXFDriverRecord(actorType);
    if (!actor) return 0;
    LTV supplier{supplierType, std::vector<uint16_t>(5), true};
    if (CXFGetInfo(ifb, supplier) != CXF_SUCCESS) return 0;
    // {role, id, variant, bottom, top}; an old hardware interface does not
    // report its range and is taken as variant 1, version 1.
    if (supplier.words.empty() && supplierType == RID_HSI_SUP_RANGE)
        supplier.words = {0, 0, 1, 1, 1};
    if (supplier.words.size() < 5) return 0;  // missing or cut short: not compatible
    const uint16_t variant = supplier.words[2], bottom = supplier.words[3], top = supplier.words[4];
    for (size_t i = 2; i + 3 <= actor->words.size(); i += 3) {
        const uint16_t* t = &actor->words[i];
        if (t[0] == variant && t[1] <= top && t[2] >= bottom)
            return static_cast<uint16_t>(top << 8 | bottom);
    }
    return 0;
}

// Puts: the records the layer keeps, the download records, and the
// adapter's records with the warnings and refusals that guard them.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "driver/cxf/cxf_internal.h"

namespace {

// An empty record reads as value 0, so a put without data acts like one that switches the feature
// off.
uint16_t firstWord(const LTV& record) {
    return record.words.empty() ? 0 : record.words[0];
}

// Encryption asked of an adapter: does its card profile offer it?
void checkEncryptionOffered(IFB& ifb) {
    LTV profile{RID_CARD_PROFILE, std::vector<uint16_t>(3), true};
    // A get that fails or brings back fewer than two words proves nothing about the card, so no
    // warning is raised then.
    if (CXFGetInfo(ifb, profile) != CXF_SUCCESS || profile.words.size() < 2) return;
    if ((profile.words[1] & 1) == 0) {
        ifb.f.warnings |= IFB_WARN_ENCRYPTION_ABSENT;
        ifb.f.status |= IFB_STATUS_FEATURE_WARNING;
    }
}

}  // namespace

// Warnings are settled before the refusals, so a put that is then refused still leaves its warning
// bits behind. Nothing reaches the adapter until both refusals have passed.
uint16_t CXFPutRecord(IFB& ifb, const LTV& record) {
    auto& f = ifb.f;
    const uint16_t value = firstWord(record);
    if (record.type == RID_ENCRYPTION_SWITCH) {
        // Both warnings start clear on each switch, so turning encryption off leaves neither
        // behind.
        f.warnings &=
            static_cast<uint16_t>(~(IFB_WARN_ENCRYPTION_VERSION | IFB_WARN_ENCRYPTION_ABSENT));
        if (value != 0) checkEncryptionOffered(ifb);
    }
    if (!ifb.apMode()) {
        const uint16_t station = ifb.compat(Compat::Station);
        if (record.type == RID_POWER_MANAGEMENT && station < 0x0300) {
            f.warnings =
                static_cast<uint16_t>(value != 0 ? f.warnings | IFB_WARN_POWER_MANAGEMENT
                                                 : f.warnings & ~IFB_WARN_POWER_MANAGEMENT);
        }
        // With a station value of 0x0500, a put of 1 sets the version warning and the status bit;
        // 0x0600 sets neither. The put itself still goes on.
        if (record.type == RID_ENCRYPTION_SWITCH && station < 0x0600) {
            f.warnings &= static_cast<uint16_t>(~IFB_WARN_ENCRYPTION_VERSION);
            if (value != 0) {
                f.warnings |= IFB_WARN_ENCRYPTION_VERSION;
                f.status |= IFB_STATUS_FEATURE_WARNING;
            }
        }
    }
    if (f.status & (IFB_STATUS_INCOMP_PRI | IFB_STATUS_INCOMP_STA)) return CXF_ERR_INCOMP_FEATURE;
    if (!ifb.present()) return CXF_ERR_NO_NIC;
    return cxfAdapterPut(ifb, record.type, record.words);
}

uint16_t CXFPutInfo(IFB& ifb, const LTV& record) {
    auto& f = ifb.f;
    const uint16_t type = record.type;
    switch (type) {
        case RID_RING_REGISTER:
        case RID_FILTER_REGISTER:
            // These named buffers by address; the core registers them through
            // CXFRegisterRing and CXFRegisterFilterTable, and nothing else may.
            return CXF_ERR_BAD_ARG;
        case RID_RING_POST:
            // Success is returned even when the ring has no room; the loss shows only in
            // ringOverflow.
            CXFQueueRecord(ifb, RID_RING_POST, record.words);
            return CXF_SUCCESS;
        case RID_ERROR_BITS: {
            // Word 0 picks the action and word 1 the bits: {1, 0x0004} clears bit 2, {0, 0x0004}
            // sets it. Without a second word nothing changes.
            const uint16_t bits = record.words.size() > 1 ? record.words[1] : 0;
            if (firstWord(record) == 1)
                f.errors &= static_cast<uint16_t>(~bits);
            else
                f.errors |= bits;
            return CXF_SUCCESS;
        }
        case RID_AP_FLAG:
            f.apFlag = firstWord(record);
            f.status &= static_cast<uint16_t>(~IFB_STATUS_AP_MODE);
            if (f.apFlag != 0) f.status |= IFB_STATUS_AP_MODE;
            return CXF_SUCCESS;
        case RID_KEPT_0836:
            // The count is cut to the array's size, and the array is zeroed before the copy so
            // that a shorter put leaves no words of a longer one.
            f.kept0836Words =
                static_cast<uint16_t>(std::min(record.words.size(), f.kept0836.size()));
            f.kept0836 = {};
            std::copy_n(record.words.begin(), f.kept0836Words, f.kept0836.begin());
            return CXF_SUCCESS;
        case RID_PORT_STATE:
            // Only a flag nobody reads changed here; the put is accepted.
            return CXF_SUCCESS;
        default:
            break;
    }
    // Download records go straight to the adapter, past the warnings and refusals in CXFPutRecord.
    if (type >= RID_DL_FIRST && type <= RID_DL_END) return cxfAdapterPut(ifb, type, record.words);
    return CXFPutRecord(ifb, record);
}

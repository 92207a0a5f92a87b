// Every request result turned into the card state and its texts.
#include <cstdio>

#include "adapter/shared/uil_codes.h"
#include "monitor/card_state.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/texts.h"

namespace monitor {

namespace {

// How one result is shown: close ends the session first, and the three ids name resource texts, of
// which detailId is loaded only when the row is used.
struct ResultRow {
    uint32_t result;
    bool close;
    int state, trayKind;
    bool cardCheckAllowed;
    unsigned longId, shortId, detailId;
};

constexpr ResultRow kResultRows[] = {
    {UIL_ERR_NO_DRV, true, 0, 1, false, 2095, 2096, 2097},
    {UIL_ERR_NO_NIC, true, 3, 0, false, 2060, 2061, 2062},
    {UIL_ERR_IN_USE, false, 1, 1, false, 2065, 2066, 2067},
    {UIL_ERR_NSTL, false, 21, 0, true, 2201, 2202, 2204},
    {UIL_ERR_WRONG_IFB, true, 21, 0, true, 2201, 2202, 2206},
    {UIL_ERR_PIF_CONFLICT, false, 21, 0, true, 2201, 2202, 2205},
    {UIL_ERR_BUSY, false, 21, 0, true, 2201, 2202, 2208},
    {UIL_ERR_TIME_OUT, false, 21, 0, true, 2201, 2202, 2207},
    {UIL_ERR_DOS_CALL, false, 21, 0, true, 2201, 2202, 2209},
};
// Stands for results without a row; its own result field is not compared.
constexpr ResultRow kOtherResult{0, true, 21, 0, true, 2201, 2202, sid::Unknown};

constexpr uint32_t kFirstHardwareFault = 0x20;
constexpr uint32_t kLastHardwareFault = 0x2A;

}  // namespace

// Returns UIL_SUCCESS or the unchanged error code, so callers can branch on it after the card
// state has been set.
uint32_t MapRequestResult(Monitor& m, uint32_t result, const std::string& requestName) {
    if (result == UIL_SUCCESS) {
        m.card.statusSeen = true;
        return UIL_SUCCESS;
    }
    // A length mismatch counts as success for the caller; only the request's name is left as the
    // detail text.
    if (result == UIL_ERR_LEN) {
        m.card.detailText = requestName;
        return UIL_SUCCESS;
    }
    if (result >= kFirstHardwareFault && result <= kLastHardwareFault)
        return ShowHardwareFault(m, result);
    const ResultRow* row = &kOtherResult;
    for (const ResultRow& r : kResultRows)
        if (r.result == result) row = &r;
    // Closing comes before the new state because it may send an unblock, whose own result is
    // mapped too and would otherwise overwrite the state entered here.
    if (row->close) AbortSession(m);
    EnterState(m, row->state, row->trayKind, row->cardCheckAllowed, row->longId, row->shortId,
               LoadText(m, row->detailId));
    return result;
}

uint32_t ShowHardwareFault(Monitor& m, uint32_t code) {
    // Closed first for the same reason as in MapRequestResult; this path closes whatever the code.
    AbortSession(m);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, text::HardwareFault, code);
    EnterState(m, state::HardwareFault, 0, true, 2201, 2202, LoadText(m, sid::PciError) + suffix);
    return code;
}

}  // namespace monitor

// The card states: for each, its texts, tray-icon kind and whether the card
// check is offered.
#pragma once

#include <cstdint>

#include "monitor/monitor.h"

namespace monitor {

enum class StateVariant { Normal, OutOfRange };

struct CardStateRow {
    int code;
    StateVariant variant;
    unsigned longId, shortId;
    unsigned detailId;  // 0: the detail is left as it is (or built by the caller)
    int trayKind;
    bool cardCheckAllowed;
};

const CardStateRow& cardStateRow(int code, StateVariant variant = StateVariant::Normal);

// Sets state, texts, tray kind, card-check flag and statusSeen from the row.
void EnterState(Monitor& m, int code, StateVariant variant = StateVariant::Normal);
// The same with the row's tray kind replaced.
void EnterState(Monitor& m, int code, int trayKind);
// The texts of a row and the given fields, for the request mapper's rows.
void EnterState(Monitor& m, int code, int trayKind, bool cardCheckAllowed, unsigned longId,
                unsigned shortId, const std::string& detail);

}  // namespace monitor

// The card states: for each, its texts, tray-icon kind and whether the card
// check is offered.
#pragma once

#include <cstdint>

#include "monitor/monitor.h"

namespace monitor {

// The card states by what each tells the user; 27 with its out-of-range
// variant, and 28 to 31 connected by quality class.
namespace state {
inline constexpr int NoDriver = 0, DriverInUse = 1, DriverIncompatible = 2, NoAdapter = 3,
                     NoPrimaryFirmware = 4, HsiIncompatible = 5, PrimaryIncompatible = 6,
                     NoStationFirmware = 7, StationIncompatible = 8, UsbBoardIncompatible = 9,
                     UsbLoaderIncompatible = 10, BoardLoaderIncompatible = 11, PrimaryTooOld = 12,
                     StationTooOld = 13, NoEncryption = 14, NotConfigured = 15,
                     EnvironmentUnsupported = 16, ApFirmwareIncompatible = 17, CardUnsupported = 18,
                     PortDisabled = 19, WdsPort = 20, HardwareFault = 21, DriverError = 22,
                     AccessPoint = 23, CardDisabled = 24, PeerToPeer = 26, Searching = 27;
// Quality class 1 (the best) is state 31, class 4 state 28.
inline constexpr int Connected(int qualityClass) {
    return 32 - qualityClass;
}
}  // namespace state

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

// One status monitor: everything its program keeps process-wide, as one
// object, so that a test (or a second start in the same process) has a
// monitor of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "adapter/lib/adapter_locator.h"
#include "monitor/areas.h"
#include "monitor/card_status.h"
#include "monitor/display_thresholds.h"
#include "monitor/request_seam.h"
#include "platform/win32/types.h"

namespace monitor {

struct Switches {
    bool demo = false;            // "/s"
    bool statusAtStart = false;   // "/m"
    bool editorThenQuit = false;  // "/d"
    bool quit = false;            // "/q"
};

struct Session {
    uint32_t osType = 0;
    bool codesBuilt = false;
    std::vector<std::string> productCodes;  // in order of trial
    std::vector<uint32_t> driverKeyIds;
    size_t currentCode = 0;
    int sessionLevel = 0;
    bool driverInUse = false;
    bool blockSent = false;
};

// The monitor's own identity and the ranges it accepts of the others.
struct OwnRanges {
    IdentityRecord identity{};
    ActorRange driver{}, primary{}, station{}, applet{};
};

// Flags of the start-up reset that later windows read.
struct StartFlags {
    bool linkTestAllowed = true, siteMonitorAllowed = true;
    bool disabled = false;
};

class Monitor {
    // Where every request goes: the driver's seam, or the demo's.
    RequestSeam* seam_;

  public:
    // The areas are attached before the monitor keeps their interfaces.
    Monitor(RequestSeam& seam, AreaSet& areas)
        : seam_(&seam),
          stations((areas.Attach(*this), areas.stations())),
          launcher(areas.launcher()),
          windows(areas.windows()),
          modem(areas.modem()),
          demo(areas.demo()) {}
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    RequestSeam& seam() { return *seam_; }
    void UseSeam(RequestSeam& seam) { seam_ = &seam; }
    StationsArea& stations;
    LauncherArea& launcher;
    WindowsArea& windows;
    ModemArea& modem;
    DemoArea& demo;
    // The main window once it exists: the owner of messages and of timer 1.
    win32::HWND mainWindow = nullptr;

    // The resource library, and the program as the fallback for resources.
    win32::HMODULE resourceLibrary = nullptr;
    Switches switches;
    // The program's folder, its Windows path without the final backslash.
    std::string programFolder;
    // The program's base name: the caption of its message boxes.
    std::string appName;
    // The list GetpOemCis handed out; its leading DeviceIdList is used.
    const char* const* oemIdentityTable = nullptr;
    DeviceIds deviceIds() const;

    Session session;
    CardStatus card;
    OwnRanges own;
    DisplayThresholds display;

    StartFlags flags;
};

// The built-in table until GetpOemCis answers.
extern const char* const kDummyIdentityTable[3];

// Start-up reset: session and card state emptied, the own identity and
// ranges set (the tail is the name table's).
void ResetMonitorState(Monitor& m);

}  // namespace monitor

// The status monitor's part of the demo: SMKIV run against the started
// host with its tray traced, each tip printed as it changes, and the run
// judged by the tips the scenario's timeline should bring.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "sim/air/scenario.h"

namespace machine {

// The demo's air and how long the status monitor runs against it.
struct MonitorDemoTimeline {
    sim::air::Scenario scenario;
    std::chrono::seconds quitAfter;  // from the host's start to "SMKIV /q"
};

// What the air does, at times from the host's start: Tarnet-AP-1 fades,
// goes out of range, comes back and is strong again.
struct MonitorDemoChanges {
    std::chrono::milliseconds fade, outOfRange, inRange, strong;
};

// The default scenario with those changes, and the quit.
MonitorDemoTimeline monitorDemoTimeline(const MonitorDemoChanges& changes,
                                        std::chrono::seconds quitAfter);
// The demo a user runs: the changes at 5, 8, 11 and 13 s, the quit at 15 s.
MonitorDemoTimeline monitorDemoTimeline();

// The tips' link words in the order the demo expects them.
inline const std::vector<std::string> kDemoTipSequence = {"Hervorragend", "Noch akzeptabel",
                                                          "Nicht mehr in Reic", "Hervorragend"};
// True when tips holds the sequence in order (other tips between them allowed).
bool tipsRanSequence(const std::vector<std::string>& tips);

// Runs SMKIV until it ends: without a display offscreen, ended by "SMKIV /q"
// quitAfter after hostStart; with one, in the view's window until the user
// ends it. Prints "tip: <text>" for each new tip, and without a display
// "shot: <file>" for the pictures taken of it (the machine's demo-shots
// folder); false when SMKIV could not run or did not end with 0.
bool runMonitorDemo(std::chrono::steady_clock::time_point hostStart, std::chrono::seconds quitAfter,
                    std::vector<std::string>& tips, std::ostream& out, std::ostream& err);

}  // namespace machine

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

// The demo's air: the default scenario, Tarnet-AP-1 fading at 5 s, out of
// range at 8 s, back at 11 s and strong again at 13 s.
sim::air::Scenario monitorDemoScenario();

// The tips' link words in the order the demo expects them.
inline const std::vector<std::string> kDemoTipSequence = {"Hervorragend", "Noch akzeptabel",
                                                          "Nicht mehr in Reic", "Hervorragend"};
// True when tips holds the sequence in order (other tips between them allowed).
bool tipsRanSequence(const std::vector<std::string>& tips);

// Runs SMKIV until it ends: without a display offscreen, ended by "SMKIV /q"
// 15 s after hostStart; with one, in the view's window until the user ends
// it. Prints "tip: <text>" for each new tip, and without a display
// "shot: <file>" for the pictures taken of it (the machine's demo-shots
// folder); false when SMKIV could not run or did not end with 0.
bool runMonitorDemo(std::chrono::steady_clock::time_point hostStart, std::vector<std::string>& tips,
                    std::ostream& out, std::ostream& err);

}  // namespace machine

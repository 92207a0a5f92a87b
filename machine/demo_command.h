// tarnet-machine demo on a timeline of its own: demoCommand runs it on
// monitorDemoTimeline(), what a user sees; a shorter one shows the same.
#pragma once

#include <ostream>

#include "machine/monitor_demo.h"

namespace machine {

// The demo's whole run (demo_command.cpp), its exit code.
int runDemo(const MonitorDemoTimeline& timeline, std::ostream& out, std::ostream& err);

}  // namespace machine

// The machine's network between its processes: real UDP datagrams on the
// host's loopback interface, each socket bound at its machine address.
//
// - A machine port below 1024 is host port + 40000 (the gateway modem's
//   port 192 binds without privileges); programs never see the host port.
//   A port picked for port 0 is never one of those host ports.
// - A binding at address 0 takes the first interface's address.
// - The machine directory's "network/endpoints" lists every binding
//   (address, port, process, name), one a line, under a lock file beside
//   it; broadcasts walk it, and the lines of processes that are gone drop
//   at each walk.
// - Each binding has a reader thread that posts what arrives into the
//   binding's scheduler.
#pragma once

#include <memory>

#include "platform/net/network.h"

namespace net {

std::shared_ptr<Network> makeLoopbackNetwork();

// The machine's port for a host port, and back.
uint16_t hostPortOf(uint16_t machinePort);
uint16_t machinePortOf(uint16_t hostPort);

// The endpoint table of the current machine, dead processes' lines dropped.
std::vector<BoundEndpoint> readEndpointTable();

}  // namespace net

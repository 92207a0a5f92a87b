// The machine's datagram network below the sockets: where a bound socket
// is attached and how a datagram reaches the endpoints it is for.
//
// Addresses and ports here are the machine's own, in host byte order. The
// sockets (winsock.h) check everything a program may get wrong (subnet,
// broadcast permission, sizes) before a datagram gets here; a network only
// binds, carries and delivers.
//
// Rules the callers may rely on:
// - A Receiver's deliver() runs on a task of the scheduler it was bound
//   with, never inside send().
// - bind() with port 0 picks a free port; an endpoint taken by a binding
//   without reuse (or taken at all, when this one has none) answers
//   WSAEADDRINUSE. An endpoint bound at address 0 receives what is sent to
//   any of the machine's addresses at its port.
// - send() to the subnet's broadcast address reaches every endpoint of the
//   subnet bound to the port, the sender's own included; to a single
//   address, the endpoints bound there (or at 0) at the port. Nobody bound:
//   dropped.
// - The process's network is the machine's loopback one (between processes
//   of the machine, over the host's loopback interface) until a test sets
//   another (an InProcessNetwork of a TestMachine).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sched {
class Scheduler;
}

namespace net {

struct Endpoint {
    uint32_t address = 0;
    uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

struct Datagram {
    Endpoint from;
    std::vector<uint8_t> bytes;
};

class Receiver {
  public:
    virtual ~Receiver() = default;
    virtual void deliver(Datagram datagram) = 0;
};

// A binding as the machine lists it.
struct BoundEndpoint {
    Endpoint endpoint;
    int64_t process = 0;  // the machine's process id (program_image.h); 0 for an attached peer
    std::string owner;    // what the process or peer calls itself
};

class Network {
  public:
    virtual ~Network() = default;
    // 0 or a Windows Sockets error; *bound is the endpoint taken.
    virtual int bind(Endpoint wanted, bool reuse, Receiver* receiver, sched::Scheduler& scheduler,
                     Endpoint* bound) = 0;
    virtual void unbind(Receiver* receiver) = 0;
    // The datagram from the receiver's endpoint (as bound; a bound address
    // of 0 sends from source) to an address of the subnet, or its broadcast.
    virtual void send(Receiver* from, uint32_t source, Endpoint to,
                      std::span<const uint8_t> bytes) = 0;
    virtual std::vector<BoundEndpoint> endpoints() = 0;
};

// The process's network; the machine's loopback one unless set.
std::shared_ptr<Network> currentNetwork();
// Null goes back to the loopback network.
void setNetwork(std::shared_ptr<Network> network);

}  // namespace net

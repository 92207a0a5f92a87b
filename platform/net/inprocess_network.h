// The machine's network inside one process, on its scheduler: what a
// TestMachine installs. Same rules as the loopback network between
// processes (network.h); each datagram is delivered as a task 1 ms after
// send returns, in the order sent.
//
// Faults by name, each for the next count datagrams sent:
//   "drop"       the datagram is lost;
//   "delay"      it arrives delay later (after those sent behind it);
//   "duplicate"  it arrives twice.
// A peer (a simulated device on the subnet) can be attached at an address
// and port; it answers through the reply it is handed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/network.h"
#include "platform/net/peer.h"
#include "platform/sched/scheduler.h"

namespace net {

class InProcessNetwork : public Network {
  public:
    explicit InProcessNetwork(sched::Scheduler& scheduler);
    ~InProcessNetwork() override;

    int bind(Endpoint wanted, bool reuse, Receiver* receiver, sched::Scheduler& scheduler,
             Endpoint* bound) override;
    void unbind(Receiver* receiver) override;
    void send(Receiver* from, uint32_t source, Endpoint to,
              std::span<const uint8_t> bytes) override;
    std::vector<BoundEndpoint> endpoints() override;

    // False for an unknown name.
    bool inject(std::string_view fault, int count = 1, sched::Nanos delay = sched::ms(100));

    using Reply = Peer::Reply;
    using PeerHandler = Peer::Handler;
    // 0 or WSAEADDRINUSE.
    int attachPeer(Endpoint at, std::string name, PeerHandler handler);
    void detachPeer(Endpoint at);

    // Every datagram handed to the network, in order.
    struct Sent {
        Endpoint from, to;
        size_t size;
    };
    const std::vector<Sent>& sent() const { return sent_; }

  private:
    struct Binding {
        Endpoint endpoint;
        bool reuse;
        std::string owner;
    };
    struct Pending {
        Endpoint from, to;
        std::vector<uint8_t> bytes;
    };
    bool taken(Endpoint wanted, bool reuse) const;
    uint16_t freePort() const;
    void queue(Pending p, sched::Nanos after);
    void flush();
    void deliver(const Pending& p);

    sched::Scheduler& scheduler_;
    std::map<Receiver*, Binding> bindings_;
    std::map<uint64_t, std::unique_ptr<Peer>> peers_;  // by address and port
    std::multimap<std::pair<sched::Nanos, uint64_t>, Pending> pending_;
    uint64_t seq_ = 0;
    sched::Timer timer_;
    std::map<std::string, int, std::less<>> faults_;
    sched::Nanos delay_ = sched::ms(100);
    std::vector<Sent> sent_;
    mutable uint16_t nextPort_ = 49152;
};

}  // namespace net

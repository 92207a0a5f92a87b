// A peer on the machine's network: a simulated device (the gateway modem)
// bound at an address and port of the subnet, answering what it receives.
// It works on any network: in-process in a TestMachine, on loopback in a
// started machine's host.
//
// Rules the callers may rely on:
// - The handler runs on a task of the scheduler given, once per datagram;
//   reply sends from the peer's endpoint (broadcast and subnet rules as for
//   the network, no socket checks).
// - attach() gives null with the network's error (WSAEADDRINUSE) when the
//   endpoint is taken. Destroying the peer unbinds it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/network.h"

namespace net {

class Peer : public Receiver {
  public:
    using Reply = std::function<void(Endpoint to, std::vector<uint8_t> bytes)>;
    using Handler = std::function<void(const Datagram& received, const Reply& reply)>;

    static std::unique_ptr<Peer> attach(std::shared_ptr<Network> network, Endpoint at,
                                        Handler handler, sched::Scheduler& scheduler,
                                        int* error = nullptr);
    ~Peer() override;
    const Endpoint& endpoint() const { return at_; }

    void deliver(Datagram datagram) override;

  private:
    Peer(std::shared_ptr<Network> network, Endpoint at, Handler handler);
    std::shared_ptr<Network> network_;
    Endpoint at_;
    Handler handler_;
    bool bound_ = false;
};

}  // namespace net

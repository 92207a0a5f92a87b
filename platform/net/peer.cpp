/*
 * Ties a handler to one endpoint of a network and sends its replies from there, from a successful
 * attach() until destruction.
 */
#include "platform/net/peer.h"

namespace net {

Peer::Peer(std::shared_ptr<Network> network, Endpoint at, Handler handler)
    : network_(std::move(network)), at_(at), handler_(std::move(handler)) {}

std::unique_ptr<Peer> Peer::attach(std::shared_ptr<Network> network, Endpoint at, Handler handler,
                                   sched::Scheduler& scheduler, int* error) {
    std::unique_ptr<Peer> peer(new Peer(network, at, std::move(handler)));
    Endpoint bound;
    const int e = network->bind(at, false, peer.get(), scheduler, &bound);
    if (error) *error = e;
    if (e) return nullptr;
    peer->at_ = bound;
    // Stays false when the bind failed, so destroying that peer does not unbind what was never
    // bound.
    peer->bound_ = true;
    return peer;
}

Peer::~Peer() {
    if (bound_) network_->unbind(this);
}

void Peer::deliver(Datagram d) {
    const Reply reply = [this](Endpoint to, std::vector<uint8_t> bytes) {
        network_->send(this, at_.address, to, bytes);
    };
    handler_(d, reply);
}

}  // namespace net

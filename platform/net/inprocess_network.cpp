/*
 * Carries datagrams between receivers inside one process, on the scheduler's clock. A receiver
 * must be bound before it can send; the bindings also settle port conflicts and who receives. A
 * sent datagram waits in pending_, ordered by due time, until one shared timer, set for the
 * earliest entry, runs flush, which passes due entries to deliver. Injected faults act at send
 * time.
 */
#include "platform/net/inprocess_network.h"

#include <unistd.h>

#include "platform/net/interfaces.h"
#include "platform/net/winsock.h"

namespace net {

namespace {
constexpr sched::Nanos kTransit = sched::ms(1);
uint64_t peerKey(Endpoint e) {
    return (uint64_t(e.address) << 16) | e.port;
}
}  // namespace

InProcessNetwork::InProcessNetwork(sched::Scheduler& scheduler) : scheduler_(scheduler) {}

InProcessNetwork::~InProcessNetwork() {
    timer_.cancel();
}

bool InProcessNetwork::taken(Endpoint wanted, bool reuse) const {
    for (const auto& [r, b] : bindings_) {
        if (b.endpoint.port != wanted.port) continue;
        // Address 0 stands for every address, so it conflicts with any binding on the same port.
        const bool overlap =
            b.endpoint.address == wanted.address || b.endpoint.address == 0 || wanted.address == 0;
        // Sharing needs consent from both sides: one binding without reuse blocks the other.
        if (overlap && !(reuse && b.reuse)) return true;
    }
    return false;
}

uint16_t InProcessNetwork::freePort() const {
    // 65535 - 49152 + 1 = 16384 tries, one full round of the range; 0 then tells bind that no port
    // is free.
    for (int tries = 0; tries < 16384; ++tries) {
        const uint16_t p = nextPort_;
        nextPort_ = nextPort_ == 65535 ? 49152 : nextPort_ + 1;
        bool used = false;
        for (const auto& [r, b] : bindings_) used = used || b.endpoint.port == p;
        if (!used) return p;
    }
    return 0;
}

int InProcessNetwork::bind(Endpoint wanted, bool reuse, Receiver* receiver, sched::Scheduler&,
                           Endpoint* bound) {
    if (wanted.port == 0) {
        wanted.port = freePort();
        if (!wanted.port) return WSAENOBUFS;
    } else if (taken(wanted, reuse)) {
        return WSAEADDRINUSE;
    }
    bindings_[receiver] = {wanted, reuse, {}};
    if (bound) *bound = wanted;
    return 0;
}

void InProcessNetwork::unbind(Receiver* receiver) {
    bindings_.erase(receiver);
}

void InProcessNetwork::send(Receiver* from, uint32_t source, Endpoint to,
                            std::span<const uint8_t> bytes) {
    auto it = bindings_.find(from);
    if (it == bindings_.end()) return;
    Endpoint f = it->second.endpoint;
    if (f.address == 0) f.address = source;
    // Recorded before the faults apply, so a dropped datagram is listed too and a duplicated one
    // only once.
    sent_.push_back({f, to, bytes.size()});
    Pending p{f, to, {bytes.begin(), bytes.end()}};
    auto take = [&](std::string_view name) {
        auto fit = faults_.find(name);
        if (fit == faults_.end() || fit->second <= 0) return false;
        --fit->second;
        return true;
    };
    // Tested first, so a dropped datagram uses up no duplicate or delay count.
    if (take("drop")) return;
    const bool duplicate = take("duplicate");
    const sched::Nanos after = kTransit + (take("delay") ? delay_ : 0);
    if (duplicate) queue(p, after);
    queue(std::move(p), after);
}

void InProcessNetwork::queue(Pending p, sched::Nanos after) {
    // The sequence number keeps datagrams due at the same instant distinct and in sending order.
    pending_.emplace(std::make_pair(scheduler_.now() + after, seq_++), std::move(p));
    // A new datagram can be due before a delayed one already waiting, so the timer follows the
    // earliest entry.
    const sched::Nanos due = pending_.begin()->first.first;
    timer_.set(
        std::max<sched::Nanos>(0, due - scheduler_.now()), [this] { flush(); },
        sched::Level::Passive, 0, "network");
}

void InProcessNetwork::flush() {
    while (!pending_.empty() && pending_.begin()->first.first <= scheduler_.now()) {
        Pending p = std::move(pending_.begin()->second);
        // Erased before delivery, because a receiver may send from its handler and so change
        // pending_.
        pending_.erase(pending_.begin());
        deliver(p);
    }
    if (!pending_.empty())
        timer_.set(
            pending_.begin()->first.first - scheduler_.now(), [this] { flush(); },
            sched::Level::Passive, 0, "network");
}

void InProcessNetwork::deliver(const Pending& p) {
    const bool broadcast = p.to.address == subnetBroadcast();
    const uint32_t gateway = gatewayAddress();
    std::vector<Receiver*> targets;
    for (const auto& [r, b] : bindings_) {
        if (b.endpoint.port != p.to.port) continue;
        const uint32_t a = b.endpoint.address;
        // A broadcast reaches wildcard and subnet bindings on the port. The gateway's address
        // reaches only a receiver bound to exactly that address, never a wildcard one.
        if (broadcast ? (a == 0 || onSubnet(a))
                      : (a == p.to.address || (a == 0 && p.to.address != gateway)))
            targets.push_back(r);
    }
    // A receiver may close another's socket while it handles the datagram.
    for (Receiver* r : targets)
        if (bindings_.count(r)) r->deliver({p.from, p.bytes});
}

std::vector<BoundEndpoint> InProcessNetwork::endpoints() {
    std::vector<BoundEndpoint> out;
    for (const auto& [r, b] : bindings_)
        out.push_back({b.endpoint, b.owner.empty() ? int64_t(::getpid()) : 0, b.owner});
    return out;
}

bool InProcessNetwork::inject(std::string_view fault, int count, sched::Nanos delay) {
    if (fault != "drop" && fault != "delay" && fault != "duplicate") return false;
    // Replaces any count left over; each matching send uses up one.
    faults_[std::string(fault)] = count;
    if (fault == "delay") delay_ = delay;
    return true;
}

int InProcessNetwork::attachPeer(Endpoint at, std::string name, PeerHandler handler) {
    int error = 0;
    // The network owns its peers: they hold it without owning it.
    const std::shared_ptr<Network> self(std::shared_ptr<Network>{}, this);
    auto peer = Peer::attach(self, at, std::move(handler), scheduler_, &error);
    if (!peer) return error;
    // A non-empty owner makes endpoints() report process id 0 instead of this process's.
    bindings_[peer.get()].owner = name.empty() ? "peer" : std::move(name);
    peers_[peerKey(at)] = std::move(peer);
    return 0;
}

void InProcessNetwork::detachPeer(Endpoint at) {
    peers_.erase(peerKey(at));
}

}  // namespace net

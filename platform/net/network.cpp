/*
 * Keeps the process's one network under a mutex, making the loopback one when first asked for and
 * again after a null was set.
 */
#include "platform/net/network.h"

#include <mutex>

#include "platform/net/loopback_network.h"

namespace net {

namespace {
std::mutex mutex;
std::shared_ptr<Network> network;
}  // namespace

std::shared_ptr<Network> currentNetwork() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!network) network = makeLoopbackNetwork();
    return network;
}

void setNetwork(std::shared_ptr<Network> n) {
    std::lock_guard<std::mutex> lock(mutex);
    network = std::move(n);
}

}  // namespace net

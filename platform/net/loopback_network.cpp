/*
 * Carries the machine's datagrams between processes over UDP sockets on the host's loopback
 * addresses. bind opens a socket, enters it in an endpoint table shared through a file, and starts
 * a reader thread that posts what arrives to the binding's scheduler, where the receiver gets it.
 * send uses the bound socket and consults the table to reach a whole subnet. unbind and the
 * destructor both end in stop, which joins the reader before closing its descriptors. One mutex
 * guards the bindings of the process, and a lock file guards the table between processes.
 */
#include "platform/net/loopback_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/whole_file.h"
#include "platform/net/interfaces.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/program_image.h"

namespace net {

namespace fs = std::filesystem;

namespace {

constexpr int kWsaEaddrinuse = 10048;
constexpr int kWsaEaddrnotavail = 10049;
constexpr int kWsaEnobufs = 10055;
constexpr uint16_t kShift = 40000;
// More than the largest UDP payload over IPv4, 65507 bytes, so no datagram is cut short.
constexpr size_t kMaxReceive = 65536;

fs::path tableFile() {
    return win32::MachineEnv::current().path("network") / "endpoints";
}

// Holds the table's lock file while it lives.
class TableLock {
  public:
    TableLock() {
        std::error_code ec;
        fs::create_directories(tableFile().parent_path(), ec);
        fd_ = ::open((tableFile().string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Waits until the lock is free. flock belongs to the opened file, so two TableLocks
        // exclude each other within one process too, and taking a second one while holding the
        // first would block for good.
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~TableLock() {
        // Closing the descriptor gives up the lock.
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    int fd_ = -1;
};

bool alive(int64_t pid) {
    // Signal 0 only tests for the process. An error other than ESRCH, such as EPERM, means it
    // exists. Zero and negative numbers would address process groups, so they are refused first.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

std::vector<BoundEndpoint> readTableLocked() {
    std::vector<BoundEndpoint> out;
    std::ifstream in(tableFile());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string address, owner;
        unsigned port = 0;
        int64_t pid = 0;
        // A line that does not parse is skipped and the rest are still read.
        if (!(fields >> address >> port >> pid) || port > 65535) continue;
        // The owner is the rest of the line, so it may contain spaces; that is why it is written
        // last.
        std::getline(fields >> std::ws, owner);
        auto a = parseDotted(address);
        // Entries of processes that have ended are dropped here, so one that never unbound does
        // not linger.
        if (!a || !alive(pid)) continue;
        out.push_back({{*a, static_cast<uint16_t>(port)}, pid, owner});
    }
    return out;
}

void writeTableLocked(const std::vector<BoundEndpoint>& entries) {
    std::ostringstream out;
    for (const auto& e : entries)
        out << dotted(e.endpoint.address) << " " << e.endpoint.port << " " << e.process << " "
            << e.owner << "\n";
    base::writeWholeFile(tableFile(), out.str());
}

std::string processName() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

sockaddr_in hostAddress(Endpoint e) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(hostPortOf(e.port));
    a.sin_addr.s_addr = htonl(e.address);
    return a;
}

// Shared by the map, the reader thread and each posted task, so it outlives unbind until the last
// of them is done. The receiver and scheduler are plain pointers and must stay valid while bound.
struct Binding {
    Receiver* receiver = nullptr;
    sched::Scheduler* scheduler = nullptr;
    Endpoint endpoint;  // as the machine sees it; the address never 0
    int fd = -1;
    // stop writes to the second end to wake the reader, which polls the first.
    int wake[2] = {-1, -1};
    std::thread reader;
    bool alive = true;  // touched on the scheduler's tasks only
};

void readLoop(std::shared_ptr<Binding> b) {
    std::vector<uint8_t> buffer(kMaxReceive);
    for (;;) {
        pollfd fds[2] = {{b->fd, POLLIN, 0}, {b->wake[0], POLLIN, 0}};
        // Waits without a timeout, so a quiet socket is left only through the wake pipe.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before the socket, so a stop is not held up by datagrams still waiting.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // Does not block even if the readiness has passed; a blocked read here would never notice
        // the wake pipe.
        const ssize_t n = ::recvfrom(b->fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) continue;
        Datagram d{{ntohl(from.sin_addr.s_addr), machinePortOf(ntohs(from.sin_port))},
                   {buffer.begin(), buffer.begin() + n}};
        // The receiver runs on its scheduler, not on this thread. alive is looked at when the task
        // runs, so a datagram posted before an unbind is dropped instead of reaching a receiver
        // that may be gone.
        b->scheduler->post(
            [b, d = std::move(d)]() mutable {
                if (b->alive) b->receiver->deliver(std::move(d));
            },
            {"network reader"});
    }
}

class LoopbackNetwork : public Network {
  public:
    ~LoopbackNetwork() override {
        std::map<Receiver*, std::shared_ptr<Binding>> left;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Emptied under the lock and stopped outside it, as stop waits for threads and for the
            // table's lock.
            left.swap(bindings_);
        }
        for (auto& [r, b] : left) stop(*b);
    }

    int bind(Endpoint wanted, bool reuse, Receiver* receiver, sched::Scheduler& scheduler,
             Endpoint* bound) override {
        // Address 0 takes the first interface's table address, whether or not its lease is held.
        if (wanted.address == 0) {
            auto all = readInterfaces();
            if (all.empty()) return kWsaEaddrnotavail;
            wanted.address = all.front().address;
        }
        auto b = std::make_shared<Binding>();
        b->receiver = receiver;
        b->scheduler = &scheduler;
        int error = open(*b, wanted, reuse);
        if (error) return error;
        // Made before the table is touched, so a failure leaves no entry behind and has just the
        // socket to close.
        if (::pipe2(b->wake, O_CLOEXEC) != 0) {
            ::close(b->fd);
            return kWsaEnobufs;
        }
        {
            TableLock lock;
            auto table = readTableLocked();
            table.push_back({b->endpoint, win32::machineProcessId(), processName()});
            writeTableLocked(table);
        }
        // The thread gets its own shared pointer to the binding.
        b->reader = std::thread(readLoop, b);
        if (bound) *bound = b->endpoint;
        std::lock_guard<std::mutex> lock(mutex_);
        bindings_[receiver] = b;
        return 0;
    }

    void unbind(Receiver* receiver) override {
        std::shared_ptr<Binding> b;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = bindings_.find(receiver);
            if (it == bindings_.end()) return;
            b = it->second;
            bindings_.erase(it);
        }
        // Called after the mutex is released, since it joins the reader.
        stop(*b);
    }

    void send(Receiver* from, uint32_t, Endpoint to, std::span<const uint8_t> bytes) override {
        std::shared_ptr<Binding> b;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = bindings_.find(from);
            if (it == bindings_.end()) return;
            b = it->second;
        }
        std::vector<Endpoint> targets;
        // A subnet broadcast becomes one datagram for each bound endpoint on that port: .255 port
        // 68 with .50 and .100 bound there sends two. The sender's own endpoint is included if it
        // matches.
        if (to.address == subnetBroadcast()) {
            for (const auto& e : readEndpointTable())
                if (e.endpoint.port == to.port && onSubnet(e.endpoint.address))
                    targets.push_back(e.endpoint);
        } else {
            targets.push_back(to);
        }
        for (const Endpoint& t : targets) {
            // The result of the send is ignored, so a datagram that cannot go out is lost without
            // notice, as UDP allows.
            const sockaddr_in a = hostAddress(t);
            ::sendto(b->fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                     reinterpret_cast<const sockaddr*>(&a), sizeof a);
        }
    }

    std::vector<BoundEndpoint> endpoints() override { return readEndpointTable(); }

  private:
    static int open(Binding& b, Endpoint wanted, bool reuse) {
        // Only a port picked by the host can lead to another try; other failures return at once.
        for (int tries = 0; tries < 64; ++tries) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return kWsaEnobufs;
            const int on = 1;
            // Takes effect only if set before bind.
            if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            const sockaddr_in a = hostAddress(wanted);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                // Saved first, because close may change errno.
                const int e = errno;
                ::close(fd);
                return e == EADDRINUSE ? kWsaEaddrinuse : kWsaEaddrnotavail;
            }
            sockaddr_in got{};
            socklen_t length = sizeof got;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&got), &length);
            const uint16_t hostPort = ntohs(got.sin_port);
            // A picked port that would read back as a shifted one is not used.
            if (wanted.port == 0 && hostPort >= kShift && hostPort < kShift + 1024) {
                ::close(fd);
                // For example, a picked 40067 would be reported as machine port 67.
                continue;
            }
            b.fd = fd;
            b.endpoint = {wanted.address, machinePortOf(hostPort)};
            return 0;
        }
        return kWsaEnobufs;
    }

    void stop(Binding& b) {
        // Cleared first, so tasks already posted find it false and deliver nothing.
        b.alive = false;
        if (b.wake[1] >= 0) {
            const char c = 0;
            [[maybe_unused]] auto n = ::write(b.wake[1], &c, 1);
        }
        // The descriptors are closed only after the join; closed earlier, their numbers could be
        // reused while the reader still polls them.
        if (b.reader.joinable()) b.reader.join();
        for (int fd : {b.fd, b.wake[0], b.wake[1]})
            if (fd >= 0) ::close(fd);
        TableLock lock;
        auto table = readTableLocked();
        // The process is compared too, as with reuse another process may have the same endpoint.
        std::erase_if(table, [&](const BoundEndpoint& e) {
            return e.endpoint == b.endpoint && e.process == win32::machineProcessId();
        });
        writeTableLocked(table);
    }

    std::mutex mutex_;
    std::map<Receiver*, std::shared_ptr<Binding>> bindings_;
};

}  // namespace

// Moves ports 1 to 1023, which Linux normally keeps for privileged processes: 67 becomes 40067 and
// 1024 stays. 0 stays 0, so the host still picks a port.
uint16_t hostPortOf(uint16_t machinePort) {
    return machinePort != 0 && machinePort < 1024 ? static_cast<uint16_t>(machinePort + kShift)
                                                  : machinePort;
}

// The inverse, used on ports read from sockets: 40067 becomes 67.
uint16_t machinePortOf(uint16_t hostPort) {
    return hostPort >= kShift && hostPort < kShift + 1024 ? static_cast<uint16_t>(hostPort - kShift)
                                                          : hostPort;
}

std::vector<BoundEndpoint> readEndpointTable() {
    TableLock lock;
    auto table = readTableLocked();
    // Written back so that the entries of ended processes leave the file as well.
    writeTableLocked(table);
    return table;
}

std::shared_ptr<Network> makeLoopbackNetwork() {
    return std::make_shared<LoopbackNetwork>();
}

}  // namespace net

// The socket calls over the machine's network: everything a program can
// get wrong is refused here, before a datagram reaches the network.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/net/interfaces.h"
#include "platform/net/net_testing.h"
#include "platform/net/network.h"
#include "platform/net/winsock.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/last_error.h"

namespace net {

namespace {

// One socket, shared between the table and the calls using it: lookup() hands out another shared
// pointer, so a socket closed while recvfrom waits on it lives until that call has returned.
struct SocketState : Receiver {
    SOCKET token = 0;
    bool reuse = false, broadcast = false;
    bool bound = false;
    Endpoint local;
    bool nonBlocking = false;
    HWND window = nullptr;
    UINT message = 0;
    long events = 0;
    bool noticePending = false;
    bool closed = false;
    std::deque<Datagram> queue;
    sched::Event readable{sched::Event::Kind::Manual};
    std::shared_ptr<Network> network;

    void deliver(Datagram d) override;
    void notifyIfWaiting();
};

struct Failure {
    bool on = false;
    int error = 0;
};

struct State {
    std::mutex mutex;
    int startups = 0;
    std::map<SOCKET, std::shared_ptr<SocketState>> sockets;
    SOCKET next = 0x104;
    std::map<std::string, Failure, std::less<>> failures;
    WindowPoster poster = nullptr;
};

State& state() {
    static State s;
    return s;
}

int fail(int error) {
    win32::SetLastError(static_cast<win32::DWORD>(error));
    return SOCKET_ERROR;
}

SOCKET failSocket(int error) {
    fail(error);
    return INVALID_SOCKET;
}

// The knob of a call, or 0.
int injected(std::string_view call) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.failures.find(call);
    return it != s.failures.end() && it->second.on ? it->second.error : 0;
}

bool started() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.startups > 0;
}

// The open socket, or null with the call's error set.
std::shared_ptr<SocketState> lookup(SOCKET token) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.startups == 0) {
        win32::SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    auto it = s.sockets.find(token);
    if (it == s.sockets.end()) {
        win32::SetLastError(WSAENOTSOCK);
        return nullptr;
    }
    return it->second;
}

// Posts one notice at a time. Three datagrams arriving in a row make one post; each recvfrom then
// clears noticePending and calls this again, so a program that reads once per message gets three
// messages in all.
void SocketState::notifyIfWaiting() {
    if (!(events & FD_READ) || noticePending || queue.empty() || !window) return;
    WindowPoster poster = state().poster;
    if (!poster) return;
    noticePending = true;
    poster(window, message, token, static_cast<intptr_t>(WSAMAKESELECTREPLY(FD_READ, 0)));
}

void SocketState::deliver(Datagram d) {
    if (closed) return;
    queue.push_back(std::move(d));
    readable.set();
    notifyIfWaiting();
}

// Callers take the socket out of the table and let go of the mutex first, so no new call can find
// it and the network's unbind() does not run under the lock. The closed mark comes before the
// unbind, which makes deliver() drop a late datagram.
void close(SocketState& s) {
    if (s.closed) return;
    s.closed = true;
    s.events = 0;
    if (s.bound && s.network) s.network->unbind(&s);
    s.readable.set();  // a blocked recvfrom returns
}

bool readSockaddr(const sockaddr* address, int length, Endpoint& out, int& error) {
    if (!address || length < static_cast<int>(sizeof(sockaddr_in))) {
        error = WSAEFAULT;
        return false;
    }
    sockaddr_in in;
    std::memcpy(&in, address, sizeof in);
    if (in.sin_family != AF_INET) {
        error = WSAEAFNOSUPPORT;
        return false;
    }
    out.address = ntohl(in.sin_addr.s_addr);
    out.port = ntohs(in.sin_port);
    return true;
}

// Writes nothing without an address or room for one, which lets recvfrom pass on a null from.
void writeSockaddr(const Endpoint& e, sockaddr* address, int* length) {
    if (!address || !length || *length < static_cast<int>(sizeof(sockaddr_in))) return;
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(e.port);
    out.sin_addr.s_addr = htonl(e.address);
    std::memcpy(address, &out, sizeof out);
    *length = sizeof out;
}

// The network is fixed here: a later setNetwork() does not move a bound socket, which goes on
// sending through, and unbinds from, the one it was bound on. A failed bind leaves bound false, so
// the program may try again.
int bindTo(SocketState& s, Endpoint wanted) {
    s.network = currentNetwork();
    Endpoint bound;
    if (int e = s.network->bind(wanted, s.reuse, &s, sched::Scheduler::current(), &bound)) return e;
    s.bound = true;
    s.local = bound;
    return 0;
}

}  // namespace

void setWindowPoster(WindowPoster poster) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.poster = poster;
}

int WSAStartup(WORD versionRequested, WSADATA* data) {
    if (int e = injected("WSAStartup")) return e;
    if (!data) return WSAEFAULT;
    // The major version is the low byte and the minor the high one: 0x0101 is 1.1 and passes,
    // 0x0001 is 1.0 and is refused, 0x0202 is 2.2 and passes but is answered with 1.1.
    const unsigned major = versionRequested & 0xFF, minor = versionRequested >> 8;
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    std::memset(data, 0, sizeof *data);
    data->wVersion = MAKEWORD(1, 1);
    data->wHighVersion = MAKEWORD(1, 1);
    std::strcpy(data->szDescription, "Windows Sockets 1.1 datagrams");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 256;
    data->iMaxUdpDg = kMaxDatagram;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.startups;
    return 0;
}

// Startups are counted, and the cleanup that brings the count to 0 closes what is still open:
// after two startups, the first cleanup leaves the sockets working.
int WSACleanup() {
    std::map<SOCKET, std::shared_ptr<SocketState>> closing;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.startups == 0) return fail(WSANOTINITIALISED);
        if (--s.startups == 0) closing.swap(s.sockets);
    }
    for (auto& [token, socket] : closing) close(*socket);
    return 0;
}

int WSAGetLastError() {
    return static_cast<int>(win32::GetLastError());
}
void WSASetLastError(int error) {
    win32::SetLastError(static_cast<win32::DWORD>(error));
}

SOCKET socket(int af, int type, int protocol) {
    if (!started()) return failSocket(WSANOTINITIALISED);
    if (int e = injected("socket")) return failSocket(e);
    if (af != AF_INET) return failSocket(WSAEAFNOSUPPORT);
    if (type != SOCK_DGRAM) return failSocket(WSAESOCKTNOSUPPORT);
    if (protocol != 0 && protocol != IPPROTO_UDP) return failSocket(WSAEPROTONOSUPPORT);
    auto& s = state();
    // started() and injected() lock this same mutex, which is not recursive, so both have to be
    // called before it is taken.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sockets.size() >= 256) return failSocket(WSAENOBUFS);
    auto socket = std::make_shared<SocketState>();
    // Tokens run 0x104, 0x108, 0x10C. Closing a socket does not put its token back in use, so a
    // stale one answers WSAENOTSOCK instead of reaching a newer socket.
    socket->token = s.next;
    s.next += 4;
    s.sockets[socket->token] = socket;
    return socket->token;
}

// SO_REUSEADDR counts only when set before the socket is bound, since bindTo() passes it on once;
// SO_BROADCAST is looked at in each sendto.
int setsockopt(SOCKET token, int level, int name, const char* value, int length) {
    auto s = lookup(token);
    if (!s) return SOCKET_ERROR;
    if (int e = injected("setsockopt")) return fail(e);
    if (level != SOL_SOCKET || (name != SO_REUSEADDR && name != SO_BROADCAST))
        return fail(WSAENOPROTOOPT);
    if (!value || length < 1) return fail(WSAEFAULT);
    // A BOOL option: any non-zero byte of the value turns it on.
    bool on = false;
    for (int i = 0; i < length && i < 4; ++i) on = on || value[i] != 0;
    (name == SO_REUSEADDR ? s->reuse : s->broadcast) = on;
    return 0;
}

int bind(SOCKET token, const sockaddr* address, int length) {
    auto s = lookup(token);
    if (!s) return SOCKET_ERROR;
    if (int e = injected("bind")) return fail(e);
    Endpoint wanted;
    int error = 0;
    if (!readSockaddr(address, length, wanted, error)) return fail(error);
    if (s->bound) return fail(WSAEINVAL);
    if (wanted.address != INADDR_ANY && !isMachineAddress(wanted.address))
        return fail(WSAEADDRNOTAVAIL);
    if (int e = bindTo(*s, wanted)) return fail(e);
    return 0;
}

int sendto(SOCKET token, const char* buffer, int length, int flags, const sockaddr* to,
           int toLength) {
    auto s = lookup(token);
    if (!s) return SOCKET_ERROR;
    if (int e = injected("sendto")) return fail(e);
    if (flags & ~MSG_DONTROUTE) return fail(WSAEINVAL);
    Endpoint dest;
    int error = 0;
    if (!readSockaddr(to, toLength, dest, error)) return fail(error);
    if (length < 0 || (length > 0 && !buffer)) return fail(WSAEFAULT);
    if (length > kMaxDatagram) return fail(WSAEMSGSIZE);
    if (isBroadcast(dest.address)) {
        if (!s->broadcast) return fail(WSAEACCES);
        // An address that isBroadcast() accepts goes out as the subnet's own broadcast, the form
        // the network's send() spreads to the endpoints at the port.
        dest.address = subnetBroadcast();
    } else if (!onSubnet(dest.address)) {
        return fail(WSAENETUNREACH);
    }
    const auto source = sourceAddress();
    if (!source) return fail(WSAENETUNREACH);
    // An unbound socket gets a picked port on its first send, after the checks above, so a send
    // they refuse leaves it unbound. From then on recvfrom can wait for answers instead of failing
    // with WSAEINVAL.
    if (!s->bound)
        if (int e = bindTo(*s, {INADDR_ANY, 0})) return fail(e);
    s->network->send(s.get(), *source, dest,
                     {reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(length)});
    return length;
}

int recvfrom(SOCKET token, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
    auto s = lookup(token);
    if (!s) return SOCKET_ERROR;
    if (!s->bound) return fail(WSAEINVAL);
    if (flags != 0 || length < 0 || (length > 0 && !buffer))
        return fail(flags ? WSAEINVAL : WSAEFAULT);
    if (from && (!fromLength || *fromLength < static_cast<int>(sizeof(sockaddr_in))))
        return fail(WSAEFAULT);
    // The queue is looked at again after each wait: with two tasks waiting, one datagram can wake
    // both, and the one that finds the queue empty clears the event and waits again.
    while (s->queue.empty()) {
        if (s->nonBlocking) return fail(WSAEWOULDBLOCK);
        s->readable.reset();
        s->readable.wait();
        if (s->closed) return fail(WSAENOTSOCK);
    }
    Datagram d = std::move(s->queue.front());
    s->queue.pop_front();
    if (s->queue.empty()) s->readable.reset();
    // A datagram longer than the buffer is cut: 100 bytes into a buffer of 60 copies 60, loses the
    // other 40 and fails with WSAEMSGSIZE. That error comes last, so the sender's address is
    // filled in and the next notice posted all the same.
    const size_t n = std::min(d.bytes.size(), static_cast<size_t>(length));
    if (n) std::memcpy(buffer, d.bytes.data(), n);
    writeSockaddr(d.from, from, fromLength);
    s->noticePending = false;
    s->notifyIfWaiting();
    if (d.bytes.size() > n) return fail(WSAEMSGSIZE);
    return static_cast<int>(n);
}

int closesocket(SOCKET token) {
    std::shared_ptr<SocketState> s;
    {
        auto& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        if (st.startups == 0) return fail(WSANOTINITIALISED);
        auto it = st.sockets.find(token);
        if (it == st.sockets.end()) return fail(WSAENOTSOCK);
        s = it->second;
        // Gone from the table before it is closed, so a second closesocket gets WSAENOTSOCK; s
        // keeps the object alive for close().
        st.sockets.erase(it);
    }
    close(*s);
    return 0;
}

int getsockname(SOCKET token, sockaddr* name, int* length) {
    auto s = lookup(token);
    if (!s) return SOCKET_ERROR;
    if (!name || !length || *length < static_cast<int>(sizeof(sockaddr_in))) return fail(WSAEFAULT);
    if (!s->bound) return fail(WSAEINVAL);
    writeSockaddr(s->local, name, length);
    return 0;
}

// Events of 0 end the notices but still leave the socket non-blocking, and no call here turns that
// back. Clearing noticePending lets datagrams already queued be announced at once to the window
// given.
int WSAAsyncSelect(SOCKET token, HWND window, UINT message, long events) {
    auto s = lookup(token);
    if (!s) return SOCKET_ERROR;
    if (events & ~FD_READ) return fail(WSAEINVAL);
    if (events && (!window || !state().poster)) return fail(WSAEINVAL);
    s->nonBlocking = true;
    s->window = window;
    s->message = message;
    s->events = events;
    s->noticePending = false;
    s->notifyIfWaiting();
    return 0;
}

// Swaps whatever the host's own byte order is, which suits a little-endian one: port 192, 0x00C0,
// becomes 0xC000.
u_short htons(u_short v) {
    return static_cast<u_short>((v >> 8) | (v << 8));
}
u_short ntohs(u_short v) {
    return htons(v);
}
u_long htonl(u_long v) {
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
u_long ntohl(u_long v) {
    return htonl(v);
}

u_long inet_addr(const char* text) {
    if (!text) return INADDR_NONE;
    auto a = parseDotted(text);
    return a ? htonl(*a) : INADDR_NONE;
}

// The text is the calling task's own, as a thread's is on the real system:
// two tasks on the one driving thread do not overwrite each other's.
char* inet_ntoa(in_addr address) {
    static_assert(sched::Scheduler::kAddressTextSlot + 2 <= sched::Scheduler::kTaskLocalSlots);
    char* text =
        reinterpret_cast<char*>(&sched::Scheduler::taskLocal(sched::Scheduler::kAddressTextSlot));
    const std::string t = dotted(ntohl(address.s_addr));
    std::memcpy(text, t.c_str(), std::min<size_t>(t.size() + 1, 16));
    return text;
}

namespace testing {

bool failCall(std::string_view call, int error) {
    static constexpr std::string_view kCalls[] = {"WSAStartup", "socket", "setsockopt", "bind",
                                                  "sendto"};
    bool known = false;
    for (auto c : kCalls) known = known || c == call;
    if (!known) return false;
    // An error of 0 has to become a real one, since injected() answers 0 for a call that is not to
    // fail.
    if (!error) error = call == "WSAStartup" ? WSASYSNOTREADY : WSAENOBUFS;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failures[std::string(call)] = {true, error};
    return true;
}

void clearFailures() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failures.clear();
}

// Drops the count to 0 however many startups were made. The window poster stays installed, and
// tokens go on from where they were.
void resetSockets() {
    std::map<SOCKET, std::shared_ptr<SocketState>> closing;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.startups = 0;
        closing.swap(s.sockets);
        s.failures.clear();
    }
    for (auto& [token, socket] : closing) close(*socket);
}

int openSockets() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.sockets.size());
}

}  // namespace testing
}  // namespace net

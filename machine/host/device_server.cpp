#include "machine/host/device_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>
#include <vector>

#include "machine/host/frame_reader.h"
#include "platform/win32/errors.h"
#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"

namespace machine {

namespace host = win32::host;
using sched::Scheduler;

namespace {
// Connections taken at one wake, so that a flood does not starve the rest.
constexpr int kAcceptsAtOnce = 64;
// Out of descriptors: how long the listener rests before it accepts again.
constexpr sched::Nanos kAcceptPause = sched::ms(100);
}  // namespace

struct Connection : std::enable_shared_from_this<Connection> {
    host::Fd fd;
    Scheduler::WatchId watch = 0;
    FrameReader reader;
    sched::Timer stall;
    sched::Timer idle;
    sched::Nanos idleSince = 0;  // the connection's start or its last reply
    uint32_t handle = 0;         // the open device
    // The request being served; kept, so that its buffers serve the next.
    host::Request request;
    // How much of the kept request's out may not be zero: the reply's bytes
    // before its zero tail, as it went out.
    size_t outDirty = host::kUnknownDirty;
    bool busy = false;    // a task serves its request
    bool paused = false;  // its watch, while busy, as more came meanwhile
    bool ended = false;
};

struct DeviceServer::State : std::enable_shared_from_this<State> {
    Scheduler* sched;
    DeviceControl* control;
    DeviceServerLimits limits;
    Handlers handlers;
    win32::host::Listener listener;
    Scheduler::WatchId listenWatch = 0;
    sched::Timer acceptPause;
    std::vector<std::shared_ptr<Connection>> open;
    std::vector<uint8_t> scratch = std::vector<uint8_t>(64 * 1024);  // what one read takes in
    bool closing = false;
    std::atomic<uint64_t> dropped{0}, refused{0}, letGo{0}, served{0};
    std::atomic<size_t> openCount{0};

    void acceptReady();
    void readReady(Connection& c);
    bool makeRoom();
    void add(host::Fd fd);
    void armIdle(Connection& c, sched::Nanos due);
    void idleOver(Connection& c);
    void letGoOf(Connection& c);
    void armStall(Connection& c);
    void serveOne(const std::shared_ptr<Connection>& c);
    bool writeReply(Connection& c, const host::Reply& reply);
    void afterReply(const std::shared_ptr<Connection>& c, bool written);
    void end(Connection& c);
    void release(Connection& c);
    void closeAll();
};

namespace {

struct Outcome {
    bool drop = false;  // the request breaks the protocol
    host::Reply reply;
};

Outcome serveRequest(DeviceControl& control, Connection& c, host::Request& q) {
    Outcome o;
    o.reply.op = q.op;
    switch (q.op) {
        case host::Op::Open: {
            if (c.handle) {
                o.drop = true;
                break;
            }
            const IoResult r = control.open(*q.name, &c.handle);
            o.reply.error = r.ok ? 0 : win32::LONG(r.error);
            break;
        }
        case host::Op::Control: {
            if (!c.handle) {
                o.drop = true;
                break;
            }
            o.reply.out = std::move(q.out);
            const IoResult r = control.ioctl(c.handle, q.code, q.in, o.reply.out);
            o.reply.error = r.ok ? 0 : win32::LONG(r.error);
            o.reply.returned = r.bytesReturned;
            break;
        }
        case host::Op::Define:
            o.reply.error = control.defineDosDevice(q.flags, *q.name, q.target);
            break;
        case host::Op::Query:
            o.reply.error = control.queryDosDevice(q.name, o.reply.names);
            if (o.reply.names.size() > host::kMaxNames) o.reply.names.resize(host::kMaxNames);
            break;
        case host::Op::Stop:
        case host::Op::Power:
            break;  // answered by the caller
    }
    return o;
}

}  // namespace

void DeviceServer::State::acceptReady() {
    for (int i = 0; i < kAcceptsAtOnce && !closing; ++i) {
        host::Fd fd(
            ::accept4(listener.socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: give the connections time to end.
                sched->setWatchEvents(listenWatch, 0);
                acceptPause.set(
                    kAcceptPause,
                    [self = weak_from_this()] {
                        if (auto s = self.lock(); s && !s->closing)
                            s->sched->setWatchEvents(s->listenWatch, Scheduler::kReadable);
                    },
                    sched::Level::Passive, 0, "accept pause");
            }
            return;
        }
        if (!host::peerIsOwner(fd.get())) {
            ++dropped;
            continue;
        }
        if (open.size() >= limits.connections && !makeRoom()) {
            // Closed here and now: the tool hears it at once.
            ++refused;
            (void)host::writeWithoutWaiting(fd.get(), host::noticeFrame(host::Notice::Busy));
            continue;
        }
        add(std::move(fd));
    }
}

// Lets the longest idle connection go; false when every one is being served.
bool DeviceServer::State::makeRoom() {
    Connection* longest = nullptr;
    for (const auto& c : open)
        if (!c->busy && !c->ended && (!longest || c->idleSince < longest->idleSince))
            longest = c.get();
    if (!longest) return false;
    letGoOf(*longest);
    return true;
}

void DeviceServer::State::add(host::Fd fd) {
    auto c = std::make_shared<Connection>();
    c->fd = std::move(fd);
    Connection* raw = c.get();
    c->watch = sched->watch(raw->fd.get(), Scheduler::kReadable,
                            [this, raw](uint32_t) { readReady(*raw); });
    c->idleSince = sched->now();
    armIdle(*c, limits.idle);
    open.push_back(std::move(c));
    openCount = open.size();
}

// One timer per connection, set again only when it falls due: a request
// costs the idle watch no more than the time it was answered.
void DeviceServer::State::armIdle(Connection& c, sched::Nanos due) {
    c.idle.set(
        due,
        [self = weak_from_this(), weak = c.weak_from_this()] {
            auto s = self.lock();
            auto c = weak.lock();
            if (s && c && !c->ended) s->idleOver(*c);
        },
        sched::Level::Passive, 0, "idle connection");
}

void DeviceServer::State::idleOver(Connection& c) {
    const sched::Nanos idleFor = sched->now() - c.idleSince;
    if (c.busy || idleFor < limits.idle)
        return armIdle(c, c.busy ? limits.idle : limits.idle - idleFor);
    letGoOf(c);
}

// The tool hears why, so that it connects again for its next request.
void DeviceServer::State::letGoOf(Connection& c) {
    ++letGo;
    (void)host::writeWithoutWaiting(c.fd.get(), host::noticeFrame(host::Notice::Idle));
    end(c);
}

void DeviceServer::State::armStall(Connection& c) {
    if (c.stall.pending()) return;
    c.stall.set(
        limits.frameStall,
        [self = weak_from_this(), weak = c.weak_from_this()] {
            auto s = self.lock();
            auto c = weak.lock();
            if (!s || !c || c->ended || c->busy || !c->reader.inFrame()) return;
            ++s->dropped;
            s->end(*c);
        },
        sched::Level::Passive, 0, "frame stall");
}

void DeviceServer::State::readReady(Connection& c) {
    if (c.ended) return;
    if (c.busy) {
        // More came while the request is served: the watch rests until the
        // reply, so that the wait does not spin. Only then, as a tool sends
        // its next request after the reply.
        c.paused = true;
        sched->setWatchEvents(c.watch, 0);
        return;
    }
    switch (c.reader.readAvailable(c.fd.get(), scratch)) {
        case FrameReader::Status::More:
            if (c.reader.inFrame()) armStall(c);
            return;
        case FrameReader::Status::Closed:
        case FrameReader::Status::Failed:
            end(c);
            return;
        case FrameReader::Status::Malformed:
            ++dropped;
            end(c);
            return;
        case FrameReader::Status::Frame:
            break;
    }
    c.stall.cancel();
    const bool decoded = host::decodeRequest(c.reader.body(), c.request,
                                             std::exchange(c.outDirty, host::kUnknownDirty));
    c.reader.next();
    if (!decoded) {
        ++dropped;
        end(c);
        return;
    }
    c.busy = true;
    sched->spawn([self = shared_from_this(), c = c.shared_from_this()] { self->serveOne(c); },
                 {"tool requests", sched::Level::Passive});
}

void DeviceServer::State::serveOne(const std::shared_ptr<Connection>& c) {
    if (closing || c->ended) return afterReply(c, false);
    host::Request& q = c->request;
    if (q.op == host::Op::Stop) {
        host::Reply reply;
        reply.op = host::Op::Stop;
        if (handlers.stop) Scheduler::outside([&] { reply.report = handlers.stop(); });
        const bool written = writeReply(*c, reply);
        if (handlers.stopped) handlers.stopped();
        return afterReply(c, written);
    }
    if (q.op == host::Op::Power) {
        host::Reply reply;
        reply.op = host::Op::Power;
        if (handlers.power)
            reply.report = handlers.power(q.sleep);
        else
            reply.error = win32::ERROR_NOT_SUPPORTED;
        const bool written = writeReply(*c, reply);
        if (written) ++served;
        return afterReply(c, written);
    }
    Outcome o = serveRequest(*control, *c, q);
    if (o.drop) {
        ++dropped;
        return afterReply(c, false);
    }
    const bool written = writeReply(*c, o.reply);
    if (written) ++served;
    if (o.reply.op == host::Op::Control) q.out = std::move(o.reply.out);
    afterReply(c, written);
}

// What the socket takes at once, the rest as the tool reads it: a tool slow
// to read holds up nobody else, and one that stops reading is dropped.
bool DeviceServer::State::writeReply(Connection& c, const host::Reply& reply) {
    // A Control reply goes out from where its buffer lies; the others are
    // small and made whole first.
    std::array<uint8_t, host::kControlReplyHead> head;
    std::vector<uint8_t> whole;
    std::array<std::span<const uint8_t>, 2> parts;
    if (reply.op == host::Op::Control && reply.out.size() <= host::kMaxBuffer) {
        const size_t sent = host::bytesBeforeZeroTail(reply.out);
        c.outDirty = sent;
        head = host::controlReplyHead(reply.error, reply.returned, reply.out.size(), sent);
        parts = {head, std::span(reply.out).first(sent)};
    } else {
        whole = host::encodeReplyFrame(reply);
        parts = {whole, {}};
    }
    const size_t total = parts[0].size() + parts[1].size();
    size_t sent = host::writePartsWithoutWaiting(c.fd.get(), parts, 0);
    while (sent < total) {
        if (closing || c.ended ||
            !Scheduler::waitIo(c.fd.get(), Scheduler::kWritable, limits.frameStall))
            return false;
        const size_t n = host::writePartsWithoutWaiting(c.fd.get(), parts, sent);
        if (n == 0) {
            // Writable and still nothing taken: the peer is gone.
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(c.fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error)
                return false;
        }
        sent += n;
    }
    return true;
}

void DeviceServer::State::afterReply(const std::shared_ptr<Connection>& c, bool written) {
    c->busy = false;
    c->idleSince = sched->now();
    if (!written || closing || c->ended) return end(*c);
    if (std::exchange(c->paused, false)) sched->setWatchEvents(c->watch, Scheduler::kReadable);
    // The next frame came with the last: the socket will not tell of it.
    if (c->reader.holdsMore()) readReady(*c);
}

// The connection's end: the peer hears it now; the device it had open is
// closed from a task, once no request of it is being served.
void DeviceServer::State::end(Connection& c) {
    if (!c.ended) {
        c.ended = true;
        sched->unwatch(c.watch);
        c.watch = 0;
        c.stall.cancel();
        c.idle.cancel();
        ::shutdown(c.fd.get(), SHUT_RDWR);
    }
    if (c.busy) return;
    release(c);
}

void DeviceServer::State::release(Connection& c) {
    const auto self = c.shared_from_this();
    auto it = std::find(open.begin(), open.end(), self);
    if (it == open.end()) return;
    open.erase(it);
    openCount = open.size();
    if (const uint32_t handle = std::exchange(c.handle, 0); handle && !closing) {
        if (Scheduler::inTask())
            control->close(handle);
        else
            sched->spawn([s = shared_from_this(), handle] { s->control->close(handle); },
                         {"tool hangs up", sched::Level::Passive});
    }
}

void DeviceServer::State::closeAll() {
    if (closing) return;
    closing = true;
    if (listenWatch) sched->unwatch(listenWatch);
    listenWatch = 0;
    acceptPause.cancel();
    for (auto& c : std::vector(open)) {
        c->ended = true;
        sched->unwatch(c->watch);
        c->watch = 0;
        c->stall.cancel();
        c->idle.cancel();
        ::shutdown(c->fd.get(), SHUT_RDWR);
    }
    open.clear();
    openCount = 0;
    if (!listener.path.empty()) ::unlink(listener.path.c_str());
    listener = host::Listener{};
}

DeviceServer::DeviceServer(Scheduler& scheduler, DeviceControl& control, DeviceServerLimits limits)
    : state_(std::make_shared<State>()) {
    state_->sched = &scheduler;
    state_->control = &control;
    state_->limits = limits;
}

DeviceServer::~DeviceServer() {
    close();
}

uint64_t DeviceServer::dropped() const {
    return state_->dropped.load();
}
uint64_t DeviceServer::refused() const {
    return state_->refused.load();
}
uint64_t DeviceServer::letGo() const {
    return state_->letGo.load();
}
uint64_t DeviceServer::served() const {
    return state_->served.load();
}
size_t DeviceServer::connections() const {
    return state_->openCount.load();
}

void DeviceServer::serve(host::Listener listener, Handlers handlers) {
    State& s = *state_;
    s.listener = std::move(listener);
    s.handlers = std::move(handlers);
    const int fd = s.listener.socket.get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    s.listenWatch = s.sched->watch(fd, Scheduler::kReadable, [&s](uint32_t) { s.acceptReady(); });
}

void DeviceServer::close() {
    state_->closeAll();
}

}  // namespace machine

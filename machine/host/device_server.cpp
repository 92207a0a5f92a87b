#include "machine/host/device_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>

#include "platform/win32/errors.h"
#include "platform/win32/host_protocol.h"

namespace machine {

namespace host = win32::host;

namespace {
// Frames a connection may have waiting: a tool sends one at a time.
constexpr size_t kMaxQueued = 4;
}  // namespace

struct DeviceServer::Shared {
    DeviceControl* control;
    std::atomic<bool> closing{false};
    std::atomic<uint64_t> dropped{0}, served{0};
};

// A request read, or the end of the connection.
struct DeviceServer::Queued {
    std::optional<host::Request> request;
};

struct DeviceServer::Connection {
    host::Fd fd;
    std::thread thread;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Queued> queue;
    bool serving = false;  // a task serves the queue
    // Touched by the serving task only.
    uint32_t handle = 0;  // the open device
    bool broken = false;  // dropped: what is still queued goes unanswered
};

namespace {

struct Outcome {
    bool drop = false;  // the request breaks the protocol
    host::Reply reply;
};

template <class Connection>
Outcome serveRequest(DeviceControl& control, Connection& c, host::Request q) {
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
            o.drop = true;  // answered on the connection's thread
            break;
    }
    return o;
}

// Writes a reply from the serving task: what the socket takes at once, the
// rest outside the CPU, so that a tool slow to read holds up nobody else.
bool writeReply(int fd, const host::Reply& reply) {
    const std::vector<uint8_t> frame = host::encodeReplyFrame(reply);
    const size_t sent = host::writeWithoutWaiting(fd, frame);
    if (sent == frame.size()) return true;
    bool ok = false;
    sched::Scheduler::outside([&] { ok = host::writeBytes(fd, std::span(frame).subspan(sent)); });
    return ok;
}

}  // namespace

// Serves a connection's queue to its end; the one task doing so at a time.
void DeviceServer::serveQueue(Shared& s, Connection& c) {
    for (;;) {
        Queued item;
        {
            std::lock_guard<std::mutex> lock(c.mutex);
            if (c.queue.empty()) {
                c.serving = false;
                c.cv.notify_all();
                return;
            }
            item = std::move(c.queue.front());
            c.queue.pop_front();
            c.cv.notify_all();
        }
        if (s.closing) continue;
        if (!item.request) {
            if (c.handle) s.control->close(c.handle);
            c.handle = 0;
            continue;
        }
        if (c.broken) continue;
        const Outcome o = serveRequest(*s.control, c, std::move(*item.request));
        if (o.drop || !writeReply(c.fd.get(), o.reply)) {
            if (o.drop) ++s.dropped;
            c.broken = true;
            ::shutdown(c.fd.get(), SHUT_RDWR);
            continue;
        }
        ++s.served;
    }
}

DeviceServer::DeviceServer(sched::Scheduler& scheduler, DeviceControl& control)
    : sched_(scheduler), shared_(std::make_shared<Shared>()) {
    shared_->control = &control;
}

DeviceServer::~DeviceServer() { close(); }

uint64_t DeviceServer::dropped() const { return shared_->dropped.load(); }
uint64_t DeviceServer::served() const { return shared_->served.load(); }

void DeviceServer::serve(host::Listener listener, Handlers handlers) {
    listener_ = std::move(listener);
    handlers_ = std::move(handlers);
    wake_ = host::Fd(::eventfd(0, EFD_CLOEXEC));
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void DeviceServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listener_.socket.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        host::Fd fd(::accept4(listener_.socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd) {
            // Out of descriptors: give the connections time to end.
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (!host::peerIsOwner(fd.get())) {
            ++shared_->dropped;
            continue;
        }
        reap(false);
        auto c = std::make_shared<Connection>();
        c->fd = std::move(fd);
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        connections_.push_back(c);
        c->thread = std::thread([this, c] { connectionLoop(c); });
    }
}

// Queues an item, waiting while the queue is full; starts a serving task
// when none runs. False once the server closes.
bool DeviceServer::enqueue(const std::shared_ptr<Connection>& c, Queued item) {
    std::unique_lock<std::mutex> lock(c->mutex);
    c->cv.wait(lock, [&] { return c->queue.size() < kMaxQueued || shared_->closing.load(); });
    if (shared_->closing) return false;
    c->queue.push_back(std::move(item));
    if (c->serving) return true;
    c->serving = true;
    lock.unlock();
    sched_.post([s = shared_, c] { serveQueue(*s, *c); },
                {"tool requests", sched::Level::Passive});
    return true;
}

void DeviceServer::connectionLoop(std::shared_ptr<Connection> c) {
    std::vector<uint8_t> body;
    for (;;) {
        const host::ReadStatus status = host::readFrame(c->fd.get(), body);
        if (status == host::ReadStatus::Closed || status == host::ReadStatus::Failed) break;
        auto request = status == host::ReadStatus::Frame ? host::decodeRequest(body) : std::nullopt;
        if (!request) {
            ++shared_->dropped;
            break;
        }
        if (request->op == host::Op::Stop) {
            // Answered here, once what came before it has been.
            {
                std::unique_lock<std::mutex> lock(c->mutex);
                c->cv.wait(lock, [&] { return (!c->serving && c->queue.empty()) || shared_->closing.load(); });
            }
            host::Reply reply;
            reply.op = host::Op::Stop;
            if (handlers_.stop) reply.report = handlers_.stop();
            const bool written = host::writeFrame(c->fd.get(), host::encodeReply(reply));
            if (handlers_.stopped) handlers_.stopped();
            if (!written) break;
            continue;
        }
        if (!enqueue(c, Queued{std::move(*request)})) break;
    }
    // The peer hears the end now; the descriptor goes when the thread is reaped.
    ::shutdown(c->fd.get(), SHUT_RDWR);
    enqueue(c, Queued{});
    c->done = true;
}

void DeviceServer::reap(bool all) {
    std::vector<std::shared_ptr<Connection>> ended;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        std::erase_if(connections_, [&](const std::shared_ptr<Connection>& c) {
            if (!all && !c->done) return false;
            ended.push_back(c);
            return true;
        });
    }
    for (auto& c : ended)
        if (c->thread.joinable()) c->thread.join();
}

void DeviceServer::close() {
    if (closed_) return;
    closed_ = true;
    shared_->closing = true;
    if (wake_) {
        const uint64_t one = 1;
        (void)!::write(wake_.get(), &one, sizeof one);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        for (auto& c : connections_) {
            ::shutdown(c->fd.get(), SHUT_RDWR);
            std::lock_guard<std::mutex> l(c->mutex);
            c->cv.notify_all();
        }
    }
    reap(true);
    if (!listener_.path.empty()) ::unlink(listener_.path.c_str());
    listener_ = host::Listener{};
}

}  // namespace machine

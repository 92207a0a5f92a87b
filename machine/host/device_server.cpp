#include "machine/host/device_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>

#include "platform/win32/errors.h"
#include "platform/win32/host_protocol.h"

namespace machine {

namespace host = win32::host;

struct DeviceServer::Shared {
    DeviceControl* control;
    std::atomic<bool> closing{false};
    std::mutex mutex;
    std::condition_variable cv;
};

struct DeviceServer::Connection {
    host::Fd fd;
    std::thread thread;
    std::atomic<bool> done{false};
    uint32_t handle = 0;  // the open device; touched by the scheduler's tasks only
};

namespace {

struct Outcome {
    bool ready = false;
    bool drop = false;  // the request breaks the protocol
    host::Reply reply;
};

// Runs on the scheduler, one task at a time.
template <class Connection>
Outcome serveRequest(DeviceControl& control, Connection& c, const host::Request& q) {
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
            o.reply.out = q.out;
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
            o.drop = true;  // handled on the connection's thread
            break;
    }
    return o;
}

}  // namespace

DeviceServer::DeviceServer(sched::Scheduler& scheduler, DeviceControl& control)
    : sched_(scheduler), shared_(std::make_shared<Shared>()) {
    shared_->control = &control;
}

DeviceServer::~DeviceServer() { close(); }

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
            ++dropped_;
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

void DeviceServer::connectionLoop(std::shared_ptr<Connection> c) {
    std::vector<uint8_t> body;
    for (;;) {
        const host::ReadStatus status = host::readFrame(c->fd.get(), body);
        if (status == host::ReadStatus::Closed || status == host::ReadStatus::Failed) break;
        auto request = status == host::ReadStatus::Frame ? host::decodeRequest(body) : std::nullopt;
        if (!request) {
            ++dropped_;
            break;
        }
        if (request->op == host::Op::Stop) {
            host::Reply reply;
            reply.op = host::Op::Stop;
            if (handlers_.stop) reply.report = handlers_.stop();
            const bool written = host::writeFrame(c->fd.get(), host::encodeReply(reply));
            if (handlers_.stopped) handlers_.stopped();
            if (!written) break;
            continue;
        }
        auto outcome = std::make_shared<Outcome>();
        sched_.post(
            [s = shared_, c, q = std::move(*request), outcome] {
                if (s->closing) return;
                Outcome o = serveRequest(*s->control, *c, q);
                {
                    std::lock_guard<std::mutex> lock(s->mutex);
                    *outcome = std::move(o);
                    outcome->ready = true;
                }
                s->cv.notify_all();
            },
            {"tool request", sched::Level::Passive});
        {
            std::unique_lock<std::mutex> lock(shared_->mutex);
            shared_->cv.wait(lock, [&] { return outcome->ready || shared_->closing.load(); });
            if (!outcome->ready) break;
        }
        if (outcome->drop) {
            ++dropped_;
            break;
        }
        ++served_;
        if (!host::writeFrame(c->fd.get(), host::encodeReply(outcome->reply))) break;
    }
    // The peer hears the end now; the descriptor goes when the thread is reaped.
    ::shutdown(c->fd.get(), SHUT_RDWR);
    sched_.post(
        [s = shared_, c] {
            if (c->handle && !s->closing) s->control->close(c->handle);
            c->handle = 0;
        },
        {"tool closes its device", sched::Level::Passive});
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
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closing = true;
    }
    shared_->cv.notify_all();
    if (wake_) {
        const uint64_t one = 1;
        (void)!::write(wake_.get(), &one, sizeof one);
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard<std::mutex> lock(connectionsMutex_);
        for (auto& c : connections_) ::shutdown(c->fd.get(), SHUT_RDWR);
    }
    reap(true);
    if (!listener_.path.empty()) ::unlink(listener_.path.c_str());
    listener_ = host::Listener{};
}

}  // namespace machine

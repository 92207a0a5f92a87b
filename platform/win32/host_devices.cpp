#include "platform/win32/host_devices.h"

#include <algorithm>
#include <array>

#include "platform/sched/scheduler.h"
#include "platform/win32/errors.h"
#include "platform/win32/host_protocol.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/machine_env.h"

namespace win32 {

namespace {

// Blocking socket work, done outside the CPU when called from a task.
template <class F>
void blocking(F&& fn) {
    if (sched::Scheduler::inTask())
        sched::Scheduler::outside(fn);
    else
        fn();
}

enum class Exchange { Answered, Lost, Garbled, Busy, LetGo };

Exchange noticed(host::Notice n) {
    return n == host::Notice::Busy ? Exchange::Busy : Exchange::LetGo;
}

// A request the host would not take: what it said before it closed, if it
// said why.
Exchange refused(int fd) {
    std::array<uint8_t, host::kNoticeFrame> frame{};
    host::readWithoutWaiting(fd, frame);
    const auto n = host::noticeIn(frame);
    return n ? noticed(*n) : Exchange::Lost;
}

// Sends the request and reads its reply with read(readable); false when the
// host would not take the request. In a task the scheduler's own wait takes the
// waits for the socket, so no thread is handed the call: a connection
// carries one exchange at a time, so the request finds the socket empty,
// and the host writes its reply whole, so a reply that has begun to come is
// read without waiting for the host (readable: the reply has begun).
template <class Read>
bool awaitingReply(int fd, host::Parts request, Read&& read) {
    if (!sched::Scheduler::inTask()) {
        if (!host::writeParts(fd, request)) return false;
        read(false);
        return true;
    }
    size_t total = 0;
    for (const auto& part : request) total += part.size();
    for (size_t sent = host::writePartsWithoutWaiting(fd, request, 0); sent < total;) {
        if (!sched::Scheduler::waitIo(fd, sched::Scheduler::kWritable)) return false;
        const size_t more = host::writePartsWithoutWaiting(fd, request, sent);
        if (more == 0) return false;  // ready, yet taking nothing: the connection failed
        sent += more;
    }
    if (sched::Scheduler::waitIo(fd, sched::Scheduler::kReadable)) read(true);
    return true;
}

Exchange exchange(int fd, const host::Request& request, host::Reply& reply) {
    Exchange result = Exchange::Lost;
    const std::vector<uint8_t> frame = host::encodeRequestFrame(request);
    const std::span<const uint8_t> parts[] = {frame};
    const bool sent = awaitingReply(fd, parts, [&](bool) {
        std::vector<uint8_t> body;
        if (host::readFrame(fd, body) != host::ReadStatus::Frame) return;
        if (const auto n = host::noticeOf(body)) {
            result = noticed(*n);
            return;
        }
        auto decoded = host::decodeReply(body);
        if (!decoded || decoded->op != request.op) {
            result = Exchange::Garbled;
            return;
        }
        reply = std::move(*decoded);
        result = Exchange::Answered;
    });
    return sent ? result : refused(fd);
}

std::optional<host::Fd> connectToHost() {
    const auto dir = MachineEnv::current().dir();
    // A connect the host has room for is made at once; only one that would
    // wait for room is handed off the CPU.
    if (sched::Scheduler::inTask()) {
        host::Fd fd;
        const host::Connect c = host::connectHostWithoutWaiting(dir, fd);
        if (c == host::Connect::Connected) return fd;
        if (c == host::Connect::NoHost) return std::nullopt;
    }
    std::optional<host::Fd> fd;
    blocking([&] { fd = host::connectHost(dir); });
    return fd;
}

// A connection let go for being idle is taken up again this many times in
// one call; a host that lets every new connection go is treated as busy.
constexpr int kConnects = 3;

struct Connected {
    Exchange outcome = Exchange::Lost;  // Lost also when no host serves
    host::Reply reply;
    host::Fd fd;
};

// request on a connection of its own, connected again while the host lets
// it go before it answers.
Connected request(const host::Request& request) {
    Connected c;
    for (int i = 0; i < kConnects; ++i) {
        auto fd = connectToHost();
        if (!fd) return c;
        c.outcome = exchange(fd->get(), request, c.reply);
        if (c.outcome != Exchange::LetGo) {
            c.fd = std::move(*fd);
            return c;
        }
    }
    c.outcome = Exchange::Busy;
    return c;
}

// One request on a connection of its own; nullopt when no host answers.
std::optional<host::Reply> once(const host::Request& q, LONG& busy) {
    Connected c = request(q);
    busy = c.outcome == Exchange::Busy ? ERROR_BUSY : 0;
    if (c.outcome != Exchange::Answered) return std::nullopt;
    return std::move(c.reply);
}

// The error of a device that did not open on a host that serves.
LONG openError(const Connected& c) {
    switch (c.outcome) {
        case Exchange::Answered:
            return c.reply.error;
        case Exchange::Busy:
            return ERROR_BUSY;
        case Exchange::Garbled:
            return ERROR_GEN_FAILURE;
        case Exchange::Lost:
        case Exchange::LetGo:
            break;
    }
    return ERROR_FILE_NOT_FOUND;
}

host::Request openRequest(const std::string& name, DWORD access, DWORD share) {
    host::Request q;
    q.op = host::Op::Open;
    q.access = access;
    q.share = share;
    q.name = name;
    return q;
}

class HostDevice : public DeviceObject {
  public:
    HostDevice(host::Fd fd, host::Request open) : fd_(std::move(fd)), open_(std::move(open)) {}

    LONG ioControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                   DWORD& bytesReturned) override {
        if (in.size() > host::kMaxBuffer || out.size() > host::kMaxBuffer)
            return ERROR_INVALID_PARAMETER;
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < kConnects; ++i) {
            if (!fd_) {
                if (!reopenable_) return ERROR_DEVICE_NOT_CONNECTED;
                // The host let the last connection go: the device opens again.
                Connected c = request(open_);
                if (c.outcome == Exchange::Busy) return ERROR_BUSY;
                if (c.outcome != Exchange::Answered || c.reply.error)
                    return drop(ERROR_DEVICE_NOT_CONNECTED);
                fd_ = std::move(c.fd);
            }
            LONG error = 0;
            DWORD returned = 0;
            switch (control(code, in, out, error, returned)) {
                case Exchange::Answered:
                    bytesReturned = returned;
                    return error;
                case Exchange::LetGo:
                case Exchange::Busy:
                    fd_.reset();
                    break;
                case Exchange::Lost:
                    return drop(ERROR_DEVICE_NOT_CONNECTED);
                case Exchange::Garbled:
                    return drop(ERROR_GEN_FAILURE);
            }
        }
        return ERROR_BUSY;
    }

  private:
    // The caller's buffers go to the socket and the reply's out comes back
    // into out, with nothing copied between.
    Exchange control(DWORD code, std::span<const BYTE> in, std::span<BYTE> out, LONG& error,
                     DWORD& returned) {
        const int fd = fd_.get();
        Exchange e = Exchange::Lost;
        const size_t outSent = host::bytesBeforeZeroTail(out);
        const auto parts = host::controlRequestParts(code, in.size(), out.size(), outSent);
        const std::span<const uint8_t> frame[] = {parts.head, in, parts.middle, out.first(outSent)};
        const bool sent = awaitingReply(fd, frame, [&](bool readable) {
            std::array<uint8_t, host::kControlReplyHead> head{};
            // What the head tells, reached through one pointer, which the
            // callable holds without an allocation.
            struct Told {
                std::optional<size_t> back;
                bool refused = false;
                size_t outSize;
                LONG& error;
                DWORD& returned;
            } told{
                .back = std::nullopt, .outSize = out.size(), .error = error, .returned = returned};
            const auto read = host::readFrameInto(
                fd, head, out,
                [&told](std::span<const uint8_t> h) {
                    told.back = host::readControlReplyHead(h.first<host::kControlReplyHead>(),
                                                           told.outSize, told.error, told.returned);
                    told.refused = !told.back;
                    return told.back;
                },
                readable);
            if (read == host::ReadStatus::Frame) {
                const size_t back = *told.back;
                // The bytes sent end before the zero tail: one that ends in
                // a zero is a second form the host never writes.
                if (back > 0 && out[back - 1] == 0) return void(e = Exchange::Garbled);
                // Past what went out and what came back, out is zero already.
                std::fill(out.begin() + std::ptrdiff_t(back),
                          out.begin() + std::ptrdiff_t(std::max(back, outSent)), BYTE(0));
                e = Exchange::Answered;
            }
            if (told.refused) e = Exchange::Garbled;
            if (const auto n = host::noticeIn(head)) e = noticed(*n);
        });
        return sent ? e : refused(fd);
    }

    LONG drop(LONG error) {
        fd_.reset();
        reopenable_ = false;
        return error;
    }
    std::mutex mutex_;
    host::Fd fd_;
    host::Request open_;      // what opened the device, to open it again
    bool reopenable_ = true;  // the host has not gone away under it
};

}  // namespace

DeviceNamespace::Opened HostDevices::open(const std::string& name, DWORD access, DWORD share) {
    if (name.size() > host::kMaxText) return {ERROR_FILE_NOT_FOUND, nullptr};
    host::Request q = openRequest(name, access, share);
    Connected c = request(q);
    if (const LONG error = openError(c)) return {error, nullptr};
    return {0, std::make_unique<HostDevice>(std::move(c.fd), std::move(q))};
}

LONG HostDevices::defineDosDevice(DWORD flags, const std::string& name,
                                  const std::optional<std::string>& target) {
    if (name.size() > host::kMaxText || (target && target->size() > host::kMaxText))
        return ERROR_INVALID_PARAMETER;
    host::Request q;
    q.op = host::Op::Define;
    q.flags = flags;
    q.name = name;
    q.target = target;
    LONG busy = 0;
    if (auto reply = once(q, busy)) return reply->error;
    if (busy) return busy;
    std::lock_guard<std::mutex> lock(localMutex_);
    return local_.define(flags, name, target);
}

LONG HostDevices::queryDosDevice(const std::optional<std::string>& name,
                                 std::vector<std::string>& out) {
    if (name && name->size() > host::kMaxText) return ERROR_FILE_NOT_FOUND;
    host::Request q;
    q.op = host::Op::Query;
    q.name = name;
    LONG busy = 0;
    if (auto reply = once(q, busy)) {
        out = std::move(reply->names);
        return reply->error;
    }
    if (busy) return busy;
    std::lock_guard<std::mutex> lock(localMutex_);
    return local_.query(name, out);
}

}  // namespace win32

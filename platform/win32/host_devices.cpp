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

enum class Exchange { Answered, Lost, Garbled };

// Sends the request and reads its reply with read. In a task the scheduler's
// own wait takes the waits for the socket, so no thread is handed the call:
// a connection carries one exchange at a time, so the request finds the
// socket empty, and the host writes its reply whole, so a reply that has
// begun to come is read without waiting for the host.
template <class Read>
void awaitingReply(int fd, host::Parts request, Read&& read) {
    if (!sched::Scheduler::inTask()) {
        if (host::writeParts(fd, request)) read();
        return;
    }
    size_t total = 0;
    for (const auto& part : request) total += part.size();
    for (size_t sent = host::writePartsWithoutWaiting(fd, request, 0); sent < total;) {
        if (!sched::Scheduler::waitIo(fd, sched::Scheduler::kWritable)) return;
        const size_t more = host::writePartsWithoutWaiting(fd, request, sent);
        if (more == 0) return;  // ready, yet taking nothing: the connection failed
        sent += more;
    }
    if (sched::Scheduler::waitIo(fd, sched::Scheduler::kReadable)) read();
}

Exchange exchange(int fd, const host::Request& request, host::Reply& reply) {
    Exchange result = Exchange::Lost;
    const std::vector<uint8_t> frame = host::encodeRequestFrame(request);
    const std::span<const uint8_t> parts[] = {frame};
    awaitingReply(fd, parts, [&] {
        std::vector<uint8_t> body;
        if (host::readFrame(fd, body) != host::ReadStatus::Frame) return;
        auto decoded = host::decodeReply(body);
        if (!decoded || decoded->op != request.op) {
            result = Exchange::Garbled;
            return;
        }
        reply = std::move(*decoded);
        result = Exchange::Answered;
    });
    return result;
}

std::optional<host::Fd> connectToHost() {
    std::optional<host::Fd> fd;
    const auto dir = MachineEnv::current().dir();
    blocking([&] { fd = host::connectHost(dir); });
    return fd;
}

// One request on a connection of its own; nullopt when no host answers.
std::optional<host::Reply> once(const host::Request& request) {
    auto fd = connectToHost();
    if (!fd) return std::nullopt;
    host::Reply reply;
    if (exchange(fd->get(), request, reply) != Exchange::Answered) return std::nullopt;
    return reply;
}

class HostDevice : public DeviceObject {
  public:
    explicit HostDevice(host::Fd fd) : fd_(std::move(fd)) {}

    LONG ioControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                   DWORD& bytesReturned) override {
        if (in.size() > host::kMaxBuffer || out.size() > host::kMaxBuffer)
            return ERROR_INVALID_PARAMETER;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!fd_) return ERROR_DEVICE_NOT_CONNECTED;
        // The caller's buffers go to the socket and the reply's out comes
        // back into out, with nothing copied between.
        const int fd = fd_.get();
        Exchange e = Exchange::Lost;
        LONG error = 0;
        DWORD returned = 0;
        const auto parts = host::controlRequestParts(code, in.size(), out.size());
        const std::span<const uint8_t> frame[] = {parts.head, in, parts.middle, out};
        awaitingReply(fd, frame, [&] {
            std::array<uint8_t, host::kControlReplyHead> head;
            bool refused = false;
            const auto read = host::readFrameInto(fd, head, out, [&](std::span<const uint8_t> h) {
                refused = !host::readControlReplyHead(h.first<host::kControlReplyHead>(),
                                                      out.size(), error, returned);
                return !refused;
            });
            if (read == host::ReadStatus::Frame) e = Exchange::Answered;
            if (refused) e = Exchange::Garbled;
        });
        if (e != Exchange::Answered)
            return drop(e == Exchange::Lost ? ERROR_DEVICE_NOT_CONNECTED : ERROR_GEN_FAILURE);
        bytesReturned = returned;
        return error;
    }

  private:
    LONG drop(LONG error) {
        fd_.reset();
        return error;
    }
    std::mutex mutex_;
    host::Fd fd_;
};

}  // namespace

DeviceNamespace::Opened HostDevices::open(const std::string& name, DWORD access, DWORD share) {
    if (name.size() > host::kMaxText) return {ERROR_FILE_NOT_FOUND, nullptr};
    auto fd = connectToHost();
    if (!fd) return {ERROR_FILE_NOT_FOUND, nullptr};
    host::Request q;
    q.op = host::Op::Open;
    q.access = access;
    q.share = share;
    q.name = name;
    host::Reply reply;
    switch (exchange(fd->get(), q, reply)) {
        case Exchange::Answered:
            break;
        case Exchange::Lost:
            return {ERROR_FILE_NOT_FOUND, nullptr};
        case Exchange::Garbled:
            return {ERROR_GEN_FAILURE, nullptr};
    }
    if (reply.error) return {reply.error, nullptr};
    return {0, std::make_unique<HostDevice>(std::move(*fd))};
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
    if (auto reply = once(q)) return reply->error;
    std::lock_guard<std::mutex> lock(localMutex_);
    return local_.define(flags, name, target);
}

LONG HostDevices::queryDosDevice(const std::optional<std::string>& name,
                                 std::vector<std::string>& out) {
    if (name && name->size() > host::kMaxText) return ERROR_FILE_NOT_FOUND;
    host::Request q;
    q.op = host::Op::Query;
    q.name = name;
    if (auto reply = once(q)) {
        out = std::move(reply->names);
        return reply->error;
    }
    std::lock_guard<std::mutex> lock(localMutex_);
    return local_.query(name, out);
}

}  // namespace win32

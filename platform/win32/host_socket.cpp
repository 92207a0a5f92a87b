/*
 * Sets up the Unix socket in a machine's folder and moves frames over it. The host side takes a
 * lock file, writes its pid there and only then replaces the socket; the tool side connects and
 * keeps the connection only if the peer runs as the same user. Frames are read into one vector or
 * straight into the caller's head and tail buffers, and written either to the end or as far as the
 * socket takes them at once. The frame readers tell an end between frames from one inside a frame,
 * and system calls that a signal interrupts are repeated.
 */
#include "platform/win32/host_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>

#include "base/bytes.h"
#include "platform/win32/host_protocol.h"

namespace win32::host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSocketName = "socket";
constexpr const char* kLockName = "lock";

// Calls fn with the socket's address; a path too long for sun_path is
// reached through its folder, held open meanwhile.
bool withAddress(const fs::path& path, const std::function<bool(const sockaddr_un&)>& fn) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string text = path.string();
    // Declared outside the branch so that it stays open until fn has returned: the /proc path
    // names the folder by this descriptor's number.
    Fd folder;
    // Equal size is too long as well, since the terminating zero needs a byte of sun_path; the
    // copy below includes it.
    if (text.size() >= sizeof a.sun_path) {
        folder = Fd(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) return false;
        text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().string();
        if (text.size() >= sizeof a.sun_path) return false;
    }
    std::memcpy(a.sun_path, text.c_str(), text.size() + 1);
    return fn(a);
}

// A negative timeout means no limit: nothing is polled and the recv that follows does the waiting.
// After a signal the wait starts over with the full timeout.
bool waitReadable(int fd, int timeoutMs) {
    if (timeoutMs < 0) return true;
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

// None and Part both mean that the peer closed: None before the first byte of this read, Part
// after some had come. The frame readers need the difference.
enum class Got { All, None, Part, Failed, TimedOut };

// The timeout bounds each wait for more bytes, not the whole read. Asked for 0 bytes it returns
// All without touching the socket, which the frame readers use when their first read already
// brought everything.
Got readAll(int fd, uint8_t* into, size_t n, int timeoutMs) {
    size_t at = 0;
    while (at < n) {
        if (!waitReadable(fd, timeoutMs)) return Got::TimedOut;
        const ssize_t r = ::recv(fd, into + at, n - at, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Got::Failed;
        if (r == 0) return at == 0 ? Got::None : Got::Part;
        at += static_cast<size_t>(r);
    }
    return Got::All;
}

// The folder of the socket: made 0700, or one already there that is a real
// directory of this user, brought to 0700.
bool prepareFolder(const fs::path& folder, std::string& error) {
    // Makes the last folder of the path only, so the machine's folder must exist. One already
    // there is no error yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // folder of this user.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = folder.string() + " is not a folder of this user";
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "cannot make " + folder.string() + " private: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

fs::path hostFolder(const fs::path& machineDir) {
    return machineDir / "host";
}
fs::path socketPath(const fs::path& machineDir) {
    return hostFolder(machineDir) / kSocketName;
}

Fd& Fd::operator=(Fd&& o) noexcept {
    // Without this test, assigning a descriptor to itself would close it.
    if (this != &o) {
        reset();
        fd_ = o.release();
    }
    return *this;
}

// The caller owns the descriptor from here on and must close it.
int Fd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void Fd::reset() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the object empty, so that a second reset, or the destructor after one, does not close
    // a number that may by then belong to another file.
    fd_ = -1;
}

// The kernel supplies these credentials, not the peer's messages. For a connecting tool they are
// those the host had when it called listen. A failed query counts as another user.
bool peerIsOwner(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

namespace {

// flags SOCK_NONBLOCK: a full queue gives Busy at once instead of a wait.
Connect connectSocket(const fs::path& machineDir, int flags, Fd& out) {
    Fd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0));
    if (!s) return Connect::NoHost;
    // Stays 0 when no address could be formed, which then reads as NoHost.
    int failure = 0;
    const bool connected = withAddress(socketPath(machineDir), [&](const sockaddr_un& a) {
        for (;;) {
            if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
                return true;
            if (errno != EINTR) {
                failure = errno;
                return false;
            }
        }
    });
    // A non-blocking connect on a Unix socket fails with EAGAIN when the listener's queue is full:
    // a host is there but has no room.
    if (!connected) return failure == EAGAIN ? Connect::Busy : Connect::NoHost;
    // Back to blocking, because the frame readers and writers wait inside recv and send.
    // Close-on-exec is a flag of the descriptor, not of the file status, and stays set.
    if ((flags & SOCK_NONBLOCK) && ::fcntl(s.get(), F_SETFL, 0) != 0) return Connect::NoHost;
    // Checked before out is set, so a caller receives a connection only together with Connected.
    if (!peerIsOwner(s.get())) return Connect::NoHost;
    out = std::move(s);
    return Connect::Connected;
}

}  // namespace

std::optional<Fd> connectHost(const fs::path& machineDir) {
    Fd s;
    if (connectSocket(machineDir, 0, s) != Connect::Connected) return std::nullopt;
    return s;
}

Connect connectHostWithoutWaiting(const fs::path& machineDir, Fd& out) {
    return connectSocket(machineDir, SOCK_NONBLOCK, out);
}

// The order matters: lock, pid, removal of the old socket, bind, mode, listen. Removing the socket
// before holding the lock could take it from a running host. The lock lasts as long as the
// returned Listener keeps its descriptor open.
std::optional<Listener> listenHost(const fs::path& machineDir, std::string& error) {
    const fs::path folder = hostFolder(machineDir);
    if (!prepareFolder(folder, error)) return std::nullopt;
    Listener l;
    l.path = folder / kSocketName;
    const fs::path lockPath = folder / kLockName;
    // Opened without truncating, since the lock is not held yet and the file may carry a running
    // host's pid.
    l.lock = Fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!l.lock) {
        error = "cannot open " + lockPath.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(l.lock.get(), LOCK_EX | LOCK_NB) != 0) {
        const auto pid = runningHostPid(machineDir);
        error = "a host already runs for this machine" +
                (pid ? " (pid " + std::to_string(*pid) + ")" : std::string());
        return std::nullopt;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first so that a shorter pid leaves no end of a longer one behind it. A reader that
    // comes between the two calls finds nothing and reports no pid.
    if (::ftruncate(l.lock.get(), 0) != 0 ||
        ::pwrite(l.lock.get(), pid.data(), pid.size(), 0) < 0) {
        error = "cannot write " + lockPath.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Whoever held the lock before is gone: a socket left there is stale.
    ::unlink(l.path.c_str());
    l.socket = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!l.socket) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    const bool bound = withAddress(l.path, [&](const sockaddr_un& a) {
        return ::bind(l.socket.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    });
    // The mode is narrowed before listen, and until listen connections are refused. The 16 is the
    // queue whose filling gives connectHostWithoutWaiting its Busy.
    if (!bound || ::chmod(l.path.c_str(), 0600) != 0 || ::listen(l.socket.get(), 16) != 0) {
        // Written before the unlink, which could change errno.
        error = "cannot serve on " + l.path.string() + ": " + std::strerror(errno);
        ::unlink(l.path.c_str());
        return std::nullopt;
    }
    return l;
}

// Asks the lock, not the file, whether a host runs, so a pid left by one that ended is not
// reported. The probe takes a shared lock, so two askers do not mistake each other for a host, and
// drops it on return.
std::optional<long> runningHostPid(const fs::path& machineDir) {
    const fs::path lockPath = hostFolder(machineDir) / kLockName;
    Fd lock(::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock) return std::nullopt;
    // A lock we can take is held by nobody.
    if (::flock(lock.get(), LOCK_SH | LOCK_NB) == 0) return std::nullopt;
    // One byte more than is read, so the text ends in a zero for strtol.
    char text[32] = {};
    const ssize_t n = ::pread(lock.get(), text, sizeof text - 1, 0);
    if (n <= 0) return std::nullopt;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    if (end == text || pid <= 0) return std::nullopt;
    return pid;
}

namespace {

// Into first and then second in one read; how many bytes came, 0 at the
// end, -1 on failure. Waits for input with poll first: a reader blocked in
// recv on a Unix stream socket is also woken each time the peer takes in
// what it sent, which costs two needless context switches per round trip; a
// poll for input only sleeps through those. Input seen already (readable)
// needs no poll.
ssize_t readTwo(int fd, std::span<uint8_t> first, std::span<uint8_t> second,
                bool readable = false) {
    // recvmsg fills first completely before it puts a byte into second, so the count alone tells
    // how much each holds.
    iovec parts[2] = {{first.data(), first.size()}, {second.data(), second.size()}};
    msghdr m{};
    m.msg_iov = parts;
    m.msg_iovlen = 2;
    pollfd p{fd, POLLIN, 0};
    while (!readable && ::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    for (;;) {
        const ssize_t r = ::recvmsg(fd, &m, 0);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

}  // namespace

ReadStatus readFrame(int fd, std::vector<uint8_t>& body, int timeoutMs, size_t expectedBody) {
    std::array<uint8_t, kFrameHeader> header{};
    size_t headerHave = 0, bodyHave = 0;
    // With a guess at the body's size, header and body can come in one read. readTwo waits without
    // limit, so a call with a timeout takes the slower way.
    if (expectedBody > 0 && expectedBody <= kMaxFrameBody && timeoutMs < 0) {
        body.resize(expectedBody);
        const ssize_t r = readTwo(fd, header, body);
        if (r < 0) return ReadStatus::Failed;
        if (r == 0) return ReadStatus::Closed;
        // Guessing 100 for a body of 117, a first read of 104 bytes gives 4 of header and 100 of
        // body, and 17 are read below. A 5-byte notice gives 4 and 1, and the body then shrinks to
        // 1.
        headerHave = std::min(size_t(r), header.size());
        bodyHave = size_t(r) - headerHave;
    }
    switch (readAll(fd, header.data() + headerHave, header.size() - headerHave, timeoutMs)) {
        case Got::All:
            break;
        case Got::None:
            // An end after part of the header came in the first read is inside a frame, though
            // this read itself got nothing.
            return headerHave ? ReadStatus::Malformed : ReadStatus::Closed;
        case Got::Part:
            return ReadStatus::Malformed;
        case Got::Failed:
            return ReadStatus::Failed;
        case Got::TimedOut:
            return ReadStatus::TimedOut;
    }
    const auto length = frameBodyLength(header);
    // Bytes beyond the frame: the peer spoke out of turn.
    if (!length || bodyHave > *length) return ReadStatus::Malformed;
    // Resizing keeps the bytes the first read already put at the front.
    body.resize(*length);
    switch (readAll(fd, body.data() + bodyHave, body.size() - bodyHave, timeoutMs)) {
        case Got::All:
            return ReadStatus::Frame;
        case Got::None:
        // The header has come, so an end before the first body byte is still inside the frame.
        case Got::Part:
            return ReadStatus::Malformed;
        case Got::Failed:
            return ReadStatus::Failed;
        case Got::TimedOut:
            return ReadStatus::TimedOut;
    }
    return ReadStatus::Failed;
}

ReadStatus readFrameInto(
    int fd, std::span<uint8_t> head, std::span<uint8_t> tail,
    const std::function<std::optional<size_t>(std::span<const uint8_t>)>& tailBytes,
    bool readable) {
    const ssize_t r = readTwo(fd, head, tail, readable);
    if (r < 0) return ReadStatus::Failed;
    if (r == 0) return ReadStatus::Closed;
    const size_t got = size_t(r);
    const size_t headHave = std::min(got, head.size());
    // A frame shorter than head, such as a notice followed by a close, ends up as Malformed here.
    // Its bytes are then at the front of head, where noticeIn can find them.
    switch (readAll(fd, head.data() + headHave, head.size() - headHave, -1)) {
        case Got::All:
            break;
        case Got::Failed:
            return ReadStatus::Failed;
        default:
            return ReadStatus::Malformed;
    }
    // Called once head is full; it gives the number of tail bytes that belong to the frame, or
    // nullopt to refuse it. Bytes of tail past that number are not cleared.
    const auto want = tailBytes(head);
    const size_t tailHave = got - headHave;
    // Bytes beyond the frame: the peer spoke out of turn.
    if (!want || *want > tail.size() || tailHave > *want) return ReadStatus::Malformed;
    switch (readAll(fd, tail.data() + tailHave, *want - tailHave, -1)) {
        case Got::All:
            return ReadStatus::Frame;
        case Got::Failed:
            return ReadStatus::Failed;
        default:
            return ReadStatus::Malformed;
    }
}

namespace {

// The iovecs of parts from byte skip on, at most kMaxParts of them.
constexpr size_t kMaxParts = 8;
// With parts of 13, 16, 8 and 100 bytes and skip 20, the first is passed over, the second starts
// at its byte 7 with 9 left, and the others go whole. Empty parts are dropped. Parts beyond
// kMaxParts wait for a later call, as the callers loop until their byte count is reached.
size_t partsFrom(Parts parts, size_t skip, std::array<iovec, kMaxParts>& v) {
    size_t n = 0;
    for (const auto& part : parts) {
        if (skip >= part.size()) {
            skip -= part.size();
            continue;
        }
        if (n == v.size()) break;
        v[n++] = {const_cast<uint8_t*>(part.data()) + skip, part.size() - skip};
        skip = 0;
    }
    return n;
}

size_t partsSize(Parts parts) {
    size_t n = 0;
    for (const auto& part : parts) n += part.size();
    return n;
}

// One sendmsg of the parts from byte at on: what it took, or -1.
ssize_t sendParts(int fd, Parts parts, size_t at, int flags) {
    std::array<iovec, kMaxParts> v;
    msghdr m{};
    m.msg_iov = v.data();
    m.msg_iovlen = partsFrom(parts, at, v);
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; without it SIGPIPE would by
        // default end the process.
        const ssize_t n = ::sendmsg(fd, &m, flags | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace

// A short send may stop inside a part, so the next one starts from the byte offset. After false,
// part of a frame may have gone out, and the connection cannot carry another.
bool writeParts(int fd, Parts parts) {
    const size_t total = partsSize(parts);
    for (size_t at = 0; at < total;) {
        const ssize_t n = sendParts(fd, parts, at, 0);
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

// Returns the bytes taken by this call, without skip, so the caller adds them to skip for the next
// one. A full socket and a failed one both just end the loop.
size_t writePartsWithoutWaiting(int fd, Parts parts, size_t skip) {
    const size_t total = partsSize(parts);
    size_t at = skip;
    while (at < total) {
        const ssize_t n = sendParts(fd, parts, at, MSG_DONTWAIT);
        if (n <= 0) break;
        at += size_t(n);
    }
    return at - skip;
}

bool writeBytes(int fd, std::span<const uint8_t> bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// No input yet, the peer's end and a failure all stop the loop, and the count does not tell them
// apart.
size_t readWithoutWaiting(int fd, std::span<uint8_t> into) {
    size_t at = 0;
    while (at < into.size()) {
        const ssize_t n = ::recv(fd, into.data() + at, into.size() - at, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    return at;
}

size_t writeWithoutWaiting(int fd, std::span<const uint8_t> bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    return at;
}

// Refuses the sizes frameBodyLength would refuse on the other side. Length and body are joined in
// one buffer, so they can leave in one send.
bool writeFrame(int fd, std::span<const uint8_t> body) {
    if (body.empty() || body.size() > kMaxFrameBody) return false;
    bytes::Builder b;
    b.u32(static_cast<uint32_t>(body.size()));
    b.put(body);
    return writeBytes(fd, b.data());
}

}  // namespace win32::host

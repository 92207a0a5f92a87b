/*
 * Lets processes that share a directory agree on numbers for named messages and broadcast those
 * messages to each other. A name's number is its line position in a shared names file, counted
 * from 0xC000 and read or extended under a file lock. For broadcasts, each member binds its own
 * datagram socket in a common folder, and sending means writing one fixed-size datagram to every
 * other socket found there. A reader thread per member checks what arrives and passes it to the
 * receiver; the destructor stops that thread before releasing its descriptors.
 */
#include "platform/ui/machine_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "base/bytes.h"
#include "platform/win32/ansi_case.h"

namespace ui {

namespace {

constexpr uint32_t kMagic = 0x4D425554;  // "TUBM"
// Four 32-bit fields: magic, message, wParam and lParam, 4 * 4 = 16 bytes. Sender and reader must
// agree on it, as any other length is dropped.
constexpr size_t kDatagram = 16;
constexpr const char* kNamesFile = "ui-messages";
constexpr const char* kBusFolder = "ui-broadcast";

// An exclusive lock on the names file for one lookup-or-add.
class LockedFile {
  public:
    explicit LockedFile(const std::filesystem::path& p) {
        // O_NOFOLLOW makes the open fail if the name is a symbolic link. The flock call then waits
        // until any other holder is done; if locking fails, ok() reports false.
        fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedFile() {
        // Closing the descriptor also releases the lock.
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

sockaddr_un addressOf(const std::filesystem::path& p, bool& fits) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string s = p.string();
    // Strictly less, because the terminator needs a byte too. When the path is too long the
    // address is left without one, so callers must test fits before using it.
    fits = s.size() < sizeof a.sun_path;
    if (fits) std::memcpy(a.sun_path, s.c_str(), s.size() + 1);
    return a;
}

}  // namespace

// With the lines Alpha and Beta in the file, "beta" gives 0xC001, as case is ignored, and a new
// name is appended as 0xC002. Lines must never be removed or reordered, since that would renumber
// names other processes already use. Returns 0 on failure.
uint32_t machineMessageNumber(const std::filesystem::path& dir, const std::string& name) {
    // A line break inside a name would make two lines of it and shift every later number.
    if (name.empty() || name.size() > 255 || name.find('\n') != std::string::npos) return 0;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Held until return, so the search and the append are one step: two processes adding names at
    // once cannot both take the same number.
    LockedFile file(dir / kNamesFile);
    if (!file.ok()) return 0;
    std::string content;
    char buf[4096];
    ::lseek(file.fd(), 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file.fd(), buf, sizeof buf)) > 0;)
        content.append(buf, static_cast<size_t>(n));
    const std::string key = win32::upperAnsi(name);
    uint32_t number = 0xC000;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) break;  // a torn last line is not a name
        if (win32::upperAnsi(content.substr(start, end - start)) == key) return number;
        ++number;
        start = end + 1;
    }
    // The range 0xC000 to 0xFFFF holds 16384 names; once it is full, known names are still found
    // above but new ones are refused.
    if (number > 0xFFFF) return 0;
    const std::string line = name + "\n";
    ::lseek(file.fd(), static_cast<off_t>(start), SEEK_SET);
    if (::write(file.fd(), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 0;
    // Writing began at the end of the last complete line, over any torn one. If that was longer
    // than the new line, its tail would remain as junk, so the file is cut right after the new
    // line.
    if (::ftruncate(file.fd(), static_cast<off_t>(start + line.size())) != 0) return 0;
    return number;
}

struct BroadcastBus::Impl {
    std::filesystem::path folder;
    std::filesystem::path self;
    int fd = -1;
    int wake[2] = {-1, -1};
    Receiver receive;
    std::thread reader;

    void run() {
        // Larger than a valid datagram on purpose of the length test: with exactly 16 bytes, an
        // oversized datagram would be cut to 16 and pass as valid.
        std::array<uint8_t, 64> buf{};
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // Checked before the socket, so shutdown wins over datagrams still waiting.
            if (fds[1].revents) return;
            const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
            if (n != static_cast<ssize_t>(kDatagram)) continue;
            bytes::Reader r(std::span<const uint8_t>(buf.data(), kDatagram));
            const uint32_t magic = r.u32(), message = r.u32(), w = r.u32(), l = r.u32();
            if (!r.ok() || magic != kMagic || message < 0xC000 || message > 0xFFFF) continue;
            // Runs on the reader thread, so the receiver must cope with that and must not destroy
            // the bus, whose destructor joins this very thread.
            receive(message, w, l);
        }
    }
};

std::unique_ptr<BroadcastBus> BroadcastBus::join(const std::filesystem::path& dir,
                                                 Receiver receive) {
    auto impl = std::make_unique<Impl>();
    impl->folder = dir / kBusFolder;
    std::error_code ec;
    std::filesystem::create_directories(impl->folder, ec);
    // The folder is ours alone: nobody else may post into this machine's desktops.
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link standing in for the folder is refused
    // even if it leads to a directory.
    if (::chmod(impl->folder.c_str(), 0700) != 0 || ::lstat(impl->folder.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return nullptr;
    // Keeps several buses in one process apart: process 1234 gets 1234-0.sock, then 1234-1.sock.
    static std::atomic<int> serial{0};
    impl->self =
        impl->folder / (std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".sock");
    bool fits = false;
    const sockaddr_un a = addressOf(impl->self, fits);
    if (!fits) return nullptr;
    impl->fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (impl->fd < 0) return nullptr;
    ::unlink(impl->self.c_str());
    // bind fails on an existing path, hence the unlink just before it, which clears a file left by
    // an earlier process with the same id.
    if (::bind(impl->fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::pipe2(impl->wake, O_CLOEXEC) != 0) {
        ::close(impl->fd);
        return nullptr;
    }
    // Must be set before the thread starts, since run() reads it without a lock. The raw pointer
    // stays valid afterwards because moving the unique_ptr does not move the Impl.
    impl->receive = std::move(receive);
    Impl* raw = impl.get();
    impl->reader = std::thread([raw] { raw->run(); });
    return std::unique_ptr<BroadcastBus>(new BroadcastBus(std::move(impl)));
}

BroadcastBus::BroadcastBus(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The byte in the pipe ends the endless poll. The join must come before the closes, or the thread
// could poll a descriptor already closed or reused.
BroadcastBus::~BroadcastBus() {
    const char one = 1;
    if (::write(impl_->wake[1], &one, 1) < 0) {
    }
    if (impl_->reader.joinable()) impl_->reader.join();
    ::close(impl_->fd);
    ::close(impl_->wake[0]);
    ::close(impl_->wake[1]);
    ::unlink(impl_->self.c_str());
}

// Returns how many other members the datagram was handed to, so with three buses in the folder a
// full success gives 2. The sender does not receive its own message, and a number outside the
// registered range reaches nobody.
int BroadcastBus::send(uint32_t message, uint32_t wParam, uint32_t lParam) {
    if (message < 0xC000 || message > 0xFFFF) return 0;
    std::array<uint8_t, kDatagram> buf{};
    bytes::Writer w(buf);
    w.u32(kMagic);
    w.u32(message);
    w.u32(wParam);
    w.u32(lParam);
    int reached = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(impl_->folder, ec)) {
        if (entry.path() == impl_->self || entry.path().extension() != ".sock") continue;
        bool fits = false;
        const sockaddr_un a = addressOf(entry.path(), fits);
        if (!fits) continue;
        // MSG_DONTWAIT keeps one member with a full queue from blocking the sender; that member
        // misses the message and is not counted.
        const ssize_t n = ::sendto(impl_->fd, buf.data(), buf.size(), MSG_DONTWAIT,
                                   reinterpret_cast<const sockaddr*>(&a), sizeof a);
        if (n == static_cast<ssize_t>(buf.size())) {
            ++reached;
        } else if (errno == ECONNREFUSED) {
            // Nobody listens there any more: a process that ended without closing.
            ::unlink(entry.path().c_str());
        }
    }
    return reached;
}

}  // namespace ui

// The machine host's socket: where it lies, connecting to it, serving on it,
// and moving frames (host_protocol.h) over it.
//
// The socket is "socket" in the folder "host" of the machine directory. The
// folder is the owner's alone (0700), the socket too (0600), and each side
// checks that the other runs as the same user: nobody else reaches the
// machine's devices, and a tool never talks to a socket someone else put
// there. A lock file in the folder, held while a host serves, keeps a second
// host away.
//
// Rules the callers may rely on:
// - Paths of any length work (the socket is addressed through its folder
//   when its path is too long for a socket address).
// - Reads and writes retry after signals and never raise SIGPIPE. readFrame
//   waits as long as it takes unless given a time-out.
// - Nothing here touches the scheduler: a task that calls these blocks the
//   CPU unless it wraps them in Scheduler::outside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32::host {

std::filesystem::path hostFolder(const std::filesystem::path& machineDir);
std::filesystem::path socketPath(const std::filesystem::path& machineDir);

// A file descriptor, closed with the object.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    void reset();

  private:
    int fd_ = -1;
};

// Connects to the host serving the machine directory. No host (nothing
// there, nobody listening, or a peer of another user): nullopt.
std::optional<Fd> connectHost(const std::filesystem::path& machineDir);
// The same without waiting for room: Busy when as many connections wait for
// the host to take them as it allows, where connectHost would wait. The
// socket made is blocking, as connectHost's.
enum class Connect { Connected, Busy, NoHost };
Connect connectHostWithoutWaiting(const std::filesystem::path& machineDir, Fd& out);

struct Listener {
    Fd socket;
    Fd lock;
    std::filesystem::path path;
};
// Makes the folder (or checks the one there: a directory of this user, not
// a link), takes the lock, replaces a stale socket and listens. On failure
// nullopt with a sentence in error.
std::optional<Listener> listenHost(const std::filesystem::path& machineDir, std::string& error);
// The pid written in the lock by the host that holds it, if one does.
std::optional<long> runningHostPid(const std::filesystem::path& machineDir);

// True when the peer of a connected socket runs as this process's user.
bool peerIsOwner(int fd);

enum class ReadStatus { Frame, Closed, Malformed, Failed, TimedOut };
// One frame's body. Closed: the peer closed before a frame began.
// Malformed: a length out of range, or the connection ended inside a frame.
// expectedBody, when known (the reply to a request of known size), lets the
// header and the body come in one read; a frame of another size still reads.
ReadStatus readFrame(int fd, std::vector<uint8_t>& body, int timeoutMs = -1,
                     size_t expectedBody = 0);
// A frame read straight into head (with the frame's length in front) and
// the start of tail. tailBytes looks at head once it is in and tells how
// many bytes of tail the frame holds (at most tail.size()): when it refuses
// (nullopt), the rest is not read and the read is Malformed. On any failure
// tail may hold part of what came. readable: the caller has just seen input
// on the socket, so the first read need not wait for it.
ReadStatus readFrameInto(
    int fd, std::span<uint8_t> head, std::span<uint8_t> tail,
    const std::function<std::optional<size_t>(std::span<const uint8_t>)>& tailBytes,
    bool readable = false);
bool writeFrame(int fd, std::span<const uint8_t> body);
bool writeBytes(int fd, std::span<const uint8_t> bytes);
// What the socket holds now, up to into's size; never waits. 0 when nothing
// is there or the socket failed.
size_t readWithoutWaiting(int fd, std::span<uint8_t> into);
// As much of bytes as the socket takes now; never waits.
size_t writeWithoutWaiting(int fd, std::span<const uint8_t> bytes);
// The parts one after the other, as one stream: a frame written from where
// its pieces lie. The second form skips the first skip bytes, takes what the
// socket takes now and never waits.
using Parts = std::span<const std::span<const uint8_t>>;
bool writeParts(int fd, Parts parts);
size_t writePartsWithoutWaiting(int fd, Parts parts, size_t skip);

}  // namespace win32::host

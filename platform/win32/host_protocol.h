// What a tool process and the machine's host say over the host's socket.
//
// A frame is a 32-bit little-endian length (1 to kMaxFrameBody) and that
// many bytes of body; a body is an operation byte and the operation's fields.
// Numbers are little-endian; a text is a 16-bit length and its bytes (at most
// kMaxText), a buffer a 32-bit length and its bytes (at most kMaxBuffer).
// A zero-tailed buffer is a 32-bit size (at most kMaxBuffer), a 32-bit count
// and that many bytes, the last of them not zero; the rest of its size are
// zeros: a request's 8 KiB buffer that holds a short record crosses the
// socket as the record, and each buffer has one form only.
// A body with anything missing, left over or out of range is malformed, and
// the side that reads one drops the connection.
//
// One connection carries one open device at a time: Open, then any number
// of Control, and the device closes with the connection. Define, Query and
// Stop come each on a connection of their own. Every request gets one reply
// with the same operation byte. Power, too, comes on a connection of its own.
//
//   request                                      reply
//   Open    access u32, share u32, name text     error u32
//   Control code u32, in buffer,                 error u32, returned u32,
//           out zero-tailed buffer               out zero-tailed buffer
//   Define  flags u32, name text, has u8, [target text]      error u32
//   Query   has u8, [name text]                  error u32, count u16, texts
//   Stop    -                                    error u32, report buffer
//   Power   sleep u8 (1 sleep, 0 wake)           error u32, report buffer
//
// In place of a reply the host may send a notice, a body of one byte, and
// close the connection; a request written before it came was not served:
//   Busy    every connection the host keeps is serving: this one is refused
//   Idle    the connection had no request for long, or made room for a new
//           one: a tool connects again and sends its request there
//
// The out buffer goes to the device as the caller's bytes and comes back
// whole, as the device left it: a driver reads the request it rewrites in
// place from there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32::host {

enum class Op : uint8_t { Open = 1, Control = 2, Define = 3, Query = 4, Stop = 5, Power = 6 };

enum class Notice : uint8_t { Busy = 0x40, Idle = 0x41 };

inline constexpr size_t kMaxText = 4096;
inline constexpr size_t kMaxBuffer = 65536;
inline constexpr size_t kMaxNames = 256;
inline constexpr size_t kMaxFrameBody = size_t(1) << 21;
inline constexpr size_t kFrameHeader = 4;
// The largest bodies either side writes fit a frame.
static_assert(1 + 4 + 4 + 4 + kMaxBuffer + 4 + 4 + kMaxBuffer <= kMaxFrameBody);
static_assert(1 + 4 + 2 + kMaxNames * (2 + kMaxText) <= kMaxFrameBody);

struct Request {
    Op op = Op::Open;
    DWORD access = 0, share = 0;        // Open
    DWORD code = 0;                     // Control
    DWORD flags = 0;                    // Define
    bool sleep = false;                 // Power
    std::optional<std::string> name;    // Open (always), Define (always), Query (maybe)
    std::optional<std::string> target;  // Define
    std::vector<uint8_t> in, out;       // Control
};

struct Reply {
    Op op = Op::Open;
    LONG error = 0;
    DWORD returned = 0;              // Control
    std::vector<uint8_t> out;        // Control
    std::vector<std::string> names;  // Query
    std::string report;              // Stop, Power
};

// A body, without the frame's length. Fields out of their ranges are cut
// to them; callers check sizes before they get here.
std::vector<uint8_t> encodeRequest(const Request& r);
std::vector<uint8_t> encodeReply(const Reply& r);
// The same with the frame's length in front, ready to write.
std::vector<uint8_t> encodeRequestFrame(const Request& r);
std::vector<uint8_t> encodeReplyFrame(const Reply& r);
std::optional<Request> decodeRequest(std::span<const uint8_t> body);
// The same into a request kept for the next, whose buffers are reused; false
// (and into left unspecified) when the body is malformed. outDirty: how many
// of into.out's first bytes may be other than zero, all past them being zero
// (a kept buffer's zero tail), so that only those are cleared.
inline constexpr size_t kUnknownDirty = SIZE_MAX;
bool decodeRequest(std::span<const uint8_t> body, Request& into, size_t outDirty = kUnknownDirty);
std::optional<Reply> decodeReply(std::span<const uint8_t> body);

// How many of a zero-tailed buffer's bytes cross the socket: all up to
// its last byte that is not zero.
size_t bytesBeforeZeroTail(std::span<const uint8_t> buffer);
// The same by the wide (AVX2) or the narrow scan, which the first picks by
// what the processor has; wide only where wideZeroTailScan().
size_t bytesBeforeZeroTail(std::span<const uint8_t> buffer, bool wide);
bool wideZeroTailScan();

// The body of the reply to a Control request whose out buffer sends this
// many bytes (bytesBeforeZeroTail).
constexpr size_t controlReplyBodyBytes(size_t outSent) {
    return 1 + 4 + 4 + 4 + 4 + outSent;
}

// A Control request's frame is head, in, middle and out's bytes before its
// zero tail, and its reply's head and out's bytes likewise: the caller's
// buffers go to the socket and come back from it where they lie, with only
// these bytes of the frame's own around them.
struct ControlRequestParts {
    std::array<uint8_t, kFrameHeader + 1 + 4 + 4> head;  // length, op, code, in's length
    std::array<uint8_t, 4 + 4> middle;                   // out's size and count
};
ControlRequestParts controlRequestParts(DWORD code, size_t inBytes, size_t outBytes,
                                        size_t outSent);
// The reply's frame length, op, error, returned, out's size and count.
inline constexpr size_t kControlReplyHead = kFrameHeader + 1 + 4 + 4 + 4 + 4;
std::array<uint8_t, kControlReplyHead> controlReplyHead(LONG error, DWORD returned, size_t outBytes,
                                                        size_t outSent);
// How many of out's bytes follow the head; nullopt when the head is not
// that of a Control reply for an out buffer of outBytes (another operation
// or size, a count beyond it, or more returned than it holds). Whether the
// last byte that follows is not zero is the reader's to check.
std::optional<size_t> readControlReplyHead(std::span<const uint8_t, kControlReplyHead> head,
                                           size_t outBytes, LONG& error, DWORD& returned);

// A notice's whole frame.
inline constexpr size_t kNoticeFrame = kFrameHeader + 1;
std::array<uint8_t, kNoticeFrame> noticeFrame(Notice n);
// The notice a body is, or that bytes begin with when they hold a notice's
// frame (the first bytes read where a reply was awaited).
std::optional<Notice> noticeOf(std::span<const uint8_t> body);
std::optional<Notice> noticeIn(std::span<const uint8_t> bytes);

// The frame's length prefix for a body of this size; nullopt when the
// length is 0 or above kMaxFrameBody.
std::optional<size_t> frameBodyLength(std::span<const uint8_t, kFrameHeader> header);

}  // namespace win32::host

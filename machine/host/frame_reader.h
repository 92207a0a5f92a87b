// A frame of the host's socket (platform/win32/host_protocol.h) read as its
// bytes arrive, without waiting: the body grows with what has come, never
// to the length the header announces before the bytes are there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/win32/host_protocol.h"

namespace machine {

class FrameReader {
  public:
    enum class Status {
        More,       // the socket has nothing more for now
        Frame,      // a whole body is in; take it
        Closed,     // the peer closed between frames
        Malformed,  // a length out of range, or the end inside a frame
        Failed,
    };
    // Reads what the socket holds now, up to the end of one frame, through
    // scratch (shared by the readers of one thread). A frame's start is
    // read together with its header, so that bytes of the next frame may
    // come along: they are kept for the next call.
    Status readAvailable(int fd, std::span<uint8_t> scratch);
    // Part of a frame has come and the rest not yet.
    bool inFrame() const { return headerHave_ > 0; }
    // Bytes of the next frame are kept: the next call starts on them
    // without the socket.
    bool holdsMore() const { return !carry_.empty(); }
    // The body of the frame read, valid until the next readAvailable or
    // next(): a frame that came whole in one read is left where it came,
    // in scratch.
    std::span<const uint8_t> body() const { return inScratch_.data() ? inScratch_ : body_; }
    // Starts on the next frame, keeping no memory of this one.
    void next();

  private:
    std::array<uint8_t, win32::host::kFrameHeader> header_{};
    size_t headerHave_ = 0;
    size_t length_ = 0;  // known once the header is in
    std::vector<uint8_t> body_;
    std::span<const uint8_t> inScratch_;
    std::vector<uint8_t> carry_;

    // Takes what belongs to this frame from in; false on a bad length.
    bool consume(std::span<const uint8_t> in);
};

}  // namespace machine

#include "machine/host/frame_reader.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace machine {

namespace host = win32::host;

namespace {

// A tool's request with its 8 KiB buffer fits; what a hostile peer can make
// a connection keep for its next frame stays small.
constexpr size_t kFirstRead = 16 * 1024;

enum class Got { Some, None, End, Failed };

Got receive(int fd, uint8_t* into, size_t n, size_t& have) {
    for (;;) {
        const ssize_t r = ::recv(fd, into, n, MSG_DONTWAIT);
        if (r > 0) {
            have += size_t(r);
            return Got::Some;
        }
        if (r == 0) return Got::End;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Got::None : Got::Failed;
    }
}
}  // namespace

bool FrameReader::consume(std::span<const uint8_t> in) {
    size_t at = 0;
    if (headerHave_ < header_.size()) {
        const size_t n = std::min(in.size(), header_.size() - headerHave_);
        std::copy_n(in.begin(), n, header_.begin() + headerHave_);
        headerHave_ += n;
        at = n;
        if (headerHave_ < header_.size()) return true;
        const auto length =
            host::frameBodyLength(std::span<const uint8_t, host::kFrameHeader>(header_));
        if (!length) return false;
        length_ = *length;
    }
    const size_t n = std::min(in.size() - at, length_ - body_.size());
    // Only what has come: a peer that announces much and sends little costs
    // what it sent.
    body_.insert(body_.end(), in.begin() + at, in.begin() + at + n);
    carry_.assign(in.begin() + at + n, in.end());
    return true;
}

FrameReader::Status FrameReader::readAvailable(int fd, std::span<uint8_t> scratch) {
    for (;;) {
        if (!carry_.empty()) {
            const std::vector<uint8_t> kept = std::move(carry_);
            carry_ = {};
            if (!consume(kept)) return Status::Malformed;
        }
        if (headerHave_ == header_.size() && body_.size() == length_) return Status::Frame;
        // Before the header, a read of a whole small frame at once; after it,
        // no more than the frame still lacks.
        const size_t want = headerHave_ < header_.size()
                                ? std::min(scratch.size(), kFirstRead)
                                : std::min(scratch.size(), length_ - body_.size());
        size_t got = 0;
        switch (receive(fd, scratch.data(), want, got)) {
            case Got::Some:
                break;
            case Got::None:
                return Status::More;
            case Got::End:
                return inFrame() ? Status::Malformed : Status::Closed;
            case Got::Failed:
                return Status::Failed;
        }
        if (headerHave_ == 0 && got >= header_.size()) {
            // The usual case: a whole frame in one read, left in scratch.
            const auto length = host::frameBodyLength(
                std::span<const uint8_t, host::kFrameHeader>(scratch.first<host::kFrameHeader>()));
            if (!length) return Status::Malformed;
            if (got >= header_.size() + *length) {
                std::copy_n(scratch.begin(), header_.size(), header_.begin());
                headerHave_ = header_.size();
                length_ = *length;
                inScratch_ = scratch.subspan(header_.size(), length_);
                carry_.assign(scratch.begin() + header_.size() + length_, scratch.begin() + got);
                return Status::Frame;
            }
        }
        if (!consume(scratch.first(got))) return Status::Malformed;
    }
}

void FrameReader::next() {
    body_ = {};
    inScratch_ = {};
    headerHave_ = length_ = 0;
    if (carry_.capacity() > kFirstRead) carry_.shrink_to_fit();
}

}  // namespace machine

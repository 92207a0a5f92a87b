#include "machine/host/frame_reader.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <span>

namespace machine {

namespace host = win32::host;

namespace {
// How far the body is grown ahead of the bytes that have come.
constexpr size_t kGrowth = 64 * 1024;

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

FrameReader::Status FrameReader::readAvailable(int fd) {
    while (headerHave_ < header_.size()) {
        switch (
            receive(fd, header_.data() + headerHave_, header_.size() - headerHave_, headerHave_)) {
            case Got::Some:
                break;
            case Got::None:
                return Status::More;
            case Got::End:
                return headerHave_ ? Status::Malformed : Status::Closed;
            case Got::Failed:
                return Status::Failed;
        }
        if (headerHave_ == header_.size()) {
            const auto length =
                host::frameBodyLength(std::span<const uint8_t, host::kFrameHeader>(header_));
            if (!length) return Status::Malformed;
            length_ = *length;
        }
    }
    while (bodyHave_ < length_) {
        if (body_.size() == bodyHave_) body_.resize(std::min(length_, bodyHave_ + kGrowth));
        switch (receive(fd, body_.data() + bodyHave_, body_.size() - bodyHave_, bodyHave_)) {
            case Got::Some:
                break;
            case Got::None:
                return Status::More;
            case Got::End:
                return Status::Malformed;
            case Got::Failed:
                return Status::Failed;
        }
    }
    return Status::Frame;
}

std::vector<uint8_t> FrameReader::takeBody() {
    std::vector<uint8_t> body = std::move(body_);
    body.resize(bodyHave_);
    body_ = {};
    headerHave_ = length_ = bodyHave_ = 0;
    return body;
}

}  // namespace machine

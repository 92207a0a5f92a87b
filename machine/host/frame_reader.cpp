#include "machine/host/frame_reader.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace machine {

namespace host = win32::host;

namespace {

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

FrameReader::Status FrameReader::readAvailable(int fd, std::span<uint8_t> scratch) {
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
    while (body_.size() < length_) {
        size_t got = 0;
        switch (
            receive(fd, scratch.data(), std::min(scratch.size(), length_ - body_.size()), got)) {
            case Got::Some:
                break;
            case Got::None:
                return Status::More;
            case Got::End:
                return Status::Malformed;
            case Got::Failed:
                return Status::Failed;
        }
        // Only what has come: a peer that announces much and sends little
        // costs what it sent.
        body_.insert(body_.end(), scratch.data(), scratch.data() + got);
    }
    return Status::Frame;
}

std::vector<uint8_t> FrameReader::takeBody() {
    std::vector<uint8_t> body = std::move(body_);
    body_ = {};
    headerHave_ = length_ = 0;
    return body;
}

}  // namespace machine

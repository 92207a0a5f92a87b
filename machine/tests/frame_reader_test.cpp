// The host's frame reader on a socket pair: frames that come together,
// apart or cut off, and what it keeps meanwhile.
#include "machine/host/frame_reader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "base/bytes.h"

namespace {

using machine::FrameReader;
using Status = FrameReader::Status;

// The reader takes from fd[0] and the test writes to fd[1]. A test that closes fd[1] itself must
// set it to -1, or the destructor would close that number a second time, by then perhaps another
// descriptor.
struct Pair {
    int fd[2] = {-1, -1};
    std::vector<uint8_t> scratch = std::vector<uint8_t>(64 * 1024);
    FrameReader reader;
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~Pair() {
        ::close(fd[0]);
        if (fd[1] >= 0) ::close(fd[1]);
    }
    void send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(fd[1], bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    Status read() { return reader.readAvailable(fd[0], scratch); }
};

// The length counts the body without its own four bytes: frame(5, 1) is 9 bytes long.
std::vector<uint8_t> frame(size_t length, uint8_t fill) {
    bytes::Builder b;
    b.u32(uint32_t(length));
    b.put(std::vector<uint8_t>(length, fill));
    return b.take();
}

// The frame's body, and the reader on to the next.
std::vector<uint8_t> body(FrameReader& reader) {
    const auto b = reader.body();
    std::vector<uint8_t> kept(b.begin(), b.end());
    // Moving on comes after the copy, so the result does not hang on what the reader does with its
    // buffer.
    reader.next();
    return kept;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameReader, FramesThatComeTogetherAreTakenOneByOne) {
    Pair p;
    const auto third = frame(9000, 3);
    // 9 + 8204 + 100 = 8313 bytes go out at once: two whole frames, then the third's header and 96
    // bytes of its body.
    p.send(cat(cat(frame(5, 1), frame(8200, 2)),
               std::vector<uint8_t>(third.begin(), third.begin() + 100)));
    ASSERT_EQ(p.read(), Status::Frame);
    EXPECT_EQ(body(p.reader), std::vector<uint8_t>(5, 1));
    EXPECT_TRUE(p.reader.holdsMore());
    ASSERT_EQ(p.read(), Status::Frame);
    EXPECT_EQ(body(p.reader), std::vector<uint8_t>(8200, 2));
    EXPECT_EQ(p.read(), Status::More);
    EXPECT_TRUE(p.reader.inFrame());
    // The missing 8904 of 9004 bytes complete the frame; the reader has kept the earlier part in
    // between.
    p.send(std::vector<uint8_t>(third.begin() + 100, third.end()));
    ASSERT_EQ(p.read(), Status::Frame);
    EXPECT_EQ(body(p.reader), std::vector<uint8_t>(9000, 3));
    EXPECT_EQ(p.read(), Status::More);
    EXPECT_FALSE(p.reader.inFrame());
}

TEST(FrameReader, ABodyGrowsOnlyWithWhatCame) {
    Pair p;
    std::vector<uint8_t> header(4);
    bytes::store32(header, 0, uint32_t(win32::host::kMaxFrameBody));
    header.push_back(7);
    p.send(header);
    EXPECT_EQ(p.read(), Status::More);
    EXPECT_TRUE(p.reader.inFrame());
    ::close(p.fd[1]);
    p.fd[1] = -1;
    // The end comes inside an announced frame, so it counts as malformed, not as an orderly close.
    EXPECT_EQ(p.read(), Status::Malformed);
}

TEST(FrameReader, LengthsOutOfRangeAndAnEndBetweenFrames) {
    struct Case {
        const char* what;
        uint32_t length;
        Status status;
    };
    for (const Case& c :
         {Case{"no bytes", 0, Status::Malformed},
          Case{"beyond the limit", uint32_t(win32::host::kMaxFrameBody + 1), Status::Malformed}}) {
        SCOPED_TRACE(c.what);
        Pair p;
        std::vector<uint8_t> header(4);
        bytes::store32(header, 0, c.length);
        p.send(header);
        // The header alone decides: no body byte was sent in either case.
        EXPECT_EQ(p.read(), c.status);
    }
    Pair p;
    p.send(frame(3, 9));
    ::close(p.fd[1]);
    p.fd[1] = -1;
    // The frame that came before the end is still delivered; the close shows at the read after it.
    ASSERT_EQ(p.read(), Status::Frame);
    p.reader.next();
    EXPECT_EQ(p.read(), Status::Closed);
}

}  // namespace

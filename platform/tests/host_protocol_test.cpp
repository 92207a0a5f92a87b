// What tools and the host say over the socket: every request and reply
// reads back as written, and a body that is short, long or out of range is
// refused as a whole.
#include "platform/win32/host_protocol.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>

#include "base/bytes.h"
#include "platform/win32/host_socket.h"

using namespace win32::host;

namespace {

Request request(Op op) {
    Request r;
    r.op = op;
    return r;
}

bool same(const Request& a, const Request& b) {
    return a.op == b.op && a.access == b.access && a.share == b.share && a.code == b.code &&
           a.flags == b.flags && a.sleep == b.sleep && a.name == b.name && a.target == b.target &&
           a.in == b.in && a.out == b.out;
}

bool same(const Reply& a, const Reply& b) {
    return a.op == b.op && a.error == b.error && a.returned == b.returned && a.out == b.out &&
           a.names == b.names && a.report == b.report;
}

TEST(HostProtocol, EveryRequestAndReplyReadsBackAsWritten) {
    std::vector<Request> requests;
    Request open = request(Op::Open);
    open.access = 0x80000000;
    open.share = 3;
    open.name = "{1C8E6A40-2D4B-4F0E-9A1B-0F5D2C3E4A51}";
    requests.push_back(open);
    Request control = request(Op::Control);
    control.code = 0x170002;
    control.in = {0x01, 0x04, 0x02, 0xFF};
    control.out.assign(8204, 0x5A);
    requests.push_back(control);
    // A short record in the 8 KiB buffer, zeros inside it and in its tail;
    // and a buffer of zeros only.
    control.out.assign(8204, 0);
    control.out[0] = 0x11;
    control.out[9] = 0x22;
    requests.push_back(control);
    control.out.assign(8204, 0);
    requests.push_back(control);
    Request define = request(Op::Define);
    define.flags = 7;
    define.name = "QLKIV521";
    define.target = "\\Device\\QLKIV521";
    requests.push_back(define);
    Request remove = define;
    remove.target.reset();
    requests.push_back(remove);
    Request query = request(Op::Query);
    requests.push_back(query);
    query.name = "";
    requests.push_back(query);
    requests.push_back(request(Op::Stop));
    Request power = request(Op::Power);
    requests.push_back(power);
    power.sleep = true;
    requests.push_back(power);
    // Also one after another into one request, as the host keeps one per
    // connection: nothing of the last stays behind.
    Request kept;
    for (const Request& r : requests) {
        SCOPED_TRACE(int(r.op));
        const auto back = decodeRequest(encodeRequest(r));
        ASSERT_TRUE(back);
        EXPECT_TRUE(same(*back, r));
        ASSERT_TRUE(decodeRequest(encodeRequest(r), kept));
        EXPECT_TRUE(same(kept, r));
    }

    std::vector<Reply> replies;
    Reply opened;
    opened.error = 2;
    replies.push_back(opened);
    Reply answered;
    answered.op = Op::Control;
    answered.error = 31;
    answered.returned = 50;
    answered.out.assign(8204, 0xA5);
    replies.push_back(answered);
    answered.out.assign(8204, 0);
    answered.out[13] = 0x07;
    replies.push_back(answered);
    Reply names;
    names.op = Op::Query;
    names.names = {"\\Device\\A", "", "\\??\\C:\\temp"};
    replies.push_back(names);
    Reply stopped;
    stopped.op = Op::Stop;
    stopped.report = "adapter 1: halted\n";
    replies.push_back(stopped);
    Reply slept;
    slept.op = Op::Power;
    slept.report = "adapter 1: halted for the sleep\n";
    replies.push_back(slept);
    for (const Reply& r : replies) {
        SCOPED_TRACE(int(r.op));
        const auto back = decodeReply(encodeReply(r));
        ASSERT_TRUE(back);
        EXPECT_TRUE(same(*back, r));
    }
    // Only what comes before the zero tail crosses the socket.
    EXPECT_EQ(encodeReply(answered).size(), controlReplyBodyBytes(14));
}

std::vector<uint8_t> body(std::initializer_list<uint8_t> head, size_t zeros = 0) {
    std::vector<uint8_t> b(head);
    b.resize(b.size() + zeros, 0);
    return b;
}

TEST(HostProtocol, BodiesThatDoNotAddUpAreRefused) {
    std::vector<uint8_t> trailing = encodeRequest(request(Op::Stop));
    trailing.push_back(0);
    std::vector<uint8_t> cut = encodeRequest(request(Op::Control));
    cut.pop_back();
    bytes::Builder longText;
    longText.u8(uint8_t(Op::Open));
    longText.u32(0);
    longText.u32(0);
    longText.u16(uint16_t(kMaxText + 1));
    longText.zeros(kMaxText + 1);
    bytes::Builder longBuffer;
    longBuffer.u8(uint8_t(Op::Control));
    longBuffer.u32(0x170002);
    longBuffer.u32(uint32_t(kMaxBuffer + 1));
    longBuffer.zeros(kMaxBuffer + 1);
    longBuffer.u32(0);
    // An out buffer: its size, the count of its bytes that follow, and them.
    const auto control = [](uint32_t size, uint32_t sent, std::vector<uint8_t> bytes) {
        bytes::Builder b;
        b.u8(uint8_t(Op::Control));
        b.u32(0x170002);
        b.u32(0);
        b.u32(size);
        b.u32(sent);
        b.put(bytes);
        return b.take();
    };
    ASSERT_TRUE(decodeRequest(control(8204, 2, {1, 2})));
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        body({0}),  // no such operation
        body({7}),
        body({uint8_t(Op::Power)}),  // sleep or wake is missing
        body({uint8_t(Op::Power), 2}),
        trailing,
        cut,
        body({uint8_t(Op::Open)}, 9),   // its name's length is missing
        body({uint8_t(Op::Query), 2}),  // a presence byte is 0 or 1
        body({uint8_t(Op::Define), 0, 0, 0, 0, 1, 0, 'A', 2}),
        body({uint8_t(Op::Control), 2, 0, 0x17, 0, 0xFF, 0xFF, 0xFF,
              0xFF}),  // a length beyond the body
        longText.take(),
        longBuffer.take(),
        control(2, 3, {1, 2, 3}),  // more sent than the buffer holds
        control(8204, 2, {1, 0}),  // a zero before the tail: a second form
        control(uint32_t(kMaxBuffer + 1), 0, {}),
        control(8204, 3, {1, 2}),  // fewer bytes than the count
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(decodeRequest(bad[i]));
    }
    std::vector<uint8_t> shortReply = encodeReply(Reply{Op::Control, 0, 4, {1, 2, 3, 4}, {}, {}});
    shortReply.pop_back();
    EXPECT_FALSE(decodeReply(shortReply));
    bytes::Builder manyNames;
    manyNames.u8(uint8_t(Op::Query));
    manyNames.u32(0);
    manyNames.u16(uint16_t(kMaxNames + 1));
    for (size_t i = 0; i <= kMaxNames; ++i) manyNames.u16(0);
    EXPECT_FALSE(decodeReply(manyNames.take()));
}

// A kept out buffer whose bytes past a mark are known to be zero: only what
// lies before the mark is cleared, and the request reads as a fresh one,
// whether the buffer keeps its size, shrinks or grows, and whether the mark
// lies before, inside or past what is sent.
TEST(HostProtocol, AKeptBufferWithAKnownZeroTailDecodesAsAFreshOne) {
    for (const size_t kept : {size_t(8204), size_t(64)}) {
        for (const size_t dirty : {size_t(0), size_t(2), size_t(40), kept}) {
            for (const size_t size : {size_t(8204), size_t(30)}) {
                SCOPED_TRACE(testing::Message() << kept << " " << dirty << " " << size);
                Request r = request(Op::Control);
                r.code = 0x170002;
                r.out.assign(size, 0);
                r.out[0] = 0x11;
                r.out[4] = 0x22;
                Request into = request(Op::Control);
                into.out.assign(kept, 0);
                std::fill_n(into.out.begin(), std::min(dirty, kept), uint8_t(0xEE));
                ASSERT_TRUE(decodeRequest(encodeRequest(r), into, dirty));
                EXPECT_TRUE(same(into, r));
            }
        }
    }
}

// The scan goes by blocks from the end, then by words: a last byte anywhere,
// on either side of a block's or a word's edge, in buffers whose sizes are
// and are not whole blocks; by both scans where the processor has both.
TEST(HostProtocol, TheZeroTailEndsAtTheLastByteThatIsNotZero) {
    for (const bool wide : {false, true}) {
        if (wide && !wideZeroTailScan()) continue;
        for (const size_t size : {size_t(0), size_t(1), size_t(7), size_t(127), size_t(128),
                                  size_t(129), size_t(8204)}) {
            std::vector<uint8_t> buffer(size, 0);
            EXPECT_EQ(bytesBeforeZeroTail(buffer, wide), 0u) << size;
            for (size_t last = 0; last < size; ++last) {
                std::fill(buffer.begin(), buffer.end(), 0);
                buffer[0] = 7;  // a byte before the last does not end the scan
                buffer[last] = 0x80;
                ASSERT_EQ(bytesBeforeZeroTail(buffer, wide), last + 1)
                    << wide << " " << size << " " << last;
                buffer[last] = 0x01;
                ASSERT_EQ(bytesBeforeZeroTail(buffer, wide), last + 1)
                    << wide << " " << size << " " << last;
            }
        }
    }
}

// The tool's own path: the pieces around its buffers make the general
// encoder's frames, and a reply's head is taken only for the caller's size.
TEST(HostProtocol, AControlFrameIsMadeAroundTheCallersBuffers) {
    Request q = request(Op::Control);
    q.code = 0x170002;
    q.in = {9, 8, 7};
    q.out = {1, 0, 3, 4, 0, 0};
    ASSERT_EQ(bytesBeforeZeroTail(q.out), 4u);
    const auto parts = controlRequestParts(q.code, q.in.size(), q.out.size(), 4);
    std::vector<uint8_t> joined(parts.head.begin(), parts.head.end());
    joined.insert(joined.end(), q.in.begin(), q.in.end());
    joined.insert(joined.end(), parts.middle.begin(), parts.middle.end());
    joined.insert(joined.end(), q.out.begin(), q.out.begin() + 4);
    EXPECT_EQ(joined, encodeRequestFrame(q));

    const Reply good{Op::Control, 31, 3, {5, 6, 7, 8}, {}, {}};
    const auto head = controlReplyHead(good.error, good.returned, good.out.size(), 4);
    std::vector<uint8_t> reply(head.begin(), head.end());
    reply.insert(reply.end(), good.out.begin(), good.out.end());
    EXPECT_EQ(reply, encodeReplyFrame(good));

    win32::LONG error = 0;
    win32::DWORD returned = 0;
    EXPECT_EQ(readControlReplyHead(head, 4, error, returned), 4u);
    EXPECT_EQ(error, 31);
    EXPECT_EQ(returned, 3u);
    const Reply zeros{Op::Control, 0, 4, {0, 0, 0, 0}, {}, {}};
    EXPECT_EQ(readControlReplyHead(controlReplyHead(0, 4, 4, 0), 4, error, returned), 0u);
    EXPECT_EQ(encodeReplyFrame(zeros).size(), kControlReplyHead);

    const auto headOf = [](const Reply& r) {
        std::array<uint8_t, kControlReplyHead> h{};
        const auto frame = encodeReplyFrame(r);
        std::copy_n(frame.begin(), std::min(frame.size(), h.size()), h.begin());
        return h;
    };
    const std::vector<std::array<uint8_t, kControlReplyHead>> bad = {
        headOf(Reply{Op::Open, 0, 0, {}, {}, {}}),
        headOf(Reply{Op::Control, 0, 3, {1, 1, 1}, {}, {}}),        // another size
        headOf(Reply{Op::Control, 0, 5, {1, 1, 1, 1}, {}, {}}),     // more than it holds
        headOf(Reply{Op::Control, 0, 2, {1, 1, 1, 1, 1}, {}, {}}),  // another size
        [&] {  // a frame longer than its buffer
            auto h = head;
            bytes::store32(h, 0, uint32_t(controlReplyBodyBytes(4) + 1));
            return h;
        }(),
        [&] {  // more sent than the buffer holds
            auto h = head;
            bytes::store32(h, 0, uint32_t(controlReplyBodyBytes(5)));
            bytes::store32(h, kControlReplyHead - 4, 5);
            return h;
        }(),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(readControlReplyHead(bad[i], 4, error, returned));
    }
}

TEST(HostProtocol, FrameLengthsOutsideTheirRangeAreRefused) {
    struct Case {
        uint32_t length;
        bool ok;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{uint32_t(kMaxFrameBody), true},
                         Case{uint32_t(kMaxFrameBody + 1), false}, Case{0xFFFFFFFF, false}}) {
        std::array<uint8_t, kFrameHeader> header;
        bytes::store32(header, 0, c.length);
        EXPECT_EQ(frameBodyLength(header).has_value(), c.ok) << c.length;
    }
}

}  // namespace

// A reply read in one go when its size is foretold, and still read right
// when the foretold size is wrong either way.
TEST(HostProtocol, AFrameOfForetoldSizeReadsWhateverSizeComes) {
    Reply r;
    r.op = Op::Control;
    r.returned = 3;
    r.out.assign(8204, 0x5A);
    ASSERT_EQ(controlReplyBodyBytes(r.out.size()), encodeReply(r).size());
    for (size_t foretold : {size_t(0), controlReplyBodyBytes(8204), size_t(7), size_t(20000)}) {
        SCOPED_TRACE(foretold);
        int fd[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0);
        ASSERT_TRUE(writeFrame(fd[1], encodeReply(r)));
        std::vector<uint8_t> body;
        EXPECT_EQ(readFrame(fd[0], body, -1, foretold), ReadStatus::Frame);
        EXPECT_EQ(body, encodeReply(r));
        ::close(fd[1]);
        EXPECT_EQ(readFrame(fd[0], body, -1, foretold), ReadStatus::Closed);
        ::close(fd[0]);
    }
}

// A frame written from its pieces arrives whole, and is read into a head and
// the caller's buffer; a head refused, or a peer gone inside the frame, ends
// the read at once instead of waiting for bytes that never come.
TEST(HostProtocol, AFrameGoesFromItsPiecesAndComesIntoTheCallersBuffer) {
    const std::vector<uint8_t> in = {1, 2, 3}, out(8204, 0x5A);
    const auto parts = controlRequestParts(7, in.size(), out.size(), out.size());
    const std::span<const uint8_t> pieces[] = {parts.head, in, parts.middle, out};
    int fd[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0);
    ASSERT_TRUE(writeParts(fd[1], pieces));
    std::vector<uint8_t> body;
    ASSERT_EQ(readFrame(fd[0], body), ReadStatus::Frame);
    Request q = request(Op::Control);
    q.code = 7;
    q.in = in;
    q.out = out;
    EXPECT_EQ(body, encodeRequest(q));

    // Skipping what went before: the rest of the stream, nothing twice.
    EXPECT_EQ(writePartsWithoutWaiting(fd[1], pieces, 5), encodeRequestFrame(q).size() - 5);
    std::vector<uint8_t> rest(encodeRequestFrame(q).size() - 5);
    ASSERT_EQ(::recv(fd[0], rest.data(), rest.size(), MSG_WAITALL), ssize_t(rest.size()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), encodeRequestFrame(q).begin() + 5));

    ::close(fd[0]);
    ::close(fd[1]);

    struct Case {
        bool whole;                  // the peer sends all the frame, else only its start
        size_t sent;                 // of the reply's 8204 bytes, the rest zeros
        std::optional<size_t> tail;  // what the head says follows
        ReadStatus status;
    };
    for (const Case c : {
             Case{true, 8204, 8204, ReadStatus::Frame}, Case{true, 14, 14, ReadStatus::Frame},
             Case{true, 8204, std::nullopt, ReadStatus::Malformed},
             Case{true, 8204, 100, ReadStatus::Malformed},  // more came than the frame holds
             Case{false, 8204, 8204, ReadStatus::Malformed},
             Case{true, 14, 8205, ReadStatus::Malformed},  // beyond the caller's buffer
         }) {
        SCOPED_TRACE(c.sent);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0);
        Reply r{Op::Control, 0, 2, std::vector<uint8_t>(8204, 0), {}, {}};
        std::fill_n(r.out.begin(), c.sent, 0x33);
        const auto frame = encodeReplyFrame(r);
        ASSERT_TRUE(writeBytes(fd[1], std::span(frame).first(c.whole ? frame.size() : 100)));
        if (!c.whole) ::shutdown(fd[1], SHUT_WR);
        std::array<uint8_t, kControlReplyHead> head{};
        std::vector<uint8_t> into(8204, 0xEE);
        EXPECT_EQ(
            readFrameInto(fd[0], head, into, [&](std::span<const uint8_t>) { return c.tail; }),
            c.status);
        if (c.status == ReadStatus::Frame) {
            // The zero tail is the caller's to fill: nothing past the frame is written.
            EXPECT_TRUE(std::equal(into.begin(), into.begin() + c.sent, r.out.begin()));
            EXPECT_EQ(std::count(into.begin() + c.sent, into.end(), 0xEE), 8204 - c.sent);
        }
        ::close(fd[0]);
        ::close(fd[1]);
    }
}

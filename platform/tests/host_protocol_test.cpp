// What tools and the host say over the socket: every request and reply
// reads back as written, and a body that is short, long or out of range is
// refused as a whole.
#include "platform/win32/host_protocol.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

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
    for (const Request& r : requests) {
        SCOPED_TRACE(int(r.op));
        const auto back = decodeRequest(encodeRequest(r));
        ASSERT_TRUE(back);
        EXPECT_TRUE(same(*back, r));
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

// The tool's own path: its frame is the general encoder's, and a reply
// lands in the caller's buffer only when it fits it exactly.
TEST(HostProtocol, AControlReplyLandsInTheCallersBufferOnlyWhenItFits) {
    Request q = request(Op::Control);
    q.code = 0x170002;
    q.in = {9, 8, 7};
    q.out = {1, 2, 3, 4};
    EXPECT_EQ(encodeControlFrame(q.code, q.in, q.out), encodeRequestFrame(q));

    std::array<uint8_t, 4> out{};
    win32::LONG error = 0;
    win32::DWORD returned = 0;
    ASSERT_TRUE(decodeControlReply(encodeReply(Reply{Op::Control, 31, 3, {5, 6, 7, 8}, {}, {}}),
                                   error, returned, out));
    EXPECT_EQ(error, 31);
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(out, (std::array<uint8_t, 4>{5, 6, 7, 8}));

    std::vector<uint8_t> trailing = encodeReply(Reply{Op::Control, 0, 4, {1, 1, 1, 1}, {}, {}});
    trailing.push_back(0);
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        encodeReply(Reply{Op::Open, 0, 0, {}, {}, {}}),
        encodeReply(Reply{Op::Control, 0, 3, {1, 1, 1}, {}, {}}),        // another size
        encodeReply(Reply{Op::Control, 0, 5, {1, 1, 1, 1}, {}, {}}),     // more than it holds
        encodeReply(Reply{Op::Control, 0, 2, {1, 1, 1, 1, 1}, {}, {}}),  // another size
        trailing,
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(decodeControlReply(bad[i], error, returned, out));
        EXPECT_EQ(out, (std::array<uint8_t, 4>{5, 6, 7, 8}));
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

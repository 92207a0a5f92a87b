/*
 * Checks the request block that is passed to the driver: a 12-byte head (handle, status, function,
 * length, type) and a data area of 8192 bytes. Requests are written and read whole or in part,
 * their data is set and taken as an LTV record, and checkUilRequestLength judges raw buffers by
 * function. The length word counts the type word as in an LTV, so 4097 is the longest record.
 */
#include "adapter/shared/uil_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes a whole request, then cuts it to size bytes, so that the length word may claim more than
// the buffer holds. The writer needs the full room, hence the larger allocation first.
std::vector<uint8_t> requestBytes(uint16_t function, uint16_t length, size_t size) {
    UilRequest req;
    req.function = function;
    req.length = length;
    std::vector<uint8_t> buf(std::max<size_t>(size, kUilRequestBytes));
    EXPECT_TRUE(writeUilRequest(req, buf));
    buf.resize(size);
    return buf;
}

}  // namespace

TEST(UilRequest, FieldsLieAtTheirOffsetsLittleEndianAndReadBack) {
    UilRequest req;
    req.handle = 0x11223344;
    req.status = UIL_ERR_NSTL;
    req.function = UIL_FUNC_PUT_INFO;
    req.type = 0xFC03;
    ASSERT_TRUE(uilRequestSetRecord(req, LTV{0xFC03, {0xBEEF}, true}));

    // Filled with 0xAA so that the zero in the last byte proves the writer fills the data area to
    // its end.
    std::vector<uint8_t> buf(kUilRequestBytes, 0xAA);
    ASSERT_TRUE(writeUilRequest(req, buf));
    // In order: handle, status 69, function 5, length 2, type 0xFC03 and the one data word.
    const std::vector<uint8_t> head{0x44, 0x33, 0x22, 0x11, 69,   0,    5,
                                    0,    2,    0,    0x03, 0xFC, 0xEF, 0xBE};
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + head.size()), head);
    EXPECT_EQ(buf.back(), 0);

    const auto back = readUilRequest(buf);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->handle, req.handle);
    EXPECT_EQ(back->status, req.status);
    EXPECT_EQ(back->function, req.function);
    EXPECT_EQ(back->length, 2);
    EXPECT_EQ(back->data, req.data);
    EXPECT_EQ(uilRequestRecord(*back), (LTV{0xFC03, {0xBEEF}, true}));
}

TEST(UilRequest, ReaderTakesOnlyTheBytesThatAreThere) {
    // One byte less than the head.
    EXPECT_FALSE(readUilRequest(std::vector<uint8_t>(11, 1)));

    // 16 bytes are the head and 4 data bytes, so data[3] is the last one taken from the buffer.
    std::vector<uint8_t> shortBuf(16, 0x5A);
    const auto req = readUilRequest(shortBuf);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->data[3], 0x5A);
    EXPECT_EQ(req->data[4], 0);  // past the buffer: zeros, not whatever follows

    // Bytes beyond a full request are ignored, not refused.
    std::vector<uint8_t> longBuf(kUilRequestBytes + 100, 0x5A);
    const auto big = readUilRequest(longBuf);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->data.back(), 0x5A);
}

TEST(UilRequest, WriterRefusesABufferTooSmallAndWritesNothing) {
    UilRequest req;
    req.handle = 7;
    std::vector<uint8_t> buf(20, 0xCC);
    // The last argument is the number of data bytes to write: 12 + 9 = 21 does not fit in 20, 12 +
    // 8 does.
    EXPECT_FALSE(writeUilRequest(req, buf, 9));
    EXPECT_EQ(buf, std::vector<uint8_t>(20, 0xCC));
    EXPECT_TRUE(writeUilRequest(req, buf, 8));
    EXPECT_EQ(buf[0], 7);
}

TEST(UilRequest, LengthRules) {
    struct Case {
        const char* what;
        uint16_t function;
        uint16_t length;
        size_t bufferBytes;
        bool ok;
        uint32_t bytesNeeded;
    };
    // Get and put need 10 + 2 * length bytes, as the type word is already in the head: 4097 gives
    // exactly 8204. Action and diagnostic messages are held to 2 * length + 2, so 4101 gives 8204
    // and 4102 is too long. A message must also fit as bytes after the head: length 5 passes the
    // word rule with 12 but needs 12 + 5 = 17. An unknown function passes, since only lengths are
    // judged here.
    const Case cases[] = {
        {"longest record", UIL_FUNC_GET_INFO, 4097, 8204, true, 0},
        {"get a word too long", UIL_FUNC_GET_INFO, 4098, 8204, false, 10 + 2 * 4098},
        {"put a word too long", UIL_FUNC_PUT_INFO, 4098, 8204, false, 10 + 2 * 4098},
        {"the sender's action length", UIL_FUNC_ACTION, 4097, 8204, true, 0},
        {"action beyond the word rule", UIL_FUNC_ACTION, 4102, 8204, false, 2 * 4102 + 2},
        {"longest diagnostic message", UIL_FUNC_SEND_DIAG_MSG, 4101, 8204, true, 0},
        {"diagnostic message too long", UIL_FUNC_SEND_DIAG_MSG, 4102, 8204, false, 2 * 4102 + 2},
        {"message running past a short buffer", UIL_FUNC_SEND_DIAG_MSG, 5, 12, false, 17},
        {"handshake in a bare head", UIL_FUNC_CONNECT, 2, 12, true, 0},
        {"get whose record leaves a short buffer", UIL_FUNC_GET_INFO, 5, 18, false, 20},
        {"unknown function", 9, 0, 12, true, 0},
        {"head cut short", UIL_FUNC_CONNECT, 0, 11, false, 12},
        {"no buffer", UIL_FUNC_CONNECT, 0, 0, false, 12},
    };
    for (const auto& c : cases) {
        const auto check = checkUilRequestLength(requestBytes(c.function, c.length, c.bufferBytes));
        EXPECT_EQ(check.ok, c.ok) << c.what;
        EXPECT_EQ(check.bytesNeeded, c.bytesNeeded) << c.what;
    }
}

TEST(UilRequest, RecordAccessRefusesWhatTheRequestCannotHold) {
    UilRequest req;
    req.length = 0;
    req.type = 0xFD20;
    // Length 0 is a record that is not available, which differs from length 1, a record without
    // words.
    EXPECT_EQ(uilRequestRecord(req), LTV::notAvailable(0xFD20));
    req.length = kUilMaxLength + 1;
    EXPECT_FALSE(uilRequestRecord(req));
    req.length = kUilMaxLength;
    ASSERT_TRUE(uilRequestRecord(req));
    EXPECT_EQ(uilRequestRecord(req)->words.size(), kUilDataBytes / 2);

    UilRequest target;
    // A value that neither call below would set, so a refused record can be seen to leave the
    // target alone.
    target.length = 3;
    EXPECT_FALSE(uilRequestSetRecord(target, LTV{0x0820, std::vector<uint16_t>(4097), true}));
    EXPECT_EQ(target.length, 3);
    EXPECT_TRUE(uilRequestSetRecord(target, LTV{0x0820, std::vector<uint16_t>(4096, 1), true}));
    EXPECT_EQ(target.length, kUilMaxLength);
    EXPECT_EQ(target.data[kUilDataBytes - 2], 1);  // the last word fills the data to its end
}

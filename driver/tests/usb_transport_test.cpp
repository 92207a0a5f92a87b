// The send side: wire header, numbering, the acknowledgement window, the
// limit on unacknowledged messages, restarts, write time-outs and the
// keep-alive.
#include <gtest/gtest.h>

#include "driver/tests/usb_sim_fixture.h"
#include "driver/usb/transport.h"
#include "driver/usb/wire.h"

using namespace usbtest;

namespace {

// The written length is the payload plus 10 header bytes, plus one more if that sum is a multiple
// of 64: 54 gives 64 and so 65, while 53 stays at 63.
TEST(UsbWire, HeaderChecksumAndWrittenLength) {
    const uint8_t header[8] = {0x10, 0x02, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
    EXPECT_EQ(USBHeaderChecksum(header), 0x0980);
    struct Case {
        uint16_t payload;
        uint32_t written;
    } cases[] = {{54, 65}, {53, 63}, {118, 129}, {0, 10}, {2038, 2049}};
    for (const Case& c : cases) EXPECT_EQ(USBWrittenLength(c.payload), c.written) << c.payload;
}

// A device whose transport the test drives by hand.
class Transport : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(m.create(), nullptr);
        m.runFor(sched::ms(600));  // the first tick posts the reads
        // ack() can deliver bytes only into a posted read, so a test without one would prove
        // nothing.
        ASSERT_GT(m.dev.readsHeld(), 0u);
    }
    USBDevice* d() { return m.device; }

    // Queues a reliable message carrying one word, as the record requests do.
    void queueReliable(uint16_t value) {
        m.run([&] {
            // Six bytes hold the length, the type and the one value.
            USBMessage* msg = USBTakeMessage(d(), 6);
            ASSERT_NE(msg, nullptr);
            const std::vector<uint16_t> words{value};
            const auto p = ltvPayload(0xFC0C, words);
            std::copy(p.begin(), p.end(), msg->payload());
            msg->payloadLength = static_cast<uint16_t>(p.size());
            USBQueueReliable(d(), msg);
        });
        // Lets the write go out and complete, so callers can look at the written bytes and the
        // waiting list straight away.
        m.settle();
    }
    // The adapter's header-only message with this acknowledgement byte.
    void ack(uint8_t value) {
        const auto wire = wireMessage(kMessageHeaderOnly, value, {});
        ASSERT_TRUE(m.dev.feed(wire));
        m.settle();
    }
    std::vector<uint8_t> awaitingNumbers() {
        std::vector<uint8_t> out;
        // The list is circular and runs through its head, so reaching the head again ends the
        // walk; an empty list gives no numbers. The order is the order of queueing.
        for (kern::LIST_ENTRY* e = d()->awaitingAck.head.Flink; e != &d()->awaitingAck.head;
             e = e->Flink)
            out.push_back(CONTAINING_RECORD(e, USBMessage, link)->sequence);
        return out;
    }
    // Sequence bytes of the reliable messages written so far.
    std::vector<uint8_t> reliableNumbersWritten() {
        // Byte 4 of the header is the kind and byte 2 the sequence number. Resent messages appear
        // again.
        std::vector<uint8_t> out;
        for (const auto& w : m.dev.written)
            if (w.size() >= 10 && w[4] == kMessageReliable) out.push_back(w[2]);
        return out;
    }
    // Kinds of the messages written so far.
    std::vector<uint8_t> kindsWritten() {
        std::vector<uint8_t> out;
        for (const auto& w : m.dev.written) out.push_back(w[4]);
        return out;
    }

    DeviceMachine m;
};

TEST_F(Transport, ReliableMessagesAreNumberedFromZeroAndWrapToOne) {
    queueReliable(1);
    queueReliable(2);
    // Jumps close to the end of the range instead of sending over a hundred messages.
    m.run([&] { d()->nextSequence = 127; });
    queueReliable(3);
    queueReliable(4);
    // After 127 comes 1, not 0: number 0 is used only at the start of numbering.
    EXPECT_EQ(reliableNumbersWritten(), (std::vector<uint8_t>{0, 1, 127, 1}));
    // Every write carries the number to come, and acknowledges nothing.
    for (const auto& w : m.dev.written) {
        EXPECT_EQ(w[3], 0);
        EXPECT_EQ(USBHeaderChecksum(std::span<const uint8_t>(w.data(), 8)),
                  uint16_t(w[8] | w[9] << 8));
    }
}

// The acknowledgement names the first number the peer still lacks: 3 releases 1 and 2 and keeps 3
// and 4. Both 0 and the next number to be sent release everything. The fourth case crosses the
// wrap: 127 releases 125 and 126 but keeps 127 and the later 1.
TEST_F(Transport, AcknowledgementReleasesWhatThePeerHas) {
    struct Case {
        uint8_t next, ack;
        std::vector<uint8_t> waiting, left;
    } cases[] = {
        {5, 3, {1, 2, 3, 4}, {3, 4}},       {5, 0, {1, 2, 3, 4}, {}},
        {5, 5, {1, 2, 3, 4}, {}},           {2, 127, {125, 126, 127, 1}, {127, 1}},
        {5, 1, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        m.run([&] {
            // The waiting list is built by hand, without sending, so each case can start at any
            // point of the numbering.
            for (uint8_t s : c.waiting) {
                USBMessage* msg = USBTakeMessage(d(), 0);
                msg->kind = kMessageReliable;
                msg->sequence = s;
                MessageListPushTail(&d()->awaitingAck, msg);
            }
            // Has to be the number after the last waiting one, as the acknowledgement is judged
            // against it.
            d()->nextSequence = c.next;
        });
        ack(c.ack);
        EXPECT_EQ(awaitingNumbers(), c.left) << int(c.next) << " ack " << int(c.ack);
        // Empties the list and restarts the numbering, so no case inherits messages from the one
        // before.
        m.run([&] { USBResetProtocol(d()); });
        m.settle();
    }
}

TEST_F(Transport, FirstDataMessageAfterCreationIsPrecededByAHeaderOnlyOne) {
    const std::vector<uint8_t> frame(60, 0xAB);
    for (int i = 0; i < 2; ++i) {
        m.run([&] { USBSendDiag(d(), frame); });
        m.settle();
    }
    EXPECT_EQ(kindsWritten(),
              (std::vector<uint8_t>{kMessageHeaderOnly, kMessageData, kMessageData}));
    // The leading message is the bare header, with no payload and no padding.
    EXPECT_EQ(m.dev.written[0].size(), kWireHeaderSize);
}

// The payload is the length, the type and the zero word, 6 bytes, plus the frame rounded up to
// whole words: 5 bytes give 6 + 6 = 12. The record length leaves out its own word: (12 - 2) / 2 =
// 5. At 2042 bytes the payload reaches 2048; 2043 would need 2050 and is refused with 8.
TEST_F(Transport, DiagnosticFrameTravelsAsRecord0700WithALeadingZeroWord) {
    struct Case {
        size_t bytes;
        uint16_t result;
        uint16_t payload, ltvLength;
    } cases[] = {{5, 0, 12, 5},         {6, 0, 12, 5},         {78, 0, 84, 41},
                 {2041, 0, 2048, 1023}, {2042, 0, 2048, 1023}, {2043, 8, 0, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> frame(c.bytes);
        // Counting from 1 makes the first frame byte differ from the zero word before it.
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i + 1);
        const size_t before = m.dev.written.size();
        uint16_t result = 0xFFFF;
        m.run([&] { result = USBSendDiag(d(), frame); });
        m.settle();
        EXPECT_EQ(result, c.result) << c.bytes;
        if (c.result != 0) {
            // A refused frame must not put anything on the wire.
            EXPECT_EQ(m.dev.written.size(), before);
            continue;
        }
        // The last write is the one to look at, since the first frame is preceded by a header-only
        // message.
        const auto& w = m.dev.written.back();
        EXPECT_EQ(w[4], kMessageData);
        EXPECT_EQ(uint16_t(w[6] | w[7] << 8), c.payload) << c.bytes;
        EXPECT_EQ(uint16_t(w[10] | w[11] << 8), c.ltvLength) << c.bytes;
        EXPECT_EQ(uint16_t(w[12] | w[13] << 8), 0x0700);
        EXPECT_EQ(uint16_t(w[14] | w[15] << 8), 0);
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), w.begin() + 16)) << c.bytes;
    }
}

TEST_F(Transport, WithFiftyUnacknowledgedAFrameWaitsWhileARecordRequestGoes) {
    m.run([&] {
        // Fills the waiting list up to the limit without sending. All entries share number 1, so a
        // single acknowledgement can release them together.
        for (int i = 0; i < kUnacknowledgedLimit; ++i) {
            USBMessage* msg = USBAllocMessage(d(), 0);
            msg->kind = kMessageReliable;
            msg->sequence = 1;
            MessageListPushTail(&d()->awaitingAck, msg);
        }
        d()->nextSequence = 2;
    });
    queueReliable(9);
    m.run([&] {
        const std::vector<uint8_t> frame(60, 0xAB);
        USBSendDiag(d(), frame);
    });
    m.settle();
    // The record request passes although the limit is reached; the frame stays queued in the
    // driver.
    EXPECT_EQ(kindsWritten(), (std::vector<uint8_t>{kMessageReliable}));
    // Acknowledgement 0 releases all that was waiting, which lets the frame go without any further
    // call from the test.
    ack(0);
    EXPECT_EQ(kindsWritten(), (std::vector<uint8_t>{kMessageReliable, kMessageData}));
}

TEST_F(Transport, RestartResendsFromTheAskedNumber) {
    TraceSetSwitch(true);
    queueReliable(10);
    queueReliable(11);
    queueReliable(12);
    ASSERT_EQ(awaitingNumbers(), (std::vector<uint8_t>{0, 1, 2}));
    // The flag bit asks for a restart and the low bits say from where: 1 and 2 are sent again, 0
    // is not.
    ack(kAckRestartRequest | 1);
    EXPECT_EQ(reliableNumbersWritten(), (std::vector<uint8_t>{0, 1, 2, 1, 2}));
    // A resend repeats the same bytes, number and checksum included; the resent messages are
    // writes 3 and 4.
    EXPECT_EQ(m.dev.written[3], m.dev.written[1]);
    EXPECT_EQ(m.dev.written[4], m.dev.written[2]);
    // Resending uses up no new numbers.
    EXPECT_EQ(d()->nextSequence, 3);
    EXPECT_FALSE(d()->restartInProgress);
    // A number no longer waiting: numbering starts again from 0.
    ack(kAckRestartRequest | 9);
    EXPECT_EQ(d()->nextSequence, 0);
    EXPECT_TRUE(awaitingNumbers().empty());
    TraceClose(&d()->trace);
}

TEST_F(Transport, RestartWithWritesInFlightWaitsForTheirCompletion) {
    m.dev.holdWrites = true;
    // Makes the first message number 1, the one the restart below asks for.
    m.run([&] { d()->nextSequence = 1; });
    queueReliable(10);
    queueReliable(11);
    m.dev.completeWrite();
    m.settle();
    // A message joins the waiting list only once its write has completed, so number 2 is still in
    // flight here.
    ASSERT_EQ(awaitingNumbers(), (std::vector<uint8_t>{1}));
    ack(kAckRestartRequest | 1);
    // The restart is only noted: sending 1 again now would overtake the unfinished write of 2,
    // which could not be resent in order.
    EXPECT_TRUE(d()->deferredRestart);
    EXPECT_EQ(m.dev.written.size(), 2u);
    m.dev.completeWrite();
    m.settle();
    EXPECT_FALSE(d()->deferredRestart);
    // Completing the last write sets off the restart, and both messages go out again in order.
    EXPECT_EQ(reliableNumbersWritten(), (std::vector<uint8_t>{1, 2, 1, 2}));
}

TEST_F(Transport, SecondWriteTimeOutInARowResetsTheProtocol) {
    // No completeWrite follows, so each write stays open until the driver gives up on it.
    m.dev.holdWrites = true;
    queueReliable(1);
    // The first time-out counts the write as sent.
    m.runFor(sched::ms(1300));
    EXPECT_EQ(d()->consecutiveWriteFailures, 1u);
    // Counted as sent, the message waits for its acknowledgement like any other and could still be
    // resent.
    EXPECT_EQ(awaitingNumbers(), (std::vector<uint8_t>{0}));
    queueReliable(2);
    m.runFor(sched::ms(1300));
    EXPECT_EQ(d()->consecutiveWriteFailures, 2u);
    // The second failure in a row drops both messages and starts the numbering again at 0.
    EXPECT_TRUE(awaitingNumbers().empty());
    EXPECT_EQ(d()->nextSequence, 0);
    // This counter keeps both time-outs, also after the reset.
    EXPECT_EQ(d()->writeErrors, 2u);
}

TEST_F(Transport, KeepAliveEverySecondTickAndResetAfterTwentyWithoutAcknowledgement) {
    queueReliable(1);
    auto headerOnly = [&] {
        size_t n = 0;
        for (const auto& w : m.dev.written) n += w[4] == kMessageHeaderOnly;
        return n;
    };
    // The count starts here so that header-only messages from before the wait are not included.
    const size_t before = headerOnly();
    m.runFor(sched::seconds(4));
    // Ticks are half a second apart, so one keep-alive every second tick makes 4 in 4 seconds.
    EXPECT_EQ(headerOnly() - before, 4u);
    EXPECT_EQ(awaitingNumbers().size(), 1u);
    m.runFor(sched::seconds(6));
    // 4 + 6 seconds are 20 ticks without an acknowledgement, and the reset has emptied the list.
    EXPECT_TRUE(awaitingNumbers().empty());
}

}  // namespace

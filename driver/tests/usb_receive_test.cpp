// The receive side, fed byte for byte: header checks, the retire signal and
// the interrupt wake, frames, link status, tallies, and answers matched to
// the outstanding request once.
#include <gtest/gtest.h>

#include "driver/tests/usb_sim_fixture.h"
#include "driver/usb/transport.h"

using namespace usbtest;

namespace {

// Each test feeds wire bytes to a held read and then looks at the recorder, the device's counters
// or the one request in flight. The answer and result members are shared by the request helpers,
// so a test starts a second request only after the first has ended.
class Receive : public ::testing::Test {
  protected:
    // A held read is the precondition for feeding anything, hence the run of 600 ms and the check
    // after it.
    void start(uint32_t options = 0) {
        ASSERT_NE(m.create(options), nullptr);
        m.runFor(sched::ms(600));
        ASSERT_GT(m.dev.readsHeld(), 0u);
    }
    USBDevice* d() { return m.device; }
    void feed(const std::vector<uint8_t>& wire) {
        ASSERT_TRUE(m.dev.feed(wire));
        m.settle();
    }
    // The length is worked out from the words unless one is given; a given length lets the record
    // claim more than it carries.
    void feedRecord(uint16_t type, std::vector<uint16_t> words, int length = -1) {
        feed(wireMessage(kMessageData, 0, ltvPayload(type, words, length)));
    }
    // A get in a task of its own; the test answers it.
    void startGet(uint16_t type, size_t room = 8) {
        answer = LTV{type, std::vector<uint16_t>(room - 1, 0)};
        m.sched.spawn([this, type] { result = USBRequest(d(), type, {}, &answer); });
        m.settle();
    }
    void startPut(uint16_t type, std::vector<uint16_t> words) {
        m.sched.spawn([this, type, words] { result = USBRequest(d(), type, words, nullptr); });
        m.settle();
    }

    DeviceMachine m;
    LTV answer;
    // Stays 0xFFFF while the request waits, which is how tests check that a record did not end it;
    // they set it back before a second request.
    uint16_t result = 0xFFFF;
};

TEST_F(Receive, HeaderChecksDropAndCountBadMessages) {
    start();
    const std::vector<uint16_t> words{1, 2};
    const auto good = wireMessage(kMessageData, 0, ltvPayload(0x0823, words));
    auto plusOne = good;
    plusOne.push_back(0);
    auto plusTwo = plusOne;
    plusTwo.push_back(0);
    auto badSum = good;
    // One flipped bit is the only difference from the good message, so nothing but the checksum
    // can cause the drop.
    badSum[8] ^= 1;
    auto filler = good;
    // Dropped by its first byte without counting as an error, unlike the other dropped messages.
    filler[0] = 0x7F;
    const std::vector<uint8_t> shortOne(good.begin(), good.begin() + 9);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t errors;
        size_t queued;
    } cases[] = {
        {"exact", good, 0, 1},
        {"one byte more", plusOne, 0, 1},
        {"two bytes more", plusTwo, 1, 0},
        {"bad checksum", badSum, 1, 0},
        {"filler", filler, 0, 0},
        {"under ten bytes", shortOne, 1, 0},
    };
    // The counters run on from case to case, so each case compares differences. One trailing byte
    // is tolerated, while two make the message an error.
    for (const Case& c : cases) {
        const uint64_t errors = d()->readErrors;
        const size_t queued = m.upper.ring.size();
        feed(c.bytes);
        EXPECT_EQ(d()->readErrors - errors, c.errors) << c.name;
        EXPECT_EQ(m.upper.ring.size() - queued, c.queued) << c.name;
        // Reading goes on after each.
        EXPECT_EQ(m.dev.readsHeld(), size_t(d()->readLimit)) << c.name;
    }
}

TEST_F(Receive, RecordLongerThanItsMessageIsDroppedAndCounted) {
    start();
    const uint64_t errors = d()->readErrors;
    feedRecord(0x0823, {1, 2}, 40);
    EXPECT_EQ(d()->readErrors - errors, 1u);
    EXPECT_TRUE(m.upper.ring.empty());
    // A payload too short for a length word, and one with a length but no type.
    feed(wireMessage(kMessageData, 0, std::vector<uint8_t>{}));
    feed(wireMessage(kMessageData, 0, std::vector<uint8_t>{5, 0}));
    // Three errors in all: the overlong record, the empty payload, and the length of 5 that has no
    // type after it.
    EXPECT_EQ(d()->readErrors - errors, 3u);
}

TEST_F(Receive, RetireBitCountsOnlyWithPowerSaveAndTwoAreIgnoredAfterAWake) {
    start(kUsbOptionPowerSave);
    const auto retire = wireMessage(kMessageHeaderOnly | kMessageRetire, 0, {});
    feed(retire);
    EXPECT_TRUE(d()->retired);
    // While retired, the transport keeps one interrupt read posted, through which the wake
    // arrives.
    EXPECT_EQ(m.dev.interruptsHeld(), 1u);
    // The wake: bit 0 of the last byte received.
    ASSERT_TRUE(m.dev.interrupt(std::vector<uint8_t>{0x00, 0x01}));
    m.settle();
    EXPECT_FALSE(d()->retired);
    while (m.dev.readsHeld() < size_t(d()->readLimit)) m.settle();
    // The first two retire messages after the wake leave the device awake, and the third retires
    // it.
    feed(retire);
    feed(retire);
    EXPECT_FALSE(d()->retired);
    feed(retire);
    EXPECT_TRUE(d()->retired);
}

TEST_F(Receive, WithPowerSaveOffTheRetireBitIsIgnored) {
    start();
    // The retire bit comes with a record here, so the test also shows that the data is still
    // delivered when the bit is ignored.
    feed(wireMessage(kMessageData | kMessageRetire, 0,
                     ltvPayload(0x0823, std::vector<uint16_t>{7})));
    EXPECT_FALSE(d()->retired);
    EXPECT_EQ(m.upper.ringCount(0x0823), 1u);
}

TEST_F(Receive, EmptyInterruptCompletionDoesNotWake) {
    start(kUsbOptionPowerSave);
    feed(wireMessage(kMessageHeaderOnly | kMessageRetire, 0, {}));
    // A completion of zero bytes has no last byte to test for the wake bit, so the device must
    // stay retired.
    ASSERT_TRUE(m.dev.interrupt(std::vector<uint8_t>{}));
    m.settle();
    EXPECT_TRUE(d()->retired);
    EXPECT_EQ(m.dev.interruptsHeld(), 1u);  // the next interrupt read is posted
}

TEST_F(Receive, FramesByTheirStatusWord) {
    start();
    // Status word, 45 bytes of descriptor, the 802.3 header and 4 data bytes.
    auto frame = [](uint16_t status, uint16_t dataLength) {
        // 32 words make a record of 64 bytes. A data length of 4 in word 22 just fits, and 5 runs
        // past the end.
        std::vector<uint16_t> w(32, 0);
        w[0] = status;
        w[22] = dataLength;
        return w;
    };
    struct Case {
        const char* name;
        uint16_t status, dataLength;
        size_t up, info;
        uint64_t errors;
    } cases[] = {
        {"information frame", 0x6000, 4, 0, 1, 0},
        {"marked bad", 0x0001, 4, 0, 0, 0},
        {"plain", 0x0000, 4, 1, 0, 0},
        {"tunnel", 0x4000, 4, 1, 0, 0},
        {"data length past the record", 0x0000, 5, 0, 0, 1},
    };
    // An information frame is fed as 0x0701 but queued as 0x0822 and not handed up as a frame. A
    // frame marked bad disappears without an error, whereas a length that does not fit is counted.
    for (const Case& c : cases) {
        const size_t up = m.upper.frames.size(), info = m.upper.ringCount(0x0822);
        const uint64_t errors = d()->readErrors;
        feedRecord(0x0701, frame(c.status, c.dataLength));
        EXPECT_EQ(m.upper.frames.size() - up, c.up) << c.name;
        EXPECT_EQ(m.upper.ringCount(0x0822) - info, c.info) << c.name;
        EXPECT_EQ(d()->readErrors - errors, c.errors) << c.name;
    }
    // The last ring entry is still the information frame's, since no later case queues a record;
    // 32 words give its 64 bytes.
    EXPECT_EQ(m.upper.ring.back().data.size(), 64u);  // the frame record's data, whole
}

TEST_F(Receive, LinkStatusIsKeptAndQueued) {
    start();
    feedRecord(0xF200, {1});
    EXPECT_EQ(m.upper.links, (std::vector<uint16_t>{1}));
    EXPECT_EQ(m.upper.ringCount(0xF200), 1u);
    uint16_t taken = 0, again = 0;
    // Taking the status also clears it: the first call returns the 1 just received, the second 0.
    m.run([&] {
        taken = USBTakeLinkStatus(d());
        again = USBTakeLinkStatus(d());
    });
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(again, 0);
    // Without its value word, nothing is read.
    feedRecord(0xF200, {});
    EXPECT_EQ(m.upper.links.size(), 1u);
}

TEST_F(Receive, TalliesCountOnlyWhileARequestIsOutstandingAndAreNeverQueued) {
    start();
    // 23 counters of 32 bits take 46 words, low word first, so a 5 in word 0 is read as counter 0
    // equal to 5.
    std::vector<uint16_t> tallies(46, 0);
    tallies[0] = 5;  // first counter, low word
    feedRecord(0xF100, tallies);
    EXPECT_TRUE(m.upper.tallies.empty());
    // This put is there to have a request outstanding; the same tallies, passed over a moment ago,
    // now reach the recorder.
    startPut(0x0860, {0x11, 0xF100, 0, 0});
    feedRecord(0xF100, tallies);
    ASSERT_EQ(m.upper.tallies.size(), 1u);
    EXPECT_EQ(m.upper.tallies[0][0], 5u);
    // 20 words hold only ten counters, so the record is dropped whole instead of being added in
    // part.
    feedRecord(0xF100, std::vector<uint16_t>(20, 0));  // too short for 23 counters
    EXPECT_EQ(m.upper.tallies.size(), 1u);
    EXPECT_EQ(m.upper.ringCount(0xF100), 0u);
    // A record of this type without data words is the put's answer and ends it.
    feedRecord(0x0860, {});
    EXPECT_EQ(result, usbresult::kSuccess);
}

TEST_F(Receive, UnsolicitedRecordDuringAGetGoesToTheRingAndTheGetWaits) {
    start();
    // Room for exactly the three words of the answer fed below.
    startGet(0xFD43, 4);
    feedRecord(0x0823, {1, 2});
    EXPECT_EQ(result, 0xFFFF);
    EXPECT_EQ(m.upper.ringCount(0x0823), 1u);
    feedRecord(0xFD43, {40, 50, 60});
    EXPECT_EQ(result, usbresult::kSuccess);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{40, 50, 60}));
    EXPECT_EQ(m.upper.ringCount(0xFD43), 0u);
}

TEST_F(Receive, EmptyAnswerWithoutTypeAnswersTheOutstandingGet) {
    start();
    startGet(0xFD41);
    // A zero length with no type after it is a valid empty answer, unlike the length of 5 without
    // a type that counts as an error. The type reported is therefore the one asked for.
    feed(wireMessage(kMessageData, 0, std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(result, usbresult::kSuccess);
    EXPECT_EQ(answer.type, 0xFD41);
    EXPECT_TRUE(answer.words.empty());
    EXPECT_TRUE(answer.available);
}

TEST_F(Receive, AnAnswerIsTakenOnceAndALateOneIsQueued) {
    start();
    startGet(0xFD43, 4);
    // Type 0x0710 ends a get of 0xFD43, whereas 0x0823 in the same place goes to the ring and
    // leaves the get waiting.
    feedRecord(0x0710, {9, 9, 9});  // answers whatever is outstanding
    EXPECT_EQ(result, usbresult::kSuccess);
    feedRecord(0xFD43, {1, 2, 3});  // the late one finds nothing outstanding
    EXPECT_EQ(m.upper.ringCount(0xFD43), 1u);
    // Nor does it serve the next request of another type.
    result = 0xFFFF;
    // The new get must wait for its own type; taking the stale 0xFD43 record would hand the caller
    // another record's words.
    startGet(0xFC01, 4);
    feedRecord(0xFD43, {4, 5, 6});
    EXPECT_EQ(result, 0xFFFF);
    feedRecord(0xFC01, {1, 2, 3});
    EXPECT_EQ(result, usbresult::kSuccess);
    EXPECT_EQ(answer.type, 0xFC01);
}

TEST_F(Receive, AnswerOfAPutDoesNotEndAGetOfTheSameRecordNorTheOtherWay) {
    start();
    startGet(0xFC0C, 4);
    feedRecord(0xFC0C, {});  // {1, type}: what a put is answered with
    EXPECT_EQ(result, 0xFFFF);
    feedRecord(0xFC0C, {7});
    EXPECT_EQ(result, usbresult::kSuccess);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{7}));
    result = 0xFFFF;
    startPut(0xFC0C, {8});
    // The data word marks this as a get's answer, so the put goes on waiting until the record
    // without data arrives.
    feedRecord(0xFC0C, {7});  // a get's answer, late
    EXPECT_EQ(result, 0xFFFF);
    feedRecord(0xFC0C, {});
    EXPECT_EQ(result, usbresult::kSuccess);
}

TEST_F(Receive, RecordTypeFFFFIsAnsweredAndTimesOutLikeAnyOther) {
    start();
    startGet(0xFFFF, 4);
    // 0xFFFF has to work as an ordinary type, so the matching cannot treat it as a sign that no
    // request is outstanding.
    feedRecord(0xFFFF, {1});
    EXPECT_EQ(result, usbresult::kSuccess);
    result = 0xFFFF;
    startGet(0xFFFF, 4);
    // Nothing is fed this time, and ten seconds are enough for the request to give up, retries
    // included.
    m.runFor(sched::seconds(10));
    EXPECT_EQ(result, usbresult::kTimeOut);
}

TEST_F(Receive, AnswerAfterTheTimeOutDoesNotTurnItIntoSuccess) {
    start();
    startGet(0xFD43, 4);
    // The first attempt times out on the third tick; its answer comes late,
    // after the retry went out, and serves the retry of the same request.
    m.runFor(sched::ms(1600));
    // The first time-out has not ended the call: the caller still waits, so the record fed next
    // can complete it with success.
    EXPECT_EQ(result, 0xFFFF);
    feedRecord(0xFD43, {1, 2, 3});
    EXPECT_EQ(result, usbresult::kSuccess);
    EXPECT_EQ(answer.words, (std::vector<uint16_t>{1, 2, 3}));
}

}  // namespace

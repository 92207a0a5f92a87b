// The adapter device over a fake request layer: the bounded type repeat,
// errors that stop, close or clear, the message-queue drain and the kept
// records.
#include "applet/status/status_device.h"

#include <gtest/gtest.h>

#include "applet/status/status_adapter_provider.h"
#include "applet/status/status_dispatcher.h"
#include "applet/status/status_poll_timer.h"
#include "applet/status/tests/status_fakes.h"
#include "applet/tests/recording_requests.h"
#include "platform/tests/temp_machine.h"
#include "testing/case_names.h"

namespace statustest {
namespace {

// Runs the real device inside a started dispatcher, over scripted driver answers. No poll timer is
// added: a test makes a tick by publishing the tick item itself.
class DeviceTest : public ::testing::Test {
  protected:
    // What the applet reads of the registry goes to a machine of the test's own.
    win32::testing::TempMachine machine;
    applettest::DriverAnswers drv;
    // Takes drv, so it must be declared after it and is destroyed before it.
    applettest::ListedAdapter scope{drv};
    Ref<CStatusDispatcher> d{new CStatusDispatcher};
    Ref<CTimerTickItem> tick{new CTimerTickItem(kItemTimerTick)};
    Log log;
    Ref<FakeSink> records{new FakeSink("sink", log)};

    DeviceTest() {
        tick->SetState(kStateAvailable);
        d->Start();
        // Forgets the requests made during Start, so that the counts cover the test body alone.
        drv.calls.clear();
    }
    ~DeviceTest() override {
        d->Stop();
        // Stop leaves sinks and providers listed; Clear releases them while the fixture's members
        // still exist.
        d->Clear();
    }
    Ref<IAdapterDevice> device() { return deviceOf(d.get()); }
    uint32_t error() {
        uint32_t e = 0;
        device()->GetError(&e);
        return e;
    }
    HRESULT get(uint16_t type, std::vector<uint8_t>& out, uint16_t bytes = 6) {
        // The 0xEE filler shows that zeros found later were written by the device and were not
        // there before.
        out.assign(bytes, 0xEE);
        return device()->GetRecord(type, out.data(), bytes);
    }
};

TEST_F(DeviceTest, AnswerOfAnotherTypeIsAskedAgainAtMostThreeTimes) {
    drv.setWords(0xFD40, {4});
    drv.setWords(0xFD41, {5});
    drv.answerAs[0xFD40] = 0xFD41;
    std::vector<uint8_t> buf;
    EXPECT_EQ(get(0xFD40, buf), E_FAIL);
    EXPECT_EQ(drv.count("get FD40"), 3);
    EXPECT_EQ(error(), 0u);  // nothing stored: the next read goes out again
    drv.answerAs.clear();
    EXPECT_EQ(get(0xFD40, buf), S_OK);
    // The length word counts the words behind it: 2 stands for the type word and one data word.
    // Words are stored low byte first, so 0xFD40 reads 0x40, 0xFD.
    EXPECT_EQ(buf, (std::vector<uint8_t>{2, 0, 0x40, 0xFD, 4, 0}));
}

TEST_F(DeviceTest, QueueAndWarningGetsAreSentOnceWhateverTheyAnswer) {
    drv.setWords(0x0824, {1, 2});
    drv.answerAs[0x0823] = 0x0824;
    std::vector<uint8_t> buf;
    EXPECT_EQ(get(0x0823, buf, 8), S_OK);
    EXPECT_EQ(drv.count("get 0823"), 1);
    // The low byte of 0x0824: the answer of another type was passed on as it came, with S_OK and
    // no repeat.
    EXPECT_EQ(buf[2], 0x24);
}

TEST_F(DeviceTest, ShortAnswerLeavesZerosBehindIt) {
    std::vector<uint8_t> buf;
    EXPECT_EQ(get(0xFD40, buf, 10), S_OK);  // not held: length 0
    EXPECT_EQ(buf, (std::vector<uint8_t>{0, 0, 0x40, 0xFD, 0, 0, 0, 0, 0, 0}));
    drv.setWords(0xFD42, {0x1234});
    EXPECT_EQ(get(0xFD42, buf, 10), S_OK);
    // Six bytes arrived (length, type, one data word), so the last four of the ten are zero.
    EXPECT_EQ(buf, (std::vector<uint8_t>{2, 0, 0x42, 0xFD, 0x34, 0x12, 0, 0, 0, 0}));
}

// One request result and what must follow: the error GetError then reports, whether the connection
// is closed, and whether the next tick clears the error without a reopen.
struct ErrorCase {
    const char* name;
    uint32_t result;
    uint32_t stored;
    bool closes;
    bool clearedAtTick;
};

class DeviceErrors : public DeviceTest, public ::testing::WithParamInterface<ErrorCase> {};

// Takes one failing get through three stages: the error is stored, further requests are held back,
// and a tick either recovers the device or leaves it stopped.
TEST_P(DeviceErrors, StopCloseOrClear) {
    const ErrorCase c = GetParam();
    drv.setWords(0xFD40, {4});
    drv.getResults[0xFD40] = {c.result};
    std::vector<uint8_t> buf;
    EXPECT_EQ(get(0xFD40, buf), E_FAIL);
    EXPECT_EQ(error(), c.stored);
    EXPECT_EQ(drv.closes, c.closes ? 1 : 0);
    EXPECT_EQ(scope.connection() == nullptr, c.closes);
    // While stored, nothing is sent.
    EXPECT_EQ(get(0xFD40, buf), E_FAIL);
    EXPECT_EQ(device()->RunAction(6), E_FAIL);
    // Still 1, as the second get failed on the stored error without reaching the driver.
    EXPECT_EQ(drv.count("get FD40"), 1);
    EXPECT_EQ(drv.count("action 6"), 0);
    d->Publish(tick.get());
    EXPECT_EQ(drv.opens, c.closes ? 1 : 0);
    // A closed connection recovers through the reopen, results 4 and 6 through the tick's
    // clearing. Result 8 does neither, so its get stays blocked and the count stays at 1.
    const bool readsAgain = c.closes || c.clearedAtTick;
    EXPECT_EQ(get(0xFD40, buf), readsAgain ? S_OK : E_FAIL);
    EXPECT_EQ(drv.count("get FD40"), readsAgain ? 2 : 1);
}

// Results above 63 are stored as 63, so 66, 68 and 255 become indistinguishable through GetError.
// WrongLength is the one case that neither closes nor clears.
INSTANTIATE_TEST_SUITE_P(Results, DeviceErrors,
                         ::testing::Values(ErrorCase{"TimeOut", 4, 4, false, true},
                                           ErrorCase{"Busy", 6, 6, false, true},
                                           ErrorCase{"WrongLength", 8, 8, false, false},
                                           ErrorCase{"NoAdapter", 5, 5, true, false},
                                           ErrorCase{"NoDriver", 66, 63, true, false},
                                           ErrorCase{"InUse", 68, 63, true, false},
                                           ErrorCase{"Failure", 255, 63, true, false}),
                         tarnet::testing::byCaseName);

TEST_F(DeviceTest, OpenThatFindsNoDriverIsTriedAgainAtEveryTick) {
    uil_close(&scope.connection());
    // Each tick uses up one of these: two failed opens, then one that succeeds and clears the
    // error.
    drv.openResults = {66, 66, 0};
    d->Publish(tick.get());
    EXPECT_EQ(scope.connection(), nullptr);
    EXPECT_EQ(error(), 66u);  // without a connection the result is kept as it came
    d->Publish(tick.get());
    d->Publish(tick.get());
    EXPECT_NE(scope.connection(), nullptr);
    EXPECT_EQ(drv.opens, 3);
    EXPECT_EQ(error(), 0u);
}

TEST_F(DeviceTest, NoCurrentAdapterFailsEveryRequestWith255) {
    scope.dropAdapter();
    std::vector<uint8_t> buf;
    d->Publish(tick.get());
    EXPECT_EQ(get(0xFD40, buf), E_FAIL);
    // Kept as 255, unlike the Failure case above, where the same result on an open connection is
    // stored as 63.
    EXPECT_EQ(error(), 255u);
}

TEST_F(DeviceTest, QueueIsReadOnlyWhileSomethingWantsItsRecords) {
    drv.queueRecord(0x0822, {1});
    d->Publish(tick.get());
    EXPECT_EQ(drv.count("get 0820"), 0);
    d->Subscribe(records.get(), kItemDriverRecord);
    d->Publish(tick.get());
    // The untaken record waited in the driver's queue through the first tick. An empty answer is
    // what ends the drain, so n records cost n + 1 gets.
    EXPECT_EQ(drv.count("get 0820"), 2);  // the record, then the empty answer
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(DeviceTest, TwelveRecordsInOneTickAreAllPublishedAndTenKept) {
    int published = 0;
    class Counter final : public StatusObject<IItemSink> {
      public:
        explicit Counter(int& n) : n_(n) {}
        // The dispatcher calls nothing but OnItem on a sink, so the test sinks can refuse every
        // interface.
        HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
        HRESULT OnItem(IStatusItem* item) override {
            int32_t state = -1;
            item->GetState(&state);
            EXPECT_EQ(state, kStateAvailable);
            ++n_;
            return S_OK;
        }

      private:
        int& n_;
    };
    Ref<Counter> counter(new Counter(published));
    d->Subscribe(counter.get(), kItemDriverRecord);
    for (uint16_t i = 0; i < 12; ++i) drv.queueRecord(0x0840, {i});
    d->Publish(tick.get());
    EXPECT_EQ(published, 12);
    // The cast holds because the fixture's dispatcher was given no factory and so made a
    // CAdapterDevice. The dispatcher's own reference keeps the raw pointer valid after the
    // temporary is gone.
    auto* dev = static_cast<CAdapterDevice*>(device().get());
    EXPECT_EQ(dev->keptCount(), 10u);
    // A look-up trims to the keep limit of 5.
    std::vector<uint8_t> buf(6);
    EXPECT_EQ(device()->GetQueuedRecord(0x0840, buf.data(), 6, 0), S_OK);
    // Of the values 0 to 11, keeping ten dropped 0 and 1, so 2 is the oldest. The match comes
    // before the trim: trimming to five first would have left 7 to 11 and answered 7.
    EXPECT_EQ(buf, (std::vector<uint8_t>{2, 0, 0x40, 0x08, 2, 0}));  // the oldest kept
    EXPECT_EQ(dev->keptCount(), 5u);
}

TEST_F(DeviceTest, InfoFrameLookUpMatchesTheKeyByteAndNeverReadsPastAShortFrame) {
    std::vector<uint16_t> frame(36, 0);  // 76 bytes with the header: byte 73 is there
    frame[34] = 0x0700;                  // byte 73 (data byte 69) = 7
    // Older than the matching frame and filled with the key value, so a look-up that ignored the
    // record's length would be tempted to stop here.
    drv.queueRecord(0x0822, std::vector<uint16_t>(10, 0x0707));  // 24 bytes: too short
    drv.queueRecord(0x0822, frame);
    std::vector<uint8_t> buf(80, 0xEE);
    // Nothing subscribes and no tick is published, so the look-up itself has to fetch the queue.
    // Without a match it answers a bare header: length 1 and the type asked for.
    EXPECT_EQ(device()->GetQueuedRecord(0x0822, buf.data(), 80, 9), E_FAIL);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[2], 0x20);
    EXPECT_EQ(buf[3], 0x08);
    EXPECT_EQ(device()->GetQueuedRecord(0x0822, buf.data(), 80, 7), S_OK);
    // 36 data words and the type word. With the length word that makes 38 words, bytes 0 to 75, so
    // byte 76 is the first one zeroed.
    EXPECT_EQ(buf[0], 37);
    EXPECT_EQ(buf[73], 7);
    EXPECT_EQ(buf[76], 0);  // no more than the record
}

TEST_F(DeviceTest, RecordClaimingMoreThanArrivedKeepsWhatArrived) {
    Ref<CDriverRecordItem> got;
    class Keep final : public StatusObject<IItemSink> {
      public:
        explicit Keep(Ref<CDriverRecordItem>& r) : r_(r) {}
        HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
        HRESULT OnItem(IStatusItem* item) override {
            // The reference keeps the item alive after the dispatch, so its data can be read once
            // Publish has returned.
            r_ = itemOfType<CDriverRecordItem>(item, kItemDriverRecord);
            return S_OK;
        }

      private:
        Ref<CDriverRecordItem>& r_;
    };
    Ref<Keep> keep(new Keep(got));
    d->Subscribe(keep.get(), kItemDriverRecord);
    // Queued as raw words, length word first, so that the claimed 0xFFFF can disagree with the few
    // words present.
    drv.queue.push_back({0xFFFF, 0xF101, 1, 2, 3});
    d->Publish(tick.get());
    ASSERT_TRUE(got);
    const uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(got->GetRecordData(&data, &size), S_OK);
    EXPECT_EQ(size, 3004u);  // the drain's buffer, not the claimed 131070 bytes
    uint16_t type = 0;
    got->GetRecordType(&type);
    EXPECT_EQ(type, 0xF101);
}

}  // namespace
}  // namespace statustest

// The explicit level: opening the driver, the check of its variant, and the
// requests on a caller-held connection.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "adapter/tests/access_fixture.h"
#include "base/bytes.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

using namespace win32;

namespace accesstest {
namespace {

// i counts 16-bit words while load16 takes a byte offset, so word 9 is read from bytes 18 and 19.
uint16_t word(const UilRequest& r, size_t i) {
    uint16_t v = 0;
    bytes::load16(r.data, 2 * i, v);
    return v;
}

// The base class is left at its default edition, WinXP, so the driver is reached through an
// adapter's NDIS device and the path given to uil_open is the NT form of the class key.
class Connection : public AccessMachine {
  protected:
    // Opens the installed driver's connection as the applet does, and runs
    // body on it.
    void withConnection(const std::function<void(DriverConnection*)>& body) {
        // A failed ASSERT leaves only this lambda: body is then not run, and the test goes on
        // after withConnection returns. Body itself must not close c, because the close below uses
        // the same pointer.
        runTool([&] {
            DriverConnection* c = nullptr;
            ASSERT_EQ(uil_open(driverPath_, "KIV", &c), UIL_SUCCESS);
            ASSERT_EQ(uil_conn_connect(c), UIL_SUCCESS);
            body(c);
            uil_close(&c);
        });
    }
    void SetUp() override {
        driver_ = &installDriver();
        // This has to spell the key that installAdapter() writes on WinXP, with the default class
        // index 0000. installDriver() returns the driver and drops that path, so a change of the
        // default index must be made here too.
        driverPath_ =
            std::string("System\\CurrentControlSet\\Control\\Class\\") + kNetClassGuid + "\\0000";
    }
    TestDriver* driver_ = nullptr;
    std::string driverPath_;
};

TEST_F(Connection, OpenChecksTheDriverAndUndoesItsConnect) {
    runTool([&] {
        DriverConnection* c = nullptr;
        EXPECT_EQ(uil_open(driverPath_, "KIV", &c), UIL_SUCCESS);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->interfaceNumber, kInterfaceRelayAndNdis);
        EXPECT_EQ(c->command.handle, driver_->handle());
        EXPECT_FALSE(driver_->connected());  // the caller connects for itself
        // The open has already given back the connect it made for its check, so this one is a new
        // request to the driver and not a reuse of the first.
        EXPECT_EQ(uil_conn_connect(c), UIL_SUCCESS);
        EXPECT_TRUE(driver_->connected());
        uil_close(&c);
        EXPECT_EQ(c, nullptr);
        EXPECT_FALSE(driver_->connected());
    });
    // The open's check makes one connect and one disconnect; uil_conn_connect and the disconnect
    // sent by uil_close make the second pair.
    EXPECT_EQ(driver_->count(UIL_FUNC_CONNECT), 2);
    EXPECT_EQ(driver_->count(UIL_FUNC_DISCONNECT), 2);
}

TEST_F(Connection, DriverVariantsAreAcceptedWhenTheirRangesOverlap) {
    // The range is judged together with the variant: 7 to 7 passes for variant 51 and fails for
    // 50. The last two columns of each row are a bottom and a top, and the bottom may be well
    // above the values of other rows, as 99 to 120 passes for 52.
    const struct {
        uint16_t variant, bottom, top;
        uint32_t result;
    } cases[] = {
        {51, 7, 7, UIL_SUCCESS},
        {50, 7, 7, UIL_ERR_INCOMP_DRV},
        {41, 0, 1, UIL_SUCCESS},
        {52, 99, 120, UIL_SUCCESS},
        {48, 100, 120, UIL_ERR_INCOMP_DRV},
        {46, 0, 0, UIL_ERR_INCOMP_DRV},
    };
    for (const auto& c : cases) {
        driver_->faults.variant = c.variant;
        driver_->faults.bottom = c.bottom;
        driver_->faults.top = c.top;
        // Each case is a new tool with library state of its own, but the driver is shared, so a
        // case has to end with it disconnected for the next one to start alike.
        runTool([&] {
            DriverConnection* conn = nullptr;
            EXPECT_EQ(uil_open(driverPath_, "KIV", &conn), c.result) << c.variant;
            // Kept with its result until closed, the driver's connection given back.
            EXPECT_NE(conn, nullptr);
            EXPECT_FALSE(driver_->connected());
            if (conn) {
                // The connect repeats the verdict of the open, so a caller that overlooked the
                // open's result meets the same refusal here.
                EXPECT_EQ(uil_conn_connect(conn), c.result);
            }
            uil_close(&conn);
        });
    }
}

TEST_F(Connection, DriverBusyWithAnotherToolIsRetriedTenTimesAHundredMillisecondsApart) {
    // A wait follows each refused attempt but the tenth. Three refusals cost 3 x 100 ms and the
    // fourth attempt succeeds; nine cost 900 ms and the tenth succeeds; with ten the last attempt
    // is refused too, and since nothing is waited for after it the total is again 900 ms.
    const struct {
        int busy;
        uint32_t result;
        sched::Nanos waited;
    } cases[] = {{3, UIL_SUCCESS, sched::ms(300)},
                 {9, UIL_SUCCESS, sched::ms(900)},
                 {10, UIL_ERR_IN_USE, sched::ms(900)}};
    for (const auto& c : cases) {
        driver_->faults.inUseConnects = c.busy;
        // The driver counts over the whole test, so each case compares with the count and the
        // clock as they stood before it.
        const int disconnects = driver_->count(UIL_FUNC_DISCONNECT);
        const sched::Nanos start = cpu_.now();
        runTool([&] {
            DriverConnection* conn = nullptr;
            EXPECT_EQ(uil_open(driverPath_, "KIV", &conn), c.result);
            uil_close(&conn);
        });
        // The clock is the simulated CPU's, which is why the waiting time can be compared exactly
        // and not within a tolerance.
        EXPECT_EQ(cpu_.now() - start, c.waited);
        // A refused tool sends no disconnect of its own.
        EXPECT_EQ(driver_->count(UIL_FUNC_DISCONNECT) - disconnects,
                  c.result == UIL_SUCCESS ? 1 : 0);
        driver_->faults.inUseConnects = 0;
    }
}

// Another tool may take the driver between the open's handshake and the
// caller's own connect: the connect waits for it as the open does.
TEST_F(Connection, ConnectTakenByAnotherToolAfterTheOpenIsRetriedAsTheOpenIs) {
    const struct {
        int busy;
        uint32_t result;
        sched::Nanos waited;
    } cases[] = {{3, UIL_SUCCESS, sched::ms(300)}, {10, UIL_ERR_IN_USE, sched::ms(900)}};
    for (const auto& c : cases) {
        runTool([&] {
            DriverConnection* conn = nullptr;
            ASSERT_EQ(uil_open(driverPath_, "KIV", &conn), UIL_SUCCESS);
            // Set only after the open has succeeded, so that the refusals fall on uil_conn_connect
            // alone and the clock, read next, leaves out the open.
            driver_->faults.inUseConnects = c.busy;
            const sched::Nanos start = cpu_.now();
            EXPECT_EQ(uil_conn_connect(conn), c.result);
            EXPECT_EQ(cpu_.now() - start, c.waited);
            EXPECT_EQ(driver_->connected(), c.result == UIL_SUCCESS);
            uil_close(&conn);
        });
        // The next case's uil_open must succeed before that case sets its own fault, so no
        // refusals may be left over here.
        driver_->faults.inUseConnects = 0;
    }
}

TEST_F(Connection, NoUsableAnswerMeansNoDriverAndKeepsNothing) {
    const struct {
        const char* what;
        // The lambdas capture nothing, which lets them be held as plain function pointers in the
        // table.
        void (*fault)(TestDriver::Faults&);
    } cases[] = {
        {"call fails", [](TestDriver::Faults& f) { f.failCalls = true; }},
        {"no handle", [](TestDriver::Faults& f) { f.zeroHandle = true; }},
    };
    for (const auto& c : cases) {
        // The whole set of faults is saved and put back, so a new row may change whichever fault
        // it likes without disturbing the rows after it.
        TestDriver::Faults saved = driver_->faults;
        c.fault(driver_->faults);
        runTool([&] {
            // A pointer that is not null to begin with shows that the failed open itself writes
            // null; starting from null would prove nothing. It is never dereferenced.
            DriverConnection* conn = reinterpret_cast<DriverConnection*>(1);
            EXPECT_EQ(uil_open(driverPath_, "KIV", &conn), UIL_ERR_NO_DRV) << c.what;
            EXPECT_EQ(conn, nullptr);
        });
        driver_->faults = saved;
    }
}

TEST_F(Connection, GetSendsTenParameterWordsAndCopiesBackWithinTheCallersLength) {
    // Lengths in a record count the type word but not the length word. These 29 values therefore
    // answer with length 30, while the caller's length of 20 leaves room for the type and 19
    // values, 0x100 to 0x100 + 18, in words 2 to 20.
    std::vector<uint16_t> value(29);
    for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<uint16_t>(0x100 + i);
    driver_->records[0xFD42] = value;
    withConnection([&](DriverConnection* c) {
        std::vector<uint16_t> ltv(22, 0xAAAA);  // one word beyond the caller's record
        ltv[0] = 20;
        ltv[1] = 0xFD42;
        // Every parameter word equals its own index, so word 10 of the request would read 10 if an
        // eleventh parameter were sent.
        for (uint16_t i = 0; i < 19; ++i) ltv[2 + i] = i;
        EXPECT_EQ(uil_conn_get_info(c, std::span(ltv).first(21)), UIL_SUCCESS);
        const UilRequest& sent = driver_->received.back();
        EXPECT_EQ(sent.length, 20);
        EXPECT_EQ(word(sent, 9), 9);
        EXPECT_EQ(word(sent, 10), 0);  // no more than ten parameters
        EXPECT_EQ(ltv[0], 30);         // the answer's length
        EXPECT_EQ(ltv[1], 0xFD42);
        EXPECT_EQ(ltv[20], 0x100 + 18);
        // The word past the span given to the call keeps its filler although the answer was longer
        // than the buffer.
        EXPECT_EQ(ltv[21], 0xAAAA);
    });
}

TEST_F(Connection, LengthsBeyondTheRequestAreCutAndBeyondTheBufferRefused) {
    withConnection([&](DriverConnection* c) {
        // 5001 words agree with a stated length of 5000, so the buffer is honest and only the
        // request's limit applies.
        std::vector<uint16_t> big(5001, 0x5A5A);
        big[0] = 5000;
        big[1] = 0xFC80;
        EXPECT_EQ(uil_conn_put_info(c, big), UIL_SUCCESS);
        EXPECT_EQ(driver_->received.back().length, kUilMaxLength);
        // One less than the length sent, because the length includes the type word, which is not
        // part of the stored values.
        EXPECT_EQ(driver_->records[0xFC80].size(), kUilMaxLength - 1u);

        // States 30 words after the length but holds two. Reading or writing by that length would
        // run past the vector, so put and get both refuse it, and an empty span, before a request
        // reaches the driver.
        std::vector<uint16_t> lying{30, 0xFC03, 1};
        const size_t sent = driver_->received.size();
        EXPECT_EQ(uil_conn_put_info(c, lying), UIL_FAILURE);
        EXPECT_EQ(uil_conn_get_info(c, lying), UIL_FAILURE);
        EXPECT_EQ(uil_conn_get_info(c, {}), UIL_FAILURE);
        EXPECT_EQ(driver_->received.size(), sent);

        // Cut to what a request holds, then refused by the driver's own rule.
        std::vector<uint8_t> frame(8200, 0x11);
        EXPECT_EQ(uil_conn_send_diag_msg(c, frame, 0), UIL_ERR_NO_DRV);
        // The length of this message counts bytes: 8200 are cut to 8192, and index 8191 is the
        // last byte carried.
        EXPECT_EQ(driver_->received.back().length, 8192);
        EXPECT_EQ(driver_->received.back().data[8191], 0x11);
    });
}

TEST_F(Connection, LengthAnswerStillCopiesAndAnUntouchedBufferIsNoSuccess) {
    // 14 values and the type word make the answer's length 15, and the values land in words 2 to
    // 15, so word 15 checks the last of them.
    driver_->records[0x0825] = std::vector<uint16_t>(14, 7);
    withConnection([&](DriverConnection* c) {
        driver_->faults.getStatus = UIL_ERR_LEN;
        std::vector<uint16_t> ltv{16, 0x0825, 0};
        // The buffer must hold the stated length plus the length word itself, 16 + 1, or the call
        // would be refused before it is sent.
        ltv.resize(17);
        EXPECT_EQ(uil_conn_get_info(c, ltv), UIL_ERR_LEN);
        EXPECT_EQ(ltv[0], 15);
        EXPECT_EQ(ltv[15], 7);
        driver_->faults.untouched = true;
        std::vector<uint16_t> put{2, 0xFC03, 11};
        // The driver reports no error of its own here; UIL_ERR_NSTL is the same status that a
        // failed call leaves in the request in the next test.
        EXPECT_EQ(uil_conn_put_info(c, put), UIL_ERR_NSTL);
        // Lifted before withConnection() closes, so that the closing disconnect gets an ordinary
        // answer.
        driver_->faults.untouched = false;
    });
}

// A driver that answers in place and then fails the call leaves the
// request as the tool had it, whole or cut to a shorter buffer, but for the
// status that says the driver did not answer.
TEST_F(Connection, AFailedCallLeavesTheRequestAsItWas) {
    driver_->records[0x0825] = std::vector<uint16_t>(14, 7);
    withConnection([&](DriverConnection* c) {
        driver_->faults.failAfterAnswer = true;
        // The full request size and a buffer that ends before data[100] are both tried, since the
        // two have to be restored alike.
        for (const DWORD size : {DWORD(kUilRequestBytes), DWORD(40)}) {
            SCOPED_TRACE(size);
            UilRequest r;
            r.handle = driver_->handle();
            r.function = UIL_FUNC_GET_INFO;
            r.length = 16;
            r.type = 0x0825;
            r.data[3] = 0x5A;
            r.data[100] = 0x11;  // past the shorter buffer: not sent, kept
            // Taken after all fields are set, then given the one status expected to change, so
            // that a single comparison covers the rest of the request.
            UilRequest before = r;
            before.status = UIL_ERR_NSTL;
            DWORD bufferSize = size;
            EXPECT_EQ(uil_send_request(c, bufferSize, r), UIL_ERR_NO_DRV);
            EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
        }
        driver_->faults.failAfterAnswer = false;
    });
}

TEST_F(Connection, ActionsAreCheckedBeforeSendingAndTrackTheBlock) {
    withConnection([&](DriverConnection* c) {
        const size_t sent = driver_->received.size();
        // An action code that is not accepted fails within the library: the number of requests the
        // driver has received stays the same.
        EXPECT_EQ(uil_conn_action(c, 5), UIL_FAILURE);
        EXPECT_EQ(driver_->received.size(), sent);
        EXPECT_EQ(uil_conn_action(c, UIL_ACT_BLOCK), UIL_SUCCESS);
        EXPECT_EQ(c->blockFlag, 1u);
        // An action carries no record, yet goes out with the full length; the action code itself
        // travels in the type field.
        EXPECT_EQ(driver_->received.back().length, kUilMaxLength);
        EXPECT_EQ(driver_->received.back().type, UIL_ACT_BLOCK);
        EXPECT_EQ(uil_conn_action(c, UIL_ACT_UNBLOCK), UIL_SUCCESS);
        EXPECT_EQ(c->blockFlag, 0u);
        EXPECT_EQ(uil_conn_action(c, UIL_ACT_APPLY), UIL_SUCCESS);
    });
    EXPECT_EQ(uil_conn_action(nullptr, UIL_ACT_APPLY), UIL_FAILURE);
}

TEST_F(Connection, OnlyItsOwnConnectIsGivenBack) {
    runTool([&] {
        DriverConnection* c = nullptr;
        ASSERT_EQ(uil_open(driverPath_, "KIV", &c), UIL_SUCCESS);
        // The open leaves the driver disconnected, so there is nothing yet for this connection to
        // give back.
        EXPECT_EQ(uil_conn_disconnect(c), UIL_FAILURE);  // never connected
        EXPECT_EQ(uil_conn_connect(c), UIL_SUCCESS);
        // Another tool's open meanwhile: refused, and gives nothing back.
        DriverConnection* other = nullptr;
        // The driver is held by c throughout, so this open goes through all its retries before it
        // gives up.
        EXPECT_EQ(uil_open(driverPath_, "KIV", &other), UIL_ERR_IN_USE);
        // Closing the refused connection succeeds, but it must not send a disconnect, since that
        // would end the session c holds. The checks that follow, including a read on c, would then
        // fail.
        EXPECT_EQ(uil_conn_close(other), UIL_SUCCESS);
        uil_close(&other);
        EXPECT_TRUE(driver_->connected());
        std::vector<uint16_t> ltv{2, 0xFC03, 0};
        EXPECT_EQ(uil_conn_get_info(c, ltv), UIL_SUCCESS);
        // This ends the driver's session but leaves c itself in place, so later requests on it are
        // answered with an error, and uil_close(&c) is still needed.
        EXPECT_EQ(uil_conn_close(c), UIL_SUCCESS);
        EXPECT_FALSE(driver_->connected());
        EXPECT_EQ(uil_conn_action(c, UIL_ACT_APPLY), UIL_ERR_NO_DRV);  // closed
        uil_close(&c);
    });
}

// Two tools on the one simulated CPU, each waiting while the other runs:
// the connection, system found and last error of each stay its own.
TEST_F(Connection, TwoToolTasksKeepTheirOwnLibraryStateAndLastError) {
    // The events fix the order: the first tool connects, the second looks and sets its own error,
    // the first looks again, and only then does the second end. They are declared here because
    // both tasks refer to them while cpu_.run() runs below.
    sched::Event firstConnected, secondLooked, firstLooked;
    struct Seen {
        uint32_t connect = 0;
        bool connected = false;
        bool osKnown = false;
        DWORD lastError = 0;
    } first, firstAfter, second;
    spawnTool([&] {
        first.connect = uil_connect("KIV");
        first.connected = accessState().globalConnection != nullptr;
        first.osKnown = accessState().osKnown;
        SetLastError(ERROR_FILE_NOT_FOUND);
        firstConnected.set();
        secondLooked.wait();
        // The 0 fills the connect result, which is not taken a second time. Braced values are
        // evaluated from left to right, so GetLastError() is read after the state.
        firstAfter = {0, accessState().globalConnection != nullptr, accessState().osKnown,
                      GetLastError()};
        firstLooked.set();
        uil_disconnect();
    });
    spawnTool([&] {
        firstConnected.wait();
        second = {0, accessState().globalConnection != nullptr, accessState().osKnown,
                  GetLastError()};
        // A different error from the first tool's, so that a last error shared by the tasks would
        // show up as a changed value in firstAfter.
        SetLastError(ERROR_ACCESS_DENIED);
        secondLooked.set();
        firstLooked.wait();  // the first looks while this tool's state lives
    });
    // spawnTool() only queues the tasks; both must be queued before this, as each waits for the
    // other.
    cpu_.run();
    EXPECT_EQ(first.connect, UIL_SUCCESS);
    EXPECT_TRUE(first.connected);
    EXPECT_TRUE(first.osKnown);
    EXPECT_FALSE(second.connected);
    EXPECT_FALSE(second.osKnown);
    EXPECT_EQ(second.lastError, 0u);
    EXPECT_TRUE(firstAfter.connected);
    EXPECT_TRUE(firstAfter.osKnown);
    EXPECT_EQ(firstAfter.lastError, DWORD(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace accesstest

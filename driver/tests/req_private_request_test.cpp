// The private request: every status its rules give, malformed requests
// included, the connection and its handle, the driver-answered records, the
// keep tables and the apply.
#include <gtest/gtest.h>

#include "driver/core/ql_adapter.h"
#include "driver/tests/req_fixture.h"

using namespace kern;
namespace reqtest {
namespace {

// None sends 0, Own the handle the holder was given, and Other that handle plus one.
enum class Handle { None, Own, Other };

// One request and its expected outcome. The status is compared only when the NDIS status is
// success, so refused rows put 0 there.
struct RequestCase {
    const char* behaviour;
    Handle handle;
    uint16_t function, length, type;
    std::vector<uint16_t> words;
    NDIS_STATUS ndis;
    uint16_t status;
    ULONG written;  // or, for a refused length, the bytes needed
};

// For gets and puts the length counts 16-bit words including the type word, which sits at offset
// 10, so a record ends at 10 + 2 * length. A length of 4097 ends at 8204, exactly the buffer's
// size, and 4098 needs 8206. The bytes written follow the same sum: 5 words give 20, a single kept
// value (length 2) gives 14, and 10 means that just the head before the type word came back.
// DRVInfo asked for with 40 words still writes 40 bytes, since the record has only 15 words: 10 +
// 2 * 15.
const RequestCase kRequestCases[] = {
    {"connect while connected",
     Handle::None,
     UIL_FUNC_CONNECT,
     2,
     0,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_IN_USE,
     10},
    {"disconnect with handle 0",
     Handle::None,
     UIL_FUNC_DISCONNECT,
     0,
     0,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_WRONG_IFB,
     10},
    {"get with a handle connect did not give",
     Handle::Other,
     UIL_FUNC_GET_INFO,
     5,
     0x0826,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_WRONG_IFB,
     10},
    {"action with a handle connect did not give",
     Handle::Other,
     UIL_FUNC_ACTION,
     4097,
     UIL_ACT_BLOCK,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_WRONG_IFB,
     10},
    {"get of the driver's identity",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     5,
     0x0826,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     20},
    {"get of 4097 words fits an 8204-byte buffer",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     4097,
     0xFC03,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     14},
    {"get of 4098 words runs past the buffer",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     4098,
     0xFC03,
     {},
     NDIS_STATUS_INVALID_LENGTH,
     0,
     8206},
    {"put of 4098 words runs past the buffer",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     4098,
     0xFC03,
     {},
     NDIS_STATUS_INVALID_LENGTH,
     0,
     8206},
    {"diagnostic message of 4102 bytes",
     Handle::Own,
     UIL_FUNC_SEND_DIAG_MSG,
     4102,
     0,
     {},
     NDIS_STATUS_INVALID_LENGTH,
     0,
     8206},
    {"get of length 0 from the card",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     0,
     0xFC03,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_LEN,
     10},
    {"unknown function code", Handle::Own, 9, 0, 0, {}, NDIS_STATUS_SUCCESS, UIL_SUCCESS, 10},
    {"unknown action code",
     Handle::Own,
     UIL_FUNC_ACTION,
     4097,
     5,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     10},
    {"put of the ring registration",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     4,
     0x0830,
     {0x1000, 0, 64},
     NDIS_STATUS_SUCCESS,
     UIL_FAILURE,
     10},
    {"put of the filter-table registration",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     3,
     0x0839,
     {0x1000, 0},
     NDIS_STATUS_SUCCESS,
     UIL_FAILURE,
     10},
    {"put of a firmware download record",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     3,
     0x0854,
     {1, 2},
     NDIS_STATUS_SUCCESS,
     UIL_FAILURE,
     10},
    {"put longer than the kept desired SSID",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     100,
     0xFC02,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_LEN,
     10},
    {"put of a kept value with two words",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     3,
     0xFC03,
     {6, 6},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_LEN,
     10},
    {"put of a record the card takes as it is",
     Handle::Own,
     UIL_FUNC_PUT_INFO,
     2,
     0xFC83,
     {1000},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     14},
    {"DRVInfo cut to 5 words",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     5,
     0x0825,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_LEN,
     20},
    {"DRVInfo whole",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     40,
     0x0825,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     40},
    {"control-block image whole",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     129,
     0x0824,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     268},
    {"control-block image cut",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     128,
     0x0824,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_ERR_LEN,
     266},
    {"firmware choice",
     Handle::Own,
     UIL_FUNC_GET_INFO,
     2,
     0x0901,
     {},
     NDIS_STATUS_SUCCESS,
     UIL_SUCCESS,
     14},
};

// gtest finds this by argument-dependent lookup and prints the row's behaviour instead of a dump
// of its bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.behaviour;
}

class PrivateRequestStatus : public ::testing::TestWithParam<RequestCase> {};

// Each row gets a fresh adapter, so a put or an action in one row cannot colour the next. The
// holder connects first in every row, which is what makes the "connect while connected" row meet a
// connection in use.
TEST_P(PrivateRequestStatus, AnswersAsTheRulesSay) {
    const RequestCase& c = GetParam();
    RunningAdapter a;
    Tool holder(a);
    ASSERT_EQ(holder.connect(), UIL_SUCCESS);
    const uint32_t handle = c.handle == Handle::Own     ? holder.handle
                            : c.handle == Handle::Other ? holder.handle + 1
                                                        : 0;
    const Reply r = holder.send(uilBuffer(handle, c.function, c.length, c.type, c.words));
    ASSERT_EQ(r.ndis, c.ndis) << std::hex << r.ndis;
    if (c.ndis == NDIS_STATUS_SUCCESS) {
        EXPECT_EQ(r.status(), c.status);
        EXPECT_EQ(r.written, c.written);
    } else {
        // For a refused length the row's last number is the size the driver asks for, and nothing
        // may count as written.
        EXPECT_EQ(r.needed, c.written);
        EXPECT_EQ(r.written, 0u);
    }
    // Refused and malformed requests must not reach the card in a form it counts as a violation
    // either.
    EXPECT_EQ(a.card().violations().total(), 0u);
}

// The behaviours must stay distinct once caseName has replaced their punctuation, because gtest
// does not accept duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(Table, PrivateRequestStatus, ::testing::ValuesIn(kRequestCases),
                         reqtest::kByBehaviour);

TEST(PrivateRequest, BufferShorterThanTheHeadIsRefusedAndLeftUntouched) {
    RunningAdapter a;
    Tool tool(a);
    // Size 0 is sent as a null pointer, 4 holds the handle alone, and 11 is one byte short of the
    // 12-byte head. The 0xA5 fill would show any byte the driver changed.
    for (size_t size : {0u, 4u, 11u}) {
        const std::vector<uint8_t> sent(size, 0xA5);
        const Reply r = tool.send(sent);
        EXPECT_EQ(r.ndis, NDIS_STATUS_INVALID_LENGTH) << size;
        EXPECT_EQ(r.needed, 12u) << size;
        EXPECT_EQ(r.written, 0u) << size;
        EXPECT_EQ(r.bytes, sent) << size;
    }
}

TEST(PrivateRequest, DriverAnsweredGetsInTheSmallestBufferStayInsideIt) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    // Exactly 12 bytes: nothing may go past them (the sanitizer watches).
    for (uint16_t type : {0x0824, 0x0825, 0x0901, 0xFD20, 0xFC03}) {
        // Twelve bytes pass the head check and length 0 asks for no words, so the request gets as
        // far as the record's own answer. That answer has to be a length error that keeps within
        // the buffer.
        const Reply r = tool.send(uilBuffer(tool.handle, UIL_FUNC_GET_INFO, 0, type, {}, 12));
        ASSERT_EQ(r.ndis, NDIS_STATUS_SUCCESS) << std::hex << type;
        EXPECT_EQ(r.status(), UIL_ERR_LEN) << std::hex << type;
        EXPECT_LE(r.written, 12u) << std::hex << type;
    }
}

// The order of calls carries the proof: the second tool is refused, tries to disconnect, and is
// refused again before the first tool lets go.
TEST(PrivateRequest, OneToolHoldsTheConnectionAndTheHandleStaysTheSame) {
    RunningAdapter a;
    Tool first(a), second(a);
    ASSERT_EQ(first.connect(), UIL_SUCCESS);
    EXPECT_NE(first.handle, 0u);
    EXPECT_EQ(second.connect(), UIL_ERR_IN_USE);
    EXPECT_EQ(second.handle, 0u);
    // The refused tool cannot free the holder's connection.
    EXPECT_EQ(second.disconnect(), UIL_ERR_WRONG_IFB);
    // Still in use, so the failed disconnect has not released the connection as a side effect.
    EXPECT_EQ(second.connect(), UIL_ERR_IN_USE);
    EXPECT_EQ(first.disconnect(), UIL_SUCCESS);
    EXPECT_EQ(second.connect(), UIL_SUCCESS);
    // The handle is not renewed for each connection; the next holder gets the same value.
    EXPECT_EQ(second.handle, first.handle);
}

TEST(PrivateRequest, DisconnectZeroesTheRequestsHandle) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    // Sent by hand because Tool::disconnect returns only the status, and the handle in the reply's
    // buffer is what matters here.
    const Reply r = tool.send(uilBuffer(tool.handle, UIL_FUNC_DISCONNECT, 0, 0));
    EXPECT_EQ(r.status(), UIL_SUCCESS);
    EXPECT_EQ(r.handle(), 0u);
}

TEST(PrivateRequest, DriverHeldRecordsCarryTheirOwnLength) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    // Five words are too few for this record, yet the reply gives its full length of 15, from
    // which a tool can tell how much to ask for. The type word and the first data words are still
    // delivered.
    Reply r = tool.get(0x0825, 5);
    EXPECT_EQ(r.length(), 15);
    EXPECT_EQ(r.type(), 0x0825);
    // The name is stored as bytes, so the first character sits in the low half of the
    // little-endian word.
    EXPECT_EQ(r.word(0), 'Q' | 'L' << 8);  // the driver's name
    // Sixteen words are more than the 15 the record needs, so this time the whole of it fits.
    r = tool.get(0x0825, 16);
    EXPECT_EQ(r.status(), UIL_SUCCESS);
    EXPECT_EQ(r.word(10), a.core().ifb->f.status) << "the control layer's status word";
}

TEST(PrivateRequest, WhileTheBssidQueryHoldsTheAdapterCardRequestsAreBusy) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    // Remembered so that the put below can ask for a different channel; if the refused value were
    // kept after all, the later comparison would show it.
    const uint16_t channel = a.core().kept.ownChannel.value();
    // The hold is set directly on the core, which stands in for a BSSID query in progress without
    // having to time one.
    a.core().bssidHold = 1;
    EXPECT_EQ(tool.get(0xFC03, 2).status(), UIL_ERR_BUSY);
    EXPECT_EQ(tool.put(0xFC03, {static_cast<uint16_t>(channel + 1)}).status(), UIL_ERR_BUSY);
    EXPECT_EQ(tool.diag(std::vector<uint8_t>(24, 0)).status(), UIL_ERR_BUSY);
    EXPECT_EQ(tool.get(0x0825, 16).status(), UIL_SUCCESS) << "answered by the driver";
    EXPECT_EQ(a.core().kept.ownChannel.value(), channel) << "a refused put is not kept";
    a.core().bssidHold = 0;
    // The get that was busy before succeeds as soon as the hold is gone, so no busy state lingers.
    EXPECT_EQ(tool.get(0xFC03, 2).status(), UIL_SUCCESS);
}

// Three records show three ways a put can go. 0xFC00 is kept and reaches the card only at the
// apply, 0xFC03 is kept and sent at once, and 0xFC23 is sent but not kept, so the apply takes it
// from 3 back to 2.
TEST(PrivateRequest, PutsOfKeptRecordsSurviveAnApplyAndOthersDoNot) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    // The starting value has to differ from the 3 put below, or the wait for the apply would not
    // be visible.
    ASSERT_EQ(a.cardValue(0xFC00), 1);
    EXPECT_EQ(tool.put(0xFC00, {3}).status(), UIL_SUCCESS);
    EXPECT_EQ(a.cardValue(0xFC00), 1) << "the port type waits for the apply";
    EXPECT_EQ(tool.put(0xFC03, {6}).status(), UIL_SUCCESS);
    EXPECT_EQ(a.cardValue(0xFC03), 6) << "the channel reaches the card at once";
    EXPECT_EQ(tool.put(0xFC23, {3}).status(), UIL_SUCCESS);
    EXPECT_EQ(a.cardValue(0xFC23), 3);

    EXPECT_EQ(tool.action(UIL_ACT_APPLY).status(), UIL_SUCCESS);
    EXPECT_EQ(a.cardValue(0xFC00), 3);
    EXPECT_EQ(a.cardValue(0xFC03), 6);
    EXPECT_EQ(a.cardValue(0xFC23), 2) << "not kept: the registry's value is replayed";
    EXPECT_EQ(a.card().violations().total(), 0u);
}

TEST(PrivateRequest, RadioSwitchAndApplyDisableAndReenableTheCard) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    ASSERT_EQ(a.core().cardState, kCardEnabled);
    EXPECT_EQ(tool.put(0x0902, {0}).status(), UIL_SUCCESS);
    EXPECT_EQ(a.core().cardState, kCardEnabled) << "the switch waits for the apply";
    EXPECT_EQ(tool.action(UIL_ACT_APPLY).status(), UIL_SUCCESS);
    EXPECT_EQ(a.core().cardState, kCardDisabled);
    EXPECT_FALSE(a.card().mac().portEnabled(0));

    // The identity read at the enable answers; the card is not asked.
    const uint64_t requests = a.card().stats().requests;
    const Reply identity = tool.get(0xFD20, 11);
    EXPECT_EQ(identity.status(), UIL_SUCCESS);
    // The stored identity begins with its length and has one more word before the data, so data
    // word n is element n + 2; word 2 is therefore compared with element 4.
    EXPECT_EQ(identity.length(), a.core().stationIdentity[0]);
    EXPECT_EQ(identity.word(2), a.core().stationIdentity[4]) << "major version";
    EXPECT_EQ(a.card().stats().requests, requests);

    // Blocking while the radio is off sets up the second half: one apply has to clear the block
    // and enable the card again.
    EXPECT_EQ(tool.action(UIL_ACT_BLOCK).status(), UIL_SUCCESS);
    EXPECT_EQ(tool.put(0x0902, {1}).status(), UIL_SUCCESS);
    EXPECT_EQ(tool.action(UIL_ACT_APPLY).status(), UIL_SUCCESS);
    EXPECT_EQ(a.core().blocked, 0) << "an apply with the radio on unblocks";
    EXPECT_EQ(a.core().cardState, kCardEnabled);
    EXPECT_TRUE(a.card().mac().portEnabled(0));
    EXPECT_EQ(a.card().violations().total(), 0u);
}

TEST(PrivateRequest, FirmwareChoiceIsKeptWithinItsRange) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    EXPECT_EQ(tool.get(0x0901, 2).word(0), 0);
    const uint64_t requests = a.card().stats().requests;
    // The value 2 is above the range. It is not refused but comes back as 1 in the get below,
    // whereas the start value was 0.
    EXPECT_EQ(tool.put(0x0901, {2}).status(), UIL_SUCCESS);
    EXPECT_EQ(a.card().stats().requests, requests) << "kept for the next enable only";
    EXPECT_EQ(tool.get(0x0901, 2).word(0), 1);
}

TEST(PrivateRequest, KeyTextIsKeptWholeAndNeverSent) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    const uint64_t requests = a.card().stats().requests;
    // The 51 words of text and the type word make the kept length 52.
    EXPECT_EQ(tool.put(0x0900, std::vector<uint16_t>(51, 0x4141)).status(), UIL_SUCCESS);
    EXPECT_EQ(a.card().stats().requests, requests);
    EXPECT_EQ(a.core().kept.encryption.length(), 52);
    // An oversized text is refused as a whole, so the earlier one stays and is not cut or partly
    // overwritten.
    EXPECT_EQ(tool.put(0x0900, std::vector<uint16_t>(65, 0x4141)).status(), UIL_ERR_LEN)
        << "past its room";
    EXPECT_EQ(a.core().kept.encryption.length(), 52) << "the kept text is unchanged";
}

// Both actions take effect within the request, so the flag can be checked as soon as each call
// returns.
TEST(PrivateRequest, BlockLeavesTheCardAloneUntilUnblocked) {
    RunningAdapter a;
    Tool tool(a);
    ASSERT_EQ(tool.connect(), UIL_SUCCESS);
    EXPECT_EQ(tool.action(UIL_ACT_BLOCK).status(), UIL_SUCCESS);
    EXPECT_EQ(a.core().blocked, 1);
    EXPECT_EQ(tool.action(UIL_ACT_UNBLOCK).status(), UIL_SUCCESS);
    EXPECT_EQ(a.core().blocked, 0);
}

}  // namespace
}  // namespace reqtest

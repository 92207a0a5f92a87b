// The card profile, link quality, thresholds and authentication algorithms
// as typed buffers, the default keys in plain, and the test records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/library_machine.h"
#include "configapi/tests/typed_buffer_testing.h"

using namespace configapitest;

namespace {

// Calls the built library through its exported names while driver_ plays the adapter. A test sets
// a record with setCard, calls an export, and then looks at the buffer, the requests the driver
// saw, or the log.
class QualityExports : public LibraryMachine {
  protected:
    QualityExports() { plugDriver(); }

    // Works for the setters as well, since they take the same kind of pointer. The buffer type is
    // deduced from the argument and becomes the signature of the export, so nothing but the caller
    // ensures that name and buffer belong together.
    template <class B>
    uint32_t get(const char* name, B& b) {
        uint32_t result = 0;
        run([&] { result = fn<uint32_t(B*)>(name)(&b); });
        return result;
    }
};

}  // namespace

// The adapter delivers 16-bit words and the buffers hold 32-bit ones. 0x8001 has to become
// 0x00008001; carried over as a signed number it would turn into 0xFFFF8001.
TEST_F(QualityExports, WordRecordsFillTheirBuffersZeroExtended) {
    // Needed before the calls, as the last check looks for their entries in the log.
    createLogFile();
    driver_.setCard(0xFD14, {1, 0x8001, 0xFFFF});
    driver_.setCard(0xFD46, {10, 20, 30, 40, 50, 0xFFFF});
    driver_.setCard(0xFD4D, {1, 2});
    // The 0xEE filling makes a half-written word visible: if only the lower 16 bits were stored,
    // the first word would read 0xEEEE0001 and not 1.
    auto profile = typedBuffer<CardProfileBuffer>(CardProfileBufferType, 0xEE);
    auto scale = typedBuffer<ScaleThresholdBuffer>(ScaleThresholdBufferType, 0xEE);
    auto auth = typedBuffer<AuthenticationAlgorithmBuffer>(AuthenticationAlgorithmBufferType, 0xEE);
    EXPECT_EQ(get("QLCardProfileGet", profile), QL_SUCCESS);
    EXPECT_EQ(get("QLScaleThresholdGet", scale), QL_SUCCESS);
    EXPECT_EQ(get("QLAuthenticationAlgorithmGet", auth), QL_SUCCESS);
    EXPECT_EQ(std::vector<uint32_t>(profile.Word, profile.Word + 3),
              (std::vector<uint32_t>{1, 0x8001, 0xFFFF}));
    EXPECT_EQ(std::vector<uint32_t>(scale.Word, scale.Word + 6),
              (std::vector<uint32_t>{10, 20, 30, 40, 50, 0xFFFF}));
    EXPECT_EQ(std::vector<uint32_t>(auth.Word, auth.Word + 2), (std::vector<uint32_t>{1, 2}));

    // A record that cannot be had, or comes short, leaves the buffer as it was.
    for (const auto& record : {std::vector<uint16_t>{1, 2}, std::vector<uint16_t>{}}) {
        // The profile needs three words. One record has two, the other none, and both must be
        // refused before the first word is copied.
        driver_.setCard(0xFD14, record);
        auto b = typedBuffer<CardProfileBuffer>(CardProfileBufferType, 0x5A);
        const auto before = b;
        EXPECT_EQ(get("QLCardProfileGet", b), QL_DATA_NOT_AVAILABLE);
        EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    }
    // The log names the inner function, QLCardProfileBufferGet, and not the export that was
    // called.
    EXPECT_NE(logContent().find(
                  "<QLCardProfileBufferGet> returned [NORMAL RETURN] (QL_DATA_NOT_AVAILABLE"),
              std::string::npos);
}

TEST_F(QualityExports, TheLinkQualityOfTheJoinedAccessPointInDbmAndRating) {
    auto q = typedBuffer<CommunicationsQualityBuffer>(CommunicationsQualityBufferType);
    EXPECT_EQ(get("QLCommunicationsQualityGet", q), QL_SUCCESS);
    // Tarnet-AP-1: signal 120, noise 45.
    EXPECT_EQ(q.Quality, 75u);
    // The conversion is not a plain offset: 120 and 45 lie 75 raw steps apart, but -29 and -102
    // only 73 dB.
    EXPECT_EQ(q.SignalDbm, -29);
    EXPECT_EQ(q.NoiseDbm, -102);
    EXPECT_EQ(q.Rating, 5u);
    EXPECT_EQ(q.RawSignal, 120u);
    EXPECT_EQ(q.RawNoise, 45u);
    // Both record reads are preceded by a get of 0827, so one call of the export makes four
    // requests.
    EXPECT_EQ(driver_.sequence(),
              "get 0827, get FD43, get 0827, get FD40");  // and the port status after it

    // Here the first word, 10, is not the difference of the other two, which is 41. Raw noise 59
    // gives -90 dBm, and the rating drops from 5 to 3.
    driver_.setCard(0xFD43, {10, 100, 59});
    EXPECT_EQ(get("QLCommunicationsQualityGet", q), QL_SUCCESS);
    EXPECT_EQ(q.NoiseDbm, -90);
    EXPECT_EQ(q.Rating, 3u);
}

// All four keys travel in one record of 32 words, eight to a key: the length first, then the key
// bytes in pairs. Key 0 starts at word 0 and key 2 at word 16. Lengths other than 0, 5 and 13 are
// refused before the driver is asked for anything.
TEST_F(QualityExports, DefaultKeysGoToTheAdapterInPlainAndOnlyWithValidLengths) {
    createLogFile();
    auto keys = typedBuffer<KeyInfoBuffer>(KeyInfoBufferType);
    keys.Key[0].Len = 5;
    std::memcpy(keys.Key[0].Key, "\x01\x02\x03\x04\x05", 5);
    keys.Key[2].Len = 13;
    std::memcpy(keys.Key[2].Key, "thirteen-char", 13);
    keys.Key[3].Key[0] = 0x77;  // behind a length of 0: not sent
    EXPECT_EQ(get("QLDefaultKeysSet", keys), QL_SUCCESS);
    std::vector<uint16_t> expected(32, 0);
    expected[0] = 5;
    // The first byte of a pair is the low half of its word, so 01 02 becomes 0x0201. The fifth
    // byte has no partner and leaves the high half 0.
    expected[1] = 0x0201, expected[2] = 0x0403, expected[3] = 0x0005;
    expected[16] = 13;
    const std::string t = "thirteen-char";
    // Same packing for the 13 characters: even positions go to the low half and odd ones to the
    // high half. The last, at position 12, ends up alone in word 23.
    for (size_t i = 0; i < t.size(); ++i)
        expected[17 + i / 2] |= static_cast<uint16_t>(uint8_t(t[i]) << (8 * (i % 2)));
    // Stops here if the record was not written, because the next line dereferences the pointer.
    ASSERT_NE(driver_.card().data(0xFCB0), nullptr);
    EXPECT_EQ(*driver_.card().data(0xFCB0), expected);
    EXPECT_EQ(driver_.count(UIL_FUNC_ACTION, UIL_ACT_APPLY), 0);

    // The comparison after the refused call shows that not even a partial set of keys, or a
    // connection check, went to the driver.
    const size_t before = driver_.requests.size();
    keys.Key[1].Len = 6;
    EXPECT_EQ(get("QLDefaultKeysSet", keys), QL_INVALID_PARAMETER);
    EXPECT_EQ(driver_.requests.size(), before);
    EXPECT_NE(
        logContent().find(
            "<QLKeyInfoBufferSet> returned [!( (Key->Len == 0) || (Key->Len == 5) || (Key->Len == "
            "13) )] (QL_INVALID_PARAMETER"),
        std::string::npos);
    // The keys never reach the log.
    EXPECT_EQ(logContent().find("thirteen-char"), std::string::npos);
    // Key[1] still has its bad length of 6, yet the message is about the size. The header of the
    // buffer is therefore checked before the keys.
    keys.TS.Size = 151;
    EXPECT_EQ(get("QLDefaultKeysSet", keys), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[Val->TS.Size != sizeof (KeyInfoBuffer)]"), std::string::npos);
}

TEST_F(QualityExports, TestRecordsReadAndWriteTheirFamiliesForms) {
    uint32_t v = 0, result = 0;
    driver_.setCard(0xFFFC, {0x1234});
    run([&] { result = fn<uint32_t(uint32_t*)>("QLClkCtlGet")(&v); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(v, 0x1234u);
    // The text spells the name QLClkCTlGet, unlike the export QLClkCtlGet. Both spellings are part
    // of what callers see.
    EXPECT_EQ(returnString(),
              "\n<<< function <QLClkCTlGet> returned [NORMAL RETURN] (QL_SUCCESS, 0x0, 0)\n");

    // A multicast address, as the lowest bit of its first byte is set. The setter accepts it and
    // sends the bytes in pairs, low half first: 5E 00 becomes 0x005E and 00 01 becomes 0x0100.
    const uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    run([&] { result = fn<uint32_t(const uint8_t*)>("QLOwnMACAdrSet")(group); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(*driver_.card().data(0xFFF7), (std::vector<uint16_t>{0x0001, 0x005E, 0x0100}));
    run([&] { result = fn<uint32_t(uint32_t)>("QLBcnIntSet")(63); });
    EXPECT_EQ(result, QL_INVALID_PARAMETER);
    run([&] { result = fn<uint32_t(uint32_t)>("QLAckTOSet")(1000); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(driver_.count(UIL_FUNC_ACTION, UIL_ACT_APPLY), 0);  // test records are never applied

    std::vector<uint8_t> sp(512);
    // One byte short of what the export asks for. With exactly 512 it succeeds and reports 512
    // back.
    uint32_t size = 511;
    run([&] { result = fn<uint32_t(uint8_t*, uint32_t*)>("QLReadSPGet")(sp.data(), &size); });
    EXPECT_EQ(result, QL_INPUT_BUFFER_INSUFFICIENT);
    size = 512;
    run([&] { result = fn<uint32_t(uint8_t*, uint32_t*)>("QLReadSPGet")(sp.data(), &size); });
    EXPECT_EQ(result, QL_SUCCESS);
    EXPECT_EQ(size, 512u);
}

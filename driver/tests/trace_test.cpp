// Trace rings and files: making room, texts, the switch, wrapping, and a
// device's trace file read back record by record with its keys masked.
#include "driver/trace/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "driver/tests/usb_sim_fixture.h"

using namespace usbtest;

namespace {

// Writes records into a trace ring, flushes them to a file in the machine's directory and parses
// that file again, so the checks see what reaches the disk. The Trace fixture drives one ring
// directly; the last test lets a simulated USB device do the tracing. Recording depends on a
// switch that closing a ring turns off, so it has to be set before records are expected. A file
// that cannot be opened reads as no bytes.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

class Trace : public ::testing::Test {
  protected:
    void SetUp() override {
        // The letter and the number pick the file: 'U' and 3 become CLTrace.U3, the name
        // flushAndRead opens.
        m.run([&] { TraceInit(&ring, 'U', 3, nullptr, nullptr); });
        TraceSetSwitch(true);
    }
    void TearDown() override {
        m.run([&] { TraceClose(&ring); });
    }
    void write(size_t dataBytes, uint8_t fill) {
        std::vector<uint8_t> data(dataBytes, fill);
        m.run([&] { TraceWrite(&ring, kTraceSent, data.data(), data.size()); });
    }
    // The file keeps the records of earlier flushes, so a second call returns those as well. A
    // file that does not parse fails the test and yields an empty list, which is why callers
    // assert the size before indexing.
    std::vector<TraceRecord> flushAndRead() {
        m.run([&] { TraceFlush(&ring); });
        auto records = TraceParse(readFile(m.dir / "C" / "CLTrace.U3"));
        EXPECT_TRUE(records.has_value());
        return records.value_or(std::vector<TraceRecord>{});
    }

    Machine m;
    TraceRing ring{};
};

TEST_F(Trace, NewRecordDropsAsManyOfTheOldestAsItNeeds) {
    for (uint8_t i = 0; i < 4; ++i) write(4095 - kTraceRecordHeader, i);  // 16380 bytes held
    // Needs 27 bytes with its 7-byte header, and 16380 + 27 no longer fits. Dropping one record of
    // 4095 is enough, which leaves the fills 1, 2, 3 and 0xEE.
    write(20, 0xEE);
    const auto records = flushAndRead();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].data[0], 1);  // record 0 went
    EXPECT_EQ(records[3].data, std::vector<uint8_t>(20, 0xEE));
    EXPECT_EQ(records[3].kind, kTraceSent);
}

TEST_F(Trace, RecordThatWrapsTheEndReadsBackWhole) {
    write(10000, 1);
    // This flush saves the first record: two records of 10007 bytes would not fit in the ring
    // together, and the second write would push it out.
    EXPECT_EQ(flushAndRead().size(), 1u);
    write(10000, 2);  // from 10007 across the end of the ring
    const auto records = flushAndRead();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].data, std::vector<uint8_t>(10000, 2));
}

TEST_F(Trace, TextOfLengthZeroRecordsItsOwnLength) {
    // A length of 0 with a text means the string is measured: the record holds its 16 characters
    // without the terminator.
    m.run([&] { TraceWrite(&ring, kTraceText, "Bulk read retire", 0); });
    const auto records = flushAndRead();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, kTraceText);
    EXPECT_EQ(std::string(records[0].data.begin(), records[0].data.end()), "Bulk read retire");
}

TEST_F(Trace, AfterCloseNothingIsRecordedUntilTheSwitchIsSetAgain) {
    write(8, 1);
    m.run([&] { TraceClose(&ring); });
    EXPECT_FALSE(TraceSwitchOn());
    write(8, 2);
    EXPECT_EQ(ring.buffer, nullptr);
    TraceSetSwitch(true);
    // The ring records again without another TraceInit. Only this write is in the file, not the
    // ones filled with 1 and 2.
    write(8, 3);
    const auto records = flushAndRead();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].data[0], 3);
}

TEST_F(Trace, MaskedBytesAreRecordedAsZerosOfTheSameLength) {
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    // The last argument is how many leading bytes are kept: of six, 1 to 4 stay and the last two
    // become zero.
    m.run([&] { TraceWrite(&ring, kTraceReceived, data, sizeof data, 4); });
    const auto records = flushAndRead();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
}

TEST(TraceFile, DeviceTraceReadsBackRecordByRecordWithKeysMasked) {
    SimMachine m;
    TraceSetSwitch(true);
    ASSERT_NE(m.create(kUsbOptionPowerSave, 100), nullptr);
    // Four 13-byte keys: a secret that must not reach the file.
    std::vector<uint16_t> keys(33, 0x4B4B);
    EXPECT_EQ(m.put(0xFCB0, keys), usbresult::kSuccess);
    LTV answer;
    EXPECT_EQ(m.get(0xFC01, &answer, 4), usbresult::kSuccess);
    m.runFor(sched::seconds(2));  // the bridge retires the reads
    const auto path = m.dir / "C" / "CLTrace.U0";
    const auto records = TraceParse(readFile(path));
    ASSERT_TRUE(records.has_value());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    size_t sent = 0, read = 0, keyRecords = 0;
    bool retired = false;
    for (const TraceRecord& r : *records) {
        if (r.kind == kTraceText)
            retired |= std::string(r.data.begin(), r.data.end()) == "Bulk read retire";
        if (r.kind != kTraceSent && r.kind != kTraceReceived) continue;
        (r.kind == kTraceSent ? sent : read) += 1;
        ASSERT_GE(r.data.size(), 10u);
        EXPECT_EQ(r.data[0], 0x10);
        // Bytes 12 and 13 hold the record's number, low byte first, so B0 FC is the 0xFCB0 put
        // above. From byte 14 on everything must be masked.
        if (r.data.size() >= 14 && r.data[12] == 0xB0 && r.data[13] == 0xFC) {
            ++keyRecords;
            for (size_t i = 14; i < r.data.size(); ++i) ASSERT_EQ(r.data[i], 0) << i;
        }
    }
    EXPECT_GE(sent, 2u);
    EXPECT_GE(read, 2u);
    // Without this count the masking check could pass by never meeting a key record.
    EXPECT_GE(keyRecords, 2u);  // the put and its answer
    EXPECT_TRUE(retired);
    m.destroy();
    EXPECT_FALSE(TraceSwitchOn());
}

}  // namespace

// The trace file: on only when "qllog.txt" exists at the first line, its
// first lines, and the value loggers' forms.
#include "configapi/log_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configapi/ql_api.h"
#include "configapi/tests/store_machine.h"

using configapitest::StoreMachine;
namespace fs = std::filesystem;

namespace {

class LogFile : public StoreMachine {};

// Written with bare newlines for comparison with logContent; the raw file holds the same head with
// \r\n line ends.
constexpr const char* kHead =
    "\n *** logfile opened *** \n"
    ">>> CompilationMode = 0, 0/1 = ANSI/UNICODE, DAI COMPATIBILITY is "
    "QL_COMPATIBILITY_UNCHECKED\n";

}  // namespace

// The first export call settles whether there is a log. A file created afterwards changes nothing:
// QLLog keeps returning -1 and the file stays empty.
TEST_F(LogFile, WithoutTheFileNothingIsCreatedAndLoggingStaysOffForGood) {
    uint32_t number = 7;
    EXPECT_EQ(QLCurrentProfileNumberGet(&number), 0u);  // works as with the log on
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(fs::exists(workDir() / "qllog.txt"));
    EXPECT_EQ(QLLog("x"), -1);
    createLogFile();  // too late for this process
    EXPECT_EQ(QLLog("x"), -1);
    EXPECT_EQ(rawLogContent(), "");
}

TEST_F(LogFile, AnEmptyFileGetsTheOpenedLineTheBannerAndTheCallsLines) {
    createLogFile();
    uint32_t number = 0;
    QLCurrentProfileNumberGet(&number);
    // The raw bytes are compared here, so the line ends and the blank line before each entry are
    // part of what is checked.
    EXPECT_EQ(rawLogContent(),
              "\r\n *** logfile opened *** \r\n"
              ">>> CompilationMode = 0, 0/1 = ANSI/UNICODE, DAI COMPATIBILITY is "
              "QL_COMPATIBILITY_UNCHECKED\r\n"
              "\r\n>>> entering QLCurrentProfileNumberGet ***\r\n"
              "\r\n<<< function <QLCurrentProfileNumberGet> returned [NORMAL RETURN] "
              "(QL_SUCCESS, 0x0, 0)\r\n");
    // QLLog formats like printf, so "%d%%" with 5 becomes "5%", and it returns 0 when the line was
    // written.
    EXPECT_EQ(QLLog("%d%%\n", 5), 0);
    EXPECT_TRUE(logContent().ends_with("\n5%\n"));
}

// Found with a tool whose executable sat in the parent of its working folder:
// the machine shows that folder as its program folder, and the log in the
// working folder below it must stay writable.
TEST_F(LogFile, AWorkingFolderBelowTheProgramsOwnFolderGetsTheLog) {
    const char* saved = std::getenv("TARNET_BIN_DIR");
    // The value is copied because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string savedBin = saved ? saved : "";
    ::setenv("TARNET_BIN_DIR", workDir().parent_path().c_str(), 1);
    createLogFile();
    uint32_t number = 0;
    QLCurrentProfileNumberGet(&number);
    EXPECT_EQ(QLLog("%s\n", "below"), 0);
    // The variable belongs to the whole process, so it is put back before the checks, or removed
    // if it was not set at first.
    if (saved)
        ::setenv("TARNET_BIN_DIR", savedBin.c_str(), 1);
    else
        ::unsetenv("TARNET_BIN_DIR");
    EXPECT_TRUE(logContent().starts_with(kHead)) << logContent();
    EXPECT_TRUE(logContent().ends_with("\nbelow\n"));
}

TEST_F(LogFile, ALinkNamedLikeTheLogIsNotWrittenThrough) {
    const fs::path target = workDir() / "elsewhere.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, workDir() / "qllog.txt");
    // The link leads to an existing, writable file, so the refusal must come from the name being a
    // link; the unchanged "keep" shows that nothing went through it.
    EXPECT_EQ(QLLog("x"), -1);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(LogFile, AFolderNamedLikeTheLogTurnsLoggingOff) {
    fs::create_directory(workDir() / "qllog.txt");
    EXPECT_EQ(QLLog("x"), -1);
}

TEST_F(LogFile, ValueLoggersWriteTheirForms) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // for LogText
        const char* expected;
    };
    // Plain text goes on one line and empty input writes nothing. Input with a zero byte is dumped
    // 16 bytes to a row, a short last row being padded so that the bars line up. On the right, 00,
    // 01 and 7F show as dots, while A0 is passed on unchanged.
    const Case cases[] = {
        {"printable", {'a', 'b', 'c'}, "String of size <3> has value <abc>\n"},
        {"empty", {}, ""},
        {"16 with a zero and a percent",
         {'a', 'b', 'c', 0, '%', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'},
         " 61 62 63 00 25 66 67 68 69 6A 6B 6C 6D 6E 6F 70  | abc.%fghijklmnop\n"},
        {"20 bytes",
         {'a', 'b', 'c', 0,   '%', 'f', 'g', 'h',  'i',  'j',
          'k', 'l', 'm', 'n', 'o', 'p', 1,   0xA0, 0x7F, 'z'},
         " 61 62 63 00 25 66 67 68 69 6A 6B 6C 6D 6E 6F 70  | abc.%fghijklmnop\n"
         " 01 A0 7F 7A                                      | .\xA0.z\n"},
    };
    createLogFile();
    // This call brings out the opening lines, so that they are not taken for the output of the
    // first case.
    QLLog("%s", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The length before each call marks where its own output begins.
        const size_t before = logContent().size();
        LogText(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(logContent().substr(before), c.expected);
    }
    size_t before = logContent().size();
    LogInt(5);
    EXPECT_EQ(logContent().substr(before),
              "Int has value <5> (0x00000005) [0000 0000 0000 0000 0000 0000 0000 0101]\n");
    before = logContent().size();
    // The decimal form is signed, so all ones read as -1, while the hex and binary forms show the
    // bits.
    LogInt(0xFFFFFFFF);
    EXPECT_EQ(logContent().substr(before),
              "Int has value <-1> (0xFFFFFFFF) [1111 1111 1111 1111 1111 1111 1111 1111]\n");
    before = logContent().size();
    // A null address gets only the pointer line, without a value line.
    LogMac(nullptr);
    EXPECT_EQ(logContent().substr(before), "MACAddress at <0x0>\n");
    const uint8_t mac[6] = {0x00, 0x60, 0x1D, 0xAB, 0xCD, 0xEF};
    before = logContent().size();
    LogMac(mac);
    // Only the end is compared, because the pointer printed before it differs from run to run.
    EXPECT_TRUE(logContent().substr(before).ends_with(">\nhas value <00.60.1d.ab.cd.ef>\n"));
    before = logContent().size();
    // The logger is given a length and no text, so it can write only that many x's.
    LogSecret(4);
    EXPECT_EQ(logContent().substr(before), "String of size <4> has value <xxxx>\n");
    EXPECT_EQ(logContent().substr(0, std::string(kHead).size()), kHead);
}

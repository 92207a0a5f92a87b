/*
 * Checks the registry's text form in both directions, writing keys out with regeditExport and
 * reading them back with regeditImport. The small helpers expect success; tests of failures call
 * the two functions themselves and look at the error, line and message they return. Several tests
 * export the whole registry before and after a step, because equal texts show that a refused
 * import changed nothing or that a round trip lost nothing. Others measure instead: the work
 * counter gives the cost of deep keys, and a counting stream shows that an export goes out in
 * pieces.
 */
#include "platform/win32/regedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/tests/registry_machine.h"
#include "platform/win32/registry_path.h"
#include "platform/win32/registry_testing.h"

using namespace win32;

namespace {

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\Software\\Tarnet";

// Carries on after a failure and returns whatever text there is, so a test may report a second
// mismatch. An empty path exports more than one root: the round trip relies on it for both the
// machine and the user keys.
std::string exported(std::string_view path = kKey) {
    std::string text;
    const RegeditResult r = regeditExport(path, text);
    EXPECT_TRUE(r.ok()) << r.message;
    return text;
}

// ASSERT_TRUE leaves only this helper, so after a failed import the calling test still runs on.
void imported(std::string_view text) {
    const RegeditResult r = regeditImport(text);
    ASSERT_TRUE(r.ok()) << r.message;
}

// Adds no terminating zero. A literal passed directly ends at its first zero byte, so data with
// zeros inside comes as a std::string with its length.
std::vector<BYTE> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

using RegeditText = RegistryMachine;

TEST_F(RegeditText, ExportWritesRegedit4) {
    // The input is looser than what export writes: bare line feeds, no blank line between keys and
    // a capital A in the number. The export below must bring all of this to its one fixed form.
    imported(
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tarnet]\n"
        "@=\"Standard\"\n"
        "\"Pfad\"=\"C:\\\\Programme\\\\\\\"Tarnet\\\"\"\n"
        "\"Cur_conf\"=dword:0000000A\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tarnet\\Config01]\n"
        "\"ConfigName\"=\"B\xFCro\"\n"
        "\"Blob\"=hex:00,ff\n");
    EXPECT_EQ(exported(),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnet]\r\n"
              "@=\"Standard\"\r\n"
              "\"Pfad\"=\"C:\\\\Programme\\\\\\\"Tarnet\\\"\"\r\n"
              "\"Cur_conf\"=dword:0000000a\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Tarnet\\Config01]\r\n"
              "\"ConfigName\"=\"B\xFCro\"\r\n"
              "\"Blob\"=hex:00,ff\r\n"
              "\r\n");
    // Reading the value directly shows that the doubled backslashes and the escaped quotes were
    // undone on import; the export alone would also match if both sides left them as they are.
    EXPECT_EQ(reg::readString(HKEY_LOCAL_MACHINE, "Software\\Tarnet", "Pfad"),
              "C:\\Programme\\\"Tarnet\"");
}

// Every kind of value goes out and comes back byte for byte.
TEST_F(RegeditText, RoundTripKeepsEveryValue) {
    const std::string k = "Software\\Tarnet";
    std::vector<BYTE> longBlob;
    // The cast keeps the low byte, so 37 * 7 = 259 becomes 3. The first 256 bytes take every value
    // once, and 300 of them are too many for one line.
    for (int i = 0; i < 300; ++i) longBlob.push_back(static_cast<BYTE>(i * 7));
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, k, "", "default"), 0);
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, k, "Quote\"And\\Slash", "a\"b\\c"), 0);
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, k, "Umlaut\xC4", "\xE4\xF6\xFC\xDF\x80"), 0);
    // A quoted string cannot run over a line end, so this text has to go out as hex(1).
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, k, "Lines", "one\r\ntwo"), 0);
    ASSERT_EQ(reg::writeString(HKEY_LOCAL_MACHINE, k, "Empty", ""), 0);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, k, "Dword", 0xDEADBEEF), 0);
    // Two bytes are too short for the dword form, so the value must go out as hex(4) to keep its
    // real length.
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, k, "ShortDword", bytesOf("\1\2"), REG_DWORD), 0);
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, k, "Long", longBlob), 0);
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, k, "Nothing", {}), 0);
    // The length 5 is given because the data holds zeros: a, 0, b, 0 and the closing 0.
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, k, "Multi", bytesOf(std::string("a\0b\0\0", 5)),
                               REG_MULTI_SZ),
              0);
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, k, "Expand",
                               bytesOf(std::string("%WINDIR%\0", 9)), REG_EXPAND_SZ),
              0);
    // The type is given as a bare number, and export writes it in hexadecimal: 11 becomes hex(b).
    ASSERT_EQ(reg::writeBinary(HKEY_LOCAL_MACHINE, k, "Qword", bytesOf("12345678"), 11), 0);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, k + "\\Sub Key\\Deeper", "x", 1), 0);
    // Writing a value and deleting it again leaves a key with nothing in it, which the export must
    // still name or it would be lost.
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, k + "\\Empty Key", "", 2), 0);
    ASSERT_EQ(reg::deleteValue(HKEY_LOCAL_MACHINE, k + "\\Empty Key", ""), 0);
    ASSERT_EQ(reg::writeDword(HKEY_CURRENT_USER, "Software\\Mine", "y", 3), 0);

    const std::string before = exported("");
    // The forms that the special values must take. The last one is the break of a long hex line:
    // comma, backslash, line end and two blanks.
    for (const char* line :
         {"\"Lines\"=hex(1):", "\"ShortDword\"=hex(4):01,02",
          "\"Multi\"=hex(7):", "\"Qword\"=hex(b):", "\"Nothing\"=hex:\r\n", ",\\\r\n  "})
        EXPECT_NE(before.find(line), std::string::npos) << line;
    // Walks the text from one CRLF to the next; the 80 characters leave out the line end.
    for (size_t start = 0, end; (end = before.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        EXPECT_LE(end - start, 80u) << before.substr(start, end - start);

    // Both trees go first, so that what is read afterwards can come only from the import.
    ASSERT_EQ(reg::deleteTree(HKEY_LOCAL_MACHINE, "Software"), 0);
    ASSERT_EQ(reg::deleteTree(HKEY_CURRENT_USER, "Software"), 0);
    imported(before);
    EXPECT_EQ(exported(""), before);
    EXPECT_EQ(reg::readBinary(HKEY_LOCAL_MACHINE, k, "Long"), longBlob);
    EXPECT_TRUE(reg::keyExists(HKEY_LOCAL_MACHINE, k + "\\Empty Key"));
}

TEST_F(RegeditText, DeletingFormsRemoveTreesAndValues) {
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Old\\Deep\\Deeper", "x", 1),
              0);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet", "Keep", 1), 0);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet", "Drop", 1), 0);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet", "", 1), 0);
    // Names are spelled in another case than they were written in, and must match all the same.
    // Deleting a key or value that never was is no error.
    imported(
        "REGEDIT4\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\tarnet\\old]\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Never\\Was]\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tarnet]\r\n"
        "\"drop\"=-\r\n"
        "@=-\r\n"
        "\"Never\"=-\r\n");
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Old"));
    // Only Keep is left: Drop and the default value were removed one by one, and the key itself
    // stayed.
    EXPECT_EQ(exported(),
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tarnet]\r\n\"Keep\"=dword:"
              "00000001\r\n\r\n");
}

TEST_F(RegeditText, ReadsContinuationsCommentsAndLooseSpacing) {
    // A hex value goes on over lines that end in a backslash, with either kind of line end and
    // with blanks before or between the bytes. The pieces join to 1, 2, 10 and 255.
    imported(
        "\n"
        "REGEDIT4\n"
        "; a comment\n"
        "[hkey_current_user\\Software\\Loose]   \n"
        "  \"Blob\" = hex:01, 02,\\\n"
        "     0A,\\\r\n"
        "  ff\n"
        "\"Type\"=hex(0):\n"
        "\"Short\"=DWORD:a\n");
    EXPECT_EQ(reg::readBinary(HKEY_CURRENT_USER, "Software\\Loose", "Blob"),
              (std::vector<BYTE>{1, 2, 10, 255}));
    EXPECT_EQ(reg::readBinary(HKEY_CURRENT_USER, "Software\\Loose", "Type"), std::vector<BYTE>{});
    // A dword may have fewer than eight digits, and its keyword may be in capitals: "a" is 10.
    EXPECT_EQ(reg::readDword(HKEY_CURRENT_USER, "Software\\Loose", "Short"), 10u);
}

TEST_F(RegeditText, MalformedTextNamesTheLineAndAppliesNothing) {
    // The good lines below delete this key, so an import that did not undo them would show up in
    // the last comparison.
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Old", "x", 1), 0);
    const std::string before = exported("");
    // Each text changes the registry in good lines before its bad one.
    const std::string good =
        "REGEDIT4\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Tarnet\\Old]\n"
        "[HKEY_LOCAL_MACHINE\\Software\\New]\n"
        "\"a\"=\"b\"\n";  // lines 1 to 4
    const struct {
        std::string bad;
        size_t line;
    } cases[] = {
        {"\"a\"=dword:123456789\n", 5},
        {"\"a\"=dword:12x\n", 5},
        {"\"a\"=dword:\n", 5},
        {"\"a\"=hex:1,2,300\n", 5},
        {"\"a\"=hex:01,02,\n", 5},
        {"\"a\"=hex:01,\\\n", 5},
        {"\"a\"=hex(7:00\n", 5},
        {"\"a\"=hex(zz):00\n", 5},
        {"\"a\"=hex 01\n", 5},
        {"\"a\"=\"unterminated\n", 5},
        {"\"a\"=\"bad \\n escape\"\n", 5},
        {"\"a\"=\"text\" trailing\n", 5},
        {"\"a\"=word:1\n", 5},
        {"\"a\" \"b\"\n", 5},
        {"\"a\n", 5},
        {"@\n", 5},
        {"name=\"x\"\n", 5},
        {"\n\n[HKEY_LOCAL_MACHINE\\Software\\x\n", 7},
        {"[HKLM\\Software\\x]\n", 5},
        {"[]\n", 5},
        {"[HKEY_LOCAL_MACHINE\\\\Software]\n", 5},
        {"[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n", 5},
        {"[-HKEY_LOCAL_MACHINE]\n", 5},
        {"[-HKEY_LOCAL_MACHINE\\Software\\Gone]\n\"a\"=\"b\"\n", 6},
        // A zero byte would cut the text or the name short.
        {std::string("\"a\"=\"x\0y\"\n", 10), 5},
        {std::string("\"b\0c\"=\"q\"\n", 10), 5},
        {std::string("[HKEY_LOCAL_MACHINE\\So\0ft]\n", 28), 5},
    };
    for (const auto& c : cases) {
        const RegeditResult r = regeditImport(good + c.bad);
        EXPECT_EQ(r.error, ERROR_INVALID_DATA) << c.bad;
        EXPECT_EQ(r.line, c.line) << c.bad;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the line number.
        EXPECT_EQ(r.message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.message;
    }
    // These stand without the good lines. The first line that is not blank must be REGEDIT4, blank
    // lines still count, and a value needs a key before it.
    const struct {
        std::string text;
        size_t line;
    } heads[] = {
        {"", 1},
        {"REGEDIT5\n[HKEY_USERS\\x]\n", 1},
        {"\n\n[HKEY_USERS\\x]\n", 3},
        {"\"a\"=\"b\"\n", 1},
        {"REGEDIT4\n\"a\"=\"b\"\n", 2},
    };
    for (const auto& h : heads) {
        const RegeditResult r = regeditImport(h.text);
        EXPECT_EQ(r.error, ERROR_INVALID_DATA) << h.text;
        EXPECT_EQ(r.line, h.line) << h.text;
    }
    // One comparison is enough for all the texts above, because nothing between them sets the
    // registry back.
    EXPECT_EQ(exported(""), before);
}

// Each new level of a path is checked once, not by walking up the whole
// path again: twice as deep costs about twice as much.
TEST_F(RegeditText, ADeepKeyCostsInProportionToItsDepth) {
    // Returns the steps counted during one import. The top name differs for each call, so that the
    // second import makes its own levels and does not find those of the first.
    auto importDepth = [](const char* top, size_t depth) {
        std::string path = std::string("[HKEY_LOCAL_MACHINE\\Software\\") + top;
        for (size_t i = 0; i < depth; ++i) path += "\\k";
        const uint64_t before = regtest::registryWork();
        const RegeditResult r = regeditImport("REGEDIT4\n" + path + "]\n\"v\"=\"1\"\n");
        EXPECT_TRUE(r.ok()) << r.message;
        return regtest::registryWork() - before;
    };
    const uint64_t shallow = importDepth("A", 120);
    const uint64_t deep = importDepth("B", 480);
    // Four times the depth should cost about four times as much, while walking up the path for
    // each level would cost about sixteen times. The factor 6 leaves room for fixed costs without
    // letting that through.
    EXPECT_LT(deep, 6 * shallow) << shallow << " steps for 120 levels, " << deep << " for 480";
}

// The result begins with a backslash, so it can follow the name of a root or key directly. Calls
// that take a path below a root drop it with substr(1).
std::string levels(size_t depth) {
    std::string path;
    for (size_t i = 0; i < depth; ++i) path += "\\k";
    return path;
}

// 512 levels below a root is the deepest a key may lie, whichever way it is
// made; a deeper tree left from before the limit can still be deleted.
TEST_F(RegeditText, AKeyDeeperThan512LevelsIsRefused) {
    const std::string before = exported("");
    RegeditResult r = regeditImport(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Fine]\n"
        "[HKEY_LOCAL_MACHINE" +
        levels(513) + "]\n\"v\"=\"1\"\n");
    EXPECT_EQ(r.error, ERROR_INVALID_DATA);
    EXPECT_EQ(r.line, 3u);
    EXPECT_NE(r.message.find("deeper than 512 levels"), std::string::npos) << r.message;
    EXPECT_EQ(exported(""), before);
    // Exactly 512 levels must still work. This also makes the chain of keys that the handle below
    // is opened in.
    imported("REGEDIT4\n[HKEY_LOCAL_MACHINE" + levels(512) + "]\n");

    // Below a handle, the handle's own depth counts.
    HKEY deep = nullptr;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, levels(500).substr(1).c_str(), 0, KEY_ALL_ACCESS, &deep),
        ERROR_SUCCESS);
    HKEY made = nullptr;
    // Twelve names below a handle at level 500 reach level 512, the last one allowed.
    EXPECT_EQ(RegCreateKeyEx(deep, "a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\l\\m", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
    // Thirteen names would reach 513. The whole call is refused, and even x, which lies well
    // within the limit, must not be left behind.
    EXPECT_EQ(RegCreateKeyEx(deep, "x\\y\\z\\w\\v\\u\\t\\s\\r\\q\\p\\o\\n", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_INVALID_PARAMETER);
    // The variable still held the handle closed above, so the null must have been written by the
    // failing call.
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, levels(500).substr(1) + "\\x"));
    RegCloseKey(deep);

    // Only the test support can make this tree, since the normal calls refuse it: Software, Old
    // and 700 more levels come to 702.
    ASSERT_EQ(regtest::createBeyondDepthLimit(HKEY_LOCAL_MACHINE, "Software\\Old" + levels(700)),
              ERROR_SUCCESS);
    // The second line removes the chain of 512 keys named k, which lies directly below the root
    // and not under Software.
    imported("REGEDIT4\n[-HKEY_LOCAL_MACHINE\\Software]\n[-HKEY_LOCAL_MACHINE\\k]\n");
    EXPECT_EQ(exported(""), before);
}

// Records each write that reaches the stream.
class CountingBuffer : public std::streambuf {
  public:
    // The sum over all writes and the size of the biggest one; together they tell a steady flow
    // from one large block at the end.
    size_t total = 0;
    size_t largest = 0;

  protected:
    // Claims to have taken everything, so the stream stays good, and never reads the characters.
    // That is why overflow can pass a null pointer.
    std::streamsize xsputn(const char*, std::streamsize n) override {
        total += static_cast<size_t>(n);
        largest = std::max(largest, static_cast<size_t>(n));
        return n;
    }
    // The buffer has no area of its own, so single characters arrive here, and each counts as a
    // write of size 1.
    int_type overflow(int_type c) override { return xsputn(nullptr, 1) ? c : traits_type::eof(); }
};

TEST_F(RegeditText, ExportIsWrittenAsTheTreeIsWalked) {
    std::string text = "REGEDIT4\n";
    // Each key adds over 125 characters to the export, so 4000 of them pass the 500,000 expected
    // below.
    for (int i = 0; i < 4000; ++i)
        text += "[HKEY_LOCAL_MACHINE\\Software\\Wide\\Key" + std::to_string(i) + "]\n\"Value\"=\"" +
                std::string(100, 'x') + "\"\n";
    imported(text);
    CountingBuffer counted;
    std::ostream out(&counted);
    ASSERT_TRUE(regeditExport("HKEY_LOCAL_MACHINE\\Software\\Wide", out).ok());
    EXPECT_EQ(counted.total, exported("HKEY_LOCAL_MACHINE\\Software\\Wide").size());
    EXPECT_GT(counted.total, 500'000u);
    // An export that first built its whole text and then wrote it would reach the stream as one
    // block far above this bound.
    EXPECT_LT(counted.largest, 100'000u);

    // A stream that fails ends the walk with an error.
    std::ostream closed(nullptr);
    // A stream without a buffer is in a failed state from the start, so the export cannot write
    // even its first line.
    EXPECT_EQ(regeditExport("HKEY_LOCAL_MACHINE\\Software\\Wide", closed).error, ERROR_CANTWRITE);
}

// A refused import applies nothing: later reads do not find what it made
// before the refusal either, though the import looked that up again.
TEST_F(RegeditText, DeniedImportAppliesNothing) {
    const std::string text =
        "REGEDIT4\n"
        "[HKEY_CURRENT_USER\\Software\\Mine]\n"
        "\"ok\"=dword:00000001\n"
        "[HKEY_CURRENT_USER\\Software\\Mine\\Sub]\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Tarnet]\n"
        "\"no\"=dword:00000001\n";
    const std::string before = exported("");
    setUser(false);
    RegeditResult r = regeditImport(text);
    EXPECT_EQ(r.error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(r.line, 5u);
    EXPECT_NE(r.message.find("HKEY_LOCAL_MACHINE\\Software\\Tarnet"), std::string::npos)
        << r.message;
    EXPECT_EQ(exported(""), before);
    EXPECT_FALSE(reg::keyExists(HKEY_CURRENT_USER, "Software\\Mine"));
    EXPECT_FALSE(reg::readDword(HKEY_CURRENT_USER, "Software\\Mine", "ok"));

    setUser(true);
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Locked\\In", "x", 1), 0);
    // The protected key lies two levels below the one to be deleted, so the refusal comes from
    // inside the tree and not from its top.
    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, "Software\\Tarnet\\Locked\\In"), 0);
    const std::string locked = exported("");
    r = regeditImport(
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Mine]\n[-HKEY_LOCAL_MACHINE\\Software\\Tarnet]\n");
    EXPECT_EQ(r.error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(r.line, 3u);
    EXPECT_EQ(exported(""), locked);
}

TEST_F(RegeditText, ExportNamesWhatItCannotWrite) {
    std::string text = "untouched";
    EXPECT_EQ(regeditExport("HKEY_LOCAL_MACHINE\\Software\\Missing", text).error,
              ERROR_FILE_NOT_FOUND);
    // Only the full names of the roots are known; the short form is a bad parameter, not a missing
    // key.
    EXPECT_EQ(regeditExport("HKLM\\Software", text).error, ERROR_INVALID_PARAMETER);
    // String data with a line break can go out as hex, but a name has no such form, so this value
    // cannot be written at all.
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Odd", "line\nbreak", 1), 0);
    const RegeditResult r = regeditExport("HKEY_LOCAL_MACHINE", text);
    EXPECT_EQ(r.error, ERROR_INVALID_DATA);
    EXPECT_NE(r.message.find("HKEY_LOCAL_MACHINE\\Software\\Odd"), std::string::npos) << r.message;
    // A failed export leaves the text empty, not half written, so a caller cannot mistake a part
    // for the whole.
    EXPECT_EQ(text, "");
    // The path as created, whatever the case asked for.
    ASSERT_EQ(reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Tarnet", "x", 1), 0);
    // The key with the odd name is still there, but it lies beside this one, so an export of this
    // key alone does not meet it.
    EXPECT_EQ(
        exported("hkey_local_machine\\SOFTWARE\\tarnet"),
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tarnet]\r\n\"x\"=dword:00000001\r\n\r\n");
}

}  // namespace

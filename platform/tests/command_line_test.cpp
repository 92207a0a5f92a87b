// The command line split into arguments as the Windows runtime splits it,
// and joined back.
#include "platform/win32/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "platform/win32/modules.h"
#include "platform/win32/program_image.h"

using namespace win32;
using Args = std::vector<std::string>;

namespace {

TEST(CommandLine, SplitsAsTheRuntimeDoes) {
    struct Case {
        const char* line;
        Args argv;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"prog", {"prog"}},
        {"  prog a  b\tc ", {"prog", "a", "b", "c"}},
        {"\"C:\\Program Files\\Tarnet\\SMKIV\" /s", {"C:\\Program Files\\Tarnet\\SMKIV", "/s"}},
        // The program name takes backslashes and quotes as they are.
        {"C:\\a\\b\" x", {"C:\\a\\b\"", "x"}},
        {"\"C:\\a b\\\" x", {"C:\\a b\\", "x"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\"", {"p", ""}},
        {"p \\\\server\\share", {"p", "\\\\server\\share"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},   // 2n backslashes: n and a grouping quote
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},     // 2n+1: n and a literal quote
        {"p a\\b\\", {"p", "a\\b\\"}},         // others stay as they are
        {"p \"a\"\"b c", {"p", "a\"b", "c"}},  // a doubled quote inside quotes ends them
        {"p \"a\"\"b\" c", {"p", "a\"b c"}},
        {"p \"unterminated arg", {"p", "unterminated arg"}},
        {"p K \"Schl\xFC\xDF"
         "el 1\"",
         {"p", "K",
          "Schl\xFC\xDF"
          "el 1"}},  // 1252 bytes are letters
    };
    for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.argv) << c.line;
}

TEST(CommandLine, JoinedArgumentsSplitBack) {
    const Args cases[] = {
        {"C:\\Program Files\\Tarnet\\QCKIV52", "W", "1", "a b", "", "\"", "a\\", "a\\ b\\", "\\\"",
         "tab\there", "\xE4\xF6\xFC"},
        {"", "x"},
        {"\"odd", "y"},
    };
    for (const Args& argv : cases) {
        const Args back = splitCommandLine(joinCommandLine(argv));
        Args expected = argv;
        if (expected[0] == "\"odd") expected[0] = "odd";  // a quote can start no quoted name
        EXPECT_EQ(back, expected) << joinCommandLine(argv);
    }
    EXPECT_EQ(joinCommandLine({"C:\\WINDOWS\\notepad.exe", "C:\\My Files\\a.txt"}),
              "C:\\WINDOWS\\notepad.exe \"C:\\My Files\\a.txt\"");
}

TEST(CommandLine, AShellStartedProgramSeesItsWindowsPathAndQuotedArguments) {
    const std::string line = GetCommandLine();
    const Args argv = splitCommandLine(line);
    ASSERT_FALSE(argv.empty());
    EXPECT_EQ(argv[0], "C:\\Program Files\\Tarnet\\command_line_test");
    char path[260];
    ASSERT_GT(GetModuleFileName(nullptr, path, sizeof path), 0u);
    EXPECT_EQ(argv[0], path);
    EXPECT_EQ(line.find(hostExecutable().string()), std::string::npos);
}

}  // namespace

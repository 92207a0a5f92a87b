// Finding files by pattern: the machine's own entries and the built ones of
// the system and program folders alike.
#include "platform/win32/find_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/last_error.h"

using namespace win32;
using win32::testing::TempMachine;
using Names = std::vector<std::string>;

namespace {

struct Find : ::testing::Test {
    // GoogleTest builds the fixture anew for each test, so no test sees files another one left.
    TempMachine machine{{Edition::WinXP, true}};
    void SetUp() override {
        machine.write("bin/QNKIV51B.CPL", "built");
        machine.write("bin/QNKIVNLS.HLP", "built");
        machine.write("bin/SMKIV", "built");
        // Same name as a built file but in another case: the pattern test expects a single entry,
        // spelled as here, so the machine's own file hides the built one.
        machine.write("machine/c/WINDOWS/system32/qnkiv51b.cpl", "the machine's own");
        machine.write("machine/c/WINDOWS/system32/Extra.Cpl", "own");
        // In code page 1252 \xE9 is é; the test asks with \xC9, É, so case folding must reach
        // beyond ASCII.
        machine.write("machine/c/Data/r\xE9sum\xE9.txt", "1252");
        std::filesystem::create_directories(machine.root() / "machine/c/Data/Sub");
    }

    // The names found, or the error.
    static Names find(const char* pattern, DWORD* error = nullptr) {
        Names out;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFile(pattern, &data);
        if (h == INVALID_HANDLE_VALUE) {
            if (error) *error = GetLastError();
            return out;
        }
        // FindFirstFile has already filled in the first match, so it is stored before FindNextFile
        // overwrites it.
        do out.push_back(data.cFileName);
        while (FindNextFile(h, &data));
        // A false return also ends the loop on a real failure; only the error code tells the two
        // apart, and it is read before FindClose can change it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return out;
    }
};

TEST_F(Find, PatternsMatchIgnoringCase) {
    struct Case {
        const char* pattern;
        // Compared in order: names sort ignoring case, so r\xE9sum\xE9.txt precedes Sub although
        // 'S' is the smaller byte.
        Names names;
    } cases[] = {
        {"C:\\WINDOWS\\SYSTEM32\\*.cpl", {"Extra.Cpl", "qnkiv51b.cpl"}},
        {"c:\\windows\\system32\\QNKIV??.HLP", {}},
        {"c:\\windows\\system32\\QNKIV???.HLP", {"QNKIVNLS.HLP"}},
        {"C:\\Program Files\\Tarnet\\SM*", {"SMKIV"}},
        {"C:\\Data\\R\xC9SUM\xC9.TXT", {"r\xE9sum\xE9.txt"}},
        {"C:\\Data\\*", {"r\xE9sum\xE9.txt", "Sub"}},
        {"C:\\*", {"Data", "Program Files", "WINDOWS"}},
        {"C:\\WINDOWS", {"WINDOWS"}},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFile("C:\\Data\\S*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFile("C:\\WINDOWS\\system32\\QNKIVNLS.HLP", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    // "built" is five bytes long.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    // One unit of the high half is 2^32 steps of 100 ns, about 430 seconds, so any time but the
    // first minutes of 1601 passes.
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(h);
}

TEST_F(Find, Errors) {
    struct Case {
        const char* pattern;
        DWORD error;
    } cases[] = {
        {"C:\\Data\\*.log", ERROR_FILE_NOT_FOUND},
        {"C:\\Missing\\*.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\Data\\r\xE9sum\xE9.txt\\*", ERROR_PATH_NOT_FOUND},
        {"C:\\D*\\x.txt", ERROR_INVALID_NAME},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Zero is no case's expected code, so a search that wrongly succeeds fails the check
        // below.
        DWORD error = 0;
        EXPECT_EQ(find(c.pattern, &error), Names{}) << c.pattern;
        EXPECT_EQ(error, c.error) << c.pattern;
    }
    WIN32_FIND_DATAA data;
    // Every search above failed, so no find handle is open and this number cannot belong to one.
    EXPECT_FALSE(FindNextFile(reinterpret_cast<HANDLE>(0x48), &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(nullptr));
}

TEST(Patterns, StarAndQuestionMark) {
    EXPECT_TRUE(matchesPattern("*", ""));
    // The first star takes X, the second YbZ, running past a b that could have ended it.
    EXPECT_TRUE(matchesPattern("a*b*c", "aXbYbZc"));
    EXPECT_FALSE(matchesPattern("a*b*c", "aXbYbZ"));
    // Here ? takes a and the star just x, leaving the last t for the pattern's own.
    EXPECT_TRUE(matchesPattern("?.t*t", "a.txt"));
    EXPECT_FALSE(matchesPattern("?", ""));
    EXPECT_TRUE(matchesPattern("**x", "yyx"));
}

}  // namespace

// The machine-wide global atom table.
#include "platform/win32/atoms.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/tests/temp_machine.h"
#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"

using namespace win32;
using win32::testing::TempMachine;

namespace {

// Builds the string from the count the call returns, so a wrong count shows up as a wrong name and
// a failed lookup gives "". The 256 bytes hold a name of 255 characters, the longest the table
// takes, and its terminator.
std::string nameOf(ATOM atom) {
    char buffer[256];
    const UINT n = GlobalGetAtomName(atom, buffer, sizeof buffer);
    return std::string(buffer, n);
}

// Reads the count from the listing, so 0 means the atom is not listed: it was freed or never
// added, or it is an integer atom.
DWORD referencesOf(ATOM atom) {
    for (const auto& e : listGlobalAtoms())
        if (e.atom == atom) return e.references;
    return 0;
}

// Runs body in a child process and waits for it; true when it exited 0.
template <class Body>
bool inChildProcess(Body body) {
    // The child leaves through _exit, which runs no destructors or exit handlers, so the test
    // objects copied by the fork are not torn down in the child.
    const pid_t pid = ::fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(GlobalAtoms, CountReferencesAndGoWithTheLast) {
    TempMachine machine;
    const ATOM a = GlobalAddAtom("ONE INSTALLED");
    ASSERT_GE(a, 0xC000);
    EXPECT_EQ(GlobalAddAtom("one installed"), a);
    EXPECT_EQ(GlobalFindAtom("One Installed"), a);
    // Two adds and one find so far: a find takes no reference.
    EXPECT_EQ(referencesOf(a), 2u);

    // Success returns 0. The count goes 2, 1, 0, so the name is still found after the first delete
    // and gone after the second. A third delete fails and returns the atom itself.
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("ONE INSTALLED"), a);
    EXPECT_EQ(GlobalDeleteAtom(a), 0);
    EXPECT_EQ(GlobalFindAtom("ONE INSTALLED"), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GlobalDeleteAtom(a), a);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(GlobalAtoms, IgnoreCaseAndKeepTheFirstSpelling) {
    TempMachine machine;
    const ATOM a = GlobalAddAtom("USBFlags Set 1");
    EXPECT_EQ(GlobalAddAtom("USBFLAGS SET 1"), a);
    EXPECT_EQ(nameOf(a), "USBFlags Set 1");
    // Windows-1252 letters fold too: "Größe" and "GRÖßE".
    const ATOM g = GlobalAddAtom(
        "Gr\xF6\xDF"
        "e");
    // The literals are split before the last letter because e and E are hex digits and would be
    // read as part of \xDF.
    EXPECT_EQ(GlobalFindAtom("GR\xD6\xDF"
                             "E"),
              g);
    EXPECT_NE(g, a);
    EXPECT_NE(GlobalAddAtom("USBFlags Set 0"), a);
}

TEST(GlobalAtoms, IntegerAtomsAndBadNames) {
    TempMachine machine;
    struct Case {
        std::string name;
        ATOM expected;  // 0: refused with 87; 1: some string atom
    };
    // #49151 is 0xBFFF, the last number below the string atoms; #49152 is 0xC000 and refused.
    // "#12a" and "#" are no numbers and become string atoms.
    const Case cases[] = {
        {"#123", 123},
        {"#49151", 0xBFFF},
        {"#0", 0},
        {"#49152", 0},
        {"#99999999", 0},
        {"#12a", 1},
        {"#", 1},
        {"", 0},
        {std::string(256, 'a'), 0},
        {std::string(255, 'a'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 12));
        const ATOM atom = GlobalAddAtom(c.name.c_str());
        if (c.expected == 0) {
            EXPECT_EQ(atom, 0);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        } else if (c.expected == 1) {
            EXPECT_GE(atom, 0xC000);
        } else {
            EXPECT_EQ(atom, c.expected);
            EXPECT_EQ(GlobalFindAtom(c.name.c_str()), c.expected);
        }
    }
    EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(5)), 5);
    EXPECT_EQ(nameOf(123), "#123");
    EXPECT_EQ(GlobalDeleteAtom(123), 0);
    // The three are the string atoms "#12a", "#" and the 255 letters.
    EXPECT_TRUE(listGlobalAtoms().size() == 3u);  // integer atoms are stored nowhere
}

TEST(GlobalAtoms, NameIsCutToTheBuffer) {
    TempMachine machine;
    const ATOM a = GlobalAddAtom("MORE INSTALLED");
    char small[5] = "????";
    // Four letters and the terminator fill the five bytes. The call returns the letters copied, so
    // the cut shows only in the last error.
    EXPECT_EQ(GlobalGetAtomName(a, small, sizeof small), 4u);
    EXPECT_STREQ(small, "MORE");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GlobalGetAtomName(0xC123, small, sizeof small), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalGetAtomName(a, small, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(GlobalAtoms, OutliveTheProcessThatAddedThem) {
    TempMachine machine;
    ASSERT_TRUE(inChildProcess([] { return GlobalAddAtom("PVX INSTALLED 1") != 0; }));
    const ATOM a = GlobalFindAtom("PVX INSTALLED 1");
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(referencesOf(a), 1u);
}

TEST(GlobalAtoms, ProcessesAddingAtOnceLoseNoReference) {
    TempMachine machine;
    constexpr int kProcesses = 4, kAdds = 20;
    pid_t children[kProcesses];
    for (pid_t& child : children) {
        // All children are forked before the first wait so that their adds can overlap. The _exit
        // below keeps a child from going on with this loop and forking children of its own.
        child = ::fork();
        if (child == 0) {
            for (int i = 0; i < kAdds; ++i)
                if (!GlobalAddAtom("ONE INSTALLED")) _exit(1);
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 4 * 20 = 80; an update lost between two processes would leave the count lower.
    EXPECT_EQ(referencesOf(GlobalFindAtom("ONE INSTALLED")), DWORD(kProcesses * kAdds));
}

TEST(GlobalAtoms, ListingHasOneAtomALine) {
    TempMachine machine;
    const ATOM a = GlobalAddAtom("ONE INSTALLED");
    GlobalAddAtom("ONE INSTALLED");
    const ATOM b = GlobalAddAtom("two\nlines\\");
    const auto all = listGlobalAtoms();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].atom, a);
    EXPECT_EQ(formatAtomLine(all[0]), "0xC000 2 ONE INSTALLED");
    EXPECT_EQ(all[1].atom, b);
    // The line feed and the backslash are written as hex escapes, so a name cannot break the
    // one-line form.
    EXPECT_EQ(formatAtomLine(all[1]), "0xC001 1 two\\x0Alines\\x5C");
    // A freed number is given again.
    GlobalDeleteAtom(a);
    GlobalDeleteAtom(a);
    EXPECT_EQ(GlobalAddAtom("USBFlags Set 0"), a);
}

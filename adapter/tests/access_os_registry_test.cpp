// The system the library finds, and its registry helpers.
#include <gtest/gtest.h>

#include "adapter/lib/access_state.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/tests/access_fixture.h"
#include "platform/win32/regedit.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_path.h"
#include "platform/win32/registry_testing.h"
#include "platform/win32/version.h"

using namespace win32;

namespace accesstest {
namespace {

// One row of the table: the first five fields are the version the system is made to report, and
// type and text are what GetOSType must make of it.
struct OsCase {
    DWORD platform;
    DWORD major;
    DWORD minor;
    // On the Windows 9x rows the high word repeats major and minor and only the low word is the
    // build: 0x040A08AE holds 4, 10 and 0x08AE, which is printed as 2222. The NT rows hold the
    // plain build number.
    DWORD build;
    const char* servicePack;
    uint32_t type;
    const char* text;
};

TEST(GetOSType, ClassifiesEveryVersionAndDescribesIt) {
    // The expected texts fix the layout too: minor has two digits, so 5.1 reads 5.01, and the
    // service pack stands between two spaces even when it is empty, which leaves two spaces before
    // "Build".
    const OsCase cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0x040003B6, "", OS_WIN95,
         "WIN95 Versie 4.00  Build 950"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A08AE, " A ", OS_WIN98,
         "WIN98 Versie 4.10  A  Build 2222"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0x045A0BB8, "", OS_WIN98,
         "WIN98 Versie 4.90  Build 3000"},
        {VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6", OS_NT4,
         "WINNT Versie 4.00 Service Pack 6 Build 1381"},
        {VER_PLATFORM_WIN32_NT, 5, 0, 2195, "Service Pack 4", OS_WIN2000,
         "WIN2000 Versie 5.00 Service Pack 4 Build 2195"},
        {VER_PLATFORM_WIN32_NT, 5, 1, 2600, "Service Pack 2", OS_WINXP,
         "WIN2001 Versie 5.01 Service Pack 2 Build 2600"},
        {VER_PLATFORM_WIN32_NT, 5, 2, 3790, "", OS_WINXP, "WIN2001 Versie 5.02  Build 3790"},
    };
    for (const auto& c : cases) {
        // State and version answer are made anew for each row, so the stored type and text checked
        // below belong to this row's call.
        ScopedAccessState state;
        ScopedVersionAnswer answer({c.platform, c.major, c.minor, c.build, c.servicePack});
        std::string text;
        EXPECT_EQ(GetOSType(&text), c.type) << c.text;
        EXPECT_EQ(text, c.text);
        // GetOSType also leaves its result in the library, where later callers read it without
        // asking the system again.
        EXPECT_EQ(libraryOsType(), c.type);
        EXPECT_EQ(libraryOsText(), c.text);
    }
}

TEST(GetOSType, FailureIsUnknownAndAnotherPlatformKeepsTheText) {
    ScopedAccessState state;
    {
        // The failing answer lives in a block of its own, so it is gone before the next answer is
        // put in place.
        auto failing = ScopedVersionAnswer::failing(ERROR_INVALID_PARAMETER);
        std::string text;
        EXPECT_EQ(GetOSType(&text), OS_UNKNOWN);
        EXPECT_EQ(text, "Unknown OS!");
    }
    // A platform that is neither 9x nor NT. The state spans both halves of the test, so the text
    // still found in the library is the one the failed call above left there.
    ScopedVersionAnswer win32s({VER_PLATFORM_WIN32s, 3, 11, 0, ""});
    EXPECT_EQ(GetOSType(), OS_UNKNOWN);
    EXPECT_EQ(libraryOsText(), "Unknown OS!");
}

// Googletest builds a new fixture object for each test, so each one starts with its own access
// state.
class RegistryHelpers : public AccessMachine {
  protected:
    ScopedAccessState state_;
    const char* key_ = "Software\\Test";
};

TEST_F(RegistryHelpers, ReadRegDwordTakesNumbersAndDecimalText) {
    reg::writeDword(HKEY_LOCAL_MACHINE, key_, "Number", 7);
    // Leading blanks are skipped and the number ends at the first character that is no digit, so
    // this reads as 42.
    reg::writeString(HKEY_LOCAL_MACHINE, key_, "Text", "  42abc");
    // A negative text is accepted and wraps to 32 bits: -1 becomes 0xFFFFFFFF.
    reg::writeString(HKEY_LOCAL_MACHINE, key_, "Negative", "-1");
    // With its terminating null this text takes 33 bytes, more than the helper reads for a number
    // kept as text.
    reg::writeString(HKEY_LOCAL_MACHINE, key_, "Long", std::string(32, '1'));
    reg::writeBinary(HKEY_LOCAL_MACHINE, key_, "Binary", std::vector<BYTE>{1, 2});
    uint32_t v = 0;
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, key_, "Number", v), 1);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(lastRegistryError(), 0);
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, key_, "Text", v), 1);
    EXPECT_EQ(v, 42u);
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, key_, "Negative", v), 1);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    // The helpers return 1 for success and 0 for failure, and lastRegistryError() tells the
    // reason. The content of v after a failure is not checked.
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, key_, "Long", v), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_MORE_DATA);
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, key_, "Binary", v), 0);
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, key_, "Missing", v), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_FILE_NOT_FOUND);
    // A missing key reports the same error as a missing value, so a caller cannot tell the two
    // apart by the code.
    EXPECT_EQ(ReadRegDword(HKEY_LOCAL_MACHINE, "Software\\Missing", "Number", v), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryHelpers, ReadRegValueReadsAnyTypeWithinItsBuffer) {
    // The two lengths sit on either side of the limit: 258 characters and the null make 259 bytes
    // and fit, while one character more makes 260 and is refused whole.
    reg::writeString(HKEY_LOCAL_MACHINE, key_, "Fits", std::string(258, 'a'));
    reg::writeString(HKEY_LOCAL_MACHINE, key_, "TooLong", std::string(259, 'a'));
    reg::writeBinary(HKEY_LOCAL_MACHINE, key_, "Binary", std::vector<BYTE>{9, 8, 7});
    std::string text;
    EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, key_, "Fits", text), 1);
    EXPECT_EQ(text.size(), 258u);
    EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, key_, "TooLong", text), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_MORE_DATA);
    // The span form hands over the raw bytes of a value that is not text. Three bytes of data go
    // into a buffer of four.
    char small[4] = {};
    EXPECT_EQ(ReadRegValue(HKEY_LOCAL_MACHINE, key_, "Binary", std::span<char>(small)), 1);
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(small[2], 7);
}

TEST_F(RegistryHelpers, WritesCreateTheKeyAndDeniedWritesReportTheError) {
    // The write has to make both New and Deep, as the path is two levels below Software.
    EXPECT_EQ(WriteRegString(HKEY_LOCAL_MACHINE, "Software\\New\\Deep", "Name", "value"), 1);
    EXPECT_EQ(WriteRegDword(HKEY_LOCAL_MACHINE, "Software\\New\\Deep", "Count", 3), 1);
    EXPECT_EQ(reg::readString(HKEY_LOCAL_MACHINE, "Software\\New\\Deep", "Name"), "value");
    EXPECT_EQ(reg::readDword(HKEY_LOCAL_MACHINE, "Software\\New\\Deep", "Count"), 3u);
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, "Software\\New\\Deep", "Name"), 1);
    // The second delete finds the value gone, which counts as a failure and not as work already
    // done.
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, "Software\\New\\Deep", "Name"), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_FILE_NOT_FOUND);

    regtest::protectKey(HKEY_LOCAL_MACHINE, "Software\\Locked");
    EXPECT_EQ(WriteRegDword(HKEY_LOCAL_MACHINE, "Software\\Locked", "Count", 1), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_ACCESS_DENIED);
    // The probe of whether a key may be written: a missing value still says so.
    EXPECT_EQ(DeleteRegValue(HKEY_LOCAL_MACHINE, "Software\\Locked", "Missing"), 0);
    EXPECT_EQ(lastRegistryError(), ERROR_ACCESS_DENIED);
    regtest::unprotectKey(HKEY_LOCAL_MACHINE, "Software\\Locked");
}

TEST_F(RegistryHelpers, DeleteRegKeyTreeRemovesNestedKeysAndStopsAtTheFirstError) {
    // An empty path would name the root key itself, so it is refused with an error of its own.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, ""), ERROR_BADKEY);
    EXPECT_EQ(lastRegistryError(), ERROR_BADKEY);

    // Writing a value at each leaf makes the parents as well. A then has two subkeys, and one of
    // them has a child, so the delete must go down several levels and come back up for the rest.
    for (const char* k : {"Software\\Tree\\A\\B\\C", "Software\\Tree\\A\\D", "Software\\Tree\\E"})
        reg::writeDword(HKEY_LOCAL_MACHINE, k, "v", 1);
    // Unlike the value helpers, this one returns the error code itself, so 0 means success here.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "Software\\Tree"), 0);
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Tree"));
    EXPECT_TRUE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software"));
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "Software\\Tree"), ERROR_FILE_NOT_FOUND);

    reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Held\\Free", "v", 1);
    reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Held\\Locked\\Inner", "v", 1);
    regtest::protectKey(HKEY_LOCAL_MACHINE, "Software\\Held\\Locked");
    // Subkeys go in order: the first is deleted, the locked one stops the walk.
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "Software\\Held"), ERROR_ACCESS_DENIED);
    // A walk that fails is not rolled back: what was deleted before the error stays deleted.
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Held\\Free"));
    EXPECT_TRUE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Held\\Locked\\Inner"));
    regtest::unprotectKey(HKEY_LOCAL_MACHINE, "Software\\Held\\Locked");
}

// A tree deeper than the registry now lets anyone make (left from before
// its limit) is deleted whole, not given up half way.
TEST_F(RegistryHelpers, DeleteRegKeyTreeDeletesATreeOfAnyDepth) {
    std::string path = "Software\\Old";
    // The chain is 600 keys deep below Old, so a walk that relies on a fixed depth or a path
    // buffer of fixed size would stop early.
    for (int i = 0; i < 600; ++i) path += "\\k";
    ASSERT_EQ(regtest::createBeyondDepthLimit(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS);
    // A second branch beside the deep one: after the bottom of the chain the walk must still find
    // its way back to the top and take this key too.
    reg::writeDword(HKEY_LOCAL_MACHINE, "Software\\Old\\Side", "v", 1);
    EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "Software\\Old"), 0);
    EXPECT_FALSE(reg::keyExists(HKEY_LOCAL_MACHINE, "Software\\Old"));
}

// Each subkey taken first costs the same however many are left: twice as
// wide costs about twice as much, not four times.
TEST_F(RegistryHelpers, DeletingAWideTreeCostsInProportionToItsWidth) {
    // Builds a key with the given number of subkeys, deletes it and returns the registry steps the
    // delete alone took.
    auto deleteWide = [](const std::string& top, int width) {
        std::string text = "REGEDIT4\n";
        for (int i = 0; i < width; ++i)
            text += "[HKEY_LOCAL_MACHINE\\" + top + "\\Config" + std::to_string(i) + "]\n";
        EXPECT_TRUE(regeditImport(text).ok());
        // Read after the import, so that the cost of building the tree stays out of the
        // difference.
        const uint64_t before = regtest::registryWork();
        EXPECT_EQ(DeleteRegKeyTree(HKEY_LOCAL_MACHINE, top), 0);
        return regtest::registryWork() - before;
    };
    const uint64_t narrow = deleteWide("Software\\Narrow", 500);
    const uint64_t wide = deleteWide("Software\\Wide", 2000);
    // The wide tree has four times the subkeys. Work in proportion gives about 4 times the steps,
    // work that grows with the square about 16 times, so a limit of 6 tells them apart and leaves
    // room for fixed costs.
    EXPECT_LT(wide, 6 * narrow) << narrow << " steps for 500 subkeys, " << wide << " for 2000";
}

}  // namespace
}  // namespace accesstest

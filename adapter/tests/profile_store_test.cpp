// A profile's values read and written by scope, in each tool's forms: texts
// cut or missing, numbers by system, the rows that a system or a PC card
// leaves out, and a driver key that is not there.
#include "adapter/lib/profile_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/lib/os_type.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/registry_path.h"

using namespace win32;

namespace {

// The tests' keys and forms. Both forms are for Windows XP, so they differ in the tool's field and
// in what becomes of a text that is too long.
const HKEY kHklm = HKEY_LOCAL_MACHINE;
constexpr const char* kDriverKey = "System\\Test\\Driver";
constexpr const char* kProfileKey = "Software\\Test\\Config01";

const ProfileKeys kKeys{kDriverKey, kProfileKey};
constexpr ProfileForms kApplet{kFieldOfApplet, OS_WINXP, StoredText::CutToField};
constexpr ProfileForms kLibrary{kFieldOfLibrary, OS_WINXP, StoredText::MissingWhenTooLong};

// The applet's form cuts a text that is too long and takes a REG_BINARY value as missing. The
// library's form takes the long text as missing but reads the bytes whatever their type.
TEST(ProfileStore, EachToolReadsATextInItsOwnForm) {
    win32::testing::TempMachine machine;
    struct Case {
        const char* what;
        std::vector<BYTE> data;
        DWORD type;
        std::string applet;   // what the applet's form reads
        std::string library;  // what the library's form reads
    };
    // 255 characters are the most that both forms return whole; one more separates cutting from
    // missing.
    const std::string fits(255, 'f');
    const std::string longer(256, 'l');
    // Registry strings are stored with their closing zero, so the raw bytes need one too.
    const auto sz = [](const std::string& s) {
        std::vector<BYTE> d(s.begin(), s.end());
        d.push_back(0);
        return d;
    };
    const Case cases[] = {
        {"a text that fits", sz(fits), REG_SZ, fits, fits},
        {"a text one byte too long", sz(longer), REG_SZ, longer.substr(0, 255), ""},
        {"bytes of another type", {'a', 'b', 'c', 0}, REG_BINARY, "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written as raw bytes with a chosen type, so that one call can store both proper strings
        // and the mistyped value.
        ASSERT_EQ(reg::writeBinary(kHklm, kProfileKey, "DesiredSSID", c.data, c.type), 0);
        ProfileValues applet;
        ProfileValues library;
        readProfileValues(kScopeProfile, kKeys, kApplet, applet);
        readProfileValues(kScopeProfile, kKeys, kLibrary, library);
        EXPECT_EQ(textOf(applet.DesiredSSID), c.applet);
        EXPECT_EQ(textOf(library.DesiredSSID), c.library);
    }
}

// InterruptNumber stands in both keys with different values, so the 5 shows that it came from the
// driver key although both scopes were asked for.
TEST(ProfileStore, ReadsTakeEachRowFromItsScopesKeyAndDefaultsWhatIsMissingOrOutOfRange) {
    win32::testing::TempMachine machine;
    reg::writeDword(kHklm, kDriverKey, "InterruptNumber", 5);
    reg::writeDword(kHklm, kProfileKey, "InterruptNumber", 7);  // not a profile's row
    // Stored as text although the form is for Windows XP, which writes numbers as DWORDs: reading
    // accepts either kind.
    reg::writeString(kHklm, kProfileKey, "OwnChannel", "3");
    reg::writeDword(kHklm, kProfileKey, "SystemScale", 9);  // outside 1 to 3
    ProfileValues v;
    readProfileValues(kScopeProfile | kScopeDriverKey, kKeys, kLibrary, v);
    EXPECT_EQ(v.InterruptNumber, 5u);
    EXPECT_EQ(v.OwnChannel, 3u);
    EXPECT_EQ(v.SystemScale, 1u);
    // Nothing was stored for this value or for Encryption, so both come from the defaults.
    EXPECT_EQ(v.RTSThreshold, 2347u);
    EXPECT_EQ(textOf(v.Encryption), defaultEncryptionText());
}

// Windows 98 gets numbers as strings, the NT systems as DWORDs. Card resources such as
// IoBaseAddress are written only on NT 4 without a PC card, and a PC card there also leaves out
// NetworkAddress.
TEST(ProfileStore, NumbersAreWrittenInTheSystemsFormAndCardResourcesOnlyOnNt4) {
    struct Case {
        uint32_t os;
        uint32_t pcCard;
        bool numberAsText;
        bool resources;
        bool networkAddress;
    };
    const Case cases[] = {
        {OS_WINXP, 0, false, false, true},
        {OS_WIN98, 0, true, false, true},
        {OS_NT4, 0, false, true, true},
        {OS_NT4, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.os) + (c.pcCard ? " PC card" : ""));
        // Made anew for each case: the checks for absent values would fail on what an earlier case
        // had written.
        win32::testing::TempMachine machine;
        ProfileValues v;
        resetProfileValues(kFieldOfLibrary, v);
        v.SoftexPcmcia = c.pcCard;
        v.IoBaseAddress = 0x300;
        setText(v.NetworkAddress, "02544E000042");
        const ProfileForms forms{kFieldOfLibrary, c.os, StoredText::MissingWhenTooLong};
        EXPECT_TRUE(writeProfileValues(kScopeProfile | kScopeDriverKey, kKeys, forms, v));
        // OwnChannel and DriverEnable check the number form from both sides, one being present as
        // a string exactly when the other is absent as a DWORD.
        EXPECT_EQ(reg::readString(kHklm, kProfileKey, "OwnChannel").has_value(), c.numberAsText);
        EXPECT_EQ(reg::readDword(kHklm, kDriverKey, "DriverEnable").has_value(), !c.numberAsText);
        EXPECT_EQ(reg::readDword(kHklm, kDriverKey, "IoBaseAddress").has_value(), c.resources);
        EXPECT_EQ(reg::readString(kHklm, kProfileKey, "NetworkAddress").has_value(),
                  c.networkAddress);
        // OwnChannel belongs to the profile scope and must not land in the driver key, even when
        // both scopes are written at once.
        EXPECT_FALSE(reg::readString(kHklm, kDriverKey, "OwnChannel").has_value());
    }
}

TEST(ProfileStore, AMissingDriverKeyIsNeitherReadNorWritten) {
    win32::testing::TempMachine machine;
    // An empty subkey means HKEY_LOCAL_MACHINE itself. This 0 would be read if an empty driver key
    // path were opened instead of being treated as missing; the default of 1 below shows that it
    // is not.
    reg::writeDword(kHklm, "", "DriverEnable", 0);
    const ProfileKeys noDriver{"", kProfileKey};
    ProfileValues v;
    readProfileValues(kScopeDriverKey, noDriver, kLibrary, v);
    EXPECT_EQ(v.DriverEnable, 1u);
    EXPECT_FALSE(writeProfileValues(kScopeDriverKey, noDriver, kLibrary, v));
    // The missing driver key matters only when its scope is asked for.
    EXPECT_TRUE(writeProfileValues(kScopeProfile, noDriver, kLibrary, v));
}

}  // namespace

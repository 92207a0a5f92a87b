// The profile store: loading the names and the current profile, reading and
// writing a profile or the active configuration with defaults, ranges and
// both value forms, and the profile handles.
#include "configapi/profile_store.h"

#include <gtest/gtest.h>

#include <string>

#include "adapter/lib/access_state.h"
#include "adapter/shared/wep_record.h"
#include "configapi/ql_api.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/store_machine.h"
#include "platform/win32/registry_path.h"
#include "platform/win32/registry_testing.h"

using configapitest::kStoreKey;
using configapitest::StoreMachine;
using namespace win32;

namespace {

const HKEY kHklm = HKEY_LOCAL_MACHINE;

// QLReturnStringGet takes the buffer's size through the pointer, so size has to hold the capacity,
// 256, before the call. The tests look at this text straight after the call it describes, since a
// later library call may replace it.
std::string returnString() {
    char text[256];
    uint32_t size = sizeof text;
    QLReturnStringGet(text, &size);
    return text;
}

// The tests work on the library's own state, not on a copy: info() hands out a reference to the
// record inside profileStore(). A value assigned through it is what WriteProfileFields stores
// next, and ReadProfileFields puts what it finds into the same record.
class ProfileStore : public StoreMachine {
  protected:
    TarnetInfo& info() { return profileStore().recTarnetInfo; }
    std::string profileKey(int n) { return profileKeyPath(static_cast<uint32_t>(n)); }
};

// Sets the edition in the constructor, so that it is in place before the test body installs an
// adapter or loads the store. On this edition the library writes numbers as text.
class ProfileStore98 : public ProfileStore {
  protected:
    ProfileStore98() { setEdition(Edition::Win98); }
};

}  // namespace

// With no names and no ConfigType, the load picks profile 1 and records that choice in the
// registry at once. The name "Default" exists in memory alone until WriteProfileNames is called,
// and that is why Config01 is looked for twice, before and after.
TEST_F(ProfileStore, AnEmptyStoreGetsTheDefaultProfileWhoseNameIsWrittenWithTheNames) {
    const std::string driverKey = installAdapter();
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    uint32_t current = 0;
    EXPECT_EQ(QLCurrentProfileNumberGet(&current), QL_SUCCESS);
    EXPECT_EQ(current, 1u);
    // The current number is kept in two places, as ConfigType below the driver key and as Cur_conf
    // below the store key. The load has to set both.
    EXPECT_EQ(reg::readDword(kHklm, driverKey, "ConfigType"), 1u);
    EXPECT_EQ(reg::readDword(kHklm, kStoreKey, "Cur_conf"), 1u);
    EXPECT_EQ(reg::readDword(kHklm, driverKey, "DriverEnable"), 1u);
    EXPECT_FALSE(reg::readString(kHklm, kStoreKey, "Config01"));
    EXPECT_EQ(ProfileNameGet(1), "Default");
    EXPECT_EQ(textOf(info().OwnName), "TARNET-PC");

    EXPECT_EQ(WriteProfileNames(), QL_SUCCESS);
    EXPECT_EQ(reg::readString(kHklm, kStoreKey, "Config01"), "Default");
}

// Three loads of one store, with only the registry changed in between, show how ConfigType decides
// the current profile: absent gives 0, 100 gives 1, and 3 is taken as it stands.
TEST_F(ProfileStore, ConfigTypeOf100OrMoreMakesProfileOneCurrent) {
    const std::string driverKey = installAdapter();
    // One name is enough to make the store count as not empty. The default profile of the test
    // above is therefore not made, and the current number stays 0.
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    EXPECT_EQ(profileStore().currentProfile, 0u);  // no ConfigType: none yet
    // The lowest number past the two-digit slots. It is not cut to 99 but replaced by 1.
    reg::writeDword(kHklm, driverKey, "ConfigType", 100);
    reg::writeString(kHklm, kStoreKey, "Config03", "Office");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    EXPECT_EQ(profileStore().currentProfile, 1u);
    reg::writeDword(kHklm, driverKey, "ConfigType", 3);
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    EXPECT_EQ(profileStore().currentProfile, 3u);
}

// Fills one profile key with a different kind of input per value, then loads it. Numbers out of
// range and absent values end at their defaults, a number stored as text is converted, and a value
// that belongs to the driver key is ignored.
TEST_F(ProfileStore, AProfileReadsWithDefaultsRangesAndBothValueForms) {
    installAdapter();
    const std::string key = profileKey(2);
    reg::writeString(kHklm, kStoreKey, "Config02", "Home");
    // An out-of-range number is replaced by the default, not moved to the nearest limit: 0 becomes
    // 2347 here, and channel 15 becomes 10, the same channel a newly inserted profile starts with.
    reg::writeDword(kHklm, key, "RTSThreshold", 0);          // below the range
    reg::writeDword(kHklm, key, "OwnChannel", 15);           // above it
    reg::writeString(kHklm, key, "SystemScale", "3");        // a number as text
    // The conversion stops at the first character that is no digit, so "2 stations" gives 2 and
    // not the default.
    reg::writeString(kHklm, key, "PortType", "2 stations");  // leading digits count
    reg::writeDword(kHklm, key, "APMode", 5);
    reg::writeString(kHklm, key, "ConfigName", "Home");
    // A text that does not fit is dropped as a whole. The field ends up empty, not holding the
    // first part of the 300 characters.
    reg::writeString(kHklm, key, "DesiredSSID", std::string(300, 'n'));  // too long for its field
    reg::writeString(kHklm, key, "OwnSSID", "");
    reg::writeDword(kHklm, key, "IoBaseAddress", 512);  // not a profile's value
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    // MakeProfileCurrent answers 1 when it succeeds, unlike the QL functions, whose success code
    // is 0. It has to come before the read, because ProfileTarget::CurrentProfile means whichever
    // profile is current at that moment.
    ASSERT_EQ(MakeProfileCurrent(2), 1);
    ReadProfileFields(ProfileTarget::CurrentProfile);
    const TarnetInfo& r = info();
    EXPECT_EQ(r.RTSThreshold, 2347u);
    EXPECT_EQ(r.OwnChannel, 10u);
    EXPECT_EQ(r.SystemScale, 3u);
    EXPECT_EQ(r.PortType, 2u);
    EXPECT_EQ(r.APMode, 5u);
    EXPECT_EQ(r.PMEnabled, 0u);  // absent
    EXPECT_EQ(textOf(r.ConfigName), "Home");
    EXPECT_EQ(textOf(r.DesiredSSID), "");
    EXPECT_EQ(textOf(r.Encryption), defaultEncryptionText());
    // Stays 0 although the profile key holds 512, because this value is read for the active
    // configuration and not for a profile.
    EXPECT_EQ(r.IoBaseAddress, 0u);
}

// The counterpart of the profile read. Here IoBaseAddress and InterruptNumber are taken from the
// registry too, while OwnName is still not: the record keeps TARNET-PC whatever the driver key
// says.
TEST_F(ProfileStore, TheActiveConfigurationReadsEveryValueFromTheDriverKey) {
    const std::string driverKey = installAdapter();
    // Below the range, so the read gives the default 10.
    reg::writeDword(kHklm, driverKey, "InterruptNumber", 2);  // below 3
    reg::writeDword(kHklm, driverKey, "IoBaseAddress", 768);
    reg::writeDword(kHklm, driverKey, "OwnChannel", 6);
    // This 0 does not live until the read. QLInitializeProfiles switches the radio on again by
    // writing 1, so the load has to run first for DriverEnable to come out as 1.
    reg::writeDword(kHklm, driverKey, "DriverEnable", 0);
    reg::writeString(kHklm, driverKey, "OwnName", "NOT READ");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);  // DriverEnable back to 1
    ReadProfileFields(ProfileTarget::ActiveConfiguration);
    EXPECT_EQ(info().InterruptNumber, 10u);
    EXPECT_EQ(info().IoBaseAddress, 768u);
    EXPECT_EQ(info().OwnChannel, 6u);
    EXPECT_EQ(info().DriverEnable, 1u);
    EXPECT_EQ(textOf(info().OwnName), "TARNET-PC");
}

// Writes the same two numbers under five editions and looks at how they land in the registry.
// NT-based editions store a DWORD, Windows 98 and ME a string, and the I/O base address is written
// on NT 4 alone, and there below the driver key only.
TEST_F(ProfileStore, NumbersAreWrittenInTheFormOfTheEdition) {
    struct Case {
        Edition edition;
        DWORD numberType;
        bool ioBaseWritten;
    };
    const Case cases[] = {
        {Edition::WinXP, REG_DWORD, false}, {Edition::Win2000, REG_DWORD, false},
        {Edition::NT4, REG_DWORD, true},    {Edition::Win98, REG_SZ, false},
        {Edition::WinME, REG_SZ, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(editionName(c.edition));
        setEdition(c.edition);
        // Drops what the library remembers from the round before. It follows setEdition, so
        // whatever the library works out afresh belongs to the new edition.
        QLTestResetState();
        const std::string driverKey =
            c.edition == Edition::NT4
                ? std::string("System\\CurrentControlSet\\Services\\QLKIV521\\Parameters")
                : installAdapter();
        // On NT 4 no adapter is installed by the helper. The test makes the driver key itself by
        // writing this value, and the check of driverKeyPath() below makes sure that the library
        // settled on that key before anything is written.
        if (c.edition == Edition::NT4)
            reg::writeString(kHklm, driverKey, "VendorDescription", "Tarnet");
        ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
        ASSERT_EQ(driverKeyPath(), driverKey);
        info().OwnChannel = 7;
        info().IoBaseAddress = 0x300;
        ASSERT_EQ(WriteProfileFields(ProfileTarget::ActiveConfiguration), QL_SUCCESS);
        ASSERT_EQ(WriteProfileFields(ProfileTarget::CurrentProfile), QL_SUCCESS);
        // Both writes are checked with the same code, since the form of a number depends on the
        // edition and not on which of the two keys it goes to.
        for (const std::string& key : {driverKey, profileKey(1)}) {
            // Serves as a check that the value exists, in whichever form. The form itself is told
            // apart by the typed reads below.
            const auto channel = reg::readBinary(kHklm, key, "OwnChannel");
            ASSERT_TRUE(channel);
            if (c.numberType == REG_DWORD) {
                EXPECT_EQ(reg::readDword(kHklm, key, "OwnChannel"), 7u);
            } else {
                EXPECT_EQ(reg::readString(kHklm, key, "OwnChannel"), "7");
            }
        }
        EXPECT_EQ(reg::readDword(kHklm, driverKey, "IoBaseAddress").has_value(), c.ioBaseWritten);
        // The base address is left out of the profile key on all five editions, NT 4 included.
        EXPECT_FALSE(reg::readBinary(kHklm, profileKey(1), "IoBaseAddress"));
        EXPECT_FALSE(reg::readBinary(kHklm, driverKey, "SoftexPcmcia"));  // read only
        // OwnName goes the other way from the read: it is written below the driver key although it
        // is not read from there, and a profile does not carry it.
        EXPECT_EQ(reg::readString(kHklm, driverKey, "OwnName"), "TARNET-PC");
        EXPECT_FALSE(reg::readBinary(kHklm, profileKey(1), "OwnName"));
        // A store and a load give the values back.
        info().OwnChannel = 0;
        ReadProfileFields(ProfileTarget::CurrentProfile);
        EXPECT_EQ(info().OwnChannel, 7u);
        // The keys of this round have to go, or the next edition would find an adapter, a current
        // profile and values in the wrong form already there.
        reg::deleteTree(kHklm, "System");
        reg::deleteTree(kHklm, "Enum");
        reg::deleteTree(kHklm, kStoreKey);
    }
}

// Runs on NT 4 because that is the edition on which IoBaseAddress is normally written. Its absence
// afterwards is then due to the SoftexPcmcia flag and not to the edition.
TEST_F(ProfileStore, WithSoftexPcmciaTheActiveWriteLeavesAddressAndResourcesAlone) {
    setEdition(Edition::NT4);
    const std::string driverKey = "System\\CurrentControlSet\\Services\\QLKIV521\\Parameters";
    reg::writeString(kHklm, driverKey, "VendorDescription", "Tarnet");
    reg::writeDword(kHklm, driverKey, "SoftexPcmcia", 1);
    reg::writeString(kHklm, driverKey, "NetworkAddress", "00601D000001");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    // Brings the flag from the driver key into the record. The assertion after it stops the test
    // if the flag did not arrive, as the write would then prove nothing.
    ReadProfileFields(ProfileTarget::ActiveConfiguration);
    ASSERT_EQ(info().SoftexPcmcia, 1u);
    // Makes memory and registry differ. If the write did touch the address, 020000000002 would
    // replace the old text.
    setText(info().NetworkAddress, "020000000002");
    ASSERT_EQ(WriteProfileFields(ProfileTarget::ActiveConfiguration), QL_SUCCESS);
    EXPECT_EQ(reg::readString(kHklm, driverKey, "NetworkAddress"), "00601D000001");
    EXPECT_FALSE(reg::readBinary(kHklm, driverKey, "IoBaseAddress"));
    EXPECT_FALSE(reg::readBinary(kHklm, driverKey, "InterruptNumber"));
    // Shows that the write did run and left out the protected values alone.
    EXPECT_TRUE(reg::readBinary(kHklm, driverKey, "PortType"));
}

// Without an adapter the path of the driver key is empty, and an empty path below
// HKEY_LOCAL_MACHINE means that root itself. The library has to notice this before writing, or its
// values would land directly in the root.
TEST_F(ProfileStore, WithoutAnAdapterNothingIsWrittenBelowTheDriverKey) {
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    EXPECT_EQ(driverKeyPath(), "");
    // The store key does not depend on an adapter, so the current number is still recorded there.
    EXPECT_EQ(reg::readDword(kHklm, kStoreKey, "Cur_conf"), 1u);
    EXPECT_EQ(WriteProfileFields(ProfileTarget::ActiveConfiguration), QL_DATA_NOT_WRITEABLE);
    // Names live below the store key, so writing them succeeds even though the active
    // configuration cannot be written.
    EXPECT_EQ(WriteProfileNames(), QL_SUCCESS);
    EXPECT_FALSE(reg::readBinary(kHklm, "", "ConfigType"));
    EXPECT_FALSE(reg::readBinary(kHklm, "", "PortType"));
    EXPECT_FALSE(reg::keyExists(kHklm, "System"));
}

TEST_F(ProfileStore, WritingTheNamesKeepsProfilesAnotherProgramAddedMeanwhile) {
    installAdapter();
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    reg::writeString(kHklm, kStoreKey, "Config02", "Office");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    // Added after the load, so the library has no name for slot 5 in memory. Writing the names
    // must not take that for a deleted profile and remove the value.
    reg::writeString(kHklm, kStoreKey, "Config05", "Added by the applet");
    ASSERT_EQ(DeleteProfileSlot(2), QL_SUCCESS);
    ProfileNameSet(3, "New");
    ASSERT_EQ(WriteProfileNames(), QL_SUCCESS);
    EXPECT_EQ(reg::readString(kHklm, kStoreKey, "Config01"), "Home");
    EXPECT_FALSE(reg::readString(kHklm, kStoreKey, "Config02"));
    EXPECT_EQ(reg::readString(kHklm, kStoreKey, "Config03"), "New");
    EXPECT_EQ(reg::readString(kHklm, kStoreKey, "Config05"), "Added by the applet");
}

// The opposite case: the library still remembers a name whose value is gone. A second load does
// not clear slot 4 in memory, and the write does not bring the value back, because the name was
// loaded and not set by this program.
TEST_F(ProfileStore, ANameAnotherProgramRemovedStaysInMemoryAndIsNotWrittenBack) {
    installAdapter();
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    reg::writeString(kHklm, kStoreKey, "Config04", "Gone soon");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    reg::deleteValue(kHklm, kStoreKey, "Config04");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    EXPECT_EQ(ProfileNameGet(4), "Gone soon");
    ASSERT_EQ(WriteProfileNames(), QL_SUCCESS);
    EXPECT_FALSE(reg::readString(kHklm, kStoreKey, "Config04"));
}

// Protects one key at a time to show which writes depend on it. A failure changes the result code
// but does not stop the work: the remaining values are still written and the names still loaded.
TEST_F(ProfileStore, AWriteThatFailsIsReportedAndTheOtherValuesAreStillWritten) {
    const std::string driverKey = installAdapter();
    reg::writeDword(kHklm, driverKey, "ConfigType", 1);
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    ASSERT_EQ(regtest::protectKey(kHklm, driverKey), ERROR_SUCCESS);
    ProfileNameSet(2, "Second");
    // Fails although the name itself goes below the unprotected store key, because part of what
    // this call writes belongs below the driver key. The next line shows that the name was stored
    // despite the code.
    EXPECT_EQ(WriteProfileNames(), QL_DATA_NOT_WRITEABLE);
    EXPECT_EQ(reg::readString(kHklm, kStoreKey, "Config02"), "Second");
    EXPECT_EQ(WriteProfileFields(ProfileTarget::ActiveConfiguration), QL_DATA_NOT_WRITEABLE);
    // The radio switch of the driver key could not be set.
    EXPECT_EQ(QLInitializeProfiles(), QL_DATA_NOT_WRITEABLE);
    EXPECT_NE(returnString().find(
                  "[RegistryWrite () != QL_SUCCESS] (QL_DATA_NOT_WRITEABLE, 0x232e, 9006)"),
              std::string::npos);
    EXPECT_EQ(ProfileNameGet(1), "Home");  // loaded all the same
    ASSERT_EQ(regtest::unprotectKey(kHklm, driverKey), ERROR_SUCCESS);
    // The protection now moves to the other key and the results swap: the profile fails and the
    // active configuration succeeds. The two targets do not write to each other's keys.
    ASSERT_EQ(regtest::protectKey(kHklm, profileKey(1)), ERROR_SUCCESS);
    EXPECT_EQ(WriteProfileFields(ProfileTarget::CurrentProfile), QL_DATA_NOT_WRITEABLE);
    EXPECT_EQ(WriteProfileFields(ProfileTarget::ActiveConfiguration), QL_SUCCESS);
}

// Deleting the current profile leaves it current, with a placeholder as its name in the record.
// Asking for that name later fills the slot again, so the order of the last three checks matters.
TEST_F(ProfileStore, DeletingTheCurrentProfileKeepsItsNumberAndItsNameComesBack) {
    reg::writeDword(kHklm, installAdapter(), "ConfigType", 1);
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    reg::writeString(kHklm, profileKey(1), "ConfigName", "Home");
    // A key below the profile's own key, so that the deletion has to remove the whole tree and not
    // just the values.
    reg::writeString(kHklm, profileKey(1) + "\\Extra", "x", "y");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    ReadProfileFields(ProfileTarget::CurrentProfile);
    ASSERT_EQ(DeleteProfileSlot(1), QL_SUCCESS);
    EXPECT_FALSE(reg::keyExists(kHklm, profileKey(1)));
    EXPECT_EQ(profileStore().currentProfile, 1u);
    EXPECT_EQ(textOf(info().ConfigName), "CONFIG DELETED");
    // Has to come before ProfileNameGet(1). At this point the slot is empty; the name lookup takes
    // the placeholder from the record and puts it in the slot, after which slot 1 is found again.
    EXPECT_EQ(FirstProfile(), kNoProfile);
    EXPECT_EQ(ProfileNameGet(1), "CONFIG DELETED");
    EXPECT_EQ(FirstProfile(), 1u);
}

// Slots 1 and 3 are taken, so the new profile gets 2, the gap, and not 4. It becomes current with
// default values in memory, while its registry key does not exist until the fields are written.
TEST_F(ProfileStore, InsertTakesTheLowestFreeSlotAndResetsTheProfile) {
    installAdapter();
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    reg::writeString(kHklm, kStoreKey, "Config03", "Office");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    // Any channel other than the default would do. It shows that the insertion resets the record:
    // 3 turns into 10.
    info().OwnChannel = 3;
    EXPECT_EQ(InsertProfile(), 2u);
    EXPECT_EQ(profileStore().currentProfile, 2u);
    EXPECT_EQ(info().OwnChannel, 10u);
    EXPECT_FALSE(reg::keyExists(kHklm, profileKey(2)));
    // Fills the remaining slots. The failed insertion that follows must leave profile 2 current.
    for (uint32_t n = 1; n <= kMaxProfiles; ++n) ProfileNameSet(n, "x");
    EXPECT_EQ(InsertProfile(), kNoProfile);
    EXPECT_EQ(profileStore().currentProfile, 2u);
}

// The search starts behind the number given, and that number need not be a used slot: from the
// empty slot 1 it finds 2, from 2 it jumps to 99. Behind 99 there is nothing, which is reported
// and gives 0, while a number outside 1 to 99 is refused and the output is left alone.
TEST_F(ProfileStore, HandlesWalkTheUsedSlotsWithinOneTo99) {
    installAdapter();
    reg::writeString(kHklm, kStoreKey, "Config02", "Home");
    reg::writeString(kHklm, kStoreKey, "Config99", "Last");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    struct Case {
        uint32_t cur;
        uint32_t result;
        uint32_t next;
    };
    const Case cases[] = {{1, QL_SUCCESS, 2},
                          {2, QL_SUCCESS, 99},
                          {99, QL_DATA_NOT_AVAILABLE, 0},
                          {0, QL_INVALID_PARAMETER, 77},
                          {100, QL_INVALID_PARAMETER, 77},
                          {0xFFFFFFFF, QL_INVALID_PARAMETER, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cur);
        // A mark no case returns, so an untouched output (77) can be told from one that was set to
        // 0.
        uint32_t next = 77;
        EXPECT_EQ(QLNextProfileHandleGet(c.cur, &next), c.result);
        EXPECT_EQ(next, c.next);
    }
    EXPECT_NE(returnString().find("[!ValidHandle (Cur)] (QL_INVALID_PARAMETER, 0x2329, 9001)"),
              std::string::npos);
    uint32_t first = 0;
    EXPECT_EQ(QLFirstProfileHandleGet(&first), QL_SUCCESS);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(QLFirstProfileHandleGet(nullptr), QL_INVALID_PARAMETER);
    EXPECT_EQ(QLNextProfileHandleGet(2, nullptr), QL_INVALID_PARAMETER);
    EXPECT_EQ(QLCurrentProfileNumberGet(nullptr), QL_INVALID_PARAMETER);
}

// The call demands room for the complete name field, 255 characters and the terminator, however
// short the name is. On success the size comes back as the length without the terminator.
TEST_F(ProfileStore, ConfigNameGetWantsRoomForTheWholeField) {
    installAdapter();
    reg::writeString(kHklm, kStoreKey, "Config02", std::string(255, 'n'));
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    char name[256] = {};
    // One byte less than the field. The output stays unused and the message quotes the condition
    // that failed.
    uint32_t size = 255;
    EXPECT_EQ(QLConfigNameGet(2, name, &size), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[*Size < SIZEOF (recTarnetInfo.szConfigName)]"),
              std::string::npos);
    EXPECT_EQ(QLConfigNameGet(2, name, nullptr), QL_INVALID_PARAMETER);
    EXPECT_EQ(QLConfigNameGet(2, nullptr, &size), QL_INVALID_PARAMETER);
    // There is no upper limit on the size given: the largest value passes the same comparison and
    // comes back as 255.
    size = 0xFFFFFFFF;
    EXPECT_EQ(QLConfigNameGet(2, name, &size), QL_SUCCESS);
    EXPECT_EQ(size, 255u);
    EXPECT_EQ(std::string(name), std::string(255, 'n'));
    size = 256;
    // Slot 3 holds no name. That is no error: the caller gets an empty text and a size of 0.
    EXPECT_EQ(QLConfigNameGet(3, name, &size), QL_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(name[0], '\0');
}

// Reading takes a number in either form on Windows 98, but writing always settles on text.
// CreateIBSS goes in as a DWORD and comes back out as the string "1".
TEST_F(ProfileStore98, ProfilesReadAndWriteAsTextOnWindows98) {
    const std::string driverKey = installAdapter();
    reg::writeString(kHklm, driverKey, "ConfigType", "1");
    reg::writeString(kHklm, kStoreKey, "Config01", "Home");
    reg::writeString(kHklm, profileKey(1), "PMEnabled", "1");
    reg::writeDword(kHklm, profileKey(1), "CreateIBSS", 1);  // the NT form, read too
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);
    EXPECT_EQ(reg::readDword(kHklm, driverKey, "DriverEnable"), 1u);
    ReadProfileFields(ProfileTarget::CurrentProfile);
    EXPECT_EQ(info().PMEnabled, 1u);
    EXPECT_EQ(info().CreateIBSS, 1u);
    ASSERT_EQ(WriteProfileFields(ProfileTarget::CurrentProfile), QL_SUCCESS);
    EXPECT_EQ(reg::readString(kHklm, profileKey(1), "CreateIBSS"), "1");
    // This value was not in the profile key at all. The read filled in its default, and the write
    // stores that default with the rest.
    EXPECT_EQ(reg::readString(kHklm, profileKey(1), "RTSThreshold"), "2347");
}

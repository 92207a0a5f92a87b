// The adapter list and the profile store: which profile a driver key
// names, the slots, deleting, reading values of every kind and writing
// them in each system's form, the presence rule, the tenth adapter and the
// merge of a fresh adapter's own profiles.
#include "applet/applet_state.h"
#include "applet/store/adapter_list.h"
#include "applet/store/profiles.h"
#include "applet/tests/applet_fixture.h"
#include "platform/win32/registry.h"
#include "testing/case_names.h"

namespace applettest {
namespace {

using namespace win32;
using applet::AdapterRecord;

// Exercises the adapter list and the profile slots Config01 to Config99 against a test registry,
// with the fixture supplying adapters and stored profiles. Tests seed the registry first and then
// either call smConfigure, whose result or written values they check, or work on the current
// AdapterRecord inside a withList callback. Registry expectations about saved or deleted profiles
// come after that callback. Number 100 stands for "no profile" throughout, one past the last slot.
// The path helper pads the number to two digits, so 7 gives Config07, and its small buffer is
// meant for slot numbers only.
std::string slot(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "\\Config%02u", n);
    return kStore + std::string(name);
}

using StoreTest = AppletTest;

// An empty stored means that the driver key has no ConfigType at all. With asText the number is
// written as a string instead of a DWORD.
struct ConfigTypeCase {
    std::optional<uint32_t> stored;
    bool asText;
    uint32_t current;
};

class CurrentProfileOf : public StoreTest, public ::testing::WithParamInterface<ConfigTypeCase> {};

TEST_P(CurrentProfileOf, TheDriverKey) {
    // The adapter is added without its ConfigType, so that the missing case really is missing and
    // the others write the value in the form they need.
    const std::string key = addAdapter(0, {.configType = std::nullopt});
    if (GetParam().stored && GetParam().asText)
        setText(key, "ConfigType", std::to_string(*GetParam().stored));
    else if (GetParam().stored)
        setDword(key, "ConfigType", *GetParam().stored);
    // With an adapter present, this call returns the number of the current profile, which makes
    // the choice visible without opening the list.
    EXPECT_EQ(smConfigure(0x600), static_cast<int>(GetParam().current));
}

// Numbers 1 to 99 are taken as they are, with 99 as the upper edge. A missing value, 0, 100 and
// 150 all fall back to profile 1.
INSTANTIATE_TEST_SUITE_P(Values, CurrentProfileOf,
                         ::testing::Values(ConfigTypeCase{std::nullopt, false, 1},
                                           ConfigTypeCase{0, false, 1}, ConfigTypeCase{7, false, 7},
                                           ConfigTypeCase{7, true, 7},
                                           ConfigTypeCase{99, false, 99},
                                           ConfigTypeCase{100, false, 1},
                                           ConfigTypeCase{150, false, 1}),
                         [](const auto& info) {
                             const ConfigTypeCase& c = info.param;
                             if (!c.stored) return std::string("Missing");
                             // The form is part of the name because 7 occurs both as text and as a
                             // DWORD, and GoogleTest requires distinct names: Text7 and Dword7.
                             return (c.asText ? "Text" : "Dword") + std::to_string(*c.stored);
                         });

TEST_F(StoreTest, SlotsAreFoundByTheirNonEmptyName) {
    addAdapter(0);
    storeProfile(3, "three");
    storeProfile(7, "seven");
    storeProfile(2, "");  // a subkey without a name is a free slot
    withList([](AdapterRecord* a) {
        // The search skips the unnamed slot 2 and gives 3, then 7, then 100 at the end. A null
        // adapter gives 100 too.
        EXPECT_EQ(applet::FirstProfile(a), 3u);
        EXPECT_EQ(applet::NextProfile(a, 3), 7u);
        EXPECT_EQ(applet::NextProfile(a, 7), 100u);
        EXPECT_EQ(applet::FirstProfile(nullptr), 100u);
        EXPECT_EQ(applet::FindProfileByName(a, "seven"), 7u);
        // The name comparison respects letter case.
        EXPECT_EQ(applet::FindProfileByName(a, "Seven"), 100u);
        EXPECT_EQ(applet::GetProfileName(a, 100), "");
        // Allocation takes the lowest free slot: first 1, which has no key, then 2, whose key has
        // no name. The second call moves on because the first has already given slot 1 a name. The
        // newly allocated profile becomes the current one.
        EXPECT_EQ(applet::AllocateProfile(a), 1u);
        EXPECT_EQ(applet::AllocateProfile(a), 2u);
        EXPECT_EQ(a->currentProfile, 2u);
    });
    // The test never saves, yet the name is in the registry. It is kept twice, as ConfigName in
    // the slot's key and as a value named after the slot in the store key.
    EXPECT_EQ(text(slot(2), "ConfigName"), "Default");
    EXPECT_EQ(text(kStore, "Config02"), "Default");
}

TEST_F(StoreTest, AFullStoreAllocatesNothing) {
    addAdapter(0);
    for (uint32_t n = 1; n <= 99; ++n) storeProfile(n, "p" + std::to_string(n));
    // With all 99 names set, the result is 100 and not a reused slot.
    withList([](AdapterRecord* a) { EXPECT_EQ(applet::AllocateProfile(a), 100u); });
}

TEST_F(StoreTest, DeletingTheCurrentProfileSelectsTheNextThenItselfWithDefaults) {
    addAdapter(0, {.configType = 3});
    storeProfile(3, "three", {{"OwnChannel", 3}});
    storeProfile(7, "seven", {{"OwnChannel", 7}});
    withList([](AdapterRecord* a) {
        EXPECT_EQ(a->currentProfile, 3u);
        // Deleting the current profile must also load its successor: the record shows channel 7
        // from slot 7, not just the new number.
        applet::DeleteProfile(a, 3);
        EXPECT_EQ(a->currentProfile, 7u);
        EXPECT_EQ(a->profile.OwnChannel, 7u);
        // No profile is left to move to, so the number stays 7 while the record turns into a new
        // profile with defaults, channel 10 among them.
        applet::DeleteProfile(a, 7);
        EXPECT_EQ(a->currentProfile, 7u);
        EXPECT_EQ(a->profile.newProfile, 1u);
        EXPECT_EQ(a->profile.OwnChannel, 10u);
        EXPECT_EQ(applet::FirstProfile(a), 100u);
    });
    EXPECT_FALSE(keyExists(slot(3)));
    EXPECT_FALSE(keyExists(slot(7)));
    // The store key's copy of the name must go together with the slot's key.
    EXPECT_FALSE(text(kStore, "Config03"));
}

using P = applet::ProfileRecord;

// One of the two member pointers is set and the other is null; numberField decides which
// expectation applies. In the same way asDword decides whether dword or text is written, and the
// unused members hold fillers.
struct ReadCase {
    const char* name;
    const char* value;
    uint32_t P::*numberField;
    ProfileText P::*textField;
    bool asDword;
    uint32_t dword;
    std::string text;
    uint32_t expectNumber;   // for number rows
    std::string expectText;  // for text rows
};

class ReadValue : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadValue, GivesTheFieldOrTheDefault) {
    const ReadCase& c = GetParam();
    addAdapter(0);
    storeProfile(1, "p");
    if (c.asDword)
        setDword(slot(1), c.value, c.dword);
    else
        setText(slot(1), c.value, c.text);
    // The value is written before the list is opened, so the record passed in has been filled from
    // it.
    withList([&](AdapterRecord* a) {
        if (c.numberField) {
            EXPECT_EQ(a->profile.*c.numberField, c.expectNumber);
        } else {
            EXPECT_EQ(textOf(a->profile.*c.textField), c.expectText);
        }
    });
}

// A number out of range gives the field's default: channel 15 becomes 10, and thresholds 0 and
// 4294967295 become 2347. Text without digits is different: "abc" reads as channel 0, not 10.
// Overlong text is cut, here from 300 to 255 characters, and a DWORD in a text row counts as no
// text.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadValue,
    ::testing::Values(
        ReadCase{"PMEnabledPastItsRange", "PMEnabled", &P::PMEnabled, nullptr, true, 5, "", 0, ""},
        ReadCase{"PMEnabledOne", "PMEnabled", &P::PMEnabled, nullptr, true, 1, "", 1, ""},
        ReadCase{"OwnChannelAsText", "OwnChannel", &P::OwnChannel, nullptr, false, 0, "12", 12, ""},
        ReadCase{"OwnChannelNoNumber", "OwnChannel", &P::OwnChannel, nullptr, false, 0, "abc", 0,
                 ""},
        ReadCase{"OwnChannelPastItsRange", "OwnChannel", &P::OwnChannel, nullptr, true, 15, "", 10,
                 ""},
        ReadCase{"RTSThresholdZero", "RTSThreshold", &P::RTSThreshold, nullptr, true, 0, "", 2347,
                 ""},
        ReadCase{"RTSThresholdTextPastItsRange", "RTSThreshold", &P::RTSThreshold, nullptr, false,
                 0, "4294967295", 2347, ""},
        ReadCase{"DesiredSSIDAsDword", "DesiredSSID", nullptr, &P::DesiredSSID, true, 1234, "", 0,
                 ""},
        ReadCase{"DesiredSSIDTooLong", "DesiredSSID", nullptr, &P::DesiredSSID, false, 0,
                 std::string(300, 'n'), 0, std::string(255, 'n')},
        ReadCase{"EncryptionAsDword", "Encryption", nullptr, &P::Encryption, true, 7, "", 0,
                 std::string(defaultEncryptionText())},
        ReadCase{"EncryptionEmpty", "Encryption", nullptr, &P::Encryption, false, 0, "", 0,
                 std::string(defaultEncryptionText())}),
    tarnet::testing::byCaseName);

TEST_F(StoreTest, ABinaryValueInATextRowReadsAsMissing) {
    addAdapter(0);
    storeProfile(1, "p");
    HKEY h = nullptr;
    // The value is written through the API because it needs the type REG_BINARY. The call opens
    // the slot's key if it already exists.
    RegCreateKeyEx(HKEY_LOCAL_MACHINE, slot(1).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                   nullptr);
    const BYTE bytes[4] = {'a', 'b', 'c', 'd'};  // no terminating zero
    RegSetValueEx(h, "OwnSSID", 0, REG_BINARY, bytes, sizeof bytes);
    RegCloseKey(h);
    withList([](AdapterRecord* a) { EXPECT_EQ(textOf(a->profile.OwnSSID), ""); });
}

// What one system is expected to leave in the driver key: the registry type used for numbers, and
// whether the resource values appear.
struct FormCase {
    Edition edition;
    uint32_t numberType;
    bool resources;  // I/O base and interrupt written
};

class WrittenForms : public StoreTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(WrittenForms, FollowTheSystem) {
    // The edition is set before the adapter is installed, because NT 4 needs a different
    // installation helper.
    setEdition(GetParam().edition);
    const std::string key =
        GetParam().edition == Edition::NT4 ? installNt4Adapter() : addAdapter(0);
    storeProfile(1, "p");
    EXPECT_EQ(smConfigure(0x201), 0);
    EXPECT_EQ(typeOf(slot(1), "RTSThreshold"), std::nullopt);  // activation reads, never saves
    // Only the numbers change their form between systems; DesiredSSID is REG_SZ on all of them.
    EXPECT_EQ(typeOf(key, "RTSThreshold"), GetParam().numberType);
    EXPECT_EQ(number(key, "RTSThreshold"), 2347u);
    EXPECT_EQ(typeOf(key, "ConfigType"), GetParam().numberType);
    EXPECT_EQ(typeOf(key, "DesiredSSID"), REG_SZ);
    EXPECT_EQ(typeOf(key, "IoBaseAddress").has_value(), GetParam().resources);
    EXPECT_EQ(typeOf(key, "InterruptNumber").has_value(), GetParam().resources);
}

// Windows 98 and Me get numbers as text, the NT line as DWORDs. Only NT 4 also gets the I/O base
// and the interrupt.
INSTANTIATE_TEST_SUITE_P(Editions, WrittenForms,
                         ::testing::Values(FormCase{Edition::Win98, REG_SZ, false},
                                           FormCase{Edition::WinME, REG_SZ, false},
                                           FormCase{Edition::Win2000, REG_DWORD, false},
                                           FormCase{Edition::WinXP, REG_DWORD, false},
                                           FormCase{Edition::NT4, REG_DWORD, true}),
                         [](const auto& info) {
                             return tarnet::testing::editionCaseName(info.param.edition);
                         });

TEST_F(StoreTest, SoftexPcmciaKeepsTheResourcesOutOnNt4) {
    setEdition(Edition::NT4);
    const std::string key = installNt4Adapter();
    // This one value in the driver key makes the difference from the NT 4 row above, where
    // IoBaseAddress is written.
    setDword(key, "SoftexPcmcia", 1);
    storeProfile(1, "p");
    EXPECT_EQ(smConfigure(0x201), 0);
    EXPECT_FALSE(typeOf(key, "IoBaseAddress"));
}

TEST_F(StoreTest, SavingWritesTheProfileAndEveryAdaptersDriverKey) {
    const std::string first = addAdapter(0);
    const std::string second = addAdapter(1);
    storeProfile(1, "p");
    withList([](AdapterRecord* a) {
        a->profile.OwnChannel = 5;
        a->profile.DriverEnable = 0;
        ::setText(a->profile.ConfigName, "renamed");
        EXPECT_EQ(applet::SaveCurrentProfile(a), 1);
    });
    EXPECT_EQ(number(slot(1), "OwnChannel"), 5u);
    EXPECT_EQ(text(kStore, "Config01"), "renamed");
    // The two places hold different fields: DriverEnable belongs to the driver keys and must not
    // enter the slot, while OwnChannel goes to the slot and not to the driver keys. Saving through
    // one record still updates the keys of both adapters.
    EXPECT_FALSE(typeOf(slot(1), "DriverEnable"));
    for (const std::string& key : {first, second}) {
        EXPECT_EQ(number(key, "DriverEnable"), 0u);
        EXPECT_EQ(number(key, "Configured"), 1u);
        EXPECT_FALSE(typeOf(key, "OwnChannel"));
    }
}

// The fresh flags are the input; the rest is expected. The current record is given by its index in
// the list, in the order the adapters were added.
struct PresenceCase {
    const char* name;
    bool firstFresh, secondFresh;
    uint32_t firstPresent, secondPresent;
    int current;  // index of the current record
};

class PresenceOnOneDevice : public StoreTest, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(PresenceOnOneDevice, FollowsTheFreshRecord) {
    const PresenceCase& c = GetParam();
    const std::string first = addAdapter(0, {.fresh = c.firstFresh});
    const std::string second = addAdapter(1, {.fresh = c.secondFresh});
    // Giving both adapters the same device name makes the two records describe one device, which
    // is the situation the presence rule decides.
    requests_.answersFor(second).deviceName = requests_.answersFor(first).deviceName;
    withList([&](AdapterRecord* a) {
        AdapterRecord* r0 = applet::FirstAdapter();
        AdapterRecord* r1 = applet::NextAdapter(r0);
        EXPECT_EQ(r0->present, c.firstPresent);
        EXPECT_EQ(r1->present, c.secondPresent);
        EXPECT_EQ(a, c.current == 0 ? r0 : r1);
    });
}

// With no fresh record both count as present. One fresh record wins the device and becomes
// current, and the other is marked absent. With two fresh ones the first is present, yet the
// second is current.
INSTANTIATE_TEST_SUITE_P(Records, PresenceOnOneDevice,
                         ::testing::Values(PresenceCase{"NeitherFresh", false, false, 1, 1, 0},
                                           PresenceCase{"SecondFresh", false, true, 0, 1, 1},
                                           PresenceCase{"FirstFresh", true, false, 1, 0, 0},
                                           PresenceCase{"BothFresh", true, true, 1, 0, 1}),
                         tarnet::testing::byCaseName);

TEST_F(StoreTest, TenAdaptersAreListedAndTheEleventhIsNeverOpened) {
    std::vector<std::string> keys;
    for (int i = 0; i < 11; ++i) keys.push_back(addAdapter(i));
    EXPECT_EQ(smConfigure(0x700), 10);
    size_t opened = 0;
    // The opens are summed over all eleven keys, so opening the eleventh adapter, or opening
    // another one twice, would push the total past 10. The last check requires every connection to
    // be closed again.
    for (const std::string& key : keys) opened += requests_.calls(key, Call::Open).size();
    EXPECT_EQ(opened, 10u);
    EXPECT_EQ(requests_.openConnections(), 0u);
}

TEST_F(StoreTest, FreshAdapterMergesTheProfilesOfItsDriverKey) {
    const std::string key = addAdapter(0, {.fresh = true});
    storeProfile(1, "office", {{"OwnChannel", 1}});
    // The installer's profiles in the driver key: one new, one known.
    setText(key, "Config01", "home");
    setText(key + "\\Config01", "ConfigName", "home");
    setDword(key + "\\Config01", "OwnChannel", 9);
    setText(key + "\\Config01", "DesiredSSID", "tarnet-home");
    // The name "office" is already in slot 1 with channel 1, and channel 4 here differs on
    // purpose, so an overwrite would show.
    setText(key + "\\Config02", "ConfigName", "office");
    setDword(key + "\\Config02", "OwnChannel", 4);
    // The values are copied out inside the callback, so the checks at the end do not touch the
    // record after the list is done.
    uint32_t current = 0, variant = 0, reachable = 0, channel = 0;
    withList([&](AdapterRecord* a) {
        current = a->currentProfile;
        variant = a->profile.DriverVariant;
        reachable = a->profile.reachable;
        channel = a->profile.OwnChannel;
    });
    EXPECT_EQ(text(slot(2), "ConfigName"), "home");
    EXPECT_EQ(number(slot(2), "OwnChannel"), 9u);
    EXPECT_EQ(text(slot(2), "DesiredSSID"), "tarnet-home");
    EXPECT_EQ(number(slot(1), "OwnChannel"), 1u);
    // The merged profile is moved, not copied, so its source key disappears. The known one is
    // neither merged nor removed.
    EXPECT_FALSE(keyExists(key + "\\Config01"));
    EXPECT_TRUE(keyExists(key + "\\Config02"));
    // The adapter keeps its number, its identity and its driver's state.
    EXPECT_EQ(current, 1u);
    EXPECT_EQ(channel, 1u);
    EXPECT_EQ(variant, 2u);
    EXPECT_EQ(reachable, 1u);
}

}  // namespace
}  // namespace applettest

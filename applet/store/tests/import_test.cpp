// The provisioning import: a Settings tree as an installer leaves it, one
// entry of the applet, then the store, the key gone and the active profile
// on the adapter.
#include "adapter/shared/identifiers.h"
#include "adapter/shared/wep_record.h"
#include "applet/exports.h"
#include "applet/store/provisioning.h"
#include "applet/tests/applet_fixture.h"
#include "platform/win32/registry_testing.h"

namespace applettest {
namespace {

using namespace win32;

// Checks a one-shot import: each table case writes values under kSettings, the shared test body
// calls smConfigure(0x600) once, and the case's check reads what reached the profile slots, the
// driver key or the request log. The body stores "office" in slot 1 beforehand, so the first new
// profile normally lands in kProfile2 and the second in kProfile3, while a listed "office" updates
// kProfile1. The separate tests after the table cover what the shared body cannot express: no
// adapter, the control panel messages, and Settings trees that are very deep or cannot be deleted.
const std::string kProfile1 = std::string(kStore) + "\\Config01";
const std::string kProfile2 = std::string(kStore) + "\\Config02";
const std::string kProfile3 = std::string(kStore) + "\\Config03";
// A profile's own values live in a subkey of the Settings key named after the profile, not after
// its position in the Profile_NN list.
std::string settingsOf(const std::string& name) {
    return std::string(kSettings) + "\\" + name;
}

// Absent text and text that does not decode both end in a value-initialised record, so a check can
// read the fields without first testing an optional.
recEncryption keysOf(const std::optional<std::string>& text) {
    const auto r = text ? decodeEncryptionText(*text) : std::nullopt;
    return r.value_or(recEncryption{});
}

// Starts from the default record so that only the tag, the transmit index, the enabled flag and
// the first key differ from it. The transmit index counts from 0 here, unlike Key_Transmit in the
// Settings tree. The key must fit into the first key's byte array, because the copy does not check
// its size.
std::string keyText(uint16_t transmit, std::string_view key1, uint32_t tag = kEncryptionRecordTag) {
    recEncryption r = defaultEncryptionRecord();
    r.tag = tag;
    r.transmitKey = transmit;
    r.enabled = 1;
    r.keys[0].length = static_cast<uint16_t>(key1.size());
    std::copy(key1.begin(), key1.end(), r.keys[0].bytes.begin());
    // The length is passed explicitly, so the result has exactly kEncryptionTextChars characters
    // whether or not a terminator follows them.
    return std::string(encryptionText(r).data(), kEncryptionTextChars);
}

// One row of the table. The setup runs after the adapter and "office" exist and before the import;
// the check runs after it and also gets the adapter's driver key, which a row about the store
// alone ignores.
struct ImportCase {
    const char* name;
    std::function<void(AppletTest&)> setup;
    std::function<void(AppletTest&, const std::string& driverKey)> check;
};

class Import : public AppletTest, public ::testing::WithParamInterface<ImportCase> {};

// The expectations in this body hold for every row: the entry returns a positive number and the
// Settings key is gone, even where a profile was skipped or its keys were refused.
TEST_P(Import, GivesTheStoreAndConsumesTheKey) {
    const std::string key = addAdapter(0);
    // These values are bait: a row that names "office" can tell kept values (channel 1, "old", the
    // "stored" key) from defaults such as channel 10.
    storeProfile(1, "office", {{"OwnChannel", 1}},
                 {{"Encryption", keyText(0, "stored")}, {"DesiredSSID", "old"}});
    GetParam().setup(*this);
    EXPECT_EQ(smConfigure(0x600) > 0, true);
    EXPECT_FALSE(keyExists(kSettings));
    GetParam().check(*this, key);
}

// The row's name goes into the test name unchanged, so it must be unique in the table and contain
// only characters GoogleTest accepts there.
std::string caseName(const ::testing::TestParamInfo<ImportCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Import,
    ::testing::Values(
        ImportCase{"RtsReservationOneGives500",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "a");
                       // The flag is translated, not copied: 1 becomes a threshold of 500 and 0
                       // becomes 2347. The two profiles differ only in this flag, so slots 2 and 3
                       // show both outcomes.
                       t.setDword(settingsOf("a"), "RTS-CTS_Medium_Reservation", 1);
                       t.setText(kSettings, "Profile_02", "b");
                       t.setDword(settingsOf("b"), "RTS-CTS_Medium_Reservation", 0);
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.number(kProfile2, "RTSThreshold"), 500u);
                       EXPECT_EQ(t.number(kProfile3, "RTSThreshold"), 2347u);
                   }},
        ImportCase{"LegacyNamesBeforeTheRowsOwn",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "a");
                       // Where both spellings are present the legacy one wins: Own_Channel 3 beats
                       // OwnChannel 4, and Network_Name beats DesiredSSID. PMEnabled has only the
                       // row's own name here and is still taken. AP_Density arrives as text and
                       // ends up as the number 2 in SystemScale, while the out-of-range AP_Mode
                       // leaves APMode at 0.
                       t.setDword(settingsOf("a"), "Own_Channel", 3);
                       t.setDword(settingsOf("a"), "OwnChannel", 4);
                       t.setText(settingsOf("a"), "AP_Density", "2");
                       t.setDword(settingsOf("a"), "PMEnabled", 1);
                       t.setText(settingsOf("a"), "Network_Name", "legacy");
                       t.setText(settingsOf("a"), "DesiredSSID", "own");
                       t.setDword(settingsOf("a"), "AP_Mode", 9);  // out of range
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.text(kProfile2, "ConfigName"), "a");
                       EXPECT_EQ(t.number(kProfile2, "OwnChannel"), 3u);
                       EXPECT_EQ(t.number(kProfile2, "SystemScale"), 2u);
                       EXPECT_EQ(t.number(kProfile2, "PMEnabled"), 1u);
                       EXPECT_EQ(t.number(kProfile2, "APMode"), 0u);
                       EXPECT_EQ(t.text(kProfile2, "DesiredSSID"), "legacy");
                   }},
        ImportCase{"TransmitKeyMissingKeepsTheKeysWithoutOverwrite",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "office");
                       // Key_Transmit counts from 1, so 2 selects Key_02, which is not supplied.
                       // The new Key_01 is then not used either: the stored encryption text stays
                       // as it was, instead of becoming a mix of old and new keys.
                       t.setDword(settingsOf("office"), "Key_Transmit", 2);
                       t.setText(settingsOf("office"), "Key_01", "abcde");
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.text(kProfile1, "Encryption"), keyText(0, "stored"));
                       EXPECT_EQ(t.text(kProfile1, "DesiredSSID"), "old");
                   }},
        ImportCase{"TransmitKeyMissingGivesTheDefaultWithOverwrite",
                   [](AppletTest& t) {
                       // Overwrite makes the known profile start from defaults instead of its
                       // stored values. With the same unusable key set as in the row before,
                       // nothing is left to keep, so the encryption becomes the default and the
                       // channel goes from 1 to 10.
                       t.setDword(kSettings, "Overwrite", 1);
                       t.setText(kSettings, "Profile_01", "office");
                       t.setDword(settingsOf("office"), "Key_Transmit", 2);
                       t.setText(settingsOf("office"), "Key_01", "abcde");
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.text(kProfile1, "Encryption"),
                                 std::string(defaultEncryptionText()));
                       EXPECT_EQ(t.text(kProfile1, "DesiredSSID"), "");
                       EXPECT_EQ(t.number(kProfile1, "OwnChannel"), 10u);
                   }},
        ImportCase{"HexAndAsciiKeys",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "k");
                       t.setDword(settingsOf("k"), "Key_Transmit", 1);
                       // Ten hex digits after 0x give five bytes, in either letter case. Key_02
                       // has 16 characters and is cut to 13; Key_03 has 40 digits, which is 20
                       // bytes, and is cut to 13 as well. Key_04 contains characters that are not
                       // hex digits and gives a key of length 0 without spoiling the other three.
                       t.setText(settingsOf("k"), "Key_01", "0x0102030A0b");
                       t.setText(settingsOf("k"), "Key_02", "ABCDEFGHIJKLMNOP");
                       t.setText(settingsOf("k"), "Key_03", "0X" + std::string(40, 'f'));
                       t.setText(settingsOf("k"), "Key_04", "0x12zz");
                   },
                   [](AppletTest& t, const std::string&) {
                       const recEncryption r = keysOf(t.text(kProfile2, "Encryption"));
                       EXPECT_EQ(r.tag, kEncryptionRecordTag);
                       EXPECT_EQ(r.enabled, 1);
                       // Key_Transmit 1 is stored as index 0.
                       EXPECT_EQ(r.transmitKey, 0);
                       EXPECT_EQ(r.keys[0].length, 5);
                       // Six bytes are compared for a five-byte key, so the check also shows that
                       // the byte after the key is zero. The next two keys are checked the same
                       // way at index 13.
                       EXPECT_EQ(std::vector<uint8_t>(r.keys[0].bytes.begin(),
                                                      r.keys[0].bytes.begin() + 6),
                                 (std::vector<uint8_t>{1, 2, 3, 10, 11, 0}));
                       EXPECT_EQ(r.keys[1].length, 13);
                       EXPECT_EQ(std::string(r.keys[1].bytes.begin(), r.keys[1].bytes.begin() + 14),
                                 std::string("ABCDEFGHIJKLM") + '\0');
                       EXPECT_EQ(r.keys[2].length, 13);
                       EXPECT_EQ(r.keys[2].bytes[12], 0xFF);
                       EXPECT_EQ(r.keys[2].bytes[13], 0);
                       EXPECT_EQ(r.keys[3].length, 0);
                   }},
        ImportCase{"AKeyTextIsTakenOnlyWhenItIsARecord",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "good");
                       // The three profiles land in slots 2, 3 and 4. The second text differs from
                       // the first only in its tag, so the tag alone causes the refusal; the third
                       // is far too short for a record. Both refused texts are replaced by the
                       // default, not stored as given.
                       t.setText(settingsOf("good"), "Key_Encrypt", keyText(1, "12345"));
                       t.setText(kSettings, "Profile_02", "tag");
                       t.setText(settingsOf("tag"), "Key_Encrypt", keyText(1, "12345", 0x1234));
                       t.setText(kSettings, "Profile_03", "short");
                       t.setText(settingsOf("short"), "Encryption", "abc");
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.text(kProfile2, "Encryption"), keyText(1, "12345"));
                       const std::string def(defaultEncryptionText());
                       EXPECT_EQ(t.text(kProfile3, "Encryption"), def);
                       EXPECT_EQ(t.text(std::string(kStore) + "\\Config04", "Encryption"), def);
                   }},
        ImportCase{"TheFirstMissingProfileEndsTheList",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "one");
                       // Profile_02 is absent, so the list ends there and "three" is never
                       // reached, although its own entry exists.
                       t.setText(kSettings, "Profile_03", "three");
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.text(kProfile2, "ConfigName"), "one");
                       EXPECT_FALSE(t.text(kProfile3, "ConfigName"));
                   }},
        ImportCase{"AnEmptyProfileNameIsSkipped",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "");
                       // This value sits in the Settings key itself, outside the subkey of any
                       // profile. Channel 10 for "two" shows that it does not leak into a profile.
                       // Skipping an entry uses up no slot, so "two" gets slot 2.
                       t.setDword(kSettings, "OwnChannel", 2);
                       t.setText(kSettings, "Profile_02", "two");
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.text(kProfile2, "ConfigName"), "two");
                       EXPECT_EQ(t.number(kProfile2, "OwnChannel"), 10u);
                       EXPECT_FALSE(t.text(kProfile3, "ConfigName"));
                   }},
        ImportCase{"AKnownNameChangesOnlyWhatItsKeySupplies",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "office");
                       // Only PMEnabled is supplied, so channel 1 and "old" must survive. The name
                       // match reuses slot 1, and no second profile appears.
                       t.setDword(settingsOf("office"), "PMEnabled", 1);
                   },
                   [](AppletTest& t, const std::string&) {
                       EXPECT_EQ(t.number(kProfile1, "PMEnabled"), 1u);
                       EXPECT_EQ(t.number(kProfile1, "OwnChannel"), 1u);
                       EXPECT_EQ(t.text(kProfile1, "DesiredSSID"), "old");
                       EXPECT_FALSE(t.text(kProfile2, "ConfigName"));
                   }},
        ImportCase{"ActiveProfileGoesToTheAdapter",
                   [](AppletTest& t) {
                       t.setText(kSettings, "Profile_01", "one");
                       t.setText(kSettings, "Profile_02", "two");
                       t.setText(settingsOf("two"), "Network_Name", "tarnet-two");
                       t.setDword(settingsOf("two"), "Own_Channel", 6);
                       // The number is a position in the installer's list, not a slot. Entry 2 is
                       // "two", which went to slot 3 because "office" holds slot 1, so both
                       // ConfigType and Cur_conf must read 3. The value is text here and a DWORD
                       // in other rows; both are accepted.
                       t.setText(kSettings, "Active_Profile", "2");
                   },
                   [](AppletTest& t, const std::string& key) {
                       EXPECT_EQ(t.number(key, "ConfigType"), 3u);
                       EXPECT_EQ(t.number(kStore, "Cur_conf"), 3u);
                       EXPECT_EQ(t.text(key, "DesiredSSID"), "tarnet-two");
                       EXPECT_EQ(t.requests_.lastPut(key, 0xFC03), std::vector<uint16_t>{6});
                   }},
        ImportCase{"DeleteAllEntriesEmptiesTheStoreFirst",
                   [](AppletTest& t) {
                       // Slot 4 lies beyond the slot the import fills, so its disappearance proves
                       // the deletion. "fresh" then takes slot 1, which "office" held before.
                       t.storeProfile(4, "four");
                       t.setDword(kSettings, "DELETE_ALL_ENTRIES", 1);
                       t.setText(kSettings, "Profile_01", "fresh");
                       t.setDword(kSettings, "Active_Profile", 1);
                   },
                   [](AppletTest& t, const std::string& key) {
                       EXPECT_EQ(t.text(kProfile1, "ConfigName"), "fresh");
                       EXPECT_FALSE(t.keyExists(std::string(kStore) + "\\Config04"));
                       EXPECT_FALSE(t.text(kProfile2, "ConfigName"));
                       EXPECT_EQ(t.number(key, "ConfigType"), 1u);
                   }},
        ImportCase{"AFullStoreSkipsTheProfile",
                   [](AppletTest& t) {
                       // Together with "office" this fills all 99 slots. "extra" finds no room,
                       // and although Active_Profile points at it, the adapter stays on profile 1
                       // and "office" keeps its name.
                       for (uint32_t n = 2; n <= 99; ++n)
                           t.storeProfile(n, "p" + std::to_string(n));
                       t.setText(kSettings, "Profile_01", "extra");
                       t.setDword(kSettings, "Active_Profile", 1);
                   },
                   [](AppletTest& t, const std::string& key) {
                       EXPECT_EQ(t.number(key, "ConfigType"), 1u);
                       EXPECT_EQ(t.text(kProfile1, "ConfigName"), "office");
                   }}),
    caseName);

// No adapter is added, so the entry returns 0x8002 and the key must remain for a later entry.
TEST_F(AppletTest, WithoutAdapterTheSettingsKeyWaits) {
    setText(kSettings, "Profile_01", "one");
    EXPECT_EQ(smConfigure(0x600), 0x8002);
    EXPECT_TRUE(keyExists(kSettings));
}

TEST_F(AppletTest, SilentImportAtInitStillLetsTheDoubleClickOpenTheEditor) {
    addAdapter(0);
    setDword(kSettings, "Silent", 1);
    setText(kSettings, "Profile_01", "one");
    // The import happens during CPL_INIT and uses up the Silent flag with the key, so the
    // double-click in the same run finds neither and opens one dialog.
    run([] {
        EXPECT_EQ(CPlApplet(nullptr, CPL_INIT, 0, 0), 1);
        CPlApplet(nullptr, CPL_DBLCLK, 0, 0);
    });
    EXPECT_EQ(areaLog().dialogOwners.size(), 1u);
    // A Silent key consumed by the double-click itself keeps the editor shut.
    setDword(kSettings, "Silent", 1);
    setText(kSettings, "Profile_01", "two");
    run([] { CPlApplet(nullptr, CPL_DBLCLK, 0, 0); });
    // The log still holds the first dialog, so a count of 1 means that no second one was opened.
    EXPECT_EQ(areaLog().dialogOwners.size(), 1u);
}

// A Settings tree whose profile "deep" reaches the deepest level the
// registry takes (512 below HKEY_LOCAL_MACHINE); its key path.
std::string deepSettings(AppletTest& t) {
    t.setText(kSettings, "Profile_01", "deep");
    t.setText(settingsOf("deep"), "Network_Name", "deep-net");
    std::string path = settingsOf("deep");
    // The loop appends 508 subkeys and counts the profile's own key as level 4, so the path ends
    // at level 512. If the depth of kSettings changes, the starting value must change with it; the
    // two existence checks below would reveal a mismatch.
    for (int level = 4; level < 512; ++level) path += "\\k";
    t.setDword(path, "v", 1);
    EXPECT_TRUE(t.keyExists(path));
    t.setDword(path + "\\k", "v", 1);
    EXPECT_FALSE(t.keyExists(path + "\\k"));  // one more is refused
    return path;
}

// Each entry after the first finds nothing to import: no profile is added,
// nothing is pushed.
void expectASecondEntryImportsNothing(AppletTest& t, const std::string& key) {
    // The state is taken before the entry and compared afterwards, so the helper also serves a
    // test in which slot 2 is empty: an absent name must stay absent.
    const size_t pushes = t.requests_.putTypes(key).size();
    const auto name = t.text(kProfile2, "ConfigName");
    EXPECT_GT(t.smConfigure(0x600), 0);
    EXPECT_EQ(t.requests_.putTypes(key).size(), pushes);
    EXPECT_EQ(t.text(kProfile2, "ConfigName"), name);
    EXPECT_FALSE(t.keyExists(kProfile3));
}

TEST_F(AppletTest, TheDeepestSettingsTreeIsGoneAfterOneEntry) {
    const std::string key = addAdapter(0);
    storeProfile(1, "office");
    deepSettings(*this);
    EXPECT_GT(smConfigure(0x600), 0);
    EXPECT_EQ(text(kProfile2, "DesiredSSID"), "deep-net");
    EXPECT_FALSE(keyExists(kSettings));
    expectASecondEntryImportsNothing(*this, key);
}

// A part of the tree that may not go: the rest goes, and what stays directs
// no second import.
TEST_F(AppletTest, ASettingsTreeThatCannotGoWholeIsImportedOnce) {
    const std::string key = addAdapter(0);
    storeProfile(1, "office");
    setText(kSettings, "Profile_01", "a");
    setText(settingsOf("a"), "Network_Name", "a-net");
    // Without this protection the tree would go whole and the test would prove nothing, hence the
    // assertion. The protected key lies below the profile's subkey, so its parents cannot go
    // either.
    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, settingsOf("a") + "\\held"), 0);
    EXPECT_GT(smConfigure(0x600), 0);
    EXPECT_EQ(text(kProfile2, "DesiredSSID"), "a-net");
    // The list entry is a value of the Settings key, so it can be removed even while the key has
    // to stay. Its absence leaves the next entry no profile to import.
    EXPECT_FALSE(text(kSettings, "Profile_01"));
    expectASecondEntryImportsNothing(*this, key);
    ASSERT_EQ(regtest::unprotectKey(HKEY_LOCAL_MACHINE, settingsOf("a") + "\\held"), 0);
}

// Nobody who may not delete the Settings key imports it: it waits, whole.
TEST_F(AppletTest, ASettingsKeyThisUserMayNotDeleteWaits) {
    const std::string key = addAdapter(0);
    storeProfile(1, "office");
    setText(kSettings, "Profile_01", "a");
    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, kSettings), 0);
    // This is the first entry in this test, and the helper fits because the refused import must
    // change nothing either. The checks after it show that slot 2 was not created and that the
    // list entry is intact.
    expectASecondEntryImportsNothing(*this, key);
    EXPECT_FALSE(keyExists(kProfile2));
    EXPECT_EQ(text(kSettings, "Profile_01"), "a");
    ASSERT_EQ(regtest::unprotectKey(HKEY_LOCAL_MACHINE, kSettings), 0);
}

}  // namespace
}  // namespace applettest

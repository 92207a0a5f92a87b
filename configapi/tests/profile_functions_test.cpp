// The profile exports through the built library: profiles made, listed,
// loaded, stored and pushed to the running adapter, the fields' own checks,
// and the keys, which never come back as text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/wep_record.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/library_machine.h"
#include "configapi/tests/office_profile.h"
#include "configapi/tests/typed_buffer_testing.h"
#include "platform/win32/registry_path.h"

using namespace configapitest;

namespace {

using Plain = uint32_t();
using Number = uint32_t(uint32_t);
using NumberOut = uint32_t(uint32_t*);
using TextSet = uint32_t(const char*, uint32_t);
using TextGet = uint32_t(char*, uint32_t*);

class ProfileFunctions : public LibraryMachine {
  public:
    // Runs the export as a task on the simulated CPU and hands back its result once the task has
    // ended. F is not checked against the export, so it must match the real signature, and literal
    // arguments need the exact type, as in 1u.
    template <class F, class... A>
    uint32_t call(const char* name, A... args) {
        uint32_t r = 0;
        run([&] { r = fn<F>(name)(args...); });
        return r;
    }

  protected:
    ProfileFunctions() {
        plugDriver();
        driverKey_ = installAdapter();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is recorded and the test body still runs.
        EXPECT_EQ(call<Plain>("QLInitializeProfiles"), QL_SUCCESS);
    }
    uint32_t setText(const char* name, const std::string& text) {
        return call<TextSet>(name, text.c_str(), static_cast<uint32_t>(text.size()));
    }
    std::string getText(const char* name) {
        char text[256] = {};
        uint32_t size = sizeof text;
        EXPECT_EQ(call<TextGet>(name, text, &size), QL_SUCCESS) << name;
        // Built from the returned size and not from the terminator, so a size that counts too much
        // or too little shows up in the comparison.
        return {text, size};
    }
    KeyBuffer keysOut(uint32_t& result) {
        // The 0xEE filling lets a test tell the bytes that the export wrote from those it left
        // alone.
        auto b = typedBuffer<KeyBuffer>(KeyBufferType, 0xEE);
        result = call<uint32_t(KeyBuffer*)>("QLCurrentProfileEncryptionGet", &b);
        return b;
    }
    // The current profile's key record made from a record of our own.
    void loadKeys(const recEncryption& record) {
        const auto text = encryptionText(record);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_EQ(setText("QLCurrentProfileEncryptedSet", std::string(text.data())), QL_SUCCESS);
    }
    std::string driverKey_;
};

// Puts the given keys in slots 0 onwards and leaves the other slots as the default record has
// them. The list must not be longer than the record's key array, as the index is not checked.
recEncryption keysRecord(std::initializer_list<std::string> keys) {
    recEncryption r = defaultEncryptionRecord();
    size_t i = 0;
    for (const auto& k : keys) {
        r.keys[i].length = static_cast<uint16_t>(k.size());
        // The copy stops at the room a key has, while the length set above is that of the whole
        // text.
        std::memcpy(r.keys[i].bytes.data(), k.data(), std::min<size_t>(k.size(), kWepKeyBytes));
        ++i;
    }
    return r;
}

}  // namespace

TEST_F(ProfileFunctions, AProfileIsMadeListedSelectedAndPushedAndTheAdapterJoinsWithIt) {
    // A fatal failure inside the helper only returns from the helper; this wrapper makes it end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(makeOfficeProfile(*this));

    // Listed, and loaded back from the registry.
    uint32_t first = 0, next = 0;
    EXPECT_EQ(call<NumberOut>("QLFirstProfileHandleGet", &first), QL_SUCCESS);
    EXPECT_EQ(call<uint32_t(uint32_t, uint32_t*)>("QLNextProfileHandleGet", first, &next),
              QL_SUCCESS);
    EXPECT_EQ(next, 2u);
    // Loading profile 1 first replaces the current profile, so the values read below must come
    // from the store and not from what was just set.
    ASSERT_EQ(call<Number>("QLCurrentProfileGet", 1u), QL_SUCCESS);
    ASSERT_EQ(call<Number>("QLCurrentProfileGet", 2u), QL_SUCCESS);
    EXPECT_EQ(getText("QLCurrentProfileNameGet"), "Office");
    EXPECT_EQ(getText("QLCurrentProfileDesiredSSIDGet"), "tarnet-office");

    // Pushed: the registry, then the adapter record by record.
    const size_t before = driver_.requests.size();
    ASSERT_NO_FATAL_FAILURE(pushOfficeProfile(*this, driverKey_));
    // The order is part of the check: a record moved to the other side of an "apply" fails the
    // test even if the card ends up with the same settings.
    EXPECT_EQ(driver_.sequence(before),
              "get 0827, put FC03, apply, put FC81, put 0900, put FC02, put FC00, apply, put FC09, "
              "apply, "
              "put 0902, apply, apply");
    EXPECT_FALSE(driver_.connected());

    // The adapter runs with the profile's settings and keys: it is on the
    // encrypted network, whose key it holds.
    EXPECT_EQ(driver_.card().value(0xFC03), 11);
    EXPECT_EQ(driver_.card().value(0xFC20), 1);
    // The ten hex digits 0102030405 became five bytes: word 0 holds the length 5 and word 1 the
    // first two bytes, low byte first, hence 0x0201.
    EXPECT_EQ(driver_.card().value(0xFCB0, 0), 5);
    EXPECT_EQ(driver_.card().value(0xFCB0, 1), 0x0201);
    // The simulated radio joins an encrypted network only when the card's key equals the access
    // point's, so being joined proves that the key arrived intact.
    ASSERT_NE(driver_.radio().joined(), nullptr);
    EXPECT_EQ(driver_.radio().joined()->name, "Tarnet-AP-2");
}

TEST_F(ProfileFunctions, TheWordAnyIsSentAsAnyNetworkOnlyInItsTwoSpellings) {
    // Each row gives the first words of the record sent: the length, then the characters two to a
    // word, low byte first. "Any" in mixed case goes out as a name of length 3, while the other
    // two spellings become an empty name.
    const std::pair<std::string, std::vector<uint16_t>> cases[] = {
        {"any", {0}},
        {"ANY", {0}},
        {"Any", {3, 'A' | 'n' << 8, 'y'}},
        {"tarnet", {6, 't' | 'a' << 8}},
    };
    for (const auto& [ssid, head] : cases) {
        SCOPED_TRACE(ssid);
        ASSERT_EQ(setText("QLCurrentProfileDesiredSSIDSet", ssid), QL_SUCCESS);
        uint32_t active = 0;
        EXPECT_EQ(call<NumberOut>("QLActiveProfileSet", &active), QL_SUCCESS);
        const auto* sent = driver_.card().data(0xFC02);
        ASSERT_NE(sent, nullptr);
        // Only as many words are compared as the row lists, so "tarnet" is checked by its length
        // and first two letters.
        EXPECT_EQ(
            std::vector<uint16_t>(sent->begin(), sent->begin() + static_cast<long>(head.size())),
            head);
        // The push empties the name in the current profile too, not just in the record sent to the
        // adapter.
        const bool emptied = head[0] == 0;
        EXPECT_EQ(getText("QLCurrentProfileDesiredSSIDGet"), emptied ? "" : ssid);
    }
}

TEST_F(ProfileFunctions, APushThatCannotReachTheAdapterSaysSoAfterTheRegistryIsWritten) {
    // With the driver's calls failing, setting the channel still succeeds, because it changes only
    // the current profile.
    driver_.faults.failCalls = true;
    EXPECT_EQ(call<Number>("QLCurrentProfileChannelSet", 6u), QL_SUCCESS);
    uint32_t active = 0;
    EXPECT_EQ(call<NumberOut>("QLActiveProfileSet", &active), QL_NOT_CONNECTED);
    // The result tells of the failure, yet the output value is the same 100 as after a complete
    // push; callers have to look at the result.
    EXPECT_EQ(active, 100u);
    EXPECT_EQ(win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, driverKey_, "OwnChannel"), 6u);
}

TEST_F(ProfileFunctions, TheFieldsCheckTheirOwnRanges) {
    struct Case {
        const char* setter;
        uint32_t value;
        uint32_t result;
        const char* text;
    };
    // Values sit on or just past a limit: channel 14 passes and 0 does not, network type 6 passes
    // and 7 does not. PMEnabled takes 2, which the radio status refuses.
    const Case cases[] = {
        {"QLCurrentProfileChannelSet", 0, 9001, "!INTERVAL (1, <=, Val, <=, 14)"},
        {"QLCurrentProfileChannelSet", 14, 0, nullptr},
        {"QLCurrentProfileNetworkTypeSet", 7, 9001,
         "!INTERVAL (0, <=, Val, <, MAX_INFRASTRUCTURE)"},
        {"QLCurrentProfileNetworkTypeSet", 6, 0, nullptr},
        {"QLCurrentProfilePortTypeSet", 4, 9001, "!INTERVAL (1, <=, Val, <=, 3)"},
        {"QLCurrentProfilePMEnabledSet", 2, 0, nullptr},
        {"QLCurrentProfileRadioStatusSet", 2, 9001, "!INTERVAL (0, <=, Val, <=, 1)"},
        {"QLCurrentProfileCreateIBSSSet", 1, 0, nullptr},
        {"QLCurrentProfileTCPIPBehaviorSet", 2, 9001, "!INTERVAL (0, <=, Val, <=, 1)"},
        {"QLCurrentProfileEncryptionEnabledSet", 2, 9001, "!((Val == FALSE) || (Val == TRUE))"},
        {"QLCurrentProfileEncryptionActiveKeySet", 4, 9001,
         "!INTERVAL (0, <=, Val, <, MAX_NUM_KEYS)"},
        {"QLCurrentProfileEncryptionActiveKeySet", 3, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
        EXPECT_EQ(call<Number>(c.setter, c.value), c.result);
        std::string getter(c.setter);
        // Turns the setter's name into the getter's by changing the S of the final "Set" to a G,
        // so every setter in the table needs a getter of the same name.
        getter.back() = 't', getter[getter.size() - 3] = 'G';
        uint32_t v = 0xFFFF;
        EXPECT_EQ(call<NumberOut>(getter.c_str(), &v), QL_SUCCESS);
        // An accepted value must read back unchanged. For a refused one the getter has been called
        // since, so the exit line is searched only for the part of the name that both share.
        if (!c.text)
            EXPECT_EQ(v, c.value);
        else
            EXPECT_NE(returnString().find("QLCurrentProfile"), std::string::npos);
    }
    // The setter is called once more with no getter after it, so that the exit line still holds
    // the condition that failed.
    EXPECT_EQ(call<Number>("QLCurrentProfileChannelSet", 0u), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[!INTERVAL (1, <=, Val, <=, 14)]"), std::string::npos);
}

TEST_F(ProfileFunctions, TextFieldsWantTheirWholeRoomAndKeepTheirZero) {
    char text[300] = {};
    // One byte less than the field's 256 is refused however short the stored text is.
    uint32_t size = 255;
    EXPECT_EQ(call<TextGet>("QLCurrentProfileSSIDGet", text, &size), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[*Size < SIZEOF (recTarnetInfo.szOwnSSID)]"), std::string::npos);
    EXPECT_EQ(call<TextGet>("QLCurrentProfileSSIDGet", text, nullptr), QL_INVALID_PARAMETER);
    EXPECT_EQ(call<TextSet>("QLCurrentProfileNameSet", "x", 257u), QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[Size > SIZEOF (recTarnetInfo.szConfigName)]"),
              std::string::npos);
    const std::string full(256, 'n');
    EXPECT_EQ(setText("QLCurrentProfileNameSet", full), QL_SUCCESS);
    // All 256 bytes are accepted, but the last place goes to the closing zero, so 255 characters
    // come back.
    EXPECT_EQ(getText("QLCurrentProfileNameGet"), full.substr(0, 255));
    // A name set takes no more than the bytes given, and names the slot.
    EXPECT_EQ(call<TextSet>("QLCurrentProfileNameSet", "Lab and more", 3u), QL_SUCCESS);
    size = sizeof text;
    EXPECT_EQ(call<uint32_t(uint32_t, char*, uint32_t*)>("QLConfigNameGet", 1u, text, &size),
              QL_SUCCESS);
    EXPECT_STREQ(text, "Lab");
}

TEST_F(ProfileFunctions, KeysComeBackMaskedInTheFormTheyFit) {
    struct Case {
        recEncryption record;
        uint32_t result;
        uint32_t asciiHex;
        uint32_t lens[4];
    };
    // Hex form doubles the lengths, 5 to 10 and 13 to 26. One key with unprintable bytes turns all
    // four to hex, though the others are plain text. Seven bytes still give 14 mask characters,
    // along with a result that reports the misfit.
    const Case cases[] = {
        {keysRecord({"abcde", "fghij", "klmno", "pqrst"}), QL_SUCCESS, QL_KEYASC, {5, 5, 5, 5}},
        {keysRecord({"abcde", std::string("\x01\x02\x03\x04\x05", 5), "", "thirteen-char"}),
         QL_SUCCESS,
         QL_KEYHEX,
         {10, 10, 0, 26}},
        // A key of neither form: filled and masked all the same.
        {keysRecord({"seven77"}), QL_DATA_NOT_AVAILABLE, QL_KEYHEX, {14, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        loadKeys(c.record);
        uint32_t result = 0;
        const KeyBuffer b = keysOut(result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(b.AsciiHex, c.asciiHex);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(b.Key[i].Len, c.lens[i]) << i;
            // The mask is as long as the key in the reported form, so a caller learns the length
            // but none of the characters.
            EXPECT_EQ(std::string(b.Key[i].Keypos, b.Key[i].Len), std::string(c.lens[i], '*')) << i;
            EXPECT_EQ(static_cast<uint8_t>(b.Key[i].Keypos[c.lens[i]]), 0xEE)
                << i;  // nothing behind
        }
    }
}

TEST_F(ProfileFunctions, OneKeyIsSetInEitherFormAndReadBackMasked) {
    // Sets the third key, index 2, with the form flag 1 for hex; the ten digits in mixed case must
    // end up as five bytes.
    EXPECT_EQ(call<uint32_t(uint32_t, uint32_t, const char*, uint32_t)>(
                  "QLCurrentProfileEncryptionKeySet", 2u, 1u, "0a1B2c3D4e", 10u),
              QL_SUCCESS);
    const auto& key = driver_;  // keep the driver out of it: nothing is sent
    EXPECT_EQ(key.count(UIL_FUNC_PUT_INFO), 0);
    // Starts at a value that is neither form, so the 1 read below must have been written by the
    // call.
    uint32_t asc = 9;
    char text[32] = {};
    // 26 is the least room accepted, two hex digits for each of 13 bytes. The call below with 25
    // is refused although this key needs only 10.
    uint32_t len = 26;
    EXPECT_EQ(call<uint32_t(uint32_t, uint32_t*, char*, uint32_t*)>(
                  "QLCurrentProfileEncryptionKeyGet", 2u, &asc, text, &len),
              QL_SUCCESS);
    EXPECT_EQ(asc, 1u);
    EXPECT_EQ(len, 10u);
    EXPECT_EQ(std::string(text, len), std::string(10, '*'));
    // The stored bytes, as the scrambled text carries them.
    char scrambled[256] = {};
    uint32_t size = sizeof scrambled;
    ASSERT_EQ(call<TextGet>("QLCurrentProfileEncryptedGet", scrambled, &size), QL_SUCCESS);
    // The getters return only masks, so the stored bytes are checked by decoding the scrambled
    // text.
    const auto record = decodeEncryptionText({scrambled, size});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->keys[2].length, 5);
    EXPECT_EQ(
        std::vector<uint8_t>(record->keys[2].bytes.begin(), record->keys[2].bytes.begin() + 5),
        (std::vector<uint8_t>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));

    len = 25;
    EXPECT_EQ(call<uint32_t(uint32_t, uint32_t*, char*, uint32_t*)>(
                  "QLCurrentProfileEncryptionKeyGet", 2u, &asc, text, &len),
              QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[*KeyLen < 2*13]"), std::string::npos);
    // Six characters match neither key length, 5 or 13, so the setter refuses them.
    EXPECT_EQ(call<uint32_t(uint32_t, uint32_t, const char*, uint32_t)>(
                  "QLCurrentProfileEncryptionKeySet", 0u, 0u, "sixsix", 6u),
              QL_INVALID_PARAMETER);
    EXPECT_NE(returnString().find("[asc_hex (KeyVal, KeyLen) != QL_SUCCESS]"), std::string::npos);
}

TEST_F(ProfileFunctions, AFreeSlotOrABadKeyTextLoadsNothingAndAFullStoreTakesNoMore) {
    ASSERT_EQ(setText("QLCurrentProfileNameSet", "Kept"), QL_SUCCESS);
    EXPECT_EQ(call<Number>("QLCurrentProfileGet", 7u), QL_DATA_NOT_AVAILABLE);
    // The failed load of the free slot must leave the current profile as it was.
    EXPECT_EQ(getText("QLCurrentProfileNameGet"), "Kept");
    EXPECT_EQ(setText("QLCurrentProfileEncryptedSet", std::string(101, 'A')),
              QL_DATA_NOT_AVAILABLE);

    // Spoils the stored key text of profile 1 behind the library's back, so that loading it fails
    // at decoding.
    win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, std::string(kStoreKey) + "\\Config01",
                            "Encryption", "short");
    EXPECT_EQ(call<Number>("QLCurrentProfileGet", 1u), QL_DATA_NOT_AVAILABLE);
    EXPECT_NE(returnString().find("WEPDecode"), std::string::npos);

    // Fills slots 2 to 99 directly in the registry; with the existing slot 1 no number is left.
    // The library is then initialized again so that it takes in the new entries.
    for (int i = 2; i <= 99; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Config%02d", i);
        win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, kStoreKey, name, name);
    }
    ASSERT_EQ(call<Plain>("QLInitializeProfiles"), QL_SUCCESS);
    // Starts at 5 so that the 0 below shows that the failed insert cleared it.
    uint32_t n = 5;
    EXPECT_EQ(call<NumberOut>("QLProfileIns", &n), QL_DATA_NOT_WRITEABLE);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(call<Number>("QLProfileDel", 0u), QL_INVALID_PARAMETER);
    EXPECT_EQ(call<Number>("QLProfileDel", 50u), QL_SUCCESS);
    EXPECT_FALSE(win32::reg::readString(win32::HKEY_LOCAL_MACHINE, kStoreKey, "Config50"));
}

TEST_F(ProfileFunctions, TheRegisteredIdentityTurnsTheRadioOnAndKeepsTheComponent) {
    // Starts from a disabled radio, so the 1 read at the end can only come from the identity call.
    win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey_, "DriverEnable", 0);
    win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey_, "DriverVariant", 1);
    win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey_, "DriverMajor", 7);
    win32::reg::writeDword(win32::HKEY_LOCAL_MACHINE, driverKey_, "DriverMinor", 64);
    auto id = typedBuffer<IdentityBuffer>(IdentityBufferType);
    // The component is the caller's own value: the call fills in variant, major and minor from the
    // registry and must leave this one alone.
    id.Component = 1234;
    EXPECT_EQ(call<uint32_t(IdentityBuffer*)>("QLREGIdentityGet", &id), QL_SUCCESS);
    EXPECT_EQ(id.Component, 1234u);
    EXPECT_EQ(id.Variant, 1u);
    EXPECT_EQ(id.Major, 7u);
    EXPECT_EQ(id.Minor, 64u);
    EXPECT_EQ(win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, driverKey_, "DriverEnable"), 1u);
}

TEST_F(ProfileFunctions, NoKeyTextReachesTheLog) {
    // The log is decided at a process's first line: start afresh with it.
    createLogFile();
    fn<void()>("QLTestResetState")();
    ASSERT_EQ(call<Plain>("QLInitializeProfiles"), QL_SUCCESS);
    // Uses a printable key, which would stand out in the log as plain text if any step wrote it.
    loadKeys(keysRecord({"abcde"}));
    ASSERT_EQ(call<Plain>("QLCurrentProfileSet"), QL_SUCCESS);
    uint32_t active = 0;
    ASSERT_EQ(call<NumberOut>("QLActiveProfileSet", &active), QL_SUCCESS);
    char scrambled[256] = {};
    uint32_t size = sizeof scrambled;
    ASSERT_EQ(call<TextGet>("QLCurrentProfileEncryptedGet", scrambled, &size), QL_SUCCESS);
    const std::string log = logContent();
    // Shows that the push really was logged; without this the two searches below would also pass
    // on an empty log.
    EXPECT_NE(log.find("QLEncryptionSet"), std::string::npos);
    // Searching for the first 20 characters also finds a scrambled text that was logged only in
    // part.
    EXPECT_EQ(log.find(std::string(scrambled, 20)), std::string::npos);
    EXPECT_EQ(log.find("abcde"), std::string::npos);
}

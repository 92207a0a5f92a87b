// The behaviours a set-up script relies on beyond one run's answer: key 1
// reaches the profile and the running driver alike, the radio follows "R",
// and the command line's grammars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/temp_machine.h"
#include "platform/win32/registry_path.h"
#include "platform/win32/registry_testing.h"
#include "regcfg/arguments.h"
#include "regcfg/installation_queries.h"
#include "regcfg/profile_store.h"
#include "regcfg/tests/console_machine.h"

namespace regcfgtest {
namespace {

using namespace regcfg;

// The temporary machine is built first, then the installed one below its root, and they are torn
// down in reverse. Runs within a test share this machine, so each sees what the runs before it
// stored and sent.
class ConsoleOnXp : public ::testing::Test {
  protected:
    sched::Scheduler cpu_;
    win32::testing::TempMachine temp_;
    ConsoleMachine machine_{temp_.root() / "installed", MachineSetup{}};

    ConsoleRun run(std::vector<std::string> args) { return runConsole(cpu_, QCKIV52, args); }

    // The key text the driver was last sent, as a record.
    std::optional<recEncryption> driverKeys() {
        // Each matching request overwrites the one before, so the last one counts. The result is
        // empty when no key text was sent or the last one does not decode. The view spans exactly
        // kEncryptionTextChars, so a recorded request must hold at least that many bytes.
        std::optional<recEncryption> keys;
        for (const UilRequest& r : machine_.driver()->received)
            if (r.function == UIL_FUNC_PUT_INFO && r.type == RID_KEY_TEXT)
                keys = decodeEncryptionText(std::string_view(
                    reinterpret_cast<const char*>(r.data.data()), kEncryptionTextChars));
        return keys;
    }
};

TEST_F(ConsoleOnXp, KeyOneReachesProfileAndDriverWhileKeysTwoToFourStay) {
    for (const auto& [profile, before] :
         {std::pair{1u, homeRecord()}, std::pair{2u, officeRecord()}}) {
        SCOPED_TRACE(profile);
        // Ten hexadecimal digits in either letter case make a key of five bytes.
        ASSERT_EQ(run({"w", "a1B2c3D4e5", std::to_string(profile)}).code, kExitSuccess);
        const auto stored = storedKeyRecord(profile, machine_.driverKey());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->keys[0].length, 5);
        // The nine array elements not listed are zero, so the unused tail of the stored key must
        // be zero too.
        EXPECT_EQ(stored->keys[0].bytes, (std::array<uint8_t, 14>{0xA1, 0xB2, 0xC3, 0xD4, 0xE5}));
        EXPECT_EQ(stored->transmitKey, 0);
        EXPECT_EQ(stored->enabled, 1);
        for (size_t k = 1; k < kWepKeyCount; ++k) EXPECT_EQ(stored->keys[k], before.keys[k]) << k;
        // The driver gets the new record for profile 2 as well, although that profile is not the
        // active one.
        EXPECT_EQ(driverKeys(), stored);
    }
    // Profile 1 is the active one: the driver key holds what the driver got.
    EXPECT_EQ(storedKeyRecord(0, machine_.driverKey()), storedKeyRecord(1, machine_.driverKey()));
}

TEST_F(ConsoleOnXp, RadioFollowsTheCommandInRegistryAndRunningDriver) {
    const auto registered = [&] {
        return win32::reg::readDword(win32::HKEY_LOCAL_MACHINE, machine_.driverKey(),
                                     "DriverEnable");
    };
    ASSERT_EQ(run({"R", "0"}).code, kExitSuccess);
    EXPECT_EQ(appliedRadio(*machine_.driver()), 0);
    EXPECT_EQ(registered(), 0u);
    // The report comes back in the exit code as kExitRadioBase plus the state, here 0 for off.
    EXPECT_EQ(run({"R", "2"}).code, kExitRadioBase + 0);
    ASSERT_EQ(run({"R", "1"}).code, kExitSuccess);
    EXPECT_EQ(appliedRadio(*machine_.driver()), 1);
    EXPECT_EQ(registered(), 1u);
    EXPECT_EQ(run({"R", "2"}).code, kExitRadioBase + 1);
}

// A key goes into the profile and the driver key as one change: with the
// driver key protected, neither changes and the driver is sent nothing. On
// 98 the open does not check the rights, so the profile's write is undone.
TEST(ConsoleKeyStore, AProtectedDriverKeyLeavesProfileAndDriverAsTheyWere) {
    for (const win32::Edition edition : {win32::Edition::WinXP, win32::Edition::Win98}) {
        SCOPED_TRACE(win32::editionName(edition));
        sched::Scheduler cpu;
        win32::testing::TempMachine temp;
        ConsoleMachine machine{temp.root() / "installed", MachineSetup{edition}};
        // Without the protection the stores would succeed and the test would prove nothing, so it
        // stops here if this fails.
        ASSERT_EQ(win32::regtest::protectKey(win32::HKEY_LOCAL_MACHINE, machine.driverKey()), 0);
        const std::string text = textOf(officeRecord());
        // Profile 1 is active, so each of these commands targets two keys, whether it names the
        // profile or leaves it to the default. A write that reached profile 1 alone would show up
        // as a change.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"W", "abcde", "1"},
                                                     {"w", "a1B2c3D4e5"},
                                                     {"E", text, "1"},
                                                     {"e", text}}) {
            SCOPED_TRACE(args[0]);
            const RegistryImage before = registryImage();
            // Requests before this index belong to earlier runs. Later ones may read, but must not
            // put anything.
            const size_t sent = machine.driver()->received.size();
            EXPECT_EQ(runConsole(cpu, QCKIV52, args).code, kExitRegistry);
            EXPECT_EQ(registryChanges(before, registryImage()),
                      (std::map<std::string, std::string>{}));
            for (size_t i = sent; i < machine.driver()->received.size(); ++i)
                EXPECT_NE(machine.driver()->received[i].function, UIL_FUNC_PUT_INFO);
        }
    }
}

// "!" takes a USB host controller for an open-host one by any of three
// names in its "DriverDesc", whatever their letter case.
TEST(UsbHostProbe, OpenHostControllersAreNamedOhciOpenHostOrOpenHcd) {
    win32::testing::TempMachine machine;
    const struct {
        const char* description;
        bool openHost;
    } cases[] = {
        {"ALi PCI to USB OHCI", true},
        {"SiS 7001 PCI to USB Open Host Controller", true},
        {"Standard openhcd USB Host Controller", true},
        {"Intel 82371AB/EB PCI to USB Universal Host Controller", false},
        {"Open HCD", false},
        {"OpenHost", false},
    };
    // Each round overwrites the same value, so one description is present at a time. Spaces count:
    // Open HCD with a space and OpenHost without one are refused.
    for (const auto& c : cases) {
        win32::reg::writeString(win32::HKEY_LOCAL_MACHINE,
                                "SYSTEM\\CurrentControlSet\\Services\\Class\\USB\\0099",
                                "DriverDesc", c.description);
        EXPECT_EQ(openHostControllerPresent(), c.openHost) << c.description;
    }
}

// Text with a character other than a digit gives nullopt, while digits beyond 99 give
// kBeyondProfiles, so a caller can tell the two apart. The twenty nines exceed 64 bits and must
// not wrap round into a valid number.
TEST(ConsoleArguments, ProfileNumbersAreDigitsOnly) {
    const struct {
        const char* text;
        std::optional<unsigned> number;
    } cases[] = {
        {"", 0u},
        {"0", 0u},
        {"7", 7u},
        {"07", 7u},
        {"99", 99u},
        {"100", kBeyondProfiles},
        {"99999999999999999999", kBeyondProfiles},
        {"1a", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"+1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(profileNumber(c.text), c.number) << '"' << c.text << '"';
}

// Length decides how a key is read: 5 or 13 characters are the bytes themselves, 12 or 28 are the
// prefix 0x with 10 or 26 digits. So 0x01020304050, 2 plus 11 characters, is a key of 13 bytes,
// while 0x01020304 has 10 characters and is refused. An empty text and a lone x both give an empty
// key.
TEST(ConsoleArguments, KeysOfTheKeysCommand) {
    const struct {
        std::string text;
        std::optional<std::vector<uint8_t>> bytes;  // nullopt: refused
    } cases[] = {
        {"", std::vector<uint8_t>{}},
        {"x", std::vector<uint8_t>{}},
        {"ab", std::nullopt},
        {"abcd", std::nullopt},
        {"abcde", std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e'}},
        {"abcdef", std::nullopt},
        {"ABCDEFGHIJKLM",
         std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'}},
        {"0x0102030405", std::vector<uint8_t>{1, 2, 3, 4, 5}},
        {"0XfFeEdDcCbB", std::vector<uint8_t>{0xFF, 0xEE, 0xDD, 0xCC, 0xBB}},
        {"0x00112233445566778899aabbcc", std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
                                                              0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}},
        {"0x010203040g", std::nullopt},
        {"1x0102030405", std::nullopt},
        // Thirteen characters are a key's bytes, whatever they look like.
        {"0x01020304050",
         std::vector<uint8_t>{'0', 'x', '0', '1', '0', '2', '0', '3', '0', '4', '0', '5', '0'}},
        {"0x0102030405060", std::nullopt},
        {"0x01020304", std::nullopt},
        {"0x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto key = keyArgument(c.text);
        ASSERT_EQ(key.has_value(), c.bytes.has_value());
        if (!key) continue;
        EXPECT_EQ(key->length, c.bytes->size());
        // The expected array is padded with zeros, so stale bytes after the key's length would
        // fail the comparison.
        std::array<uint8_t, kWepKeyBytes> bytes{};
        std::copy(c.bytes->begin(), c.bytes->end(), bytes.begin());
        EXPECT_EQ(key->bytes, bytes);
    }
}

}  // namespace
}  // namespace regcfgtest

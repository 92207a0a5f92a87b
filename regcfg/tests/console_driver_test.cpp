// The utility against the driver that the machine's host runs (QLKIV51B.SYS
// on Windows XP, QLKIV51.SYS behind the relay on 98) and the simulated
// RQ630 it drives, on the simulated clock: what a set-up script sees (exit
// code, output, atoms, registry) and what reached the card (its keys, its
// port).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "adapter/shared/record_types.h"
#include "machine/host/test_machine.h"
#include "platform/win32/registry_path.h"
#include "regcfg/driver_session.h"
#include "regcfg/tests/console_machine.h"
#include "regcfg/texts.h"
#include "testing/simulated_adapter.h"

namespace regcfgtest {
namespace {

using namespace regcfg;
using win32::Edition;

// What the driver key says after the start, so that a name printed from the
// running adapter is told apart from one read from the registry.
constexpr const char* kRegisteredSsid = "NotTheRunningOne";

// Holds one started machine for one case: the constructor brings it up with the Home profile
// active, run() lets the utility act on it, and the card accessors read the simulated device
// itself, so a key or radio expectation cannot be met by the registry alone.
class RunningMachine {
  public:
    // The order matters. The profiles must be in the registry before start(), because the driver
    // loads the card's first keys from them, and three simulated seconds let it come up.
    // DesiredSSID is replaced after that, so the card keeps the old name while the driver key says
    // another.
    explicit RunningMachine(Edition edition, uint32_t registeredMinor = 64) : m_(edition) {
        writeProfileFixture(edition, m_.driverKey());
        // With 66 the registry says 7.66 while the running driver still answers 7.64, which lets a
        // case get past the first version check and reach the second.
        if (registeredMinor != 64) m_.setDriverValue(1, "DriverMinor", registeredMinor);
        const machine::HostReport started = m_.start();
        // Non-fatal on purpose: gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(started.ok) << started.text();
        m_.runFor(sched::seconds(3));
        m_.setDriverText(1, "DesiredSSID", kRegisteredSsid);
    }

    // Returns after the extra second has passed, so the caller can read the card and the registry
    // straight away.
    ConsoleRun run(const Variant& variant, const std::vector<std::string>& args) {
        ConsoleRun r = runConsole(m_.scheduler(), variant, args);
        m_.runFor(sched::seconds(1));  // the apply's deferred work
        return r;
    }

    const std::string& driverKey() { return m_.driverKey(); }
    const sim::rq630::RecordStore& cardRecords() { return m_.device().mac().records(); }
    bool radioOn() { return m_.device().mac().portEnabled(0); }

    // The four keys the card was last given, as {length, 14 bytes} each.
    std::optional<std::array<EncryptionKey, kWepKeyCount>> cardKeys() {
        const std::vector<uint16_t>* words = cardRecords().data(RID_DEFAULT_KEYS);
        // Each key takes eight words, one for the length and seven for the bytes, so four keys
        // need 32. A missing or shorter record gives nullopt, which compares unequal to an
        // expected key set and fails the case.
        if (!words || words->size() < kWepKeyCount * 8) return std::nullopt;
        std::array<EncryptionKey, kWepKeyCount> keys{};
        for (size_t k = 0; k < kWepKeyCount; ++k) {
            keys[k].length = (*words)[k * 8];
            // Two bytes share a word, low byte first: for key index 3, byte 0 is the low half of
            // word 25 and byte 13 the high half of word 31.
            for (size_t b = 0; b < kWepKeyBytes; ++b)
                keys[k].bytes[b] = static_cast<uint8_t>((*words)[k * 8 + 1 + b / 2] >> (b % 2 * 8));
        }
        return keys;
    }

    std::string cardMac() {
        const std::vector<uint16_t>* w = cardRecords().data(RID_OWN_MAC_ADDRESS);
        if (!w || w->size() < 3) return "";
        char t[16];
        // The low byte of each word comes first: 6000, 4CB3, 1F0A print as 0060B34C0A1F.
        std::snprintf(t, sizeof t, "%02X%02X%02X%02X%02X%02X", (*w)[0] & 0xFF, (*w)[0] >> 8,
                      (*w)[1] & 0xFF, (*w)[1] >> 8, (*w)[2] & 0xFF, (*w)[2] >> 8);
        return t;
    }

    std::string cardSsid() {
        const std::vector<uint16_t>* w = cardRecords().data(RID_DESIRED_SSID);
        if (!w) return "";
        const std::vector<uint8_t> bytes = sim::rq630::countedStringBytes(*w);
        return std::string(bytes.begin(), bytes.end());
    }

    machine::TestMachine& machine() { return m_; }

  private:
    machine::TestMachine m_;
};

// Where the card ends: its radio and the keys it holds.
struct Card {
    // Checked in every case, so a row that leaves Card at its default still demands a radio that
    // is on.
    bool radioOn = true;
    // When empty, the card's keys are not compared. When set, the test compares the key array but
    // not transmitKey or enabled.
    std::optional<recEncryption> keys;  // the keys of this record
};
const Card kRadioOff{false, std::nullopt};

// Outputs that only the running machine knows.
enum class Out { Given, CardMac, CardSsid };

// The defaults describe a run that prints nothing, changes nothing in the registry and leaves the
// radio on, so a row states where it departs from that.
struct Case {
    const char* name;
    Edition edition;
    const Variant* variant;
    std::vector<std::string> args;
    ExitCode code;
    std::string out = "";
    std::vector<Change> changes = {};
    Card card = {};
    Out outFrom = Out::Given;
    uint32_t registeredMinor = 64;
    // Must end in kExitSuccess. Its registry changes do not count, because the image to compare
    // with is taken after it.
    std::vector<std::string> before = {};  // a run of its own first
};

// Fills the fourth key, which homeRecord() leaves empty, so a card still holding the Home keys
// cannot pass for one that received this record. transmitKey counts from zero, so 3 selects that
// key.
recEncryption newRecord() {
    recEncryption r = defaultEncryptionRecord();
    r.transmitKey = 3;
    r.enabled = 1;
    r.keys[3] = {5, {'z', 'z', 'z', 'z', 'z'}};
    return r;
}

const std::string kNew = textOf(newRecord());
const recEncryption kHomeAbcde = withKeyOne(homeRecord(), "abcde");
// The bytes that the "w" cases pass as 01020304aB. The literal becomes a string_view by way of a
// char pointer, which ends at the first zero byte, so a key with a zero in it could not be written
// this way.
const recEncryption kHomeHex5 = withKeyOne(homeRecord(), "\x01\x02\x03\x04\xAB");
const recEncryption kOfficeAbcde = withKeyOne(officeRecord(), "abcde");
const std::string kNoMac = "XXXXXXXXXXXX";
const Variant* const v52 = &QCKIV52;
const Variant* const v51b = &QCKIV51B;
constexpr Edition xp = Edition::WinXP;
constexpr Edition w98 = Edition::Win98;

// A dword on both editions, although the fixture writes its own numbers on 98 as text.
Change radioChange(uint32_t on) {
    return {kDriverKey, "DriverEnable", regDword(on)};
}

// clang-format off
const std::vector<Case>& cases() {
    // Rows fill Case by position, so a new field belongs at its end. {1, kDriverKey} expects the
    // text in Config01 and the driver key, as Home is active; {2} expects Config02 alone, even
    // where the card gets the keys. With 66 in the variant 2 rows the registry check passes: "R"
    // and "e" have then changed the registry by the time the driver's 7.64 ends them with
    // kExitWrongDriver, while "w" leaves it as it was.
    static const std::vector<Case> all{
        // The adapter's identity.
        {"MacOfTheCardOnXp", xp, v52, {"M"}, kExitSuccess, "", {}, {}, Out::CardMac},
        {"MacOfTheCardOn98", w98, v52, {"M"}, kExitSuccess, "", {}, {}, Out::CardMac},
        {"NameOfTheRunningCardOnXp", xp, v52, {"H"}, kExitSuccess, "", {}, {}, Out::CardSsid},
        {"NameOfProfile0IsTheRunningCardsOnXp", xp, v52, {"H", "0"}, kExitSuccess, "", {}, {}, Out::CardSsid},
        {"NameOnProfile0On98IsTheRegistrys", w98, v52, {"H"}, kExitSuccess, kRegisteredSsid},
        {"NameOfProfile2IsTheRegistrys", xp, v52, {"H", "2"}, kExitSuccess, kOfficeSsid},

        // Key texts.
        {"SendIntoActiveProfileReachesTheCardOnXp", xp, v52, {"e", kNew}, kExitSuccess, "", stored(kNew, {1, kDriverKey}), {.keys = newRecord()}},
        {"SendIntoActiveProfileReachesTheCardOn98", w98, v52, {"e", kNew}, kExitSuccess, "", stored(kNew, {1, kDriverKey}), {.keys = newRecord()}},
        {"SendIntoOtherProfileReachesTheCard", xp, v52, {"e", kNew, "2"}, kExitSuccess, "", stored(kNew, {2}), {.keys = newRecord()}},
        {"StoreLeavesTheCard", xp, v52, {"E", kNew}, kExitSuccess, "", stored(kNew, {1, kDriverKey}), {.keys = homeRecord()}},

        // Key 1.
        {"KeyOneReachesProfileAndCardOnXp", xp, v52, {"W", "abcde"}, kExitSuccess, "", stored(textOf(kHomeAbcde), {1, kDriverKey}), {.keys = kHomeAbcde}},
        {"KeyOneReachesProfileAndCardOn98", w98, v52, {"W", "abcde"}, kExitSuccess, "", stored(textOf(kHomeAbcde), {1, kDriverKey}), {.keys = kHomeAbcde}},
        {"KeyOneHexReachesProfileAndCardOnXp", xp, v52, {"w", "01020304aB"}, kExitSuccess, "", stored(textOf(kHomeHex5), {1, kDriverKey}), {.keys = kHomeHex5}},
        {"KeyOneHexReachesProfileAndCardOn98", w98, v52, {"w", "01020304aB", "1"}, kExitSuccess, "", stored(textOf(kHomeHex5), {1, kDriverKey}), {.keys = kHomeHex5}},
        {"KeyOneIntoOtherProfileByName", xp, v52, {"W", "abcde", "Office"}, kExitSuccess, "", stored(textOf(kOfficeAbcde), {2}), {.keys = kOfficeAbcde}},
        {"KeyOneOfSixCharactersLeavesTheCard", xp, v52, {"W", "abcdef"}, kExitBadArguments, "", {}, {.keys = homeRecord()}},
        {"KeyOneIntoRecordWithoutTagLeavesTheCard", xp, v52, {"W", "abcde", "Broken"}, kExitRegistry, "", {}, {.keys = homeRecord()}},

        // The radio.
        {"RadioOffOnXp", xp, v52, {"R", "0"}, kExitSuccess, "", {radioChange(0)}, kRadioOff},
        {"RadioOffOn98", w98, v52, {"R", "0"}, kExitSuccess, "", {radioChange(0)}, kRadioOff},
        {"RadioOnAgainOnXp", xp, v52, {"R", "1"}, kExitSuccess, "", {radioChange(1)}, {}, Out::Given, 64, {"R", "0"}},
        {"RadioOnAgainOn98", w98, v52, {"R", "1"}, kExitSuccess, "", {radioChange(1)}, {}, Out::Given, 64, {"R", "0"}},
        {"RadioReportAfterOff", xp, v52, {"R", "2"}, kExitRadioBase + 0, "", {}, kRadioOff, Out::Given, 64, {"R", "0"}},

        // QCKIV51B wants 7.66: the registry's 7.64 stops it first, then the
        // running driver's identity, which says 7.64 too.
        {"Variant2MacOfThe764Driver", xp, v51b, {"M"}, kExitWrongDriver, kNoMac},
        {"Variant2MacOfThe764DriverOn98", w98, v51b, {"M"}, kExitWrongDriver, kNoMac},
        {"Variant2RadioAgainst764Registry", xp, v51b, {"R", "0"}, kExitWrongDriver},
        {"Variant2RadioTo764Driver", xp, v51b, {"R", "0"}, kExitWrongDriver, "", {radioChange(0)}, {}, Out::Given, 66},
        {"Variant2RadioTo764DriverOn98", w98, v51b, {"R", "0"}, kExitWrongDriver, "", {radioChange(0)}, {}, Out::Given, 66},
        {"Variant2SendTo764Driver", xp, v51b, {"e", kNew}, kExitWrongDriver, "", stored(kNew, {1, kDriverKey}), {.keys = homeRecord()}, Out::Given, 66},
        {"Variant2KeyOneAgainst764Registry", xp, v51b, {"W", "abcde"}, kExitWrongDriver, "", {}, {.keys = homeRecord()}},
        {"Variant2KeyOneTo764Driver", xp, v51b, {"w", "0102030405"}, kExitWrongDriver, "", {}, {.keys = homeRecord()}, Out::Given, 66},
        {"Variant2NameAgainst764Registry", xp, v51b, {"H", "0"}, kExitWrongDriver, "", {}, {}, Out::CardSsid},
        {"Variant2NameWithout764Check", xp, v51b, {"H", "0"}, kExitSuccess, "", {}, {}, Out::CardSsid, 66},
    };
    return all;
}
// clang-format on

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleWithDriver : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleWithDriver, AnswersAndLeavesTheCardAsItsCaseSays) {
    const Case& c = GetParam();
    RunningMachine m(c.edition, c.registeredMinor);
    if (!c.before.empty()) {
        // Fatal, because the case proper would otherwise be judged from the wrong starting state.
        ASSERT_EQ(m.run(*c.variant, c.before).code, kExitSuccess);
    }
    // Taken after the preparatory run: in RadioOnAgainOnXp that run left DriverEnable at 0, so the
    // 1 written next counts as a change.
    const RegistryImage before = registryImage();

    const ConsoleRun run = m.run(*c.variant, c.args);

    EXPECT_EQ(run.code, c.code);
    switch (c.outFrom) {
        case Out::Given:
            EXPECT_EQ(run.out, c.out);
            break;
        case Out::CardMac:
            EXPECT_EQ(run.out, m.cardMac());
            // cardMac() is empty when the card lacks the record, and two empty texts would compare
            // equal; the length rules that out.
            EXPECT_EQ(run.out.size(), 12u);
            break;
        case Out::CardSsid:
            EXPECT_EQ(run.out, m.cardSsid());
            // Rules out the same empty match for cardSsid().
            EXPECT_FALSE(run.out.empty());
            break;
    }
    // No global atom may outlive the run, whatever its exit code.
    EXPECT_TRUE(atomNames().empty());
    std::map<std::string, std::string> changes;
    for (const Change& ch : c.changes)
        changes[placeKey(m.driverKey(), ch.place) + "\\" + ch.name] = ch.value;
    // Compares all of HKEY_LOCAL_MACHINE, so an unexpected write fails the case just as a missing
    // one does. This covers the second after the utility ended as well.
    EXPECT_EQ(registryChanges(before, registryImage()), changes);
    EXPECT_EQ(m.radioOn(), c.card.radioOn);
    if (c.card.keys) {
        EXPECT_EQ(m.cardKeys(), c.card.keys->keys);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConsoleWithDriver, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest makes this part of the test's name, so case names must be
                             // unique and hold nothing but letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace regcfgtest

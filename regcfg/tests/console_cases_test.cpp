// Every command of the utility against machines made by the installer: with
// the driver running (Windows XP, 98, NT 4) and without it, with no adapter,
// with a wrong driver identity in the registry or in the running driver,
// with profiles and without. Each case states the exit code, standard
// output, the machine's atoms, every registry value that changed, and what
// the driver was sent.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "adapter/shared/identifiers.h"
#include "machine/edition_layout.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/registry_path.h"
#include "regcfg/driver_session.h"
#include "regcfg/tests/console_machine.h"

namespace regcfgtest {
namespace {

using namespace regcfg;
using win32::Edition;
using win32::HKEY_LOCAL_MACHINE;
namespace reg = win32::reg;

// ---- machines --------------------------------------------------------------

struct Setup {
    MachineSetup machineSetup;
    // Null leaves the machine as it was installed.
    void (*tweak)(ConsoleMachine&) = nullptr;
};

// The running driver keeps its identity; the registry alone is wrong. That is enough for a refusal
// before anything is stored or sent, though H still prints the name first and then returns
// kExitWrongDriver.
void driverMinor63(ConsoleMachine& m) {
    reg::writeDword(HKEY_LOCAL_MACHINE, m.driverKey(), "DriverMinor", 63);
}
// This is the minor version that QCKIV51B asks for and QCKIV52 refuses. The running driver is not
// touched, so with this tweak alone the registry and the driver disagree.
void driverMinor66(ConsoleMachine& m) {
    reg::writeDword(HKEY_LOCAL_MACHINE, m.driverKey(), "DriverMinor", 66);
}
// R 2 reports from the registry, so this value is enough to make it answer off; the driver is not
// asked.
void radioOffInRegistry(ConsoleMachine& m) {
    reg::writeDword(HKEY_LOCAL_MACHINE, m.driverKey(), "DriverEnable", 0);
}
// Removes the value instead of writing 1, to show that R 2 takes an absent setting for on.
void radioUnsetInRegistry(ConsoleMachine& m) {
    reg::deleteValue(HKEY_LOCAL_MACHINE, m.driverKey(), "DriverEnable");
}
void driverHeldByAnotherTool(ConsoleMachine& m) {
    // The count has to outlast the connection attempts of one run; otherwise a later attempt would
    // get through and the case would no longer end in kExitNoDriver.
    m.driver()->faults.inUseConnects = 1000;
}
void driverWithoutMacAddress(ConsoleMachine& m) {
    // The driver still answers the identity check, so M gets as far as asking for the address. It
    // then prints twelve X characters and returns kExitNoDriver.
    m.driver()->records.erase(RID_OWN_MAC_ADDRESS);
}
void driverGetsTimeOut(ConsoleMachine& m) {
    // A failed read of the network name sends H back to the driver key, so it prints the stored
    // name and still succeeds.
    m.driver()->faults.getStatus = UIL_ERR_TIME_OUT;
}
// The adapter's records are longer than the utility asks for.
void driverAnswersCut(ConsoleMachine& m) {
    // This status is not treated as a failure: H and M print what was delivered, whereas H drops
    // the driver's answer after a time-out.
    m.driver()->faults.getStatus = UIL_ERR_LEN;
}
// A count that claims more than the record holds, and text without a zero.
void driverSsidOverlong(ConsoleMachine& m) {
    // Seventeen words are one for the count and sixteen for 32 characters. Each byte of 0x4141 is
    // the letter A, whatever the byte order.
    std::vector<uint16_t> value(17, 0x4141);
    // The claimed 200 exceeds the 32 bytes that follow, so H must stop at the record's end and
    // print 32 letters A.
    value[0] = 200;
    m.driver()->records[RID_DESIRED_SSID] = value;
}
void activeKeysInDriverKey(ConsoleMachine& m) {
    // Without profiles, firstProfile answers 0 and key 1 is changed in the driver key's own
    // record. A record must be there to change: the same command on xpNoProfiles ends in
    // kExitRegistry and sends nothing.
    reg::writeString(HKEY_LOCAL_MACHINE, m.driverKey(), "Encryption", textOf(homeRecord()));
}
void pcCardInstance(ConsoleMachine&) {
    // Adds a second instance by hand, below the PC Card bus and with the first identifier of
    // DeviceIdList.
    const std::string key =
        std::string("System\\CurrentControlSet\\Enum\\PCMCIA\\") + DeviceIdList[0] + "\\1";
    // The Driver value ties the instance to a subkey of the network class. Together with the
    // installed adapter this makes two, so # answers MORE INSTALLED.
    reg::writeString(HKEY_LOCAL_MACHINE, key, "Driver",
                     std::string(machine::kNetClassGuid) + "\\0007");
}
void openHostController(ConsoleMachine&) {
    // The description is in small letters, so the case also covers a search that ignores letter
    // case. The flag becomes 1 where a machine without this value gets 0.
    reg::writeString(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\USB\\0042",
                     "DriverDesc", "NEC open host controller");
}
void monitorVersion(ConsoleMachine&) {
    reg::writeString(HKEY_LOCAL_MACHINE, kMonitorSettingsKey, "version", "1.2.90");
}

// The baseline: one adapter, a running driver and profiles, of which profile 1 is active. The
// cases hold pointers to these setups, so the setups must outlive the table.
const Setup xp{{}};
const Setup xpNoProfiles{{.profiles = false}};
// Separates storing from sending: E succeeds here, e and R keep what they stored and return
// kExitNoDriver, and W stores nothing because it needs the driver first.
const Setup xpNoDriver{{.driverRunning = false}};
// On 98, H reads the driver key although the driver runs, where XP asks the driver. R 2 must also
// cope with a radio setting stored as text, while R 0 writes a DWORD.
const Setup w98{{.edition = Edition::Win98}};
const Setup w98NoDriver{{.edition = Edition::Win98, .driverRunning = false}};
const Setup nt4{{.edition = Edition::NT4}};
// H takes the name from the registry on 2000 too, even with the driver running, so XP's way can't
// be assumed for its predecessor.
const Setup w2000{{.edition = Edition::Win2000}};
// Without an adapter # still answers ONE INSTALLED, V works as usual, and K stores its record
// under the store key instead of in a profile.
const Setup noAdapter{{.adapters = 0, .profiles = false}};
// The profiles are kept, so that E and W fail for the missing adapter and not for a missing
// profile.
const Setup noAdapterProfiles{{.adapters = 0}};
const Setup registry63{{}, driverMinor63};
// The registry passes here and the running driver is the wrong one. The commands e and R have
// stored by the time they find out, while w asks the driver first and stores nothing.
const Setup running65{{.runningMinor = 65}};
// QCKIV51B passes its registry check here but meets the running 7.64 driver, so e stores and then
// fails with kExitWrongDriver. Commands that stay in the registry, such as E, succeed.
const Setup registry66{{}, driverMinor66};
// Registry and running driver both carry 66, so QCKIV51B can store and send in one run.
const Setup registry66Running66{{.runningMinor = 66}, driverMinor66};
const Setup radioOff{{}, radioOffInRegistry};
const Setup radioUnset{{}, radioUnsetInRegistry};
const Setup driverHeld{{}, driverHeldByAnotherTool};
const Setup driverWithoutMac{{}, driverWithoutMacAddress};
const Setup driverTimesOut{{}, driverGetsTimeOut};
const Setup driverOverlongSsid{{}, driverSsidOverlong};
const Setup driverCutsAnswers{{}, driverAnswersCut};
const Setup activeKeysOnly{{.profiles = false}, activeKeysInDriverKey};
const Setup nt4TwoAdapters{{.edition = Edition::NT4, .adapters = 2, .driverRunning = false}};
const Setup w98TwoAdapters{{.edition = Edition::Win98, .adapters = 2, .driverRunning = false}};
const Setup xpUsbAndPcCard{{.driverRunning = false}, pcCardInstance};
// Used with both variants: QCKIV52 adds the atom for flag 1, while QCKIV51B accepts the command
// and adds none.
const Setup w98OpenHost{{.edition = Edition::Win98, .driverRunning = false}, openHostController};
const Setup monitorInstalled{{.driverRunning = false}, monitorVersion};

// ---- expectations ----------------------------------------------------------

struct Case {
    const char* name;
    const Setup* setup;
    const Variant* variant;
    std::vector<std::string> args;
    ExitCode code;
    // From here on the fields may be left out of a row. A default is still an expectation: no
    // output, no atom, no registry change, no request.
    std::string out = "";
    std::vector<std::string> atoms = {};
    // Each change names a place, such as profile 1 or kDriverKey, and not a path, because the path
    // of the driver key is taken from the machine once it exists.
    std::vector<Change> changes = {};
    std::vector<std::string> driver = {};  // besides connect, disconnect and the driver check
};

// This record must differ from the installed ones, since storing equal text would not show up as a
// change. Transmit key 3 counts from zero and selects key 4, the one key set here.
recEncryption newRecord() {
    recEncryption r = defaultEncryptionRecord();
    r.transmitKey = 3;
    r.enabled = 1;
    r.keys[3].length = 5;
    r.keys[3].bytes = {'z', 'z', 'z', 'z', 'z'};
    return r;
}

// A valid text of 102 characters; the cases cut it to 101 or add one for 103 to test the length
// check from both sides.
const std::string kNew = textOf(newRecord());
// E does not decode what it stores, so even this text is accepted.
const std::string kAnyText(102, '&');  // 102 characters, no record
// The expected texts start from the record each profile was installed with, so a run that reset
// the profile's other keys would fail.
const std::string kHomeAbcde = textOf(withKeyOne(homeRecord(), "abcde"));
const std::string kOfficeAbcde = textOf(withKeyOne(officeRecord(), "abcde"));
const std::string kHomeLong = textOf(withKeyOne(homeRecord(), "ABCDEFGHIJKLM"));
const std::string kHomeHex5 = textOf(withKeyOne(homeRecord(), "\x01\x02\x03\x04\xAB"));
// The length 13 is given because the first byte is zero: read as a C string, the literal would be
// empty.
const std::string kHomeHex13 = textOf(withKeyOne(
    homeRecord(), std::string_view("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC", 13)));

// "K 2 abcde "" x 0x0A0B0C0D0E": transmit key 1, keys 1 and 4.
std::string keysText(uint16_t transmitKey) {
    // K builds a whole record from the defaults and keeps nothing of the old one, so keys 2 and 3
    // come out empty, whether given as an empty text or as x.
    recEncryption r = defaultEncryptionRecord();
    // Counts from zero, one less than the command's argument: K 2 is stored as 1.
    r.transmitKey = transmitKey;
    r.enabled = 1;
    r.keys[0].length = 5;
    r.keys[0].bytes = {'a', 'b', 'c', 'd', 'e'};
    r.keys[3].length = 5;
    r.keys[3].bytes = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    return textOf(r);
}
const std::string kKeys2 = keysText(1);
// Expected for K 1, which passes the last key as 0X0a0b0c0d0e: prefix and digits in the other
// letter case give the same bytes.
const std::string kKeys1 = keysText(0);
// The order is fixed: the letter, the default key, then four keys. A key that is not wanted still
// takes up its place, and a command with three keys is refused.
const std::vector<std::string> kKeysArgs2{"K", "2", "abcde", "", "x", "0x0A0B0C0D0E"};

// The order matters: the driver's identity is read first, so that nothing is put to a wrong
// driver. The key text goes out next and the action comes last.
std::vector<std::string> sent(const std::string& text) {
    return {"get 0826", "put 0900 " + text, "action 0080"};
}
// The same sequence as for a key text, with the switch in its place: radio(0) expects "put 0902 0"
// in the middle.
std::vector<std::string> radio(int on) {
    return {"get 0826", "put 0902 " + std::to_string(on), "action 0080"};
}
// What remains of a send when the running driver has the wrong identity: the utility asks, refuses
// and puts nothing.
const std::vector<std::string> kIdentityOnly{"get 0826"};
const std::vector<std::string> kMacRead{"get 0826", "get FC01"};
// H goes straight for the name, without the identity read that M makes first.
const std::vector<std::string> kSsidRead{"get FC02"};

// Twelve hexadecimal digits without separators, as many characters as the X row printed when the
// address can't be had. No line end follows, unlike after the version text.
const char* const kMac = "0060B34C0A1F";
const std::string kVersion52 = "QCKIV52.EXE Variant 1, Version 7.64.42.338\n";
// The program name printed here is QCKIV51.EXE, without the B of the variant's identifier.
const std::string kVersion51b = "QCKIV51.EXE Variant 2, Version 7.66.42.510\n";
const Variant* const v52 = &QCKIV52;
const Variant* const v51b = &QCKIV51B;

// clang-format off
const std::vector<Case>& cases() {
    // The table is built on the first call, after the strings above it are initialised. Its rows
    // also pin the order of checks. W abcdef is refused for its key on a good machine, but reports
    // a missing adapter or a wrong registry identity where there is one, so the key is judged
    // after those checks. The command e stores before it sends and keeps the store when sending
    // fails, while W makes sure of the driver before it stores.
    static const std::vector<Case> all{
        // The command letter.
        {"NoArgumentIsUsage", &xp, v52, {}, kExitUsage},
        {"TwoCharacterCommandIsBadArguments", &xp, v52, {"ab"}, kExitBadArguments},
        {"TwoCharacterKnownLetterIsBadArguments", &xp, v52, {"VV"}, kExitBadArguments},
        {"LetterXIsUsage", &xp, v52, {"x"}, kExitUsage},
        {"LetterZIsUsage", &xp, v52, {"z"}, kExitUsage},
        {"EmptyCommandIsUsage", &xp, v52, {""}, kExitUsage},
        {"UnknownLetterInsideTheRangeIsUsage", &xp, v52, {"h"}, kExitUsage},
        {"CharacterBelowTheRangeIsUsage", &xp, v52, {" "}, kExitUsage},

        // "!": the USB host controller.
        {"UsbHostWithoutOhciAddsFlag0", &w98NoDriver, v52, {"!"}, kExitSuccess, "", {"USBFlags Set 0"}},
        {"UsbHostOpenHostIgnoringCaseAddsFlag1", &w98OpenHost, v52, {"!", "any", "thing"}, kExitSuccess, "", {"USBFlags Set 1"}},
        {"UsbHostOnXpWithoutControllerKeysAddsFlag0", &xp, v52, {"!"}, kExitSuccess, "", {"USBFlags Set 0"}},
        {"UsbHostOn98WithDriverAddsFlag0", &w98, v52, {"!"}, kExitSuccess, "", {"USBFlags Set 0"}},
        {"UsbHostOnXpWithoutDriverAddsFlag0", &xpNoDriver, v52, {"!"}, kExitSuccess, "", {"USBFlags Set 0"}},
        {"UsbHostProbeOfVariant2DoesNothing", &w98OpenHost, v51b, {"!"}, kExitSuccess},

        // "#": adapter instances.
        {"OneAdapterIsOneInstalled", &xp, v52, {"#"}, kExitOneInstalled, "", {"ONE INSTALLED"}},
        {"OneAdapterWithoutDriverIsOneInstalled", &xpNoDriver, v52, {"#"}, kExitOneInstalled, "", {"ONE INSTALLED"}},
        {"OneAdapterOn98IsOneInstalled", &w98, v52, {"#"}, kExitOneInstalled, "", {"ONE INSTALLED"}},
        {"NoAdapterIsOneInstalled", &noAdapter, v52, {"#"}, kExitOneInstalled, "", {"ONE INSTALLED"}},
        {"TwoAdaptersOn98AreMoreInstalled", &w98TwoAdapters, v52, {"#"}, kExitMoreInstalled, "", {"MORE INSTALLED"}},
        {"TwoNt4ServicesAreMoreInstalled", &nt4TwoAdapters, v52, {"#"}, kExitMoreInstalled, "", {"MORE INSTALLED"}},
        {"OneNt4ServiceIsOneInstalled", &nt4, v52, {"#"}, kExitOneInstalled, "", {"ONE INSTALLED"}},
        {"UsbAndPcCardInstancesAddUp", &xpUsbAndPcCard, v52, {"#"}, kExitMoreInstalled, "", {"MORE INSTALLED"}},
        {"InstanceCountTakesNoArgument", &xp, v52, {"#", "1"}, kExitBadArguments},

        // "@": the status monitor.
        {"MonitorAbsent", &xp, v52, {"@"}, kExitMonitorAbsent, "", {"PVX INSTALLED 0"}},
        {"MonitorAbsentOn98", &w98, v52, {"@"}, kExitMonitorAbsent, "", {"PVX INSTALLED 0"}},
        {"MonitorAbsentOn98WithoutDriver", &w98NoDriver, v52, {"@"}, kExitMonitorAbsent, "", {"PVX INSTALLED 0"}},
        {"MonitorInstalled", &monitorInstalled, v52, {"@"}, kExitMonitorInstalled, "", {"PVX INSTALLED 1"}},
        {"MonitorQueryTakesNoArgument", &monitorInstalled, v52, {"@", "x"}, kExitBadArguments},

        // "V".
        {"VersionOfVariant1", &noAdapter, v52, {"V"}, kExitSuccess, kVersion52},
        {"VersionOfVariant2", &noAdapter, v51b, {"V"}, kExitSuccess, kVersion51b},
        {"VersionOn98WithDriver", &w98, v52, {"V"}, kExitSuccess, kVersion52},
        {"VersionTakesNoArgument", &xp, v52, {"V", "x"}, kExitBadArguments},

        // "E" and "e": store a key text.
        {"StoreIntoActiveProfileWritesDriverKeyToo", &xp, v52, {"E", kNew}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey})},
        {"StoreIntoOtherProfileLeavesDriverKey", &xp, v52, {"E", kNew, "2"}, kExitSuccess, "", {}, stored(kNew, {2})},
        {"StoreTakesAny102Characters", &xp, v52, {"E", kAnyText, "02"}, kExitSuccess, "", {}, stored(kAnyText, {2})},
        {"StoreOn98ActiveProfileAsText", &w98NoDriver, v52, {"E", kNew, "1"}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey})},
        {"StoreOn98WithDriver", &w98, v52, {"E", kNew, "2"}, kExitSuccess, "", {}, stored(kNew, {2})},
        {"StoreWithoutDriverOnXp", &xpNoDriver, v52, {"E", kNew}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey})},
        {"StoreOf101CharactersIsBadArguments", &xp, v52, {"E", kNew.substr(0, 101)}, kExitBadArguments},
        {"StoreOf103CharactersIsBadArguments", &xp, v52, {"E", kNew + "&"}, kExitBadArguments},
        {"StoreIntoProfile0IsBadArguments", &xp, v52, {"E", kNew, "0"}, kExitBadArguments},
        {"StoreIntoProfile100IsBadArguments", &xp, v52, {"E", kNew, "100"}, kExitBadArguments},
        {"StoreIntoProfileNamedIsBadArguments", &xp, v52, {"E", kNew, "Home"}, kExitBadArguments},
        {"StoreWithTooManyArgumentsIsBadArguments", &xp, v52, {"E", kNew, "1", "2"}, kExitBadArguments},
        {"StoreIntoNamelessProfileIsRegistryError", &xp, v52, {"E", kNew, "3"}, kExitRegistry},
        {"StoreIntoMissingProfileIsRegistryError", &xp, v52, {"E", kNew, "9"}, kExitRegistry},
        {"StoreWithoutProfilesIsRegistryError", &xpNoProfiles, v52, {"E", kNew}, kExitRegistry},
        {"StoreWithoutAdapter", &noAdapterProfiles, v52, {"E", kNew}, kExitNoAdapter},
        {"StoreWithWrongRegistryIdentity", &registry63, v52, {"E", kNew}, kExitWrongDriver},
        {"StoreAndSendOnXp", &xp, v52, {"e", kNew}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey}), sent(kNew)},
        {"StoreAndSendOn98", &w98, v52, {"e", kNew}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey}), sent(kNew)},
        {"StoreAndSendOnNt4", &nt4, v52, {"e", kNew, "2"}, kExitSuccess, "", {}, stored(kNew, {2}), sent(kNew)},
        {"StoreAndSendWithoutDriverKeepsTheStore", &xpNoDriver, v52, {"e", kNew}, kExitNoDriver, "", {}, stored(kNew, {1, kDriverKey})},
        {"StoreAndSendWithoutDriverOn98", &w98NoDriver, v52, {"e", kNew, "2"}, kExitNoDriver, "", {}, stored(kNew, {2})},
        {"StoreAndSendToDriverHeldByAnotherTool", &driverHeld, v52, {"e", kNew}, kExitNoDriver, "", {}, stored(kNew, {1, kDriverKey})},
        {"StoreAndSendToWrongRunningDriver", &running65, v52, {"e", kNew}, kExitWrongDriver, "", {}, stored(kNew, {1, kDriverKey}), kIdentityOnly},
        {"StoreAndSendWithWrongRegistryIdentity", &registry63, v52, {"e", kNew}, kExitWrongDriver},

        // "H": the desired network name.
        {"NameOfRunningAdapterOnXp", &xp, v52, {"H"}, kExitSuccess, kAdapterSsid, {}, {}, kSsidRead},
        {"NameOfProfile0IsTheRunningAdaptersOnXp", &xp, v52, {"H", "0"}, kExitSuccess, kAdapterSsid, {}, {}, kSsidRead},
        {"NameOfEmptyProfileTextIsProfile0", &xp, v52, {"H", ""}, kExitSuccess, kAdapterSsid, {}, {}, kSsidRead},
        {"NameOfProfile1FromRegistry", &xp, v52, {"H", "1"}, kExitSuccess, kHomeSsid},
        {"NameOfProfile2FromRegistry", &xp, v52, {"H", "2"}, kExitSuccess, kOfficeSsid},
        {"NameOfMissingProfile", &xp, v52, {"H", "9"}, kExitSuccess, "XXXXXX"},
        {"NameFromDriverKeyWithoutDriverOnXp", &xpNoDriver, v52, {"H"}, kExitSuccess, kHomeSsid},
        {"NameFromDriverKeyOn98", &w98, v52, {"H"}, kExitSuccess, kHomeSsid},
        {"NameFromDriverKeyOn2000", &w2000, v52, {"H"}, kExitSuccess, kHomeSsid},
        {"NameWithoutAnyValueOn98", &w98NoDriver, v52, {"H", "7"}, kExitSuccess, "XXXXXX"},
        {"NameFromRegistryWhenTheGetFails", &driverTimesOut, v52, {"H"}, kExitSuccess, kHomeSsid, {}, {}, kSsidRead},
        {"NameOfAdapterAnsweredCut", &driverCutsAnswers, v52, {"H"}, kExitSuccess, kAdapterSsid, {}, {}, kSsidRead},
        {"MacOfAdapterAnsweredCut", &driverCutsAnswers, v52, {"M"}, kExitSuccess, kMac, {}, {}, kMacRead},
        {"NameOfAdapterCutToItsRecord", &driverOverlongSsid, v52, {"H"}, kExitSuccess, std::string(32, 'A'), {}, {}, kSsidRead},
        {"NameWithoutAdapter", &noAdapter, v52, {"H"}, kExitNoAdapter, "XXXXXX"},
        {"NameWithWrongRegistryIdentityIsPrintedFirst", &registry63, v52, {"H", "2"}, kExitWrongDriver, kOfficeSsid},
        {"NameOfProfile100IsBadArguments", &xp, v52, {"H", "100"}, kExitBadArguments},
        {"NameOfProfileNamedIsBadArguments", &xp, v52, {"H", "Home"}, kExitBadArguments},
        {"NameWithTooManyArgumentsIsBadArguments", &xp, v52, {"H", "1", "2"}, kExitBadArguments},

        // "K": a whole key record.
        {"KeysIntoActiveProfile", &xp, v52, kKeysArgs2, kExitSuccess, "", {}, stored(kKeys2, {1, kDriverKey})},
        {"KeysOn98", &w98, v52, kKeysArgs2, kExitSuccess, "", {}, stored(kKeys2, {1, kDriverKey})},
        {"KeysWithoutDriverOnXp", &xpNoDriver, v52, kKeysArgs2, kExitSuccess, "", {}, stored(kKeys2, {1, kDriverKey})},
        {"KeysWithDefaultKey1AreStoredToo", &xp, v52, {"K", "1", "abcde", "", "x", "0X0a0b0c0d0e"}, kExitSuccess, "", {}, stored(kKeys1, {1, kDriverKey})},
        {"KeysWithoutAdapterGoUnderTheStoreKey", &noAdapter, v52, kKeysArgs2, kExitSuccess, "", {}, stored(kKeys2, {kStoreKey})},
        {"KeysWithoutProfile1AreRegistryError", &xpNoProfiles, v52, kKeysArgs2, kExitRegistry},
        {"KeysDefaultKey5IsBadArguments", &xp, v52, {"K", "5", "", "", "", ""}, kExitBadArguments},
        {"KeysDefaultKeyOfTwoCharactersIsBadArguments", &xp, v52, {"K", "11", "", "", "", ""}, kExitBadArguments},
        {"KeysOfSixCharactersAreBadArguments", &xp, v52, {"K", "1", "abcdef", "", "", ""}, kExitBadArguments},
        {"KeysHexWithoutPrefixAreBadArguments", &xp, v52, {"K", "1", "", "", "", "AB0A0B0C0D0E"}, kExitBadArguments},
        {"KeysHexWithBadDigitAreBadArguments", &xp, v52, {"K", "1", "", "0x0A0B0C0D0G", "", ""}, kExitBadArguments},
        {"KeysWithTooFewArgumentsAreBadArguments", &xp, v52, {"K", "1", "", "", ""}, kExitBadArguments},

        // "M": the MAC address.
        {"MacOfRunningAdapterOnXp", &xp, v52, {"M"}, kExitSuccess, kMac, {}, {}, kMacRead},
        {"MacOfRunningAdapterOn98", &w98, v52, {"M"}, kExitSuccess, kMac, {}, {}, kMacRead},
        {"MacWithExtraArgument", &xp, v52, {"M", "x"}, kExitBadArguments, "XXXXXXXXXXXX"},
        {"MacWithoutDriver", &xpNoDriver, v52, {"M"}, kExitNoDriver, "XXXXXXXXXXXX"},
        {"MacWithoutDriverOn98", &w98NoDriver, v52, {"M"}, kExitNoDriver, "XXXXXXXXXXXX"},
        {"MacWithoutAdapter", &noAdapter, v52, {"M"}, kExitNoDriver, "XXXXXXXXXXXX"},
        {"MacOfWrongRunningDriver", &running65, v52, {"M"}, kExitWrongDriver, "XXXXXXXXXXXX", {}, {}, kIdentityOnly},
        {"MacThatTheDriverCannotSay", &driverWithoutMac, v52, {"M"}, kExitNoDriver, "XXXXXXXXXXXX", {}, {}, kMacRead},

        // "R": the radio switch.
        {"RadioOffOnXp", &xp, v52, {"R", "0"}, kExitSuccess, "", {}, {{kDriverKey, "DriverEnable", regDword(0)}}, radio(0)},
        {"RadioOnOnXp", &radioOff, v52, {"R", "1"}, kExitSuccess, "", {}, {{kDriverKey, "DriverEnable", regDword(1)}}, radio(1)},
        {"RadioOffOn98WritesADword", &w98, v52, {"R", "0"}, kExitSuccess, "", {}, {{kDriverKey, "DriverEnable", regDword(0)}}, radio(0)},
        {"RadioOffWithoutDriverKeepsTheRegistry", &xpNoDriver, v52, {"R", "0"}, kExitNoDriver, "", {}, {{kDriverKey, "DriverEnable", regDword(0)}}},
        {"RadioOffWithoutDriverOn98", &w98NoDriver, v52, {"R", "0"}, kExitNoDriver, "", {}, {{kDriverKey, "DriverEnable", regDword(0)}}},
        {"RadioOffToWrongRunningDriver", &running65, v52, {"R", "0"}, kExitWrongDriver, "", {}, {{kDriverKey, "DriverEnable", regDword(0)}}, kIdentityOnly},
        {"RadioOffWithWrongRegistryIdentity", &registry63, v52, {"R", "0"}, kExitWrongDriver},
        {"RadioOffWithoutAdapter", &noAdapter, v52, {"R", "0"}, kExitNoAdapter},
        {"RadioReportOn", &xp, v52, {"R", "2"}, kExitRadioBase + 1},
        {"RadioReportOff", &radioOff, v52, {"R", "2"}, kExitRadioBase + 0},
        {"RadioReportOn98FromText", &w98, v52, {"R", "2"}, kExitRadioBase + 1},
        {"RadioReportUnsetIsTheDefaultOn", &radioUnset, v52, {"R", "2"}, kExitRadioBase + 1},
        {"RadioArgument3IsBadArguments", &xp, v52, {"R", "3"}, kExitBadArguments},
        {"RadioArgument00IsBadArguments", &xp, v52, {"R", "00"}, kExitBadArguments},
        {"RadioWithoutArgumentIsBadArguments", &xp, v52, {"R"}, kExitBadArguments},

        // "W" and "w": key 1.
        {"KeyOneIntoFirstProfile", &xp, v52, {"W", "abcde"}, kExitSuccess, "", {}, stored(kHomeAbcde, {1, kDriverKey}), sent(kHomeAbcde)},
        {"KeyOneOf13Characters", &xp, v52, {"W", "ABCDEFGHIJKLM", "1"}, kExitSuccess, "", {}, stored(kHomeLong, {1, kDriverKey}), sent(kHomeLong)},
        {"KeyOneIntoProfile2ByNumber", &xp, v52, {"W", "abcde", "2"}, kExitSuccess, "", {}, stored(kOfficeAbcde, {2}), sent(kOfficeAbcde)},
        {"KeyOneIntoProfileByName", &xp, v52, {"W", "abcde", "Office"}, kExitSuccess, "", {}, stored(kOfficeAbcde, {2}), sent(kOfficeAbcde)},
        {"KeyOneIntoProfile0IsTheFirstProfile", &xp, v52, {"W", "abcde", "0"}, kExitSuccess, "", {}, stored(kHomeAbcde, {1, kDriverKey}), sent(kHomeAbcde)},
        {"KeyOneIntoEmptyProfileTextIsTheFirstProfile", &xp, v52, {"W", "abcde", ""}, kExitSuccess, "", {}, stored(kHomeAbcde, {1, kDriverKey}), sent(kHomeAbcde)},
        {"KeyOneWithoutProfilesIntoDriverKey", &activeKeysOnly, v52, {"W", "abcde"}, kExitSuccess, "", {}, stored(kHomeAbcde, {kDriverKey}), sent(kHomeAbcde)},
        {"KeyOneOn98", &w98, v52, {"W", "abcde"}, kExitSuccess, "", {}, stored(kHomeAbcde, {1, kDriverKey}), sent(kHomeAbcde)},
        {"KeyOneHexOn98", &w98, v52, {"w", "01020304aB"}, kExitSuccess, "", {}, stored(kHomeHex5, {1, kDriverKey}), sent(kHomeHex5)},
        {"KeyOneHex10Digits", &xp, v52, {"w", "01020304aB"}, kExitSuccess, "", {}, stored(kHomeHex5, {1, kDriverKey}), sent(kHomeHex5)},
        {"KeyOneHex26Digits", &xp, v52, {"w", "00112233445566778899AABBCC", "Home"}, kExitSuccess, "", {}, stored(kHomeHex13, {1, kDriverKey}), sent(kHomeHex13)},
        {"KeyOneNameComparedWithLetterCase", &xp, v52, {"W", "abcde", "office"}, kExitBadArguments},
        {"KeyOneNameOfNoProfile", &xp, v52, {"W", "abcde", "Nowhere"}, kExitBadArguments},
        {"KeyOneProfile100IsAName", &xp, v52, {"W", "abcde", "100"}, kExitBadArguments},
        {"KeyOneOfSixCharactersAfterTheChecks", &xp, v52, {"W", "abcdef"}, kExitBadArguments},
        {"KeyOneOfSixCharactersWithoutAdapter", &noAdapterProfiles, v52, {"W", "abcdef"}, kExitNoAdapter},
        {"KeyOneOfSixCharactersWithWrongIdentity", &registry63, v52, {"W", "abcdef"}, kExitWrongDriver},
        {"KeyOneHexOfBadDigit", &xp, v52, {"w", "01020304zz"}, kExitBadArguments},
        {"KeyOneHexOf12Digits", &xp, v52, {"w", "0102030405AB"}, kExitBadArguments},
        {"KeyOneHexOfOddDigits", &xp, v52, {"w", "01020304051"}, kExitBadArguments},
        {"KeyOneWithTooManyArguments", &xp, v52, {"W", "abcde", "1", "2"}, kExitBadArguments},
        {"KeyOneIntoRecordWithoutTagSendsNothing", &xp, v52, {"W", "abcde", "Broken"}, kExitRegistry},
        {"KeyOneIntoNamelessProfileSendsNothing", &xp, v52, {"W", "abcde", "3"}, kExitRegistry},
        {"KeyOneIntoMissingProfileSendsNothing", &xp, v52, {"W", "abcde", "9"}, kExitRegistry},
        {"KeyOneWithoutAnyStoredRecordSendsNothing", &xpNoProfiles, v52, {"W", "abcde"}, kExitRegistry},
        {"KeyOneWithoutDriverStoresNothing", &xpNoDriver, v52, {"W", "abcde"}, kExitNoDriver},
        {"KeyOneWithoutDriverOn98StoresNothing", &w98NoDriver, v52, {"W", "abcde"}, kExitNoDriver},
        {"KeyOneToWrongRunningDriverStoresNothing", &running65, v52, {"w", "0102030405"}, kExitWrongDriver, "", {}, {}, kIdentityOnly},

        // QCKIV51B requires the 7.66 driver.
        {"Variant2StoreAgainst764Registry", &xp, v51b, {"E", kNew}, kExitWrongDriver},
        {"Variant2NameAgainst764Registry", &xp, v51b, {"H", "1"}, kExitWrongDriver, kHomeSsid},
        {"Variant2RadioReportAgainst764Registry", &xp, v51b, {"R", "2"}, kExitWrongDriver},
        {"Variant2KeyOneAgainst764Registry", &xp, v51b, {"W", "abcde"}, kExitWrongDriver},
        {"Variant2MacOfRunning764Driver", &xp, v51b, {"M"}, kExitWrongDriver, "XXXXXXXXXXXX", {}, {}, kIdentityOnly},
        {"Variant2StorePasses766Registry", &registry66, v51b, {"E", kNew}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey})},
        {"Variant2RadioReportPasses766Registry", &registry66, v51b, {"R", "2"}, kExitRadioBase + 1},
        {"Variant2NamePasses766Registry", &registry66, v51b, {"H", "2"}, kExitSuccess, kOfficeSsid},
        {"Variant2SendToRunning764Driver", &registry66, v51b, {"e", kNew}, kExitWrongDriver, "", {}, stored(kNew, {1, kDriverKey}), kIdentityOnly},
        {"Variant2RadioToRunning764Driver", &registry66, v51b, {"R", "0"}, kExitWrongDriver, "", {}, {{kDriverKey, "DriverEnable", regDword(0)}}, kIdentityOnly},
        {"Variant2KeyOneToRunning764Driver", &registry66, v51b, {"W", "abcde"}, kExitWrongDriver, "", {}, {}, kIdentityOnly},
        {"Variant2SendToRunning766Driver", &registry66Running66, v51b, {"e", kNew}, kExitSuccess, "", {}, stored(kNew, {1, kDriverKey}), sent(kNew)},
        {"Variant1Against766Registry", &registry66, v52, {"E", kNew}, kExitWrongDriver},
    };
    return all;
}
// clang-format on

// gtest names each case by its name; this is what a failure prints of it.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Each case runs in its own fixture, and so on its own temporary machine.
class ConsoleCase : public ::testing::TestWithParam<Case> {
  protected:
    sched::Scheduler cpu_;
    win32::testing::TempMachine temp_;
};

TEST_P(ConsoleCase, AnswersAsItsCaseSays) {
    const Case& c = GetParam();
    // Built in the test body because the setup comes from the parameter. It is destroyed before
    // temp_, so the directory it is installed in outlives it.
    ConsoleMachine m(temp_.root() / "installed", c.setup->machineSetup);
    // This has to come before the image below, or the tweak's own edits would be reported as
    // changes made by the utility.
    if (c.setup->tweak) c.setup->tweak(m);
    const RegistryImage before = registryImage();

    const ConsoleRun run = runConsole(cpu_, *c.variant, c.args);

    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(atomNames(), c.atoms);
    std::map<std::string, std::string> changes;
    // A row's place is turned into a full path for this machine, and the value's name follows a
    // backslash, to match the keys of registryChanges. Two entries for the same value would
    // collapse into the last.
    for (const Change& ch : c.changes)
        changes[placeKey(m.driverKey(), ch.place) + "\\" + ch.name] = ch.value;
    // Whole maps are compared, so a change missing from the row fails the case just as an expected
    // one that did not happen.
    EXPECT_EQ(registryChanges(before, registryImage()), changes);
    if (m.driver()) {
        // The lists are compared in order, so a put sent ahead of the identity read would fail.
        EXPECT_EQ(driverTranscript(*m.driver()), c.driver);
        // This is checked after refused and failed runs as well, so those exit paths must
        // disconnect too.
        EXPECT_FALSE(m.driver()->connected()) << "the utility left the driver connected";
    } else {
        // A row that lists requests here could not be met, so the mistake in the table is reported
        // instead of being passed over.
        EXPECT_TRUE(c.driver.empty()) << "no driver runs on this machine";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConsoleCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest requires these names to be unique and made of letters, digits
                             // or underscores, so a row's name can't hold spaces or dashes.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace regcfgtest

// The entries and the command table: what each code answers with no, one
// and two adapters, a wrong registry identity, a user who may not write,
// and the set-up program's and the control panel's calls.
#include <cstdio>
#include <cstring>
#include <string>

#include "applet/exports.h"
#include "applet/messages.h"
#include "applet/resources.h"
#include "applet/tests/applet_fixture.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry_testing.h"
#include "testing/case_names.h"

namespace applettest {
namespace {

using namespace win32;

// One code for SMConfigure, the value it must return, and whether the editor must have opened on
// the way.
struct CommandCase {
    uint32_t code;
    int result;
    bool editorOpens;
};

class CommandTable : public AppletTest, public ::testing::WithParamInterface<CommandCase> {};

// Each case starts from one configured adapter and one stored profile, in a fixture of its own.
TEST_P(CommandTable, AnswersFromTheTable) {
    addAdapter(0);
    storeProfile(1, "office");
    EXPECT_EQ(smConfigure(GetParam().code), GetParam().result);
    EXPECT_EQ(areaLog().dialogOwners.size(), GetParam().editorOpens ? 1u : 0u);
}

// The number above the low byte picks the command: 0x500, 0x501 and 0x502 read the variant 2,
// major 7 and minor 64 of the fixture, 0x600 the current ConfigType and 0x700 the adapter count.
// In 0x2xx the low byte is the profile, so 0x264 asks for number 100, which is kNoProfile, and
// gets 0x8004. The upper half is not simply dropped: 0x10100 opens the editor as 0x100 does, but
// 0x10400 answers 0x8001 where 0x400 answers 1.
INSTANTIATE_TEST_SUITE_P(
    Codes, CommandTable,
    ::testing::Values(CommandCase{0x0FF, 0x8001, false}, CommandCase{0x000, 0x8001, false},
                      CommandCase{0x100, 0, true}, CommandCase{0x1FF, 0, true},
                      CommandCase{0xFF00, 0, true}, CommandCase{0xFFFF, 0, true},
                      CommandCase{0x10100, 0, true}, CommandCase{0x10400, 0x8001, false},
                      CommandCase{0x400, 1, false}, CommandCase{0x401, 1, false},
                      CommandCase{0x500, 2, false}, CommandCase{0x501, 7, false},
                      CommandCase{0x502, 64, false}, CommandCase{0x600, 1, false},
                      CommandCase{0x700, 1, false}, CommandCase{0x200, 0x8004, false},
                      CommandCase{0x264, 0x8004, false}, CommandCase{0x2FF, 0x8004, false},
                      CommandCase{0x800, 0x8001, false}, CommandCase{0xFFFFFFFF, 0, true},
                      CommandCase{0x12345678, 0x8001, false}),
    [](const auto& info) {
        // googletest wants unique names made of letters and digits. The longest one, CodeFFFFFFFF,
        // takes 13 bytes with its terminator.
        char name[16];
        std::snprintf(name, sizeof name, "Code%X", info.param.code);
        return std::string(name);
    });

// 0x0FF gets 0x8001 even here, so a code below 0x100 is turned down before the missing adapter is
// noticed; the other codes answer 0x8002.
TEST_F(AppletTest, WithoutAdapterOnlyTheShortCodeIsACommandError) {
    EXPECT_EQ(smConfigure(0x0FF), 0x8001);
    EXPECT_EQ(smConfigure(0x100), 0x8002);
    EXPECT_EQ(smConfigure(0x400), 0x8002);
    EXPECT_EQ(smConfigure(0x201), 0x8002);
    EXPECT_TRUE(areaLog().dialogOwners.empty());
}

// The two ConfigType values differ, so the 3 can only come from the first adapter.
TEST_F(AppletTest, TwoAdaptersAreCountedAndTheFirstIsCurrent) {
    addAdapter(0, {.configType = 3});
    addAdapter(1, {.configType = 5});
    EXPECT_EQ(smConfigure(0x700), 2);
    EXPECT_EQ(smConfigure(0x600), 3);
}

// Variant 1 in place of 2 makes the identity wrong. The query 0x600 still answers and shows no
// box, while the other three codes answer 0x8005 with one box each, hence three boxes. 0x800 gets
// 0x8001 when the identity is right, so the identity is checked before the code is found to be
// unknown.
TEST_F(AppletTest, WrongIdentityStopsEveryCommandButTheQueries) {
    const std::string key = addAdapter(0, {.variant = 1});
    storeProfile(2, "home");
    EXPECT_EQ(smConfigure(0x600), 1);
    EXPECT_EQ(smConfigure(0x800), 0x8005);
    EXPECT_EQ(smConfigure(0x100), 0x8005);
    EXPECT_EQ(smConfigure(0x202), 0x8005);
    EXPECT_TRUE(areaLog().dialogOwners.empty());
    // Selecting profile 2 was stopped before its number reached the driver key.
    EXPECT_EQ(number(key, "ConfigType"), 1u);
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[0].text, "The driver has the wrong version!\n\nPlease reinstall the driver.");
    EXPECT_EQ(boxes()[0].caption, "Error");
    EXPECT_EQ(boxes()[0].style, MB_SETFOREGROUND | MB_ICONWARNING);
    EXPECT_EQ(boxes()[0].owner, nullptr);
}

TEST_F(AppletTest, ReadOnlyUserGetsTheAccessMessageAndNothingChanges) {
    const std::string key = addAdapter(0);
    storeProfile(1, "office", {{"DriverEnable", 1}});
    storeProfile(2, "home");
    // Set-up writes belong before the protection: the fixture's setters ignore the results of
    // their registry calls, so a refused write would not show.
    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, "Software"), ERROR_SUCCESS);
    ASSERT_EQ(regtest::protectKey(HKEY_LOCAL_MACHINE, key), ERROR_SUCCESS);
    // From here on the request table holds only what the two commands send.
    requests_.clear();
    // Both commands answer 0 although nothing was changed, so the message box is the only sign of
    // the refusal.
    EXPECT_EQ(smConfigure(0x202), 0);
    EXPECT_EQ(smConfigure(0x301), 0);
    EXPECT_EQ(number(key, "ConfigType"), 1u);
    // This asks that the value is missing; a stored 0 would fail here, because the optional would
    // hold a number.
    EXPECT_FALSE(number(kStore, "Cur_conf"));
    EXPECT_TRUE(requests_.putTypes(key).empty());
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text,
              "You do not have the privilages to perform this function.\nPlease contact your "
              "network administrator.");
    EXPECT_EQ(boxes()[0].caption, "Access error.");
    EXPECT_EQ(boxes()[0].style, MB_ICONWARNING);
}

// Follows one selection through all its effects: 0x202 stores 2 as the current profile in the
// driver key and in the store, copies the profile's values into the driver key, sends the channel
// to the driver and renews the address once.
TEST_F(AppletTest, SelectMakesTheProfileCurrentAndRenewsTheAddress) {
    const std::string key = addAdapter(0);
    storeProfile(1, "office");
    storeProfile(2, "home", {{"OwnChannel", 3}}, {{"DesiredSSID", "tarnet-home"}});
    EXPECT_EQ(smConfigure(0x202), 0);
    EXPECT_EQ(number(key, "ConfigType"), 2u);
    EXPECT_EQ(number(kStore, "Cur_conf"), 2u);
    // number would also take the text "2", so the type is checked apart.
    EXPECT_EQ(typeOf(key, "ConfigType"), REG_DWORD);
    EXPECT_EQ(number(key, "OwnChannel"), 3u);
    EXPECT_EQ(text(key, "DesiredSSID"), "tarnet-home");
    EXPECT_EQ(requests_.lastPut(key, 0xFC03), std::vector<uint16_t>{3});
    EXPECT_EQ(areaLog().renewals, std::vector<std::string>{key});
    // The version text matches the adapter's variant 2, major 7 and minor 64.
    EXPECT_EQ(text(kStore, "version"), "2.7.64");
}

// Slot 9 is within range but holds nothing, so the selection succeeds, unlike 0x200 or 0x264. With
// no "OwnChannel" stored, the channel sent is the default of 10.
TEST_F(AppletTest, SelectOfAnEmptySlotPushesTheNewProfileDefaults) {
    const std::string key = addAdapter(0);
    EXPECT_EQ(smConfigure(0x209), 0);
    EXPECT_EQ(number(key, "ConfigType"), 9u);
    EXPECT_EQ(requests_.lastPut(key, 0xFC03), std::vector<uint16_t>{10});
}

// 0x301 and 0x3FF both switch off and 0x300 switches on, on both adapters and not just the current
// one. Each change must show twice: as "DriverEnable" in the driver key and as request 0x0902 to
// the driver.
TEST_F(AppletTest, RadioSwitchesEveryAdapterWithoutRenewing) {
    const std::string first = addAdapter(0);
    const std::string second = addAdapter(1);
    storeProfile(1, "office");
    for (const uint32_t code : {0x301u, 0x3FFu}) {
        EXPECT_EQ(smConfigure(code), 0);
        for (const std::string& key : {first, second}) {
            EXPECT_EQ(number(key, "DriverEnable"), 0u);
            EXPECT_EQ(requests_.lastPut(key, 0x0902), std::vector<uint16_t>{0});
        }
    }
    // Switching on comes last, when both adapters stand at 0, so the 1 must come from this call.
    EXPECT_EQ(smConfigure(0x300), 0);
    for (const std::string& key : {first, second}) {
        EXPECT_EQ(number(key, "DriverEnable"), 1u);
        EXPECT_EQ(requests_.lastPut(key, 0x0902), std::vector<uint16_t>{1});
    }
    EXPECT_TRUE(areaLog().renewals.empty());
}

// Three things together keep the editor closed: no "APMode" in the driver key, a stored profile,
// and "Silent" set to 1.
TEST_F(AppletTest, FreshAdapterWithAStoredSilentProfileIsAppliedWithoutTheEditor) {
    const std::string key = addAdapter(0, {.fresh = true});
    storeProfile(1, "office");
    setDword(key, "Silent", 1);
    EXPECT_EQ(smConfigure(0x100), 0);
    EXPECT_TRUE(areaLog().dialogOwners.empty());
    EXPECT_FALSE(requests_.putTypes(key).empty());
    // The fixture left "APMode" out, so the entry itself wrote this 0, and the adapter no longer
    // counts as fresh.
    EXPECT_EQ(number(key, "APMode"), 0u);
    EXPECT_TRUE(boxes().empty());
}

// Silent is read only with a stored profile: with nothing stored the new
// record's zero stands, and the editor opens, whatever the driver key says.
TEST_F(AppletTest, FreshAdapterWithAnEmptyStoreOpensTheEditor) {
    const std::string key = addAdapter(0, {.fresh = true});
    setDword(key, "Silent", 1);
    EXPECT_EQ(smConfigure(0x100), 0);
    EXPECT_EQ(areaLog().dialogOwners.size(), 1u);
    // The dialog answers IDCANCEL unless told otherwise, so nothing is sent to the driver and
    // "APMode" stays missing.
    EXPECT_TRUE(requests_.putTypes(key).empty());
    EXPECT_FALSE(number(key, "APMode"));
}

TEST_F(AppletTest, EditorOkOnAnUnreachableCardShowsMessage1332) {
    const std::string key = addAdapter(0);
    // Makes opening this adapter's driver fail; the adapter stays installed in the registry.
    requests_.answersFor(key).openResult = 66;
    areaLog().dialogResult = IDOK;
    EXPECT_EQ(smConfigure(0x100), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text,
              "Can not access your Wireless Card.\nPlease remove and re-insert PC Card to "
              "activate settings.");
    // The count covers adapters whose driver can be opened, so the installed one gives 0 here and
    // not 1.
    EXPECT_EQ(smConfigure(0x700), 0);
}

// The count is kept apart from the strings so that the two can disagree: OneString passes a count
// of 1 with two strings in the array.
struct TarnetCase {
    const char* name;
    int count;
    std::vector<const char*> strings;  // empty: a null array
    int adapters;                      // 0, 1 (configured) or 2 (the second fresh)
    int result;
    const char* status;
};

class TarnetConfigureTable : public AppletTest, public ::testing::WithParamInterface<TarnetCase> {};

TEST_P(TarnetConfigureTable, ReportsItsStatus) {
    const TarnetCase& c = GetParam();
    if (c.adapters >= 1) addAdapter(0);
    if (c.adapters >= 2) addAdapter(1, {.fresh = true});
    // With IDOK as the answer in every case, the different statuses come from the arguments and
    // the adapters.
    areaLog().dialogResult = IDOK;
    // Null and -1 are values that no case expects, so both outputs must have been set by the call.
    const char* status = nullptr;
    int result = -1;
    run([&] {
        result = TarnetConfigure(c.count, c.strings.empty() ? nullptr : c.strings.data(), &status);
    });
    EXPECT_EQ(result, c.result);
    ASSERT_NE(status, nullptr);
    EXPECT_STREQ(status, c.status);
}

// The result tells whether the arguments were accepted, and the status tells how the call went. A
// count of 1, a null array, or a second string that is null or empty gives 0. NoAdapter gives 1
// but still STATUS_FAILED. With the dialog answering IDOK, a configured adapter alone reports
// STATUS_USERCANCEL, and a fresh second one turns that into STATUS_SUCCESSFUL.
INSTANTIATE_TEST_SUITE_P(
    Calls, TarnetConfigureTable,
    ::testing::Values(TarnetCase{"EmptySecondString", 2, {"a", ""}, 1, 0, "STATUS_FAILED"},
                      TarnetCase{"NullSecondString", 2, {"a", nullptr}, 1, 0, "STATUS_FAILED"},
                      TarnetCase{"NullArray", 2, {}, 1, 0, "STATUS_FAILED"},
                      TarnetCase{"OneString", 1, {"a", "b"}, 1, 0, "STATUS_FAILED"},
                      TarnetCase{"NoAdapter", 2, {"a", "b"}, 0, 1, "STATUS_FAILED"},
                      TarnetCase{"OneConfiguredAdapter", 2, {"a", "b"}, 1, 1, "STATUS_USERCANCEL"},
                      TarnetCase{"SecondAdapterFresh", 2, {"a", "b"}, 2, 1, "STATUS_SUCCESSFUL"}),
    tarnet::testing::byCaseName);

// Covers a null status pointer on both ways out: with arguments that are refused and with
// arguments that are accepted.
TEST_F(AppletTest, TarnetConfigureWritesThroughNoNull) {
    addAdapter(0);
    int result = -1;
    run([&] { result = TarnetConfigure(2, nullptr, nullptr); });
    EXPECT_EQ(result, 0);
    const char* strings[] = {"a", "b"};
    run([&] { result = TarnetConfigure(2, strings, nullptr); });
    EXPECT_EQ(result, 1);
}

TEST_F(AppletTest, ControlPanelMessages) {
    // CPL_INIT is asked twice: it answers 0 while no adapter is installed and 1 once there is one.
    LONG init = -1;
    run([&] { init = CPlApplet(nullptr, CPL_INIT, 0, 0); });
    EXPECT_EQ(init, 0);
    addAdapter(0);
    // Filled with values other than zero, so the zeros expected below must have been written by
    // the applet.
    CPLINFO info{1, 2, 3, 4};
    NEWCPLINFOA newInfo;
    // The 0x55 pattern serves the same end: a field left untouched would not compare equal.
    std::memset(static_cast<void*>(&newInfo), 0x55, sizeof newInfo);
    run([&] {
        init = CPlApplet(nullptr, CPL_INIT, 0, 0);
        EXPECT_EQ(CPlApplet(nullptr, CPL_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(CPlApplet(nullptr, CPL_INQUIRE, 0, reinterpret_cast<LPARAM>(&info)), 0);
        EXPECT_EQ(CPlApplet(nullptr, CPL_NEWINQUIRE, 0, reinterpret_cast<LPARAM>(&newInfo)), 0);
        // A null structure pointer must be accepted by both inquiries and answered with 0.
        EXPECT_EQ(CPlApplet(nullptr, CPL_NEWINQUIRE, 0, 0), 0);
        EXPECT_EQ(CPlApplet(nullptr, CPL_INQUIRE, 0, 0), 0);
        EXPECT_EQ(CPlApplet(nullptr, 0x4711, 0, 0), 0);
    });
    EXPECT_EQ(init, 1);
    EXPECT_EQ(info.idIcon, 0);
    EXPECT_EQ(info.idName, 0);
    EXPECT_EQ(info.idInfo, 0);
    EXPECT_EQ(info.lData, 0u);
    // Five fields of four bytes and texts of 32, 64 and 128 bytes: 20 + 224 = 244.
    EXPECT_EQ(newInfo.dwSize, 244u);
    EXPECT_EQ(newInfo.dwFlags, 0u);
    EXPECT_EQ(newInfo.dwHelpContext, 0u);
    EXPECT_EQ(newInfo.lData, 2007u);
    EXPECT_NE(newInfo.hIcon, 0u);
    EXPECT_STREQ(newInfo.szName, "wireless USB Network");
    EXPECT_STREQ(newInfo.szInfo, "Configures your wireless USB RQ630");
    EXPECT_STREQ(newInfo.szHelpFile, "QNKIV.HLP");
}

TEST_F(AppletTest, DoubleClickOpensTheEditorOwnedByNoWindow) {
    addAdapter(0);
    run([] { CPlApplet(reinterpret_cast<HWND>(0x1234), CPL_DBLCLK, 0, 0); });
    // One logged owner means that the double click opened the dialog once.
    ASSERT_EQ(areaLog().dialogOwners.size(), 1u);
}

}  // namespace
}  // namespace applettest

namespace applettest {
namespace {

// A name of 2000 letters is cut to 512 in the text. The caption keeps its "%s", which shows that
// the argument goes into the text alone.
TEST_F(AppletTest, MessageTextsAreFormattedWithinTheirRoom) {
    const StringEntry strings[] = {{9000, "%s"}, {9001, "caption %s"}};
    const ModuleResources table{ModuleResources::kMagic, 1033, strings, 2};
    registerModuleResources(nullptr, &table);
    const std::string name(2000, 'n');
    run([&] { applet::AppletMessageBox(nullptr, 9000, nullptr, 9001, MB_OK, name.c_str()); });
    // The applet's table goes back before the ASSERT, which may return early: the test's table and
    // its strings are locals and must not stay registered.
    registerModuleResources(nullptr, &TarnetModuleResources);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, std::string(512, 'n'));
    EXPECT_EQ(boxes()[0].caption, "caption %s");
}

}  // namespace
}  // namespace applettest

namespace applettest {
namespace {

// The outer 0x100 has its adapter list built while the hook makes five more calls. They must
// neither rebuild nor free that list, because the outer call still needs it after the dialog
// closes with IDOK.
TEST_F(AppletTest, AnEntryWhileTheEditorIsOpenLeavesItsListAlone) {
    const std::string key = addAdapter(0);
    areaLog().dialogResult = IDOK;
    std::vector<int> inner;
    // The hook holds inner by reference, so it must not outlive this test; the next fixture
    // replaces the whole log.
    areaLog().duringDialog = [&] {
        // SMConfigure is called directly because the hook already runs inside run, on the
        // simulated CPU.
        inner.push_back(SMConfigure(0x100));
        inner.push_back(SMConfigure(0x600));
        inner.push_back(SMConfigure(0x0FF));
        inner.push_back(CPlApplet(nullptr, CPL_DBLCLK, 0, 0));
        const char* strings[] = {"a", "b"};
        const char* status = nullptr;
        TarnetConfigure(2, strings, &status);
        inner.push_back(std::string(status) == "STATUS_FAILED");
    };
    EXPECT_EQ(smConfigure(0x100), 0);
    // 0x600 would answer 1 for this adapter at any other time; with the dialog open it gets 0x8002
    // instead.
    EXPECT_EQ(inner, (std::vector<int>{0x8002, 0x8002, 0x8001, 0, 1}));
    // Each of the five brought the open dialog to the front.
    EXPECT_EQ(areaLog().broughtToFront, 5);
    EXPECT_EQ(areaLog().dialogOwners.size(), 1u);
    // The outer call has closed its connections, and the inner ones left none open.
    EXPECT_EQ(requests_.openConnections(), 0u);
}

}  // namespace
}  // namespace applettest

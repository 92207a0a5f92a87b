// The applet launcher against fixture applets in the system folder, its
// mailbox against an in-process fake control panel, the tray menu's
// profile list and the radio, on the simulated clock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "adapter/lib/ip_helper.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "monitor/poll.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/tests/fixture_applets.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/running_monitor.h"
#include "platform/sched/scheduler.h"
#include "platform/ui/com.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/files.h"
#include "platform/win32/folders.h"
#include "platform/win32/paths.h"
#include "platform/win32/processes.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_testing.h"
#include "platform/win32/services.h"
#include "platform/win32/time.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;
using win32::Edition;

// The profile store as the launcher resolves it in these tests. The mailbox value, the current
// profile and the profile names are all written here.
constexpr const char* kStore = "Software\\norvex wireless networking\\Driver";

// Base of all fixtures here: simulated machine, desktop and clock, with helpers to place an
// applet, send a command and read back what the applet logged.
class Launch : public testing::MonitorState {
  protected:
    void SetUp() override {
        MonitorState::SetUp();
        // A fatal assertion in the base only leaves the base's function, so it has to be checked
        // before going on.
        if (HasFatalFailure()) return;
        m.appName = "SMKIV";
        // The launcher's boxes are modal; without an automatic answer a command that shows one
        // would not return.
        answerMessageBoxesWithOk();
    }
    // The edition first, then a poll that finds a healthy adapter.
    void start(Edition edition) {
        machine.setEdition(edition);
        // Resets the monitor's state, so a test sets a driver name, card state or status flag
        // after start(), not before.
        ResetMonitorState(m);
        seam.healthyAdapter();
        onCpu([&] {
            OpenSession(m);
            PollCardStatus(m);
            CloseSession(m);
        });
    }
    void place(const char* kind, const std::string& file, Edition edition) {
        testing::placeFixtureApplet(machine, kind, file, edition);
    }
    uint32_t send(uint32_t code) {
        // A value no applet here returns, so a result that was never assigned stands out.
        uint32_t r = 0xDEAD;
        onCpu([&] { r = parts.launcher().SendAppletCommand(code); });
        return r;
    }
    // Reads and deletes the log, so each call yields only the commands since the previous one,
    // joined by blanks. Without a log the answer is empty.
    std::string calls() {
        std::ifstream in(machine.dir() / "applet.log");
        std::string all, line;
        while (std::getline(in, line)) all += (all.empty() ? "" : " ") + line;
        fs::remove(machine.dir() / "applet.log");
        return all;
    }
    // Holds every box since the test began, in order; a test with several rounds must compare only
    // the new tail.
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : desk.messageBoxes()) texts.push_back(b.text);
        return texts;
    }
    // Packs two characters into a word, low byte first, from the third word on: "QL" is stored as
    // 0x4C51.
    void setDriverName(const char* name) {
        for (size_t i = 0; i < 8; ++i) {
            const auto ch = static_cast<uint8_t>(name[i]);
            uint16_t& word = m.card.drvInfo[2 + i / 2];
            word = i % 2 ? static_cast<uint16_t>((word & 0xFF) | ch << 8)
                         : static_cast<uint16_t>((word & 0xFF00) | ch);
            // The zero is stored before the loop stops, so "" clears the first byte and the
            // launcher sees no driver name. A name of eight characters gets no terminator.
            if (!ch) break;
        }
    }
};

TEST_F(Launch, AppletNamesComeFromTheDriverOrTheTemplateBySystem) {
    struct Case {
        Edition edition;
        const char* driver;  // DRVInfo's name bytes, "" for none
        std::vector<std::string> files;
    };
    // The rows without a driver name cover the template's order on each system; the others cover
    // the replaced second letter, the seven-character stem and the byte that ends a name.
    const Case cases[] = {
        {Edition::WinXP, "", {"qnkiv48b.cpl", "qnkiv51b.cpl", "qnkiv48.cpl", "qnkiv51.cpl"}},
        {Edition::Win2000, "", {"qnkiv48b.cpl", "qnkiv51b.cpl", "qnkiv48.cpl", "qnkiv51.cpl"}},
        {Edition::Win95, "", {"qnkiv41.cpl"}},
        {Edition::NT4, "", {"qnkiv52.cpl"}},
        {Edition::Win98, "", {"qnkiv48.cpl", "qnkiv51.cpl"}},
        {Edition::WinME, "", {"qnkiv48.cpl", "qnkiv51.cpl"}},
        {Edition::WinXP, "QLKIV51B", {"QNKIV51B.CPL", "QNKIV51.CPL"}},
        {Edition::Win98, "QLKIV51\x01", {"QNKIV51.CPL"}},
        // Garbage after the name ends it; nothing past 8 bytes is read.
        {Edition::Win98, "QL.\xFFXYZW", {"QN.CPL"}},
    };
    for (const Case& c : cases) {
        start(c.edition);
        setDriverName(c.driver);
        const AppletNames names = AppletFileNames(MonitorLauncherHost(m));
        EXPECT_EQ(names.files, c.files) << c.driver;
        // The flag must be true exactly when the row supplies a name.
        EXPECT_EQ(names.fromDriver, *c.driver != 0);
    }
}

TEST_F(Launch, OnXpOnlyTheSecondFileIsThereAndIsUsed) {
    // The first candidate on this system is qnkiv48b.cpl. It is absent, so the loop has to go on
    // to the second.
    place("full", "qnkiv51b.cpl", Edition::WinXP);
    start(Edition::WinXP);
    EXPECT_EQ(send(0x301), 0u);
    // Two range queries make up the handshake, then comes the command itself.
    EXPECT_EQ(calls(), "0400 0401 0301");
    EXPECT_TRUE(desk.messageBoxes().empty());
    EXPECT_FALSE(parts.appletLauncher().busy());
}

TEST_F(Launch, FixtureAppletsGetTheirAnswersAndTheirTexts) {
    struct Case {
        const char* kind;
        uint32_t code, result;
        const char* log;
        std::vector<std::string> boxes;
    };
    // An incompatible range stops before the command. An error in the first query stops even
    // earlier and is shown for 0x600 too, because handshake errors are not quiet. The answer
    // 0xFFFFFFFB has the error bit set, yet 0x700 shows no box.
    const Case cases[] = {
        {"full", 0x600, 2, "0400 0401 0600", {}},
        {"full", 0x205, 0, "0400 0401 0205", {}},
        {"incompatible", 0x301, 0x8000, "0400 0401", {"- Incompatible"}},
        {"no_adapter", 0x301, 0x8002, "0400", {"- 8002"}},
        {"no_adapter", 0x600, 0x8002, "0400", {"- 8002"}},
        {"odd", 0x600, 250, "0400 0401 0600", {}},
        {"odd", 0x700, 0xFFFFFFFB, "0400 0401 0700", {}},
    };
    for (const Case& c : cases) {
        place(c.kind, "qnkiv48b.cpl", Edition::Win2000);
        start(Edition::Win2000);
        // Boxes pile up over the rows, so only those added after this count belong to the current
        // one.
        const size_t before = desk.messageBoxes().size();
        EXPECT_EQ(send(c.code), c.result) << c.kind << " " << c.code;
        EXPECT_EQ(calls(), c.log) << c.kind;
        const auto all = boxes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.boxes) << c.kind;
    }
}

TEST_F(Launch, TheDriversNameThatLoadsNothingSaysWhichFile) {
    start(Edition::WinXP);
    // Becomes ZNNONE1B.CPL and then ZNNONE1.CPL. Neither exists, and the message names the last
    // one tried.
    setDriverName("ZLNONE1B");
    EXPECT_EQ(send(0x301), 0x8000u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0],
              "Fehler beim \xD6"
              "ffnen des Systemsteuerungs-Applet : ZNNONE1.CPL");
    // The mask keeps only the icon bits of the style.
    EXPECT_EQ(desk.messageBoxes()[0].style & 0xF0, win32::MB_ICONSTOP);
}

TEST_F(Launch, ARefusedHandshakeSendsLaterCommandsPlainAndKeepsQueries) {
    place("refuse", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    EXPECT_EQ(send(0x600), 2u);
    // The first query is refused and the command follows at once, without the query for the top of
    // the range.
    EXPECT_EQ(calls(), "0400 0600");
    EXPECT_TRUE(parts.appletLauncher().handshakeOff());
    EXPECT_EQ(send(0x301), 0u);
    // Without a handshake an ordinary command reports 0, but a query must still hand over its
    // number, here 1.
    EXPECT_EQ(send(0x700), 1u);
    EXPECT_EQ(calls(), "0301 0700");
    EXPECT_TRUE(desk.messageBoxes().empty());
}

TEST_F(Launch, ASecondCommandDuringTheEditorIsRefusedWith1617) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    // Holds the editor's box open for three simulated seconds and answers the others at once, so
    // the first call is still inside the applet when the second arrives.
    desk.setMessageBoxResponder([](const ui::MessageBoxRecord& box) {
        return ui::Reply::press(win32::IDOK, box.text == "Profil-Editor" ? ms(3000) : 0);
    });
    uint32_t editor = 1, second = 1;
    cpu.spawn([&] { editor = parts.launcher().SendAppletCommand(0x100); }, {"ui"});
    cpu.spawn(
        [&] {
            // One second in, well within the three seconds of the open box.
            win32::Sleep(1000);
            second = parts.launcher().SendAppletCommand(0x600);
        },
        {"second"});
    cpu.runFor(ms(5000));
    EXPECT_EQ(editor, 0u);
    EXPECT_EQ(second, 0x8000u);
    // The refused command is absent from the log: it never reached the applet.
    EXPECT_EQ(calls(), "0400 0401 0100");
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0], "Profil-Editor");
    EXPECT_EQ(boxes()[1],
              "Das Dialogfeld 'Konfigurationsprofil hinzuf\xFC"
              "gen/bearbeiten' ist noch ge\xF6"
              "ffnet.");
}

TEST_F(Launch, CurrentProfileInStatesWithoutDriverReadsTheStoreWithoutLoading) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    // One of the states in which the launcher doesn't ask the applet but goes straight to the
    // stored number.
    m.card.state = 3;
    uint32_t current = 0;
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, kStore, kCurConf, 7);
    onCpu([&] { current = parts.appletLauncher().GetCurrentProfile(); });
    EXPECT_EQ(current, 7u);
    // The stored number may also be text; "12" must be read as 12.
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kStore, kCurConf, "12");
    onCpu([&] { current = parts.appletLauncher().GetCurrentProfile(); });
    EXPECT_EQ(current, 12u);
    // A working applet is in place, so an empty log shows that it was never called.
    EXPECT_EQ(calls(), "");
    int count = 0;
    onCpu([&] { count = parts.appletLauncher().GetAdapterCount(); });
    EXPECT_EQ(count, -1);
}

// The other side of the mailbox: what control.exe would do for a foreign
// applet that takes the command.
class Mailbox : public Launch {
  protected:
    std::string control;
    std::vector<std::string> commandLines;
    void SetUp() override {
        Launch::SetUp();
        // This applet loads but lacks the export, which is what sends every command here through
        // the mailbox.
        place("no_export", "qnkiv48b.cpl", Edition::Win2000);
        start(Edition::Win2000);
        // On Windows 2000 the launcher takes the control program from the system folder, so the
        // fake has to be registered under that path.
        control = win32::systemFolder(Edition::Win2000) + "\\control.exe";
    }
    // The registration is not tied to this object, while the registered function uses it, so it
    // has to be removed with it.
    ~Mailbox() override { win32::unregisterInProcessProgram(control); }
    // take: write 0xFF00 after 200 ms; finish: then 0 after 2 s more.
    void fakeControl(bool take, bool finish) {
        // The two flags are captured by copy because the function runs long after fakeControl has
        // returned.
        win32::registerInProcessProgram(control, [=, this](const win32::ProgramStart& s) {
            commandLines.push_back(s.commandLine);
            if (!take) return win32::DWORD{0};
            win32::Sleep(200);
            WriteRegDword(win32::HKEY_LOCAL_MACHINE, kStore, "Cpl_cmd", 0xFF00);
            if (!finish) return win32::DWORD{0};
            win32::Sleep(2000);
            WriteRegDword(win32::HKEY_LOCAL_MACHINE, kStore, "Cpl_cmd", 0);
            return win32::DWORD{0};
        });
    }
    uint32_t mailbox() const {
        // Differs from every value the tests expect, so a value that could not be read isn't
        // mistaken for 0.
        uint32_t v = 0x1234;
        ReadRegDword(win32::HKEY_LOCAL_MACHINE, kStore, "Cpl_cmd", v);
        return v;
    }
    uint32_t sendFor(uint32_t code, sched::Nanos time) {
        uint32_t r = 0xDEAD;
        onCpu([&] { r = parts.launcher().SendAppletCommand(code); }, time);
        return r;
    }
};

TEST_F(Mailbox, ATakenCommandEndsWhenTheValueIsBackAtZero) {
    fakeControl(true, true);
    // The fake needs 200 ms to take the command and 2 s to finish it, which fits into the five
    // seconds allowed.
    EXPECT_EQ(sendFor(0x100, ms(5000)), 0u);
    ASSERT_EQ(commandLines.size(), 1u);
    // The program and the applet are each quoted, and the applet is given by its full path.
    EXPECT_EQ(commandLines[0], "\"" + control + "\" \"" + win32::systemFolder(Edition::Win2000) +
                                   "\\qnkiv48b.cpl\"");
    EXPECT_EQ(mailbox(), 0u);
    EXPECT_TRUE(desk.messageBoxes().empty());
    EXPECT_FALSE(parts.appletLauncher().busy());
}

TEST_F(Mailbox, SilenceGives1714AfterThirtySeconds) {
    fakeControl(false, false);
    EXPECT_EQ(sendFor(0x301, ms(29000)), 0xDEADu);  // still waiting
    // The limit is 300 polls of 100 ms, so the wait ends between 29 and 32 seconds.
    cpu.runFor(ms(3000));
    // The launcher withdraws the command when it gives up, so a late applet finds nothing to do.
    EXPECT_EQ(mailbox(), 0u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0],
              "Das Systemsteuerungs-Applet arbeitet nicht ordnungsgem\xE4\xDF"
              " oder ist veraltet.");
}

TEST_F(Mailbox, AFailedWriteSaysTheAppletsErrorAndStartsNothing) {
    fakeControl(true, true);
    // With a driver name the error text is filled in; with a template name this box would be
    // empty.
    setDriverName("QLKIV48B");
    // Makes the write of the command fail while the key itself stays in place.
    ASSERT_EQ(win32::regtest::protectKey(win32::HKEY_LOCAL_MACHINE, kStore), win32::ERROR_SUCCESS);
    EXPECT_EQ(sendFor(0x301, ms(1000)), 0x8000u);
    win32::regtest::unprotectKey(win32::HKEY_LOCAL_MACHINE, kStore);
    EXPECT_TRUE(commandLines.empty());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0],
              "Fehler beim \xD6"
              "ffnen des Systemsteuerungs-Applet : QNKIV48B.CPL");
    EXPECT_EQ(desk.messageBoxes()[0].style & 0xF0, win32::MB_ICONSTOP);
    EXPECT_FALSE(parts.appletLauncher().busy());
}

TEST_F(Mailbox, AnUnfinishedCommandFailsButTheEditorGivesUpSilently) {
    fakeControl(true, false);
    uint32_t r = 0xDEAD;
    // The command is taken after 200 ms, and the second wait then lasts 30 seconds, so 40 are
    // enough.
    onCpu([&] { r = parts.launcher().SendAppletCommand(0x301); }, ms(40000));
    EXPECT_EQ(r, 0x8000u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "");  // the template's error text is empty
    // An editor command is given 300 seconds, hence the longer run; after that it counts as done.
    onCpu([&] { r = parts.launcher().SendAppletCommand(0x100); }, ms(310000));
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(boxes().size(), 1u);
    // The taken mark is cleared on the silent way out as well.
    EXPECT_EQ(mailbox(), 0u);
}

// The profile popup of menu 212 as the tray shows it.
class ProfileMenu : public Launch {
  protected:
    win32::HMENU menu = nullptr;
    win32::HMENU popup = nullptr;
    ~ProfileMenu() override {
        // Destroying the menu destroys its submenus too, so the popup must not be destroyed
        // separately.
        if (menu) win32::DestroyMenu(menu);
    }
    // Without values only the name is written to the store, which leaves a name whose profile has
    // no subkey.
    void profile(uint32_t n, const std::string& name, bool withValues = true) {
        WriteRegString(win32::HKEY_LOCAL_MACHINE, kStore, profileValueName(n), name);
        if (withValues)
            WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(n), kConfigName, name);
    }
    void build() {
        onCpu([&] {
            menu = LoadMenuRes(m, 212);
            parts.launcher().BuildProfileList(win32::GetSubMenu(menu, 0));
        });
        win32::HMENU tray = win32::GetSubMenu(menu, 0);
        for (int i = 0; i < win32::GetMenuItemCount(tray); ++i) {
            char text[64] = {};
            win32::GetMenuString(tray, i, text, sizeof text, win32::MF_BYPOSITION);
            // Found by its text, as the code under test does, so the test doesn't depend on a
            // position in the menu.
            if (std::string(text) == "Konfigurations&profil") {
                popup = win32::GetSubMenu(tray, i);
                // The grey state of the whole popup belongs to its item in the parent menu, not to
                // the popup's own items.
                popupState = win32::GetMenuState(tray, i, win32::MF_BYPOSITION);
            }
        }
        ASSERT_TRUE(popup);
    }
    struct Item {
        std::string text;
        uint32_t id;
        uint32_t state;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items() const {
        std::vector<Item> all;
        for (int i = 0; i < win32::GetMenuItemCount(popup); ++i) {
            char text[64] = {};
            win32::GetMenuString(popup, i, text, sizeof text, win32::MF_BYPOSITION);
            all.push_back({text, win32::GetMenuItemID(popup, i),
                           win32::GetMenuState(popup, i, win32::MF_BYPOSITION) &
                               (win32::MF_GRAYED | win32::MF_CHECKED | win32::MF_SEPARATOR)});
        }
        return all;
    }
    uint32_t popupState = 0;
};

constexpr uint32_t kSep = win32::MF_SEPARATOR, kGrey = win32::MF_GRAYED, kCheck = win32::MF_CHECKED;

TEST_F(ProfileMenu, ListsRealProfilesAndChecksTheCurrentOne) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);  // answers profile 2
    start(Edition::Win2000);
    profile(1, "B\xFCro");
    profile(2, "Heim");
    // Slots 3 to 7 hold no usable profile: 3 has no values, 5 is a blank, 6 is longer than the 33
    // bytes allowed and 7 is a number instead of text.
    profile(3, "Waise", false);
    profile(5, " ");
    profile(6, std::string(300, 'x'));
    WriteRegDword(win32::HKEY_LOCAL_MACHINE, kStore, "Config07", 7);
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(7), kConfigName, "Zahl");
    build();
    // Ids are 32900 plus the slot number, so slot 2 has 32902. The separator and the editor item
    // come from the menu itself.
    const std::vector<Item> want = {{"B\xFCro", 32901, 0},
                                    {"Heim", 32902, kCheck},
                                    {"", 0, kSep},
                                    {"Profil hinzuf\xFCgen/be&arbeiten", 32818, 0}};
    EXPECT_EQ(items(), want);
    EXPECT_EQ(popupState & kGrey, 0u);
}

TEST_F(ProfileMenu, AnEmptyStoreShowsTheGreyedPlaceholder) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    build();
    // The grey line, the separator and the editor item.
    ASSERT_EQ(items().size(), 3u);
    EXPECT_EQ(items()[0], (Item{"Leer", 0, kGrey}));
}

TEST_F(ProfileMenu, AnAnswerOutOfRangeChecksNothing) {
    // This applet answers 250 to the query, a number no listed profile has.
    place("odd", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    profile(2, "Heim");
    build();
    EXPECT_EQ(items()[0], (Item{"Heim", 32902, 0}));
}

TEST_F(ProfileMenu, ACurrentProfileNotListedChecksNothing) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);  // answers profile 2
    start(Edition::Win2000);
    profile(1, "B\xFCro");
    build();
    // The applet names profile 2 but only slot 1 is stored. A position of 0 would put the mark on
    // the wrong profile.
    EXPECT_EQ(parts.profiles().CurrentProfilePosition(), -1);
    EXPECT_EQ(items()[0], (Item{"B\xFCro", 32901, 0}));
}

TEST_F(ProfileMenu, WithoutStatusTheWholePopupIsGreyed) {
    place("full", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    profile(2, "Heim");
    // The list is still filled without a status; only the item that opens it turns grey.
    m.card.statusSeen = false;
    build();
    EXPECT_NE(popupState & kGrey, 0u);
}

TEST_F(ProfileMenu, OnXpOnlyTheEditorItemStays) {
    start(Edition::WinXP);
    profile(2, "Heim");
    build();
    // On XP the separator is removed together with the placeholder, and the applet is not asked
    // for a current profile.
    const std::vector<Item> want = {{"Profil hinzuf\xFCgen/be&arbeiten", 32818, 0}};
    EXPECT_EQ(items(), want);
    EXPECT_EQ(calls(), "");
}

TEST_F(Launch, TheRadioGoesToTheDriverOnXpAndToTheAppletElsewhere) {
    start(Edition::WinXP);
    // Drops whatever start() sent, so the count below covers the radio switch alone.
    seam.puts.clear();
    onCpu([&] { parts.launcher().SetRadio(false); });
    ASSERT_EQ(seam.puts.size(), 1u);
    // The record is a count of two following words, the record id and the value, 0 for off.
    EXPECT_EQ(seam.puts[0][0], 2);
    EXPECT_EQ(seam.puts[0][1], 0x0902);
    EXPECT_EQ(seam.puts[0][2], 0);
    EXPECT_EQ(seam.count("action 128"), 1u);

    place("full", "qnkiv48b.cpl", Edition::Win2000);
    start(Edition::Win2000);
    onCpu([&] {
        parts.launcher().SetRadio(true);
        parts.launcher().SetRadio(false);
    });
    // On is 0300 and off 0301. An accepted handshake is not remembered, so each command repeats
    // it.
    EXPECT_EQ(calls(), "0400 0401 0300 0400 0401 0301");
}

TEST_F(Launch, AProfileChangeClearsTheProfilesWarnings) {
    start(Edition::Win2000);
    m.card.monitorWarnings = 0xFF;
    parts.launcher().AfterProfileChange();
    // Bits 0, 1 and 3 make 0x0B, and 0xFF without them is 0xF4.
    EXPECT_EQ(m.card.monitorWarnings, 0xF4);
}

// The key in which the shortcut code looks up "StartupFolder".
constexpr const char* kMonitorKey = "Software\\norvex wireless networking\\Stelmon";

// The link read back as the shell would: target and working directory.
std::pair<std::string, std::string> readLink(const std::string& path) {
    std::pair<std::string, std::string> got;
    // The code under test closes COM after its own call, so reading the link back needs its own
    // pair.
    win32::CoInitialize(nullptr);
    win32::IShellLinkA* link = nullptr;
    win32::IPersistFile* file = nullptr;
    win32::CoCreateInstance(win32::CLSID_ShellLink, nullptr, win32::CLSCTX_INPROC_SERVER,
                            win32::IID_IShellLinkA, reinterpret_cast<void**>(&link));
    link->QueryInterface(win32::IID_IPersistFile, reinterpret_cast<void**>(&file));
    // Widens byte by byte, which is enough for the plain ASCII path used here.
    std::u16string wide(path.begin(), path.end());
    // A link that can't be loaded leaves both strings empty, and the comparison in the test then
    // fails.
    if (win32::SUCCEEDED(file->Load(wide.c_str(), win32::STGM_READ))) {
        char text[260] = {};
        link->GetPath(text, sizeof text, nullptr, 0);
        got.first = text;
        link->GetWorkingDirectory(text, sizeof text);
        got.second = text;
    }
    file->Release();
    link->Release();
    win32::CoUninitialize();
    return got;
}

TEST_F(Launch, TheStartupShortcutIsWrittenUnderTheStartupFolderOrRefused) {
    start(Edition::WinXP);
    m.programFolder = "C:\\Program Files\\Tarnet";
    int made = -1;
    onCpu([&] { made = parts.launcher().CreateStartupShortcut(); });
    EXPECT_EQ(made, 0);  // no "StartupFolder"
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "StartupFolder",
                   "C:\\" + std::string(300, 's'));
    onCpu([&] { made = parts.launcher().CreateStartupShortcut(); });
    EXPECT_EQ(made, 0);  // too long for its 259 bytes: refused, never cut

    // Third stage, after a missing and an overlong value: a usable folder, which must exist before
    // the link is saved.
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kMonitorKey, "StartupFolder", "C:\\Autostart");
    std::pair<std::string, std::string> link;
    std::string program;
    onCpu([&] {
        win32::CreateDirectory("C:\\Autostart", nullptr);
        made = parts.launcher().CreateStartupShortcut();
        // The target is the running test program, so the expected path is asked for and not
        // written out.
        program = BuildShortcutNames(MonitorLauncherHost(m)).program;
        // The file name is two texts joined by a blank; the suffix was added because the name had
        // none.
        link = readLink("C:\\Autostart\\norvex wireless networking Stelmon.lnk");
    });
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(program.empty());
    EXPECT_EQ(link.first, program);
    EXPECT_EQ(link.second, "C:\\Program Files\\Tarnet");
}

// IP Helper's answer: the interfaces in the order given, name and description.
std::vector<std::pair<std::string, std::string>> interfaces;
// Follows the two-step protocol of GetAdaptersInfo: a buffer that is too small gets the needed
// size back, and a second call with enough room is filled.
uint32_t fakeAdaptersInfo(uint8_t* buffer, uint32_t* size) {
    const uint32_t need = static_cast<uint32_t>(interfaces.size() * iphelper::kAdapterInfoSize);
    if (interfaces.empty()) return 232;  // ERROR_NO_DATA
    if (*size < need) {
        *size = need;
        return 111;  // ERROR_BUFFER_OVERFLOW
    }
    std::fill(buffer, buffer + need, 0);
    for (size_t i = 0; i < interfaces.size(); ++i) {
        uint8_t* r = buffer + i * iphelper::kAdapterInfoSize;
        // The link to the next record is its offset from the start of the buffer. The last record
        // keeps the 0 from the fill, which ends the list.
        if (i + 1 < interfaces.size()) {
            const uint32_t next = static_cast<uint32_t>((i + 1) * iphelper::kAdapterInfoSize);
            std::memcpy(r + iphelper::adapter_info::Next, &next, 4);
        }
        std::memcpy(r + iphelper::adapter_info::AdapterName, interfaces[i].first.c_str(),
                    interfaces[i].first.size());
        std::memcpy(r + iphelper::adapter_info::Description, interfaces[i].second.c_str(),
                    interfaces[i].second.size());
    }
    return 0;
}
uint32_t fakeNone(uint8_t*, uint32_t*) {
    return 232;
}
uint32_t fakeIndex(const uint8_t*) {
    return 0;
}

TEST_F(Launch, TheWirelessPageOpensOnTheInterfaceOfOurFamily) {
    static const iphelper::testing::Entries entries{fakeAdaptersInfo, fakeNone, fakeIndex,
                                                    fakeIndex};
    // Replaces the entry points for the whole process, so the test has to put the real ones back
    // at its end.
    iphelper::testing::useEntries(&entries);
    start(Edition::WinXP);
    // The shell's own answer depends on an installed adapter's GUID.
    desk.setShellExecuteResult(42);
    struct Case {
        std::vector<std::pair<std::string, std::string>> interfaces;
        int result;
        const char* file;  // the page's path, "" for none
    };
    const std::string folder =
        "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}\\::{"
        "7007ACC7-3202-11D1-AAD2-00805FC1270E}\\::";
    // The rows check that a foreign interface is skipped, that upper and lower case don't matter,
    // and that a matching interface with an empty name ends the search instead of moving on to the
    // next.
    const Case cases[] = {
        {{{"{WIRED}", "Realtek Ethernet"}, {"{RQ}", "Norvex Wireless USB RQ630"}}, 1, "{RQ}"},
        {{{"{B}", "Brenlow RQ630 USB Adapter"}}, 1, "{B}"},
        {{{"{WIRED}", "Realtek Ethernet"}}, 0, ""},
        {{{"", "norvex wireless"}, {"{RQ}", "norvex wireless"}}, 0, ""},
        {{}, 0, ""},
    };
    for (const Case& c : cases) {
        interfaces = c.interfaces;
        const size_t before = desk.shellCalls().size();
        int r = -1;
        onCpu([&] { r = parts.launcher().OpenWirelessProperties(); });
        EXPECT_EQ(r, c.result) << c.file;
        if (*c.file) {
            ASSERT_EQ(desk.shellCalls().size(), before + 1);
            EXPECT_EQ(desk.shellCalls().back().verb, "wzcproperties");
            EXPECT_EQ(desk.shellCalls().back().file, folder + c.file);
        } else {
            // Without a usable interface the shell must not be called at all.
            EXPECT_EQ(desk.shellCalls().size(), before);
        }
    }
    // ShellExecute reports success only with values above 32, so 31 is a failure although the
    // interface matches.
    desk.setShellExecuteResult(31);
    interfaces = {{"{RQ}", "norvex wireless USB RQ630"}};
    int r = -1;
    onCpu([&] { r = parts.launcher().OpenWirelessProperties(); });
    EXPECT_EQ(r, 0);
    iphelper::testing::useEntries(nullptr);
}

TEST_F(Launch, ZeroConfigStopsAndStartsTheMachinesServiceOnlyOnXp) {
    start(Edition::WinXP);
    win32::services::installServices();
    win32::services::startAutomaticServices();
    // The operation, the state it must report and the time to let a pending change finish.
    struct Step {
        int op, state;
        sched::Nanos then;
    };
    // A stop reports the pending state; the start answers running.
    const Step steps[] = {{1, 4, 0}, {3, 3, ms(600)}, {1, 1, 0}, {2, 4, ms(600)}, {1, 4, 0}};
    for (const Step& s : steps) {
        int state = -1;
        onCpu([&] { state = parts.launcher().ZeroConfigService(s.op); }, ms(1));
        EXPECT_EQ(state, s.state) << s.op;
        cpu.runFor(s.then);
    }
    win32::services::testing::failNextStart("WZCSVC");
    int state = -1;
    onCpu([&] {
        parts.launcher().ZeroConfigService(3);
        // Lets the stop finish first, so the start that follows is the one set up to fail.
        win32::Sleep(600);
        state = parts.launcher().ZeroConfigService(2);
    });
    EXPECT_EQ(state, 0);
    win32::services::testing::clear();
    start(Edition::Win2000);
    onCpu([&] { state = parts.launcher().ZeroConfigService(1); });
    EXPECT_EQ(state, 0);
}

// Writes each request down and returns a fixed state. The log belongs to the test and must be set
// before the first call.
class ScriptedServices : public ServiceControl {
  public:
    std::vector<std::string>* log;
    int answer = 4;
    int run(const char* database, const char* service, int op) override {
        log->push_back(std::string(database) + " " + service + " " + std::to_string(op));
        return answer;
    }
};

TEST_F(Launch, ZeroConfigGoesToTheServiceByNameAndOnlyForItsThreeOps) {
    std::vector<std::string> log;
    auto scm = std::make_unique<ScriptedServices>();
    scm->log = &log;
    // Taken before the move, this reference stays valid because the object itself is only handed
    // over, not copied.
    ScriptedServices& s = *scm;
    parts.setServiceControl(std::move(scm));
    EXPECT_EQ(parts.launcher().ZeroConfigService(1), 4);
    EXPECT_TRUE(ZeroConfigRunning(s));
    s.answer = 0;
    EXPECT_EQ(parts.launcher().ZeroConfigService(3), 0);
    // An unknown operation is turned away before it reaches the manager.
    EXPECT_EQ(parts.launcher().ZeroConfigService(7), 0);
    // Four calls leave three entries: the second comes from ZeroConfigRunning, which is a query,
    // and operation 7 leaves none.
    const std::vector<std::string> want = {"ServicesActive WZCSVC 1", "ServicesActive WZCSVC 1",
                                           "ServicesActive WZCSVC 3"};
    EXPECT_EQ(log, want);
}

}  // namespace
}  // namespace monitor

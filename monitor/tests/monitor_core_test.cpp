// The monitor's core against a scripted seam on the simulated clock: the
// session's opens and closes, the request mapper, the poll's states and
// texts, the display helpers, and the program's start and second start.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "adapter/lib/os_type.h"
#include "adapter/shared/record_reads.h"
#include "monitor/app.h"
#include "monitor/display.h"
#include "monitor/poll.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/tests/fake_seam.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/program_folder.h"
#include "platform/sched/scheduler.h"
#include "platform/tests/temp_machine.h"
#include "platform/ui/desktop.h"
#include "platform/ui/gdi.h"
#include "platform/ui/shell.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

using sched::ms;
using testing::FakeSeam;

using testing::BinFolder;

// Runs the monitor's session, request, poll and display functions against a FakeSeam that answers
// from prepared records and logs the calls made to it. A test sets the answers first, then runs
// the code as a task on the simulated clock through onCpu or poll, and afterwards compares the
// card's states and texts and the seam's log. The resource library has to be loaded before a text
// can be looked up and is freed again when the test ends. Where a test needs another Windows
// edition or a card with no past, it builds a Monitor of its own beside m.
class Core : public ::testing::Test, private BinFolder {
  protected:
    win32::testing::TempMachine machine;
    sched::Scheduler cpu;
    ui::Desktop desk;
    FakeSeam seam;
    testing::InertAreas later;
    // Members are built in the order written and destroyed in reverse, so seam and later exist
    // before m is given them and outlive it. Keep m below both.
    Monitor m{seam, later};

    void SetUp() override {
        // An ASSERT here keeps the test body from running at all without the library, instead of
        // letting each text comparison fail by itself.
        ASSERT_TRUE(LoadResourceLibrary(m, testing::kResourceLibrary));
        ResetMonitorState(m);
    }
    // The desktop goes down and the clock runs once more in the destructor's body, because the
    // members are destroyed only after it. Tasks that still have something to finish then find
    // seam, later and m alive, and the library is freed last, when nothing on the clock needs its
    // texts.
    ~Core() override {
        desk.shutdown();
        cpu.runFor(ms(1));
        FreeResourceLibrary(m);
    }
    // Spawns the body as a task and moves the clock on by two simulated seconds, whether or not
    // the body needs them. The bodies capture locals of the test by reference, so one that took
    // longer than this would still be running when those locals are read or gone. Measure times
    // inside the body, not around this call.
    void onCpu(std::function<void()> body) {
        cpu.spawn(std::move(body), {"ui"});
        cpu.runFor(ms(2000));
    }
    // One whole cycle as the program does it at a tick: open, poll, close. Each call also advances
    // the clock by onCpu's two seconds.
    void poll() {
        onCpu([&] {
            OpenSession(m);
            PollCardStatus(m);
            CloseSession(m);
        });
    }
};

// On XP two polls give two connects and two disconnects. On Windows ME the same two polls give a
// single connectTest, while the global connect and disconnect come once a poll and globalClose
// does not come at all.
TEST_F(Core, XpOpensAndClosesTheDeviceAtEveryPollMeOnlyAttaches) {
    seam.healthyAdapter();
    poll();
    poll();
    EXPECT_EQ(seam.count("connect kiv"), 2u);
    EXPECT_EQ(seam.count("disconnect"), 2u);
    EXPECT_EQ(m.card.state, 31);

    // The edition is changed before onMe is built, so that no part of the second monitor's life
    // falls under XP. It gets its own seam, which keeps the calls of the two editions in separate
    // logs.
    machine.setEdition(win32::Edition::WinME);
    FakeSeam me;
    me.healthyAdapter();
    testing::InertAreas l;
    Monitor onMe(me, l);
    LoadResourceLibrary(onMe, testing::kResourceLibrary);
    ResetMonitorState(onMe);
    onCpu([&] {
        for (int i = 0; i < 2; ++i) {
            OpenSession(onMe);
            PollCardStatus(onMe);
            CloseSession(onMe);
        }
    });
    EXPECT_EQ(me.count("connectTest kiv"), 1u);
    EXPECT_EQ(me.count("globalConnect"), 2u);
    EXPECT_EQ(me.count("globalDisconnect"), 2u);
    EXPECT_EQ(me.count("globalClose"), 0u);
    // The fixture's destructor frees only m's library, so a monitor made in a test has to free its
    // own.
    FreeResourceLibrary(onMe);
}

// MapRequestResult hands the result back unchanged and leaves its effect in the card and the
// session. Result 0x23, for instance, returns 0x23, sets state 21 and the text \"PCI-Fehler:23\",
// with the code written in hex, and takes the session off level 2.
TEST_F(Core, ResultsBecomeStatesAndCloseWhereTheTableSays) {
    struct Case {
        uint32_t result;
        int state;
        const char* detail;
        bool staysOpen;
    };
    // The texts are in the Windows code page, so an umlaut is one byte written as a hex escape.
    // Such an escape takes in every hex digit that follows: without the split, the b and e of
    // \"berschreitung\" would become part of \\xFC.
    const Case cases[] = {
        {4, 21,
         "Zeit\xFC"
         "berschreitung",
         true},
        {70, 21, "IFB", false},
        {68, 1,
         "Der Treiber f\xFC"
         "r die Funknetzwerkkarte wird bereits von einem anderen Utility verwendet.",
         true},
        {0x23, 21, "PCI-Fehler:23", false},
        {99, 21, "Unbekannt", false},
    };
    for (const Case& c : cases) {
        onCpu([&] {
            // Set anew for each case, since a result that closes the session would otherwise leave
            // the next case starting from a closed one.
            m.session.sessionLevel = 2;
            EXPECT_EQ(MapRequestResult(m, c.result, "x"), c.result);
        });
        EXPECT_EQ(m.card.state, c.state) << c.result;
        EXPECT_EQ(m.card.detailText, c.detail) << c.result;
        EXPECT_EQ(m.session.sessionLevel == 2, c.staysOpen) << c.result;
    }
}

// The prepared record has 16 words, 32 bytes, and claims a length of 200. The answer 8 from the
// seam comes back from GetInfo as 0, yet the record's number is left in the detail text as a trace
// of it.
TEST_F(Core, GetInfoRefusesBadSizesCutsTheLengthAndNamesAShortAnswer) {
    seam.healthyAdapter();
    seam.records[0x0825] = {200, 0x0825, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    seam.getResults[0x0825] = 8;
    std::array<uint16_t, 16> buffer{};
    onCpu([&] {
        EXPECT_EQ(GetInfo(m, 0x0825, buffer, 32), 66u);  // closed: nothing changes
        OpenSession(m);
        // Sizes are in bytes: 2 is too small, 31 is odd, 3006 is too large, and 34 is even but two
        // more than the 16-word buffer holds. The check after the loop shows that none of them
        // reached the driver; the log writes record numbers in decimal, so 0x0825 appears as 2085.
        for (size_t bad : {size_t{2}, size_t{31}, size_t{3006}, size_t{34}})
            EXPECT_EQ(GetInfo(m, 0x0825, buffer, bad), 255u) << bad;
        EXPECT_EQ(seam.count("get 2085"), 0u);
        EXPECT_EQ(GetInfo(m, 0x0825, buffer), 0u);
        CloseSession(m);
    });
    // The length word does not count itself, so 16 words asked for leave 15.
    EXPECT_EQ(buffer[0], 15);  // the driver's 200 cut to what was asked
    EXPECT_EQ(buffer[2], 1);
    EXPECT_EQ(m.card.detailText, "GetInfo 0825");
}

// The test asks only for action 11. The action 12 found in the log therefore comes from
// CloseSession, which has to send it while the device is still connected.
TEST_F(Core, BlockIsLiftedBeforeTheCloseAndBusyRetriesEndAfterHalfASecond) {
    onCpu([&] {
        OpenSession(m);
        Action(m, 11);
        CloseSession(m);
    });
    const auto unblock = std::find(seam.calls.begin(), seam.calls.end(), "action 12");
    const auto close = std::find(seam.calls.begin(), seam.calls.end(), "disconnect");
    ASSERT_NE(unblock, seam.calls.end());
    EXPECT_LT(unblock, close);

    seam.actionResult = 64;
    sched::Nanos took = 0;
    onCpu([&] {
        OpenSession(m);
        // The time is taken inside the task because onCpu always adds two seconds. With the seam
        // answering 64 throughout, Action keeps trying for 500 simulated milliseconds, then
        // returns the 64; the upper limit of 520 leaves room for one last wait.
        const sched::Nanos t0 = cpu.now();
        EXPECT_EQ(Action(m, 4), 64u);
        took = cpu.now() - t0;
        CloseSession(m);
    });
    EXPECT_GE(took, ms(500));
    EXPECT_LT(took, ms(520));
    EXPECT_EQ(m.card.detailText, "PIF-Konflikt");
}

// Every poll tries the connect once more and gives up at the 68, so two polls leave two connects
// and no record read.
TEST_F(Core, DriverInUseShowsStateOneAndIsNeverForced) {
    seam.connectResult = 68;
    poll();
    poll();
    EXPECT_EQ(m.card.state, 1);
    EXPECT_EQ(m.card.trayKind, 1);
    EXPECT_EQ(seam.count("connect kiv"), 2u);
    EXPECT_EQ(seam.count("get 2085"), 0u);
}

// The first word counts those after it, 6 for a record of seven. With 7 to 7 in the last two words
// the ranges meet and the answer is 1; with 8 to 9 it is 3; a different word 4 gives 2, whatever
// the range says.
TEST_F(Core, CompatibilityAndItsReport) {
    SupplierRange sup{6, 0x827, 0, 5, 51, 7, 7};
    EXPECT_EQ(CheckCompatibility(sup, m.own.driver), 1);
    sup[5] = 8;
    sup[6] = 9;
    EXPECT_EQ(CheckCompatibility(sup, m.own.driver), 3);
    sup[4] = 99;
    EXPECT_EQ(CheckCompatibility(sup, m.own.driver), 2);
    // Taken at its word, 0xFFFF would send the search through 65535 words of a much smaller array.
    // The result stays 2 because sup still carries the 99.
    ActorRange huge = m.own.driver;
    huge[0] = 0xFFFF;  // a length word past the record is bounded
    EXPECT_EQ(CheckCompatibility(sup, huge), 2);

    seam.healthyAdapter();
    // These are words 2 to 6 of the record, the same 8 to 9 that gave 3 above, now travelling
    // through a whole poll to end as state 2.
    seam.setWords(0x0827, {0, 5, 51, 8, 9});
    poll();
    EXPECT_EQ(m.card.state, 2);
    EXPECT_NE(
        m.card.detailText.find("Treiber - Utility Nicht kompatibel\r\nTreiber neuer alsUtility"),
        std::string::npos)
        << m.card.detailText;
}

// The text follows the latest reading, while a fall in the state waits for a second poll that
// confirms it: after the drop to 16 the text says \"Gut\" at once and the state goes 31, 31, 30. A
// fresh monitor has nothing to hold on to, so its first poll takes the state directly.
TEST_F(Core, QualityDropsShowAtTheSecondPollTheTipTextAtOnce) {
    seam.healthyAdapter();
    poll();
    EXPECT_EQ(m.card.state, 31);
    seam.setWords(0xFD43, {16, 100, 45});
    poll();
    EXPECT_EQ(m.card.state, 31);
    EXPECT_EQ(m.card.qualityText, "Gut");
    poll();
    EXPECT_EQ(m.card.state, 30);

    struct Case {
        uint16_t q, noise;
        const char* text;
    };
    // One poll is enough for each case because only the text is checked. At quality 5 the third
    // word picks the reason: 59 still means a weak signal, 60 means interference.
    for (const Case& c :
         {Case{1, 50, "Schlecht"}, Case{5, 59, "Noch akzeptabel (Schwaches Signal)"},
          Case{5, 60, "Noch akzeptabel (St\xF6rung)"}}) {
        seam.setWords(0xFD43, {c.q, 100, c.noise});
        poll();
        EXPECT_EQ(m.card.qualityText, c.text);
    }
}

TEST_F(Core, PollEdgeCases) {
    seam.healthyAdapter();
    seam.setWords(0xFD44, {6});
    poll();
    EXPECT_EQ(m.card.rateText, "5.5");

    // Word 10 holds the driver's flags. With 0xE000 the bit 0x2000 is set, but the ranges given
    // here all match, so state 6 comes without a component to blame and the detail is
    // \"Unbekannt\".
    std::vector<uint16_t> info(14, 0);
    info[10] = 0xE000;
    seam.setWords(0x0825, info);
    seam.setWords(0x0826, {50, 1, 7, 65});  // not the USB driver: no board checks
    seam.setWords(0x0828, {1, 0, 2, 1, 1});
    seam.setWords(0x082A, {1, 0, 1, 1, 1});
    poll();
    EXPECT_EQ(m.card.state, 6);
    EXPECT_EQ(m.card.detailText, "Unbekannt");

    // Without the bit 0x2000 the poll gets past the firmware checks and on to the port status,
    // where 2 means state 27.
    info[10] = 0xC000;
    seam.setWords(0x0825, info);
    seam.setWords(0xFD40, {2});
    seam.records[0xFC02] = {18,     0xFC02, 21,     0x6F6E, 0x2D6E, 0x7073, 0x6365,
                            0x6669, 0x6569, 0x2064, 0x5353, 0x4449, 0x2120, 0x0021};
    poll();
    EXPECT_EQ(m.card.state, 27);
    // Whatever name the records carry here, the card has to show this word in its place.
    EXPECT_EQ(m.card.desiredName, "network");

    // Garbage strings: a count beyond 32, an unprintable byte.
    seam.records[0xFD41] = {0xFFFF, 0xFD41, 200, 0x4141};
    // Starts out filled, so that the empty string at the end proves the text was cleared and not
    // merely left alone. The count of 200 is refused although the call itself returns 1.
    std::string text = "old";
    onCpu([&] {
        OpenSession(m);
        EXPECT_EQ(ReadStringRecord(m, 0xFD41, text), 1);
        CloseSession(m);
    });
    EXPECT_EQ(text, "");
}

// A failed read must not count as done. The first poll leaves the stored serial empty and does not
// reach state 31; once the error is gone the next poll reads the profile again and fills in both
// the kind and the serial.
TEST_F(Core, AFailedCardProfileStopsThePollAndIsReadAgain) {
    seam.healthyAdapter();
    seam.getResults[0xFD14] = 4;
    poll();
    EXPECT_TRUE(m.card.storedSerial.empty());
    EXPECT_NE(m.card.state, 31);
    seam.getResults.erase(0xFD14);
    poll();
    EXPECT_EQ(m.card.state, 31);
    EXPECT_EQ(m.card.cardKindText, "norvex RQ630 USB");
    EXPECT_EQ(m.card.storedSerial, m.card.nicSerial);
}

// Every state of the card as the user meets it: the tray icon's kind, the
// tip (short text), the status text (long text) and its detail, each from
// the adapter's answers that lead there.
TEST_F(Core, EveryCardStateGivesItsIconTipAndStatusText) {
    using Setup = std::function<void(FakeSeam&)>;
    // DRVInfo with these driver flags and driver error.
    const auto flags = [](uint16_t word, uint16_t error = 0) {
        // The setup runs long after this lambda has returned, so it keeps copies of word and
        // error. In the rows below 0xC000 lets the poll go on, losing either of its two bits gives
        // state 24, and the further bits 0x2000, 0x1000 and 0x200 lead to states 6, 8 and 23.
        return [word, error](FakeSeam& s) {
            std::vector<uint16_t> info(14, 0);
            info[6] = error;
            info[10] = word;
            s.setWords(rid::DRVInfo, info);
        };
    };
    // Order matters: b runs last, so where both set the same record b's words stand. The rows use
    // this to spoil a single range of usbChecked.
    const auto both = [](Setup a, Setup b) {
        return [a, b](FakeSeam& s) {
            a(s);
            b(s);
        };
    };
    const auto words = [](uint16_t rid, std::vector<uint16_t> data) {
        return [rid, data](FakeSeam& s) { s.setWords(rid, data); };
    };
    // Sets the flag 0x2000 and gives every range a matching partner. On its own it ends in state
    // 6; a row that spoils one range must end in the state of that range instead, so those checks
    // have to come before the fallback to 6.
    const Setup usbChecked = both(flags(0xE000), [](FakeSeam& s) {
        s.setWords(rid::DRVActRangesPRI, {1, 0, 2, 1, 1});
        s.setWords(rid::DRVActRangesHSI, {1, 0, 1, 1, 1});
        s.setWords(rid::USBBoardSupRange, {0, 60, 1, 1, 1});
        s.setWords(rid::DRVActRangesUSBBoard, {1, 0, 1, 1, 1});
        s.setWords(rid::USBLoaderSupRange, {0, 61, 1, 1, 1});
        s.setWords(rid::DRVActRangesUSBLoader, {1, 0, 1, 1, 1});
        s.setWords(rid::USBLoaderActRanges, {1, 0, 1, 1, 1});
    });
    // Only word 1 and word 10 of the block are filled; the second shows up in hex in the detail,
    // 0x5A as \"PCI-Fehler:5A\".
    const auto fault = [](FakeSeam& s) {
        std::vector<uint16_t> block(106, 0);
        block[1] = 1;
        block[10] = 0x5A;
        s.setWords(rid::HWStatus, block);
    };
    const auto quality = [](uint16_t q) {
        return [q](FakeSeam& s) { s.setWords(rid::CommunicationsQuality, {q, 100, 45}); };
    };
    struct Row {
        const char* name;
        Setup setup;
        int state, trayKind;
        unsigned longId, shortId;
        std::string detail;         // "" when not checked
        std::string longTail = {};  // text the status text must hold beyond its string
    };
    // Each setup changes a healthy adapter, so a row lists only what is wrong with it. Empty words
    // stand for a record with no content. Driver error 4 has a text of its own, while 0x1F has
    // none and appears as four hex digits, \"001F\".
    const Row rows[] = {
        {"no driver", [](FakeSeam& s) { s.connectResult = 66; }, 0, 1, 2095, 2096,
         "Es wurde kein Treiber f\xFCr eine Funknetzwerkkarte gefunden."},
        {"driver in use", [](FakeSeam& s) { s.connectResult = 68; }, 1, 1, 2065, 2066,
         "Der Treiber f\xFCr die Funknetzwerkkarte wird bereits von einem anderen Utility "
         "verwendet."},
        {"driver too new", words(rid::DRVSupRange, {0, 5, 51, 8, 9}), 2, 1, 2015, 2016,
         "Treiber - Utility Nicht kompatibel\r\nTreiber neuer alsUtility",
         "\r\n" + ComponentName(51) + " - Variante 1,  Version 7.64"},
        {"no adapter", [](FakeSeam& s) { s.connectResult = 5; }, 3, 0, 2060, 2061, ""},
        {"no primary firmware", words(rid::PRIIdentity, {}), 4, 0, 2000, 2202, ""},
        {"hardware interface", both(usbChecked, words(rid::DRVActRangesHSI, {1, 0, 1, 9, 9})), 5, 0,
         2020, 2021, "Hardware - Treiber Nicht kompatibel\r\nTreiber neuer alsHardware"},
        {"primary firmware", both(usbChecked, words(rid::DRVActRangesPRI, {1, 0, 2, 9, 9})), 6, 0,
         2020, 2021,
         "Prim\xE4rfirmware - Treiber Nicht kompatibel\r\nTreiber neuer alsPrim\xE4rfirmware"},
        {"primary flagged, both pass", usbChecked, 6, 0, 2020, 2021, "Unbekannt"},
        {"no station firmware", words(rid::STAIdentity, {}), 7, 0, 2005, 2202, ""},
        {"station flagged", both(flags(0xD000), words(rid::DRVActRangesSTA, {1, 0, 1, 8, 8})), 8, 0,
         2020, 2021, "Unbekannt"},
        {"no converter board", words(rid::USBBoardIdentity, {}), 9, 1, 2108, 2109,
         "USB-Converter-Board - Treiber Nicht kompatibel\r\nHardware mit altem Release gefunden"},
        {"no bootloader", words(rid::USBLoaderIdentity, {}), 10, 1, 2110, 2111,
         "USB-Bootloader - Treiber Nicht kompatibel\r\nHardware mit altem Release gefunden"},
        {"converter board range",
         both(usbChecked, words(rid::DRVActRangesUSBBoard, {1, 0, 1, 9, 9})), 9, 0, 2108, 2109, ""},
        {"bootloader range", both(usbChecked, words(rid::DRVActRangesUSBLoader, {1, 0, 1, 9, 9})),
         10, 0, 2110, 2111, ""},
        {"board against bootloader",
         both(usbChecked, words(rid::USBLoaderActRanges, {1, 0, 1, 9, 9})), 11, 0, 2112, 2113, ""},
        {"monitor and primary firmware", words(rid::PRISupRange, {0, 3, 2, 5, 5}), 12, 1, 2025,
         2026, ""},
        {"monitor and station firmware", words(rid::STASupRange, {0, 4, 1, 9, 9}), 13, 1, 2025,
         2026, ""},
        {"no encryption", words(rid::Warning, {0x4, 0}), 14, 0, 2035, 2036, ""},
        {"not configured", words(rid::Warning, {0, 0x2}), 15, 0, 2040, 2041, ""},
        {"new adapter", words(rid::Warning, {0, 0x4}), 16, 0, 2045, 2046, ""},
        {"access point firmware", words(rid::Warning, {0, 0x8}), 17, 0, 2050, 2051, ""},
        {"channels", words(rid::Warning, {0, 0x10}), 18, 0, 2055, 2056, ""},
        {"port disabled", words(rid::PortStatus, {1}), 19, 0, 2010, 2011, "PORT deaktiviert"},
        {"WDS", words(rid::PortStatus, {6}), 20, 0, 2010, 2011, "Karte f\xFCr WDS konfiguriert"},
        {"hardware fault", fault, 21, 0, 2201, 2202, "PCI-Fehler:5A"},
        {"request failure", [](FakeSeam& s) { s.getResults[rid::CurrentChannel] = 4; }, 21, 0, 2201,
         2202,
         "Zeit\xFC"
         "berschreitung"},
        {"driver error IO base", flags(0xC000, 4), 22, 0, 2105, 2106,
         "Treiberfehler:IOBase-Adresse"},
        {"driver error code", flags(0xC000, 0x1F), 22, 0, 2105, 2106, "Treiberfehler:001F"},
        {"access point mode", both(flags(0xC200), words(rid::OwnSSID, {4, 0x6E6F, 0x7765})), 23, 3,
         2100, 2101, ""},
        {"adapter absent", flags(0x4000), 24, 1, 2030, 2031, ""},
        {"radio off", flags(0x8000), 24, 1, 2030, 2031, ""},
        {"adapter disabled", words(rid::Warning, {0, 0x20}), 24, 1, 2030, 2031, ""},
        {"peer to peer", words(rid::PortStatus, {3}), 26, 2, 2085, 2086, ""},
        {"searching", words(rid::PortStatus, {2}), 27, 4, 2070, 2071, ""},
        {"out of range", words(rid::PortStatus, {5}), 27, 5, 2075, 2076, ""},
        {"poor", quality(1), 28, 6, 2080, 2081, ""},
        {"acceptable", quality(5), 29, 7, 2080, 2081, ""},
        {"good", quality(16), 30, 8, 2080, 2081, ""},
        {"excellent", quality(30), 31, 9, 2080, 2081, ""},
    };
    for (const Row& row : rows) {
        // A new seam and a new monitor for each row keep earlier rows out of the result; with a
        // shared card, the quality rows would be held back by the state before them.
        FakeSeam s;
        s.healthyAdapter();
        row.setup(s);
        testing::InertAreas l;
        Monitor one(s, l);
        ASSERT_TRUE(LoadResourceLibrary(one, testing::kResourceLibrary));
        ResetMonitorState(one);
        onCpu([&] {
            OpenSession(one);
            PollCardStatus(one);
            CloseSession(one);
        });
        const CardStatus& c = one.card;
        EXPECT_EQ(c.state, row.state) << row.name;
        EXPECT_EQ(c.trayKind, row.trayKind) << row.name;
        EXPECT_EQ(c.shortText, LoadText(one, row.shortId)) << row.name;
        // Compared only as far as the resource string reaches, because the status text may go on
        // after it. LoadText needs the library, so it is freed after the last check.
        EXPECT_EQ(c.longText.substr(0, LoadText(one, row.longId).size()), LoadText(one, row.longId))
            << row.name;
        if (!row.detail.empty()) {
            EXPECT_EQ(c.detailText.substr(0, row.detail.size()), row.detail)
                << row.name << ": " << c.detailText;
        }
        if (!row.longTail.empty()) {
            EXPECT_NE(c.longText.find(row.longTail), std::string::npos)
                << row.name << ": " << c.longText;
        }
        FreeResourceLibrary(one);
    }
}

TEST(Display, LevelsClassesNamesAndTemplates) {
    // Between the limits the level is the raw value less 149: 48 gives -101 and 138 gives -11.
    // Below and above, it stays at -102 and -10.
    for (auto [raw, dbm] :
         {std::pair{0, -102}, {47, -102}, {48, -101}, {138, -11}, {139, -10}, {255, -10}})
        EXPECT_EQ(RawToDbm(raw), dbm) << raw;
    // The bar starts at raw 47, so 102 gives 102 - 47 = 55, which is also its upper limit.
    EXPECT_EQ(RawToBar(47), 0);
    EXPECT_EQ(RawToBar(102), 55);
    EXPECT_EQ(RawToBar(200), 55);
    EXPECT_EQ(ClampSnr(300), 44);
    DisplayThresholds t;
    // A value has to lie above a threshold to earn the better class: with 15 and 25, 26 is class 1
    // but 25 is class 2, and 16 is class 2 but 15 is class 3.
    SetClassThresholds(t, 15, 25);
    for (auto [v, c] : {std::pair{26, 1}, {25, 2}, {16, 2}, {15, 3}, {2, 3}, {1, 4}})
        EXPECT_EQ(ClassifyLevel(t, v), c) << v;
    EXPECT_EQ(ComponentName(52), "USB-Treiber");
    // Every component a machine reports has a name of its own.
    std::set<std::string> names;
    for (unsigned id : {21u, 25u, 26u, 30u, 31u, 51u, 69u}) {
        EXPECT_NE(ComponentName(id), "Unbekannt") << id;
        names.insert(ComponentName(id));
    }
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(ComponentName(0), "Unbekannt");
    EXPECT_EQ(ComponentName(96), "-");
    // The words after the length and the number are padded to 3, 2, 2 and 3 digits: 021, 01, 07
    // and 064. An empty record gives an empty code.
    EXPECT_EQ(IdentityCode({5, 0, 21, 1, 7, 64}), "02101-07064");
    EXPECT_EQ(IdentityCode({}), "");

    std::string s = "Netz %N und %N";
    // Inserted text must not be searched again, or a value containing its own placeholder would
    // never come to an end.
    ReplaceInBuffer(s, 400, "%N", "%N%N");  // a value holding the placeholder
    EXPECT_EQ(s, "Netz %N%N und %N%N");
    s = "abcdef%Q";
    // The limit of 8 includes the closing zero. The full result \"abcdefxyz\" has nine characters,
    // so seven of them are kept.
    ReplaceInBuffer(s, 8, "%Q", "xyz");
    EXPECT_EQ(s, "abcdefx");
}

TEST_F(Core, LevelBarWithoutAScalePaintsWhiteAndCardKindsKeepTheirBounds) {
    win32::COLORREF left = 0, right = 0, mark = 0;
    onCpu([&] {
        win32::HWND bar =
            win32::CreateWindowEx(0, win32::WC_STATIC, "", win32::WS_POPUP | win32::WS_VISIBLE, 0,
                                  0, 100, 30, nullptr, nullptr, nullptr, nullptr);
        // A scale of 0 must not be divided by; the bar is left white even with a level of 40.
        DrawLevelBar(m.display, bar, 40, 0, 1, 1);
        win32::HDC dc = win32::GetDC(bar);
        left = win32::GetPixel(dc, 1, 1);
        DrawLevelBar(m.display, bar, 0, 50, 1, 1);
        right = win32::GetPixel(dc, 90, 5);
        // On a bar 100 pixels wide with a scale of 50, the threshold 15 falls at 100 * 15 / 50 - 1
        // = 29; y = 29 is the bottom row of the 30.
        mark = win32::GetPixel(dc, 100 * 15 / 50 - 1, 29);
        win32::ReleaseDC(bar, dc);
    });
    EXPECT_EQ(left, win32::RGB(255, 255, 255));
    EXPECT_EQ(right, win32::RGB(255, 255, 255));
    EXPECT_EQ(mark, win32::RGB(0, 0, 0));
    // The high byte chooses the vendor and the low byte the card type. A vendor number equal to
    // kVendorNames has no name to show, so the type stands alone.
    EXPECT_EQ(CardKindText(m, kVendorNames << 8 | 5), "RQ630 USB");
    EXPECT_EQ(CardKindText(m, 1 << 8 | 5), "norvex RQ630 USB");
}

}  // namespace
}  // namespace monitor

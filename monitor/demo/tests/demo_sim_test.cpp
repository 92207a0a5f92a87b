// The demo simulator alone, on a clock the test moves: its file, its
// schedule, its injected errors, its queue and its remote stations.
#include "monitor/demo/demo_sim.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "adapter/shared/identifiers.h"
#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "platform/tests/temp_machine.h"

namespace monitor::demo {
namespace {

namespace fs = std::filesystem;

// Channel 3, no drop period, signal and noise ranges for both ends, six address bytes in hex, then
// the name "Halle" and the SSID "Demo-Net".
constexpr const char* kStation1 =
    "REM,3,0,150-170,40-50,50,50,140-160,45-55,50,50,0,2,4e,0,0,1,Halle Demo-Net";
// Shares its SSID with the first station, so the simulator can roam between the two.
constexpr const char* kStation2 =
    "REM,6,0,150-170,40-50,50,50,140-160,45-55,50,50,0,2,4e,0,0,2,Lager Demo-Net";
// Has another SSID, which makes it the station that is not roamed to.
constexpr const char* kStation3 =
    "REM,9,0,150-170,40-50,50,50,140-160,45-55,50,50,0,2,4e,0,0,3,Buero Other-Net";

// Gives each test a simulator whose seconds are the member now, so nothing ticks twice until a
// test moves it. The simulator's relative path is resolved only when the file is read, after the
// constructor body has changed the current folder.
class Demo : public ::testing::Test {
  protected:
    win32::testing::TempMachine machine;
    int64_t now = 1000;
    DemoSimulator sim{"demo.ini", [this] { return now; }};

    Demo() {
        const fs::path folder = machine.root() / "machine/c/Demo";
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void writeFile(const std::string& text) { machine.write("machine/c/Demo/demo.ini", text); }
    // A get of `words` words (length word included), as the session asks.
    std::vector<uint16_t> get(uint16_t type, size_t words = 100, uint32_t* result = nullptr) {
        // Four extra words of 0xEEEE follow the asked length and are part of the span passed on,
        // so a write beyond the length word's count would show.
        std::vector<uint16_t> ltv(words + 4, 0xEEEE);
        ltv[0] = static_cast<uint16_t>(words - 1);
        ltv[1] = type;
        const uint32_t r = sim.DemoGetInfo(std::span(ltv).first(words + 4));
        if (result) *result = r;
        return ltv;
    }
    uint32_t tick() {
        // Moves the clock first, so the get that follows makes exactly one DemoTick. Further gets
        // in the same second make none.
        ++now;
        uint32_t r = 0;
        get(RID_PORT_STATUS, 3, &r);
        return r;
    }
    static std::vector<uint8_t> testFrame(std::array<uint8_t, 6> dest, uint16_t sequence,
                                          uint8_t subType = 0) {
        // A sub-type 2 frame ends right after its sub-type byte at 23; the others go on with the
        // sequence number, low byte first.
        std::vector<uint8_t> f(subType == 2 ? 24 : 78, 0);
        std::copy(dest.begin(), dest.end(), f.begin());
        f[12] = 0;
        f[13] = 0x42;
        std::copy(kLinkTestSnapHeader.begin(), kLinkTestSnapHeader.end(), f.begin() + 14);
        f[23] = subType;
        if (f.size() > 25) {
            f[24] = static_cast<uint8_t>(sequence);
            f[25] = static_cast<uint8_t>(sequence >> 8);
        }
        return f;
    }
    // The next queued record: its type and data bytes.
    std::pair<uint16_t, std::vector<uint8_t>> readQueue(size_t words = 100) {
        const auto ltv = get(RID_MESSAGE_QUEUE, words);
        std::vector<uint8_t> data;
        // Words are split low byte first; 100 words give 196 data bytes. If nothing was written,
        // the bytes are the 0xEE filler.
        for (size_t i = 2; i < words; ++i) {
            data.push_back(static_cast<uint8_t>(ltv[i]));
            data.push_back(static_cast<uint8_t>(ltv[i] >> 8));
        }
        return {ltv[1], data};
    }
    // Needs at least 58 data bytes, where the reply's sender address ends.
    static std::array<uint8_t, 6> sender(const std::vector<uint8_t>& data) {
        std::array<uint8_t, 6> a{};
        std::copy_n(data.begin() + 52, 6, a.begin());
        return a;
    }
};

constexpr std::array<uint8_t, 6> kBssid1{0, 2, 0x4E, 0, 0, 1};
constexpr std::array<uint8_t, 6> kBssid2{0, 2, 0x4E, 0, 0, 2};

TEST_F(Demo, WithoutTheFileDemoModeStaysOffAndNothingChanges) {
    EXPECT_EQ(sim.StartDemo(), 0);
    // The length word is still 0; a key that sets the record makes it 2, as checked below.
    EXPECT_EQ(sim.record(RID_SYSTEM_SCALE), (DemoSimulator::Words{0, RID_SYSTEM_SCALE, 2}));
    writeFile("SystemScale,3\n");
    EXPECT_EQ(sim.StartDemo(), 1);
    EXPECT_EQ(sim.record(RID_SYSTEM_SCALE), (DemoSimulator::Words{2, RID_SYSTEM_SCALE, 3}));
}

TEST_F(Demo, CardStatusDecidesTheConnect) {
    const struct {
        const char* line;
        uint32_t result;
        uint16_t driverFlags;
    } rows[] = {{"CardStatus,1", UIL_ERR_NO_DRV, 0},   {"CardStatus,6", UIL_ERR_IN_USE, 0xC000},
                {"CardStatus,0", UIL_SUCCESS, 0xC000}, {"CardStatus,3", UIL_SUCCESS, 0x8000},
                {"CardStatus,4", UIL_SUCCESS, 0xE000}, {"CardStatus,5", UIL_SUCCESS, 0xD000},
                {"CardStatus,7", UIL_SUCCESS, 0x8200}, {"CardStatus,9", UIL_SUCCESS, 0x8200}};
    for (const auto& row : rows) {
        writeFile(std::string(row.line) + "\nDriverStatus,17\nIdentityDRV,41,1,7,64\n");
        // Each row is picked up because every connect reads the file anew. The driver info checks
        // hold for the refused rows too, since the reading comes before the refusal.
        EXPECT_EQ(sim.DemoConnect(), row.result) << row.line;
        const auto& info = sim.record(RID_DRV_INFO);
        EXPECT_EQ(info[2 + 10], row.driverFlags) << row.line;
        EXPECT_EQ(info[2 + 6], 17);
        // The third and fourth numbers of IdentityDRV share one word: 7 in the high byte, 64 in
        // the low.
        EXPECT_EQ(info[2 + 4], 7 * 256 + 64);
    }
}

TEST_F(Demo, PortStatusScheduleAndItsDefaultCycle) {
    sim.ReadDemoText("PortStatus,4,5,3,9\n");
    std::string seen;
    for (int i = 0; i < 20; ++i) {
        tick();
        // The second get falls in the same second, so it reads what tick() has just set without
        // moving the schedule again.
        seen += std::to_string(get(RID_PORT_STATUS, 3)[2]);
    }
    // Start 3 and end 9: four ticks of the base, six of the alternate, twice over.
    EXPECT_EQ(seen, "44445555554444555555");

    DemoSimulator plain{"none.ini", [this] { return now; }};
    // Without start and end the alternate shows for one tick in twelve: eleven of the base, one of
    // the alternate.
    plain.ReadDemoText("PortStatus,4,3\n");
    std::string cycle;
    for (int i = 0; i < 24; ++i) {
        ++now;
        std::vector<uint16_t> ltv{2, RID_PORT_STATUS, 0};
        plain.DemoGetInfo(ltv);
        cycle += std::to_string(ltv[2]);
    }
    // Each get answers before its tick: the first shows the file's value.
    EXPECT_EQ(cycle,
              "4"
              "44444444444"
              "3"
              "44444444444");
}

TEST_F(Demo, ErrorBusyHitsTheTenthToTwelfthRequests) {
    sim.ReadDemoText("ErrorBusy,10,3\n");
    std::vector<uint32_t> results;
    for (int i = 1; i <= 14; ++i) {
        uint32_t r = 0;
        // Gets, actions and frames take turns to show that all three feed one error counter. Even
        // the action code 99, which queues nothing, counts.
        if (i % 3 == 0)
            r = sim.DemoAction(99);
        else if (i % 3 == 1)
            get(RID_SYSTEM_SCALE, 3, &r);
        else
            r = sim.DemoSendDiagMsg(testFrame(kBssid1, 1));
        results.push_back(r);
    }
    const std::vector<uint32_t> want{0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6, 6, 0, 0};
    EXPECT_EQ(results, want);
    // Reading the file again keeps the counter: the window has passed.
    sim.ReadDemoText("ErrorBusy,10,3\n");
    // This is the fifteenth request. A counter reset by the reading would give no error here
    // either, but only ten requests later would the window open again.
    uint32_t r = 0;
    get(RID_SYSTEM_SCALE, 3, &r);
    EXPECT_EQ(r, 0u);
}

TEST_F(Demo, DropoutAndDropPeriodLeaveFramesUnanswered) {
    sim.ReadDemoText(std::string("PortStatus,4\nDropout,5,10\n") + kStation1 + "\n");
    // All twelve frames go out within one second; the sequence number, not the clock, decides
    // about the dropout.
    for (uint16_t seq = 1; seq <= 12; ++seq) sim.DemoSendDiagMsg(testFrame(kBssid1, seq));
    std::vector<uint16_t> answered;
    while (sim.queueSize()) {
        const auto [type, data] = readQueue();
        ASSERT_EQ(type, RID_INFO_FRAME);
        EXPECT_EQ(data[69], 1);
        EXPECT_EQ(sender(data), kBssid1);
        answered.push_back(static_cast<uint16_t>(data[70] | data[71] << 8));
    }
    // The bounds 5 and 10 are answered themselves; only 6 to 9 are missing.
    EXPECT_EQ(answered, (std::vector<uint16_t>{1, 2, 3, 4, 5, 10, 11, 12}));

    // Every third frame unanswered, and nothing at port status 2 or for a stranger.
    sim.ReadDemoText(
        "PortStatus,4\nDropout,0,0\nREM,3,3,150-170,40-50,50,50,140-160,45-55,50,50,0,2,4e,0,0,1,A "
        "B\n");
    for (uint16_t seq = 1; seq <= 6; ++seq) sim.DemoSendDiagMsg(testFrame(kBssid1, seq));
    // The file names only the first station now, so this address finds no replier. Of the six
    // frames before it the third and sixth were dropped, which leaves four replies.
    sim.DemoSendDiagMsg(testFrame(kBssid2, 7));
    EXPECT_EQ(sim.queueSize(), 4u);
    sim.ReadDemoText(
        "PortStatus,2\nREM,3,0,150-170,40-50,50,50,140-160,45-55,50,50,0,2,4e,0,0,1,A B\n");
    // The four replies survive the new reading, so the queue is emptied before checking that port
    // status 2 adds none.
    tick();
    while (sim.queueSize()) readQueue();
    sim.DemoSendDiagMsg(testFrame(kBssid1, 8));
    EXPECT_EQ(sim.queueSize(), 0u);
}

TEST_F(Demo, DiagnoseWaitsItsPlaceholdersOut) {
    // The first number of Diagnose is read as hex: 4100 arrives as 0x4100 below.
    sim.ReadDemoText("DiagnoseTime,3\nDiagnose,4100,2\n");
    sim.DemoAction(UIL_ACT_DIAG);
    for (int i = 0; i < 3; ++i) {
        // Each get uses up one placeholder; the clock does not have to move for the wait to pass.
        const auto ltv = get(RID_MESSAGE_QUEUE, 10);
        EXPECT_EQ(ltv[0], 9);  // the request itself, unwritten
        EXPECT_EQ(ltv[1], RID_MESSAGE_QUEUE);
    }
    const auto ltv = get(RID_MESSAGE_QUEUE, 10);
    EXPECT_EQ(ltv[0], 4);
    EXPECT_EQ(ltv[1], RID_DIAGNOSE);
    EXPECT_EQ(ltv[2], 0x4100);
    EXPECT_EQ(ltv[3], 2);
    EXPECT_EQ(sim.queueSize(), 0u);
}

TEST_F(Demo, ScansReportOneLessForSixteenOfEveryTwentyOne) {
    const struct {
        std::string stations;
        // 42 scans are two cycles of 21, each with 5 full and 16 shorter reports: 10 and 32. With
        // one station every report is full.
        int full, fewer;
    } rows[] = {{std::string(kStation1) + "\n", 42, 0},
                {std::string(kStation1) + "\n" + kStation2 + "\n" + kStation3 + "\n", 10, 32}};
    for (const auto& row : rows) {
        DemoSimulator s{"none.ini", [this] { return now; }};
        s.ReadDemoText(row.stations);
        const size_t n = s.remoteCount();
        int full = 0, fewer = 0;
        for (int i = 0; i < 42; ++i) {
            s.DemoAction(UIL_ACT_SCAN);
            std::vector<uint16_t> ltv(200, 0);
            ltv[0] = 199;
            ltv[1] = RID_MESSAGE_QUEUE;
            s.DemoGetInfo(ltv);
            ASSERT_EQ(ltv[1], RID_SCAN_RESULTS);
            // The length word counts 25 words a station and the type: 76 gives 3, 51 gives 2.
            const size_t count = (ltv[0] - 1) / 25;
            if (count == n) ++full;
            if (count + 1 == n) ++fewer;
            // The first entry: channel, then the SSID.
            EXPECT_EQ(ltv[2], 3);
            // The SSID length lies at byte 16 of the entry, which is data word 8.
            EXPECT_EQ(ltv[2 + 8] & 0xFF, 8);  // SSID length
        }
        EXPECT_EQ(full, row.full);
        EXPECT_EQ(fewer, row.fewer);
    }
}

TEST_F(Demo, RoamingMovesToTheNextStationOfTheSameNetwork) {
    sim.ReadDemoText(std::string("PortStatus,4\n") + kStation1 + "\n" + kStation2 + "\n");
    EXPECT_EQ(sim.currentRemote(), 0u);
    // The roam comes with the tenth tick at port status 4, so nine must leave the first station
    // current.
    for (int i = 0; i < 9; ++i) tick();
    EXPECT_EQ(sim.currentRemote(), 0u);
    tick();
    EXPECT_EQ(sim.currentRemote(), 1u);
    EXPECT_EQ(get(RID_CURRENT_CHANNEL, 3)[2], 6);
    // The monitor still tests the old station: the new one answers, once.
    sim.DemoSendDiagMsg(testFrame(kBssid1, 40));
    sim.DemoSendDiagMsg(testFrame(kBssid1, 41));
    // Only the first reply after the roam carries the new address; the second is back to the
    // station that was addressed.
    EXPECT_EQ(sender(readQueue().second), kBssid2);
    EXPECT_EQ(sender(readQueue().second), kBssid1);
    // Ten more ticks bring the next roam, which wraps from the last station to the first.
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(sim.currentRemote(), 0u);

    // Another network's station is not roamed to: back to the first.
    DemoSimulator other{"none.ini", [this] { return now; }};
    other.ReadDemoText(std::string("PortStatus,4\n") + kStation1 + "\n" + kStation3 + "\n");
    // Thirty ticks cover three roams, and each has to fall back to the first station.
    for (int i = 0; i < 30; ++i) {
        ++now;
        std::vector<uint16_t> ltv{2, RID_PORT_STATUS, 0};
        other.DemoGetInfo(ltv);
        EXPECT_EQ(other.currentRemote(), 0u);
    }
}

TEST_F(Demo, SearchQueuesEveryStationAndTheReplyLayoutHolds) {
    sim.ReadDemoText(
        std::string("LocalBSSID,02,54,4e,00,10,00\nRemoteProfile,1,2,3,4,5,6,7,8,9,a,b\n") +
        kStation1 + "\n" + kStation2 + "\n");
    // No port status is set: a search is answered at any status, unlike a test of one station.
    sim.DemoSendDiagMsg(testFrame(kLinkTestGroupAddress, 5));
    ASSERT_EQ(sim.queueSize(), 2u);
    // 80 words less length and type are 156 bytes, more than the 121 that the reply fills.
    const auto [type, d] = readQueue(80);
    EXPECT_EQ(type, RID_INFO_FRAME);
    // The levels have drifted with every tick, within their bounds.
    EXPECT_TRUE(d[6] >= 40 && d[6] <= 50);
    EXPECT_TRUE(d[7] >= 150 && d[7] <= 170);
    EXPECT_TRUE(d[8] == 10 || d[8] == 20);
    EXPECT_EQ(d[10] | d[11] << 8, 0x1234);
    EXPECT_EQ(d[12] | d[13] << 8, 0x5678);
    // The file's pairs become the words 0x0254, 0x4E00 and 0x1000, and each goes into the frame
    // low byte first, so the bytes of a pair appear swapped.
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 46, d.begin() + 52),
              (std::vector<uint8_t>{0x54, 0x02, 0x00, 0x4E, 0x00, 0x10}));
    EXPECT_EQ(sender(d), kBssid1);
    EXPECT_TRUE(std::equal(kLinkTestSnapHeader.begin(), kLinkTestSnapHeader.end(), d.begin() + 60));
    EXPECT_EQ(d[69], 1);
    EXPECT_EQ(std::string(d.begin() + 72, d.begin() + 77), "Halle");
    EXPECT_TRUE(d[104] >= 140 && d[104] <= 160);
    EXPECT_TRUE(d[105] >= 45 && d[105] <= 55);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 110, d.begin() + 121),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(d.size(), 156u);  // the caller's length, zeros after the frame
    EXPECT_EQ(d[121], 0);

    sim.DemoSendDiagMsg(testFrame(kBssid2, 0, 2));
    // The second station's search reply is still ahead in the queue and has to be taken out first.
    readQueue();
    const auto [listType, list] = readQueue(120);
    EXPECT_EQ(listType, RID_INFO_FRAME);
    EXPECT_EQ(list[69], 3);
    // The list's own three built-in entries, not the two stations of the file.
    EXPECT_EQ(list[70], 3);
    EXPECT_EQ(sender(list), kBssid2);
    // The second entry starts 42 bytes after the first at 71, with its name 10 bytes in. The
    // zeroed rest of the name field ends the string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&list[71 + 42 + 10])), "Demo-AP Lager");
}

TEST_F(Demo, HostileFileAndRequestsStayInBounds) {
    const std::string longName(40, 'N');
    sim.ReadDemoText("LocalName," + longName + "\nPMEnabled,12345\nSystemScale,99999999999999\n" +
                     "CurrentChannel,7" + std::string(160, ' ') + "\n" + "CurrentTxRate,11\r\n" +
                     "LocalBSSID,1,2,3,4,5,6\nGarbage line\n,,,\nREM,1,2\n");
    const auto& name = sim.record(RID_OWN_NAME);
    // The name is stored, cut to 32 bytes, while its length word stays 0.
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(name[2], 32);
    // Read as hex 0x12345, of which the record's word keeps the low 16 bits.
    EXPECT_EQ(sim.record(RID_POWER_MANAGEMENT)[2], 0x2345);
    EXPECT_EQ(sim.record(RID_CURRENT_CHANNEL)[2], 3);  // the long line is ignored whole
    // The carriage return before the line feed does not disturb the number.
    EXPECT_EQ(sim.record(RID_CURRENT_TX_RATE), (DemoSimulator::Words{2, RID_CURRENT_TX_RATE, 11}));
    EXPECT_EQ(sim.record(RID_OWN_MAC_ADDRESS),
              (DemoSimulator::Words{4, RID_OWN_MAC_ADDRESS, 0x0102, 0x0304, 0x0506}));
    EXPECT_EQ(sim.remoteCount(), 0u);

    // An answer is cut to what the caller asked for.
    const auto info = get(RID_DRV_INFO, 4);
    // The length word tells the record's full size although only four words were written; the
    // filler after them is untouched.
    EXPECT_EQ(info[0], 15);
    EXPECT_EQ(info[4], 0xEEEE);
    // With one word asked for, even the type word is not the simulator's to write.
    const auto serial = get(RID_NIC_SERIAL_NUMBER, 1);
    EXPECT_EQ(serial[0], 7);
    EXPECT_EQ(serial[2], 0xEEEE);

    // Stations that vanish with the next reading take their queue entries and index along.
    sim.ReadDemoText(std::string("PortStatus,4\n") + kStation1 + "\n" + kStation2 + "\n");
    for (int i = 0; i < 10; ++i) tick();
    ASSERT_EQ(sim.currentRemote(), 1u);
    // Queues a reply from the second station and then a scan of two, both before the file drops
    // that station.
    sim.DemoSendDiagMsg(testFrame(kBssid2, 1));
    sim.DemoAction(UIL_ACT_SCAN);
    sim.ReadDemoText(std::string("PortStatus,4\n") + kStation1 + "\n");
    EXPECT_EQ(sim.currentRemote(), 0u);
    const auto reply = get(RID_MESSAGE_QUEUE, 100);
    // The reply's station is gone, so its entry is used up and the request comes back unwritten.
    EXPECT_EQ(reply[1], RID_MESSAGE_QUEUE);
    const auto scan = get(RID_MESSAGE_QUEUE, 100);
    EXPECT_EQ(scan[1], RID_SCAN_RESULTS);
    // One station: 25 words and the type. The count of two queued earlier is cut when the answer
    // is built.
    EXPECT_EQ(scan[0], 26);

    // More than 32 stations and more than 100 queue entries are not kept.
    std::string many;
    for (int i = 0; i < 40; ++i) many += std::string(kStation1) + "\n";
    sim.ReadDemoText(many);
    EXPECT_EQ(sim.remoteCount(), 32u);
    // Ten searches among 32 stations would queue 320 entries.
    for (int i = 0; i < 10; ++i) sim.DemoSendDiagMsg(testFrame(kLinkTestGroupAddress, 1));
    EXPECT_EQ(sim.queueSize(), 100u);
}

TEST_F(Demo, DerivedRecordsFollowThePortStatusAndStations) {
    sim.ReadDemoText("PortStatus,3\n");
    auto ssid = get(RID_CURRENT_SSID, 20);
    // At port status 3 the current SSID is 21 bytes long, with no station in the file.
    EXPECT_EQ(ssid[2], 21);
    EXPECT_EQ(ssid[0], 23);
    EXPECT_EQ(get(RID_OWN_SSID, 20), ssid);
    sim.ReadDemoText("PortStatus,4\n");
    // Without a station, port status 4 gives an SSID that fills all 32 bytes.
    EXPECT_EQ(get(RID_CURRENT_SSID, 20)[2], 32);
    sim.ReadDemoText(std::string("PortStatus,4\n") + kStation1 + "\n");
    ssid = get(RID_CURRENT_SSID, 20);
    EXPECT_EQ(ssid[2], 8);
    // The first character is in the low byte of the word.
    EXPECT_EQ(ssid[3], 'D' | 'e' << 8);
    // The desired SSID is still the built-in record; neither the port status nor the station has
    // changed its length word.
    EXPECT_EQ(get(RID_DESIRED_SSID, 20)[0], 5);
    // Signal quality and the current address are filled in by DemoTick, so the clock has to move
    // before they are read.
    tick();
    const auto q = get(RID_COMMS_QUALITY, 5);
    EXPECT_EQ(q[2], static_cast<uint16_t>(q[3] - q[4]));
    EXPECT_GE(q[3], 150);
    EXPECT_LE(q[3], 170);
    const auto bssid = get(RID_CURRENT_BSSID, 5);
    // The address begins 00 02, and the first byte is the low one.
    EXPECT_EQ(bssid[2], 0x0200);
    EXPECT_EQ(sim.DemoConnect(), 0u);  // no file: the settings read stay
    // The connect has set the counters to zero but left the record's length word alone.
    EXPECT_EQ(get(RID_TALLIES, 60)[0], 57);
}

}  // namespace
}  // namespace monitor::demo

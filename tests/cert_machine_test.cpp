// The certification dialog in a running monitor on a whole machine: the
// real driver, the simulated RQ630 with a measuring station in its air, the
// monitor's core on the simulated clock and a scripted user in the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adapter/shared/uil_codes.h"
#include "machine/host/test_machine.h"
#include "monitor/app.h"
#include "monitor/certification/cert_dlg.h"
#include "monitor/monitor_areas.h"
#include "monitor/tests/program_folder.h"
#include "monitor/tray/tray_dlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "testing/simulated_adapter.h"

#ifdef TARNET_CERT_SCREENSHOT
#include <QImage>

#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#endif

namespace {

using machine::DriverRequest;
using sched::ms;
using sched::seconds;
using namespace monitor::certctl;

constexpr uint16_t kPortType = 0xFC00, kOwnChannel = 0xFC03, kCurrentChannel = 0xFDC1;
constexpr uint16_t kBlock = 11, kUnblock = 12, kApply = 0x80;

// The default air and a measuring station on the access point's channel
// that leaves every 20th test frame it hears unanswered.
sim::air::Scenario measuringAir() {
    sim::air::Scenario s = sim::air::defaultScenario();
    sim::air::Station st;
    st.name = "Messplatz";
    st.mac = {0x02, 0x54, 0x4E, 0x00, 0x00, 0x20};
    st.ssid = "tarnet";
    st.channel = 3;
    st.replyLoss = 20;
    s.stations.push_back(st);
    return s;
}

class CertOnMachine : private monitor::testing::BinFolder {
  public:
    explicit CertOnMachine(std::vector<sim::rq630::AdapterOptions> devices = {})
        : m(options(std::move(devices))) {}
    // An open dialog still restores the adapter as it goes: its requests
    // need the machine for a while.
    ~CertOnMachine() {
        desk.shutdown();
        m.runFor(seconds(3));
    }
    static machine::TestMachineOptions options(std::vector<sim::rq630::AdapterOptions> devices) {
        machine::TestMachineOptions o;
        o.edition = win32::Edition::WinXP;
        o.scenario = measuringAir();
        o.devices = std::move(devices);
        return o;
    }
    // The monitor up with its link, then command 32775 from its main window.
    void openWithLink() {
        const machine::HostReport report = m.start();
        ASSERT_TRUE(report.ok) << report.text();
        desk.setMessageBoxResponder(
            [](const ui::MessageBoxRecord&) { return ui::Reply::press(win32::IDOK); });
        m.scheduler().spawn(
            [this] {
                monitor::RunStatusMonitor({monitor::testing::kProgram, monitor::testing::kProgram},
                                          *seam, parts, *services);
            },
            {"ui"});
        ASSERT_TRUE(m.scheduler().runUntil(
            [&] { return parts.monitor() && mon().card.portStatus == 4; }, seconds(10)));
        open();
    }
    void open() {
        m.requests().clear();
        win32::PostMessage(mon().mainWindow, win32::WM_COMMAND, monitor::cmd::Certification, 0);
        m.runFor(ms(100));
        ASSERT_TRUE(dialog());
    }
    monitor::Monitor& mon() { return *parts.monitor(); }
    win32::HWND dialog() const { return desk.findTopLevel("Zertifizierung"); }
    win32::HWND control(int id) const { return win32::GetDlgItem(dialog(), id); }
    std::string text(int id) const {
        char buffer[600] = {};
        win32::GetWindowText(control(id), buffer, sizeof buffer);
        return buffer;
    }
    bool shown(int id) const { return win32::IsWindowVisible(control(id)); }
    bool enabled(int id) const { return win32::IsWindowEnabled(control(id)); }
    win32::LRESULT combo(int id, win32::UINT message, win32::WPARAM w = 0) const {
        return win32::SendMessage(control(id), message, w, 0);
    }
    win32::LRESULT selectedData(int id) const {
        return combo(id, win32::CB_GETITEMDATA,
                     static_cast<win32::WPARAM>(combo(id, win32::CB_GETCURSEL)));
    }
    void choose(int id, int index, sched::Nanos settle = ms(50)) {
        ASSERT_TRUE(user.chooseComboItem(control(id), index)) << id;
        m.runFor(settle);
    }
    void press(int id, sched::Nanos settle = ms(50)) {
        ASSERT_TRUE(user.clickButton(dialog(), id)) << id;
        m.runFor(settle);
    }
    std::vector<uint16_t> actions() { return m.requests().codes(DriverRequest::Kind::Action); }
    std::vector<uint16_t> puts() { return m.requests().codes(DriverRequest::Kind::Put); }
    const sim::rq630::TestModes& radio() { return m.device().mac().testModes(); }
    uint16_t adapterRecord(uint16_t type) { return m.device().mac().records().value(type); }

    machine::TestMachine m;
    ui::Desktop desk;
    ui::User user;
    std::unique_ptr<monitor::RequestSeam> seam = monitor::makeLibrarySeam();
    monitor::MonitorAreas parts;
    std::unique_ptr<monitor::StartServices> services = monitor::makeProcessStartServices();
};

// The tail of a list from `from` on.
std::vector<uint16_t> after(const std::vector<uint16_t>& list, size_t from) {
    return {list.begin() + static_cast<long>(std::min(from, list.size())), list.end()};
}

TEST(CertOnMachine, HoldsTheSessionBlocksAfterEachApplyAndPutsTheLinkBack) {
    CertOnMachine t;
    t.openWithLink();
    const uint16_t portTypeBefore = t.adapterRecord(kPortType);
    const uint16_t ownChannelBefore = t.adapterRecord(kOwnChannel);
    EXPECT_EQ(t.actions(), (std::vector<uint16_t>{kBlock}));
    EXPECT_EQ(t.puts(), (std::vector<uint16_t>{kPortType}));

    // Another tool finds the driver taken.
    const std::string path = win32::systemFolder(win32::Edition::WinXP) + "\\QAKIV51.DLL";
    win32::HMODULE api = win32::LoadLibrary(path.c_str());
    ASSERT_NE(api, nullptr);
    auto* connect = reinterpret_cast<uint32_t (*)()>(win32::GetProcAddress(api, "QLConnect"));
    auto* errorText = reinterpret_cast<uint32_t (*)(char*, uint32_t*)>(
        win32::GetProcAddress(api, "QLGeneralErrorStringGet"));
    ASSERT_TRUE(connect && errorText);
    char error[128] = {};
    uint32_t size = sizeof error;
    t.m.run([&] {
        EXPECT_NE(connect(), 0u);
        errorText(error, &size);
    });
    EXPECT_NE(std::string(error).find("(0x44, 68)"), std::string::npos) << error;
    win32::FreeLibrary(api);

    // Frame-error-rate mode at start: no station yet, and the channel is
    // the access point's.
    EXPECT_EQ(t.combo(Mode, win32::CB_GETCURSEL), monitor::FrameErrorRate);
    EXPECT_EQ(t.combo(Channel, win32::CB_GETCOUNT), 13);  // the adapter's list: 1 to 13
    EXPECT_EQ(t.selectedData(Channel), 3);
    EXPECT_FALSE(t.enabled(Channel));
    EXPECT_FALSE(t.enabled(Start));
    EXPECT_TRUE(t.shown(Stations) && t.shown(Search));
    EXPECT_FALSE(t.shown(Rate) || t.shown(Pattern));
    EXPECT_EQ(t.text(Start), "Starten");

    // Continuous transmission may pick its channel; the combo shows what
    // the adapter then reports.
    t.choose(Mode, monitor::ContinuousTransmit);
    EXPECT_TRUE(t.enabled(Channel) && t.shown(Rate) && t.shown(RateLabel));
    EXPECT_FALSE(t.shown(Stations) || t.shown(Search) || t.shown(PatternLabel));
    size_t mark = t.actions().size();
    t.choose(Channel, 10, ms(500));
    EXPECT_EQ(after(t.actions(), mark), (std::vector<uint16_t>{kApply, kBlock}));
    EXPECT_EQ(t.puts().back(), kOwnChannel);
    EXPECT_EQ(t.adapterRecord(kOwnChannel), 11);
    EXPECT_EQ(t.adapterRecord(kCurrentChannel), 11);
    // The adapter moves over after the apply: right after it, it still
    // reports the channel it was on, and the combo shows that, not the choice.
    t.choose(Channel, 4, ms(500));
    EXPECT_EQ(t.adapterRecord(kOwnChannel), 5);
    EXPECT_EQ(t.selectedData(Channel), 11);

    // Closing puts back the user's port type and channel, unblocks, applies.
    mark = t.actions().size();
    const size_t putMark = t.puts().size();
    t.press(2, ms(100));
    EXPECT_FALSE(t.dialog());
    EXPECT_EQ(after(t.actions(), mark), (std::vector<uint16_t>{kUnblock, kApply}));
    EXPECT_EQ(after(t.puts(), putMark), (std::vector<uint16_t>{kPortType, kOwnChannel}));
    EXPECT_EQ(t.adapterRecord(kPortType), portTypeBefore);
    EXPECT_EQ(t.adapterRecord(kOwnChannel), ownChannelBefore);
    EXPECT_FALSE(t.mon().session.blockSent);
    t.m.runFor(seconds(3));
    EXPECT_EQ(t.mon().card.portStatus, 4);
    EXPECT_EQ(t.mon().session.sessionLevel, 0);
}

TEST(CertOnMachine, AnEmptyChannelListOffersAllFourteen) {
    sim::rq630::AdapterOptions o;
    o.recordOverrides[0xFD10] = {};
    CertOnMachine t({o});
    t.openWithLink();
    ASSERT_EQ(t.combo(Channel, win32::CB_GETCOUNT), 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(t.combo(Channel, win32::CB_GETITEMDATA, i), i + 1);
}

TEST(CertOnMachine, TransmitModesDriveTheRadio) {
    CertOnMachine t;
    t.openWithLink();
    EXPECT_FALSE(t.radio().transmitting());

    // Continuous transmission at 11 Mbit/s: the preamble registers in order,
    // then a start, restarted every 10 ms.
    t.choose(Mode, monitor::ContinuousTransmit);
    const size_t first = t.radio().recent().size();
    t.press(Start, ms(200));
    EXPECT_EQ(t.text(Start), "&Stop");
    EXPECT_EQ(t.text(StatusLine), "Transmitting preamble");
    for (int id : {Mode, Rate, Channel, Pattern, Stations, Search})
        EXPECT_FALSE(t.enabled(id)) << id;
    const std::vector<sim::rq630::TestCommand> sent(
        t.radio().recent().begin() + static_cast<long>(first), t.radio().recent().end());
    const std::pair<uint16_t, uint16_t> preamble[] = {{57, 1},   {58, 214}, {59, 0},  {60, 0},
                                                      {62, 127}, {63, 0},   {61, 110}};
    ASSERT_GT(sent.size(), std::size(preamble) + 1);
    for (size_t i = 0; i < std::size(preamble); ++i) {
        EXPECT_EQ(sent[i].sub, CHIP_WRITE_REGISTER) << i;
        EXPECT_EQ(std::make_pair(sent[i].first, sent[i].second), preamble[i]) << i;
    }
    std::vector<sched::Nanos> starts;
    for (size_t i = std::size(preamble); i < sent.size(); ++i) {
        if (sent[i].sub == CHIP_START_TRANSMIT)
            starts.push_back(sent[i].at);
        else
            EXPECT_EQ(sent[i].sub, CHIP_STOP_TRANSMIT) << i;
    }
    ASSERT_GE(starts.size(), 8u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], ms(10)) << i;
        EXPECT_LT(starts[i] - starts[i - 1], ms(20)) << i;
    }
    EXPECT_TRUE(t.radio().transmitting());
    t.press(Start);
    EXPECT_FALSE(t.radio().transmitting());
    EXPECT_EQ(t.text(Start), "&Start");
    EXPECT_EQ(t.text(StatusLine), "");
    const uint64_t restarts = t.radio().transmitStarts();
    t.m.runFor(ms(100));
    EXPECT_EQ(t.radio().transmitStarts(), restarts);
    for (int id : {Mode, Rate, Channel}) EXPECT_TRUE(t.enabled(id)) << id;

    // Each pattern sets register 113; the stop clears it.
    t.choose(Mode, monitor::TransmitPattern);
    EXPECT_TRUE(t.shown(Pattern) && t.shown(PatternLabel));
    EXPECT_EQ(t.combo(Pattern, win32::CB_GETCURSEL), 4);  // "none "
    const struct {
        int index;
        uint16_t value;
    } patterns[] = {{0, 1}, {1, 3}, {2, 5}, {3, 7}, {4, 0}};
    for (const auto& p : patterns) {
        t.choose(Pattern, p.index);
        t.press(Start);
        EXPECT_EQ(t.radio().reg(113), p.value) << p.index;
        EXPECT_EQ(t.text(StatusLine), "Transmitting testpattern");
        t.press(Start);
        EXPECT_EQ(t.radio().reg(113), 0) << p.index;
    }

    // The LED test, ended by a stop of the transmission.
    t.choose(Mode, monitor::LedTest);
    for (int id : {Rate, Channel, Pattern, Stations, Search}) EXPECT_FALSE(t.shown(id)) << id;
    const uint64_t stops = t.radio().transmitStops();
    t.press(Start);
    EXPECT_EQ(t.radio().ledTests(), 1u);
    t.press(Start);
    EXPECT_EQ(t.radio().transmitStops(), stops + 1);

    // Closed during a transmission: the apply re-initializes the adapter,
    // which ends it, and the restarts stop.
    t.choose(Mode, monitor::ContinuousTransmit);
    t.press(Start, ms(100));
    ASSERT_TRUE(t.radio().transmitting());
    t.press(2, ms(100));
    EXPECT_FALSE(t.dialog());
    EXPECT_FALSE(t.radio().transmitting());
    const uint64_t started = t.radio().transmitStarts();
    t.m.runFor(seconds(2));
    EXPECT_EQ(t.radio().transmitStarts(), started);
    EXPECT_EQ(t.mon().card.portStatus, 4);
    EXPECT_EQ(t.m.device().violations().total(), 0u);
}

TEST(CertOnMachine, FrameErrorRateFollowsTheStationAndACloseDuringItRestoresTheLink) {
    CertOnMachine t;
    t.openWithLink();
    const uint16_t portTypeBefore = t.adapterRecord(kPortType);
    const uint16_t ownChannelBefore = t.adapterRecord(kOwnChannel);
    // The search answers with the access point and the station.
    size_t mark = t.actions().size();
    t.press(Search, seconds(4));
    EXPECT_EQ(after(t.actions(), mark), (std::vector<uint16_t>{kApply, kBlock, kApply, kBlock}));
    ASSERT_EQ(t.combo(Stations, win32::CB_GETCOUNT), 2);
    EXPECT_TRUE(t.enabled(Start) && t.enabled(Search));
    t.choose(Stations, 1);
    char name[40] = {};
    win32::GetWindowText(t.control(Stations), name, sizeof name);
    EXPECT_STREQ(name, "Messplatz");

    // An earlier test of this run stopped after 12 expiries: the counters
    // go on from there, so the 40th frame meets a rebuilt text.
    t.parts.certState().frameExpiries = 12 % 3;
    t.parts.certState().textExpiries = 12;
    mark = t.actions().size();
    t.press(Start, ms(1));
    std::string shown;
    bool reached = false;
    for (int i = 0; i < 40 && !reached; ++i) {
        ASSERT_TRUE(t.m.scheduler().runUntil([&] { return t.text(Result) != shown; }, seconds(2)));
        shown = t.text(Result);
        EXPECT_EQ(shown, monitor::CertResultText(t.parts.linkTest().current()));
        reached = shown.rfind("FER: 5 % of 40 frames\n", 0) == 0;
    }
    ASSERT_TRUE(reached) << shown;
    EXPECT_EQ(after(t.actions(), mark), (std::vector<uint16_t>{kApply, kBlock}));
    EXPECT_EQ(t.parts.linkTest().current().lost, 2u);
    // Two lost and the 40th's reply still on its way: 37 answers at 11 Mbit/s.
    EXPECT_NE(shown.find("\n\t\tlocal\tremote\n11\tMbps\t    37,\t    37\n5.5\tMbps\t     0,"),
              std::string::npos)
        << shown;

#ifdef TARNET_CERT_SCREENSHOT
    ui::qt::offscreenApplication();
    const std::filesystem::path out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    const std::string png = (out / "cert_frame_error_rate.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(t.desk.snapshot(), t.dialog(), png));
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());
#endif

    // Closed while the test runs: no stop steps, the link comes back.
    mark = t.actions().size();
    t.press(2, ms(100));
    EXPECT_FALSE(t.dialog());
    EXPECT_EQ(after(t.actions(), mark), (std::vector<uint16_t>{kUnblock, kApply}));
    EXPECT_EQ(t.adapterRecord(kPortType), portTypeBefore);
    EXPECT_EQ(t.adapterRecord(kOwnChannel), ownChannelBefore);
    t.m.runFor(seconds(3));
    EXPECT_EQ(t.mon().card.portStatus, 4);

    // The next dialog starts idle: its first press starts a test.
    t.open();
    t.choose(Mode, monitor::LedTest);
    t.press(Start);
    EXPECT_EQ(t.text(Start), "&Stop");
    EXPECT_EQ(t.radio().ledTests(), 1u);
}

}  // namespace

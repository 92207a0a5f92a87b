// The version window in a running monitor on the simulated clock: opened
// from the tray menu, its lines by what the last poll stored, one window at
// a time; and, with the view offscreen, what the user sees of it.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>

#include "adapter/shared/record_reads.h"
#include "monitor/main_window.h"
#include "monitor/tests/inert_areas.h"
#include "monitor/tests/running_monitor.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

namespace fs = std::filesystem;
using sched::ms;

constexpr const char* kCaption = "norvex wireless networking Stelmon - Funk-PC-Kartendiagnose";
// The picture test requires text in each of these controls.
constexpr int kLines[] = {1020, 1025, 1021, 1026, 1022, 1027, 1030, 1032, 1033, 1034,
                          1035, 1036, 1037, 1023, 1028, 1024, 1029, 1031, 1038, 1039};

// A hardware status block (data words) whose identity, words 11 to 16, is
// of component 9.
std::vector<uint16_t> hwStatusOfComponent9() {
    std::vector<uint16_t> words(106, 0);  // length word 107
    words[1] = 1;                         // valid
    // Words 13 to 16 carry component 9, variant 3 and version 2.05, which the status block case
    // expects as "Variante 3" and "Version 2.05".
    const uint16_t identity[] = {5, 0x0903, 9, 3, 2, 5};
    std::copy(std::begin(identity), std::end(identity), words.begin() + 11);
    return words;
}

class VersionWindow : public testing::RunningMonitor {
  protected:
    void SetUp() override {
        RunningMonitor::SetUp();
        // Set before start(), so the first polls store a board range of variant 1, the third word.
        // Cases that need another range change it afterwards.
        seam.setWords(rid::USBBoardSupRange, {0, 60, 1, 1, 1});
    }
    void start() { run(""); }
    // Posted as the menu would post it; the ten milliseconds let the message loop handle it and
    // are short against the second between ticks.
    void open(win32::WORD command = cmd::VersionTray) {
        win32::PostMessage(parts.monitor()->mainWindow, win32::WM_COMMAND, command, 0);
        cpu.runFor(ms(10));
    }
    // Looked up anew at each call, so it turns null once the window is closed.
    win32::HWND window() const { return desk.findTopLevel(kCaption); }
    // A missing window or control also reads as empty text, so the tests assert window() before
    // they take an empty line as a result.
    std::string text(int id) const {
        char buffer[200] = {};
        win32::GetWindowText(win32::GetDlgItem(window(), id), buffer, sizeof buffer);
        return buffer;
    }
};

TEST_F(VersionWindow, ShowsEveryComponentOfAUsbAdapter) {
    seam.setWords(rid::NICIdentity, {21, 1, 7, 64});
    start();
    // Counted after the start, so that gets made by then do not hide the one that opening the
    // window adds.
    const size_t rangeGets = seam.count("get 2177");
    open();
    ASSERT_TRUE(window());
    EXPECT_EQ(seam.count("get 2177"), rangeGets + 1);  // the board's range, its own get
    EXPECT_EQ(text(1020), "Statusmonitor");
    EXPECT_EQ(text(1026), "Variante 1,\tVersion 7.64");
    EXPECT_EQ(text(1021), "USB-Treiber");
    // The identity words 21, 1, 7 and 64 appear as 021, 01, 07 and 064.
    EXPECT_EQ(text(1034), "Card ID: NIC 02101-07064");
    EXPECT_EQ(text(1035), "Serial no:012345");
    EXPECT_EQ(text(1031), "Firmware ID: CFW 03101-08042");
    EXPECT_EQ(text(1029), "Variante 1,\tVersion 8.42");
    EXPECT_FALSE(text(1030).empty());
    EXPECT_FALSE(text(1036).empty());
    EXPECT_FALSE(text(1038).empty());

    // Help: the button's page and F1's, both with the window's context.
    win32::SendMessage(window(), win32::WM_COMMAND, 1006, 0);
    win32::SendMessage(window(), win32::WM_HELP, 0, 0);
    ASSERT_GE(desk.helpCalls().size(), 2u);
    const auto& calls = desk.helpCalls();
    // Counted from the back, so help calls made earlier do not matter.
    EXPECT_EQ(calls[calls.size() - 2].data, 0x21101u);
    EXPECT_EQ(calls.back().data, 0x21101u);

    // "S&chließen" closes it.
    win32::SendMessage(window(), win32::WM_COMMAND, win32::IDCANCEL, 0);
    EXPECT_FALSE(window());
    // The monitor must drop its window object too, or the next open would not build a new one.
    EXPECT_FALSE(parts.versionWindow());
}

// One setup and the lines it should produce. The first hook changes what the first polls read, the
// second what is read when the window opens; either may be null. A null boardVersion leaves the
// version text unchecked.
struct BoardCase {
    const char* name;
    std::function<void(testing::FakeSeam&)> before;  // before the start
    std::function<void(testing::FakeSeam&)> after;   // after the first polls
    bool boardLine, loaderLine;
    const char* boardVersion;
};

class BoardLines : public VersionWindow, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardLines, FollowTheDriverTheRangeAndTheStatusBlock) {
    const BoardCase& c = GetParam();
    if (c.before) c.before(seam);
    start();
    // By now the polls have stored their values, and opening makes a get of its own, so the stored
    // range and the device's range can differ.
    if (c.after) c.after(seam);
    open();
    ASSERT_TRUE(window());
    // Compared with the flag rather than just required, so a line that should be absent fails the
    // test when it appears. Controls 1036 and 1037 go together; 1038 is separate.
    EXPECT_EQ(!text(1036).empty(), c.boardLine);
    EXPECT_EQ(!text(1037).empty(), c.boardLine);
    EXPECT_EQ(!text(1038).empty(), c.loaderLine);
    if (c.boardVersion) {
        EXPECT_EQ(text(1037), c.boardVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(
    VersionWindow, BoardLines,
    ::testing::Values(BoardCase{"usb", nullptr, nullptr, true, true, "Variante 1,\tVersion 1.00"},
                      BoardCase{"pcCard",
                                [](testing::FakeSeam& s) {
                                    // With these driver records neither the board nor the loader
                                    // lines appear, although SetUp's board range is still in
                                    // place: the driver is decisive here.
                                    s.setWords(rid::DRVIdentity, {50, 1, 7, 64});
                                    s.setWords(rid::DRVSupRange, {0, 5, 50, 7, 7});
                                },
                                nullptr, false, false, nullptr},
                      BoardCase{"variant2", nullptr,
                                [](testing::FakeSeam& s) {
                                    // Variant 2 in the third word hides the board lines but leaves
                                    // the loader line.
                                    s.setWords(rid::USBBoardSupRange, {0, 60, 2, 1, 1});
                                },
                                false, true, nullptr},
                      BoardCase{"variant2ButStatusBlock",
                                [](testing::FakeSeam& s) {
                                    // Set before the start so that the poll stores the block. Its
                                    // identity then keeps the board lines and supplies their
                                    // version, despite the variant 2 range set below.
                                    s.setWords(rid::HWStatus, hwStatusOfComponent9());
                                },
                                [](testing::FakeSeam& s) {
                                    s.setWords(rid::USBBoardSupRange, {0, 60, 2, 1, 1});
                                },
                                true, true, "Variante 3,\tVersion 2.05"},
                      // A failed get decides on the range the poll stored (variant 1).
                      BoardCase{"failedGetKeepsStoredRange", nullptr,
                                [](testing::FakeSeam& s) {
                                    s.setWords(rid::USBBoardSupRange, {0, 60, 2, 1, 1});
                                    // Makes the get fail. Had it succeeded, the words above would
                                    // hide the board lines as in the variant2 case.
                                    s.getResults[rid::USBBoardSupRange] = 5;
                                },
                                true, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionWindow, ASecondOpenShowsTheOneWindowWithItsFirstTexts) {
    start();
    open();
    const win32::HWND first = window();
    ASSERT_TRUE(first);
    // Each 0x3939 is two characters "9", so the three words spell "999999" and the zeros end the
    // text.
    seam.setWords(rid::NICSerialNumber, {0x3939, 0x3939, 0x3939, 0, 0, 0});
    // Two seconds cover at least one tick, so the new serial is stored while the window is open;
    // the window must still keep its old text.
    cpu.runFor(ms(2000));
    open(cmd::VersionStatus);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(parts.versionWindow()->hwnd(), first);
    EXPECT_EQ(text(1035), "Serial no:012345");
    size_t windows = 0;
    for (win32::HWND h : desk.topLevelWindows())
        if (h == first) ++windows;
    EXPECT_EQ(windows, 1u);
    // Closed and opened again, it shows what the poll stored since.
    win32::SendMessage(window(), win32::WM_CLOSE, 0, 0);
    // The window was closed, so this open builds a new one and reads the stored serial afresh.
    open();
    EXPECT_EQ(text(1035), "Serial no:999999");
}

TEST_F(VersionWindow, TheSerialIsShownAsTheDeviceSentItNeverReadAsAFormat) {
    // The low byte of each word comes first: 0x2525 is "%%", 0x2573 is "s%" and 0x6E25 is "%n",
    // together "%%s%%n". Used as a format, the text would shrink to "%s%n", so the exact match
    // shows that it was not.
    seam.setWords(rid::NICSerialNumber, {0x2525, 0x2573, 0x6E25, 0, 0, 0});
    start();
    open();
    ASSERT_TRUE(window());
    EXPECT_EQ(text(1035), "Serial no:%%s%%n");
}

TEST_F(VersionWindow, PictureOnXpConnected) {
    start();
    open();
    ASSERT_TRUE(window());
    for (int id : kLines) EXPECT_FALSE(text(id).empty()) << id;
    // Qt needs its application object before fonts and pictures can be drawn.
    ui::qt::offscreenApplication();
    const fs::path out = fs::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    fs::create_directories(out);
    const std::string path = (out / "version_xp_connected.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(desk.snapshot(), window(), path));
    // Reads the file back to prove that it decodes as an image; how it looks is not compared.
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

}  // namespace
}  // namespace monitor

// Screenshots on the offscreen platform: the status window's template with
// its menu bar, and a message box with German text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/codepage.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/module_on_desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/modules.h"

using namespace win32;

#include "platform/ui/qt/font_cache_leaks.h"

namespace {

// Draws real windows made from the library's resources into PNG files and reads them back to check
// size and contents. Each test opens its window in a task on the fixture's cpu, takes a snapshot
// of the desktop, checks the texts there and only then renders it. Pixel checks are thresholds on
// regions, not comparisons with a stored picture. The dialog procedure returns FALSE for each
// message, which leaves the handling to the dialog's defaults.
INT_PTR quietProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

class Screenshot : public ::testing::Test, protected uitest::ModuleOnDesktop {
  protected:
    std::filesystem::path out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";

    void SetUp() override {
        // Comes first because Qt needs its application object before fonts and text can be used.
        ui::qt::offscreenApplication();
        ASSERT_NE(load(TARNET_TEST_BIN_DIR, "C:\\Program Files\\Tarnet\\SMKIVNLS.DLL"), nullptr);
        std::filesystem::create_directories(out);
    }
    void TearDown() override { unload(); }
    // Dark pixels (text, lines) in a region of the picture.
    static int dark(const QImage& img, int x0, int y0, int x1, int y1) {
        // The right and bottom bounds are exclusive, and grey runs from 0 to 255. The region has
        // to lie inside the picture, so callers check the image and its size first.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += qGray(img.pixel(x, y)) < 80;
        return n;
    }
};

TEST_F(Screenshot, StatusWindowTemplateRendersWithCaptionMenuBarAndSize) {
    HWND dlg = nullptr;
    cpu.runTask([&] {
        dlg = CreateDialogParam(module, MAKEINTRESOURCE(1016), nullptr, quietProc, 0);
        ShowWindow(dlg, SW_SHOW);
    });
    // Checked out here because a fatal assertion inside the lambda would leave only the lambda,
    // not the test.
    ASSERT_NE(dlg, nullptr);
    const ui::Snapshot snap = desk.snapshot();
    const ui::SnapWindow* w = snap.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dlg)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text, "Netzwerkstatus");
    ASSERT_EQ(w->menuBar.size(), 4u);
    EXPECT_EQ(w->menuBar[1].text, "&Aktionen");
    const std::string path = (out / "dialog1016.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(snap, dlg, path));
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // 308 x 113 dialog units of client area, with the frame, caption and menu bar around it.
    EXPECT_EQ(img.width(), 308 * 6 / 4 + 6);
    EXPECT_EQ(img.height(), 113 * 13 / 8 + 6 + 19 + 19);
    const QColor caption = img.pixelColor(8, 4);  // above the caption text
    EXPECT_GT(caption.blue(), caption.red());     // the caption bar's blue
    EXPECT_GT(dark(img, 4, 23, 200, 41), 20);     // the menu bar's texts
    EXPECT_GT(dark(img, 10, 60, 400, 200), 0);    // the status texts and the buttons
}

TEST_F(Screenshot, MessageBoxWithGermanTextRenders) {
    char text[512], caption[64];
    LoadString(module, 4303, text, sizeof text);
    LoadString(module, 2585, caption, sizeof caption);
    cpu.runFor(sched::ms(1));
    // MessageBox returns only once the box is closed, and nothing here closes it, so it gets a
    // task of its own and the 10 ms that follow let it open.
    cpu.spawn([&] { MessageBox(nullptr, text, caption, MB_OK | MB_ICONSTOP); }, {"ui"});
    cpu.runFor(sched::ms(10));
    HWND box = desk.messageBoxes().at(0).box;
    ASSERT_NE(box, nullptr);
    const ui::Snapshot snap = desk.snapshot();
    const ui::SnapWindow* w = snap.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(box)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text, ui::utf8ToAnsi("Protokolldatei").value());
    // Searches all children, as the box holds other controls besides the text and their order is
    // not relied on.
    bool found = false;
    for (const auto& c : w->children)
        found =
            found ||
            c.text ==
                ui::utf8ToAnsi(
                    "Die Datei kann nicht geöffnet werden.\nÜberprüfen Sie Pfad und Dateinamen.")
                    .value();
    EXPECT_TRUE(found);
    const std::string path = (out / "messagebox4303.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(snap, box, path));
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // The picture must be as wide as the window's rectangle, one pixel for each unit.
    EXPECT_EQ(img.width(), w->rect.right - w->rect.left);
    EXPECT_GT(dark(img, 60, 30, img.width() - 10, 60), 50);  // the two lines of text
}

}  // namespace

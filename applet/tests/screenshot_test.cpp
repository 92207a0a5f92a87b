// The applet's message boxes rendered through the Qt view offscreen: the
// wrong-driver warning, the access error and the restart question, each
// with its caption, icon and buttons.
#include <QImage>
#include <filesystem>

#include "adapter/lib/os_type.h"
#include "applet/applet_state.h"
#include "applet/exports.h"
#include "applet/renewal/renewal_dialog.h"
#include "applet/restart.h"
#include "applet/tests/applet_fixture.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry_testing.h"

namespace applettest {
namespace {

using namespace win32;

// setup prepares the machine before anything runs, and entry is the call that shows the box. The
// button must be one the box really has.
struct ShotCase {
    const char* name;
    std::function<void(AppletTest&)> setup;
    std::function<void()> entry;
    const char* caption;
    int button;  // the one pressed to close it
};

class Screenshot : public AppletTest, public ::testing::WithParamInterface<ShotCase> {};

// Holds the box open, draws it from a snapshot into a PNG, reads the file back and only then
// presses the button, so that the entry can finish.
TEST_P(Screenshot, MessageBoxRenders) {
    const ShotCase& c = GetParam();
    ui::qt::offscreenApplication();
    // An answered box would be gone before the snapshot; holding it keeps the window up to be
    // drawn.
    desk_.setMessageBoxResponder([](const ui::MessageBoxRecord&) { return ui::Reply::hold(); });
    c.setup(*this);
    spawnTool(c.entry);
    // A bounded run, because the entry can't return while its box is held.
    cpu_.runFor(sched::ms(10));
    ASSERT_EQ(desk_.messageBoxes().size(), 1u);
    const HWND box = desk_.messageBoxes()[0].box;
    const ui::Snapshot snap = desk_.snapshot();
    // The snapshot knows windows by 32-bit numbers, so the handle is narrowed to look it up.
    const ui::SnapWindow* w = snap.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(box)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text, c.caption);
    const auto out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    const std::string path = (out / (std::string(c.name) + ".png")).string();
    ASSERT_TRUE(ui::qt::renderToPng(snap, box, path));
    // Reading the file back shows that a valid image was written, not just that the call reported
    // success.
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // One pixel for each unit of the window: a box from 100 to 400 must give an image 300 wide.
    EXPECT_EQ(img.width(), w->rect.right - w->rect.left);
    ui::User user;
    // The press must find the held box; the run after it lets the entry return and the tool end.
    EXPECT_TRUE(user.answerMessageBox(c.button));
    cpu_.run();
}

std::string shotName(const ::testing::TestParamInfo<ShotCase>& info) {
    return info.param.name;
}

// The restart case is closed with No, so drawing its box requests no reboot.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Screenshot,
    ::testing::Values(ShotCase{"wrong_driver_1329",
                               [](AppletTest& t) { t.addAdapter(0, {.variant = 1}); },
                               [] { SMConfigure(0x100); }, "Error", IDOK},
                      ShotCase{"access_2256",
                               [](AppletTest& t) {
                                   // The key is protected only after the adapter has been written
                                   // to it, and before the entry is called.
                                   const std::string key = t.addAdapter(0);
                                   regtest::protectKey(HKEY_LOCAL_MACHINE, key);
                               },
                               [] { SMConfigure(0x301); }, "Access error.", IDOK},
                      ShotCase{"restart_1312", [](AppletTest&) {},
                               [] {
                                   // RestartWindows is called without an exported entry before it,
                                   // so the system type is set here.
                                   applet::appletState().osType = GetOSType();
                                   applet::RestartWindows();
                               },
                               "Restart", IDNO}),
    shotName);

// The renewal's progress dialog while it waits for a network name: there is
// no adapter, so it waits its 5 s and then says so.
TEST_F(AppletTest, RenewalDialogWaitingRenders) {
    ui::qt::offscreenApplication();
    // No successful result, so the 0 expected at the end proves that the tool has returned.
    int result = -1;
    spawnTool(
        [&] { result = applet::RunToolRenew("C:\\WINDOWS\\ipconfig.exe", "/release", "/renew"); });
    // Long enough for the dialog to come up and far short of the 5 s, so it is caught while still
    // waiting.
    cpu_.runFor(sched::ms(100));
    const HWND dialog = desk_.activeModal();
    ASSERT_NE(dialog, nullptr);
    const ui::Snapshot snap = desk_.snapshot();
    const ui::SnapWindow* w = snap.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text, "TCP/IP");
    char text[128] = {};
    // The text is read from the live control, whereas the caption above comes from the snapshot.
    GetDlgItemText(dialog, applet::IDC_RENEW_TEXT, text, sizeof text);
    EXPECT_STREQ(text, "Waiting for a wireless connection to be established...");
    const auto out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    const std::string path = (out / "renew_2014_waiting.png").string();
    ASSERT_TRUE(ui::qt::renderToPng(snap, dialog, path));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    // Together with the first 100 ms this makes 6.1 s, past the 5 s wait, so the dialog has given
    // up by now.
    cpu_.runFor(sched::seconds(6));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{
                  "No wireless connection was established. A new IP address was not requested!"});
}

}  // namespace
}  // namespace applettest

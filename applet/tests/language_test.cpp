// The language library and the restart: whose strings the boxes show, by
// the library's version and place; and the restart prompt's answers on
// the NT family and on 98.
#include <filesystem>

#include "adapter/lib/os_type.h"
#include "applet/applet_state.h"
#include "applet/exports.h"
#include "applet/restart.h"
#include "applet/tests/applet_fixture.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/security.h"

namespace applettest {
namespace {

using namespace win32;
namespace fs = std::filesystem;

const std::string kOwnText = "The driver has the wrong version!\n\nPlease reinstall the driver.";
const std::string kGermanText = "Der Treiber hat die falsche Version!";

// Where the fixture is copied before the applet loads; None copies nothing, so that case's fixture
// name has no effect.
enum class Place { None, SystemFolder, CurrentDirectory };
struct LanguageCase {
    const char* name;
    const char* fixture;  // the built fixture module
    Place place;
    std::string text;
};

// The applet and the fixture in a system folder of the test's own.
class LanguageLibrary : public ::testing::TestWithParam<LanguageCase> {
  protected:
    win32::testing::TempMachine machine_{
        win32::testing::TempMachine::Options{Edition::WinXP, true}};
    sched::Scheduler cpu_{sched::Scheduler::Clock::Simulated};
    ui::Desktop desk_;
};

// Loads a copy of the applet inside the temporary machine, provokes the wrong-driver box and tells
// from its text which library served the string.
TEST_P(LanguageLibrary, ServesOnlyFromTheAppletsFolderAtItsVersion) {
    const LanguageCase& c = GetParam();
    fs::copy_file(fs::path(TARNET_TEST_BIN_DIR) / "QNKIV51B.CPL", machine_.bin() / "QNKIV51B.CPL");
    const fs::path fixture = fs::path(LANGUAGE_FIXTURE_DIR) / c.fixture;
    if (c.place == Place::SystemFolder) fs::copy_file(fixture, machine_.bin() / "QNKIVNLS.DLL");
    if (c.place == Place::CurrentDirectory)
        fs::copy_file(fixture, fs::current_path() / "QNKIVNLS.DLL",
                      fs::copy_options::overwrite_existing);
    const std::string key = accesstest::installAdapter(accesstest::adapterOf(accesstest::usbId()));
    // This variant brings up the wrong-driver message, the one warning for which the fixture has a
    // text of its own.
    AppletTest::setDword(key, "DriverVariant", 9);
    // The box is answered at once, so that the configure call can return.
    desk_.setMessageBoxResponder(
        [](const ui::MessageBoxRecord&) { return ui::Reply::press(IDOK); });
    cpu_.spawn([&] {
        ScopedAccessState own;
        const std::string path = systemFolder(Edition::WinXP) + "\\QNKIV51B.CPL";
        HMODULE applet = LoadLibrary(path.c_str());
        // A failed assertion leaves only this lambda; the test then also stops at the box count
        // below, as no box was shown.
        ASSERT_NE(applet, nullptr) << lastModuleLoadError();
        auto* configure = reinterpret_cast<SMConfigureProc>(GetProcAddress(applet, "SMConfigure"));
        EXPECT_EQ(configure(0x100), 0x8005);
        FreeLibrary(applet);
        // Unloading the applet must release the language library too, or the module would still be
        // found here.
        EXPECT_EQ(GetModuleHandle("QNKIVNLS.DLL"), nullptr);
    });
    cpu_.run();
    // Removed before the assertions, which may end the test early: a file left behind would still
    // lie in the current directory when the Missing case runs.
    if (c.place == Place::CurrentDirectory) fs::remove(fs::current_path() / "QNKIVNLS.DLL");
    ASSERT_EQ(desk_.messageBoxes().size(), 1u);
    EXPECT_EQ(desk_.messageBoxes()[0].text, c.text);
    desk_.shutdown();
    cpu_.runFor(sched::ms(1));
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
std::string languageName(const ::testing::TestParamInfo<LanguageCase>& info) {
    return info.param.name;
}

// The 764 fixture gives the German text from the system folder but not from the current directory,
// and the 763 one is refused even in the right folder. So both place and version have to fit.
INSTANTIATE_TEST_SUITE_P(
    Libraries, LanguageLibrary,
    ::testing::Values(
        LanguageCase{"SameVersion", "language_764.so", Place::SystemFolder, kGermanText},
        LanguageCase{"OlderVersion", "language_763.so", Place::SystemFolder, kOwnText},
        LanguageCase{"InTheCurrentDirectory", "language_764.so", Place::CurrentDirectory, kOwnText},
        LanguageCase{"Missing", "language_764.so", Place::None, kOwnText}),
    languageName);

struct RestartCase {
    const char* name;
    Edition edition;
    int answer;        // IDYES or IDNO
    DWORD tokenError;  // OpenProcessToken fails with it (0: works)
    size_t reboots;    // requests made
    std::vector<std::string> boxes;
};

class Restart : public AppletTest, public ::testing::WithParamInterface<RestartCase> {};

const std::string k1312 =
    "You must restart your computer before the new settings will take effect.\n\nDo you want to "
    "restart your computer now?";
const std::string k1317 =
    "You must restart your computer before the new settings will take effect.";

// Calls the restart prompt directly and compares the boxes, the shutdown requests and the stored
// version value with the case.
TEST_P(Restart, AsksAndRequestsTheReboot) {
    const RestartCase& c = GetParam();
    setEdition(c.edition);
    yesNoAnswer_ = c.answer;
    setOpenProcessTokenError(c.tokenError);
    // The list of requests can hold entries from earlier tests, so only the growth is compared.
    const size_t before = shutdownRequests().size();
    run([] {
        // No exported entry runs first here, so the test fills in the system type itself.
        applet::appletState().osType = GetOSType();
        applet::RestartWindows();
    });
    // Reset before the assertions, so that a failed one can't leave the error set for later tests.
    setOpenProcessTokenError(0);
    const auto requests = shutdownRequests();
    ASSERT_EQ(requests.size() - before, c.reboots);
    if (c.reboots) {
        EXPECT_EQ(requests.back().flags, EWX_REBOOT);
    }
    EXPECT_EQ(boxTexts(), c.boxes);
    for (const auto& box : boxes()) EXPECT_EQ(box.caption, "Restart");
    // The version value is expected only along with a reboot request: after a No or a token
    // failure it must be absent.
    EXPECT_EQ(text(kStore, "version").has_value(), c.reboots > 0);
}

std::string restartName(const ::testing::TestParamInfo<RestartCase>& info) {
    return info.param.name;
}

// With token error 5 the user gets the plain notice instead of the question, so the IDYES of that
// case leads to no reboot. On 98 a Yes reaches the request just as on XP.
INSTANTIATE_TEST_SUITE_P(
    Answers, Restart,
    ::testing::Values(RestartCase{"YesOnXp", Edition::WinXP, IDYES, 0, 1, {k1312}},
                      RestartCase{"NoOnXp", Edition::WinXP, IDNO, 0, 0, {k1312}},
                      RestartCase{"TokenFailsOnXp", Edition::WinXP, IDYES, 5, 0, {k1317}},
                      RestartCase{"YesOn98", Edition::Win98, IDYES, 0, 1, {k1312}}),
    restartName);

TEST_F(AppletTest, OkAfterAResourceChangeAsksForTheRestart) {
    addAdapter(0);
    areaLog().dialogResult = IDOK;
    yesNoAnswer_ = IDNO;
    // The pending flag is set by hand; closing the dialog with OK must then bring up the question.
    // The No answer keeps the test from requesting a reboot.
    applet::appletState().restart = 1;
    EXPECT_EQ(smConfigure(0x100), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{k1312});
}

}  // namespace
}  // namespace applettest

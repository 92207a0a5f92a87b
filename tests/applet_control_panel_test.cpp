// QNKIV51B.CPL in the in-process control-panel host on an XP machine with
// the real driver: CPL_INIT only with an installed adapter, the answers to
// the inquiries in the host's list, and a Silent import consumed at CPL_INIT
// that still lets the double-click run the profile editor's path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "machine/programs/control_panel.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"
#include "tests/desktop_machine.h"
#include "tests/dialog_canceller.h"

namespace {

using namespace win32;

constexpr const char* kStore = "Software\\norvex wireless networking\\Driver";
constexpr const char* kSettings = "Software\\norvex wireless networking\\Settings";

bool hasValue(const char* key, const char* name) {
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    const bool found = RegQueryValueEx(h, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    RegCloseKey(h);
    return found;
}

machine::TestMachineOptions withAdapters(int n) {
    machine::TestMachineOptions o;
    o.adapters = n;
    return o;
}

struct AppletInControlPanel : ::testing::Test {
    void SetUp() override { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
    static int control(machine::DesktopMachine& m, std::vector<std::string> args,
                       std::string& err) {
        int code = -1;
        std::ostringstream e;
        m.runUi([&] {
            // The editor that a double-click opens is closed as a user would.
            testing_support::DialogCanceller editorClosed;
            code = machine::runControlPanel(args, e);
        });
        m.settleUntil([&] { return code != -1; });
        err = e.str();
        return code;
    }
};

TEST_F(AppletInControlPanel, InitAnswersOneOnlyWithAnInstalledAdapter) {
    for (const int adapters : {0, 1}) {
        SCOPED_TRACE(adapters);
        machine::DesktopMachine m(withAdapters(adapters));
        ASSERT_TRUE(m.machine.start().ok);
        std::string err;
        EXPECT_EQ(control(m, {"QNKIV51B.CPL"}, err), adapters ? 0 : 1);
        EXPECT_EQ(err.find("refused CPL_INIT") != std::string::npos, adapters == 0) << err;
        EXPECT_EQ(m.desk.messageBoxes().size(), 0u);
    }
}

TEST_F(AppletInControlPanel, ASilentImportAtInitStillLetsTheDoubleClickRun) {
    machine::DesktopMachine m(withAdapters(1));
    ASSERT_TRUE(m.machine.start().ok);
    m.machine.run([] {
        HKEY h = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                       nullptr);
        const DWORD one = 1;
        RegSetValueEx(h, "Silent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        RegSetValueEx(h, "Profile_01", 0, REG_SZ, reinterpret_cast<const BYTE*>("office"), 7);
        RegCloseKey(h);
    });
    std::string err;
    EXPECT_EQ(control(m, {"QNKIV51B.CPL"}, err), 0) << err;
    EXPECT_FALSE(hasValue(kSettings, "Silent"));
    // The profile path ran at the double-click: it ends by writing the
    // applet's version.
    EXPECT_TRUE(hasValue(kStore, "version"));
    EXPECT_TRUE(hasValue(kStore, "Config01"));
}

}  // namespace

// The applet's editor on a whole XP machine: QNKIV51B loaded from the
// system folder, SMConfigure(0x100) on the user-interface task, and a
// scripted user who adds, edits and deletes profiles while the simulated
// adapter scans and joins the scenario's access points.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "applet/editor/dialog_ids.h"
#include "applet/exports.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"
#include "testing/simulated_adapter.h"
#include "tests/desktop_machine.h"

namespace {

using namespace win32;
using namespace applet;

constexpr const char* kStore = "Software\\norvex wireless networking\\Driver";
// Access point addresses as three words, low byte first: 0x5402, 0xAA4E, 0x0100 is
// 02:54:4E:AA:00:01.
const std::vector<uint16_t> kAp1{0x5402, 0xAA4E, 0x0100};
const std::vector<uint16_t> kAp2{0x5402, 0xAA4E, 0x0200};

// A base class rather than a member, and listed first, so that the variable is set before the
// fixture's machine is constructed. The final 0 keeps a value the environment already has.
struct BinFolder {
    BinFolder() { ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0); }
};

machine::TestMachineOptions on(Edition e) {
    machine::TestMachineOptions o;
    o.edition = e;
    return o;
}

// Starts a machine, loads the applet and applies a first profile in the constructor, so each test
// begins with a stored "Default". Tests open the editor with openEditor, drive it through
// simulated clicks and keys, and wait for result_ to leave -1 before they look at what was
// applied. Registry and module calls go through the machine's run, while the modal editor goes
// through runUi so that the test can act while it is open.
class EditorOnMachine : private BinFolder, public ::testing::Test {
  protected:
    explicit EditorOnMachine(Edition edition = Edition::WinXP, const char* module = "QNKIV51B.CPL")
        : m_(on(edition)) {
        // Answers every message box without a scripted click: Yes where the style carries
        // MB_YESNO, otherwise OK. The delete confirmation and the restart question in the tests
        // below both depend on this.
        m_.desk.setMessageBoxResponder([](const ui::MessageBoxRecord& box) {
            return ui::Reply::press((box.style & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
        });
        EXPECT_TRUE(m_.machine.start().ok);
        m_.settle(sched::seconds(3));
        const std::string path = systemFolder(edition) + "\\" + module;
        m_.machine.run([&] { module_ = LoadLibrary(path.c_str()); });
        EXPECT_NE(module_, nullptr) << lastModuleLoadError();
        // The fresh adapter's stored "Default" is applied silently by the
        // first entry.
        setValue(kStore, "Config01", REG_SZ, "Default");
        // Config01 is both a value under the store key, holding the name, and a subkey holding the
        // profile's own values.
        setValue(std::string(kStore) + "\\Config01", "ConfigName", REG_SZ, "Default");
        EXPECT_EQ(configure(SMC_EDIT_PROFILES), 0);
    }
    void setValue(const std::string& key, const char* name, DWORD type, std::string_view data) {
        m_.machine.run([&] {
            HKEY h = nullptr;
            RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &h, nullptr);
            // The view need not end in a null, so it is copied to a string that does. REG_SZ data
            // is stored with its terminator: "Default" takes 7 + 1 = 8 bytes, while a number keeps
            // its 4.
            const std::string bytes(data);
            RegSetValueEx(h, name, 0, type, reinterpret_cast<const BYTE*>(bytes.c_str()),
                          static_cast<DWORD>(bytes.size() + (type == REG_SZ ? 1 : 0)));
            RegCloseKey(h);
        });
    }
    void setNumber(const std::string& key, const char* name, DWORD v) {
        setValue(key, name, REG_DWORD, {reinterpret_cast<const char*>(&v), sizeof v});
    }
    // A test that stopped at a failed assertion may leave a wizard above the editor, so the
    // topmost dialog is cancelled up to five times. The module may be freed only after SMConfigure
    // has returned, since the editor runs code from it; result_ is 0 if no editor was opened, and
    // then there is no wait.
    ~EditorOnMachine() override {
        for (int i = 0; i < 5 && m_.desk.activeModal(); ++i) {
            PostMessage(m_.desk.activeModal(), WM_COMMAND, IDCANCEL, 0);
            m_.settle(sched::ms(100));
        }
        m_.settleUntil([this] { return result_ != -1; }, sched::seconds(5));
        m_.machine.run([&] { FreeLibrary(module_); });
    }

    // Returns SMConfigure's answer directly, so it suits calls that show no dialog. -1 means that
    // the call never delivered a result.
    int configure(uint32_t code) {
        int r = -1;
        m_.machine.run([&] { r = smConfigure()(code); });
        return r;
    }
    SMConfigureProc smConfigure() const {
        return reinterpret_cast<SMConfigureProc>(GetProcAddress(module_, kSMConfigureExport));
    }
    // Opens the editor on the user-interface task.
    void openEditor() {
        // Marks the editor as running. It has to be set before the task starts, because the task
        // overwrites it when the dialog ends.
        result_ = -1;
        m_.runUi([this] { result_ = smConfigure()(SMC_EDIT_PROFILES); });
        ASSERT_TRUE(m_.settleUntil([this] { return m_.desk.activeModal() != nullptr; }));
        // Keeps the editor's own window. Once a wizard opens, modal() returns that instead, so
        // comparing the two tells whether the wizard has closed.
        dialog_ = m_.desk.activeModal();
    }
    HWND modal() const { return m_.desk.activeModal(); }
    // A page's controls belong to the page window and not to the sheet around it. The page is
    // asked for on each call, so a handle fetched before next() must not be reused after it.
    HWND pageItem(int id) const {
        const auto page =
            reinterpret_cast<HWND>(SendMessage(modal(), PSM_GETCURRENTPAGEHWND, 0, 0));
        return GetDlgItem(page, id);
    }
    void step(sched::Nanos d = sched::ms(100)) { m_.settle(d); }
    void click(HWND dialog, int id) {
        ASSERT_TRUE(m_.user.clickButton(dialog, id)) << id;
        step();
    }
    void clickPage(int id) {
        ASSERT_TRUE(m_.user.click(pageItem(id))) << id;
        step();
    }
    void retype(HWND edit, std::string_view text) {
        ASSERT_TRUE(m_.user.click(edit));
        step();
        // Deletes up to 40 characters of old text one key at a time, as a user would; extra
        // presses on an empty field do nothing.
        for (int i = 0; i < 40; ++i) m_.user.key(VK_BACK);
        ASSERT_TRUE(m_.user.type(text));
        step();
    }
    void next() { click(modal(), ID_WIZNEXT); }
    void finish() { click(modal(), ID_WIZFINISH); }
    std::string text(HWND w) const {
        char t[128] = {};
        GetWindowText(w, t, sizeof t);
        return t;
    }
    static std::string profileKey(uint32_t n) {
        char sub[16];
        // Two digits at least, so profile 7 is stored under "\\Config07".
        std::snprintf(sub, sizeof sub, "\\Config%02u", n);
        return std::string(kStore) + sub;
    }
    std::string driverKey() const { return m_.machine.driverKey(1); }
    // Gives nothing when the key or the value is missing, which keeps a deleted value distinct
    // from an empty one.
    std::optional<std::string> regText(const std::string& key, const char* name) {
        std::optional<std::string> out;
        m_.machine.run([&] {
            char v[256] = {};
            DWORD size = sizeof v, type = 0;
            HKEY h = nullptr;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
                return;
            if (RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(v), &size) ==
                ERROR_SUCCESS)
                out = v;
            RegCloseKey(h);
        });
        return out;
    }
    std::optional<uint32_t> regNumber(const std::string& key, const char* name) {
        std::optional<uint32_t> out;
        m_.machine.run([&] {
            // The size limits the read to four bytes: longer data makes the query fail and gives
            // nothing.
            DWORD v = 0, size = sizeof v, type = 0;
            HKEY h = nullptr;
            if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
                return;
            if (RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) ==
                ERROR_SUCCESS)
                out = v;
            RegCloseKey(h);
        });
        return out;
    }
    // Polls the adapter's records for up to 20 seconds. The address is compared as well as the
    // port state, because an adapter still joined to its previous access point would pass on state
    // alone. Either record may not exist yet, hence the null checks.
    bool joined(const std::vector<uint16_t>& bssid) {
        return m_.settleUntil(
            [&] {
                const auto* port = m_.machine.device(1).mac().records().data(0xFD40);
                const auto* b = m_.machine.device(1).mac().records().data(0xFD42);
                return port && !port->empty() && (*port)[0] == 4 && b && *b == bssid;
            },
            sched::seconds(20));
    }

    machine::DesktopMachine m_;
    HMODULE module_ = nullptr;
    HWND dialog_ = nullptr;
    // -1 while an editor is open, otherwise SMConfigure's last answer; the destructor relies on
    // this.
    int result_ = 0;
};

TEST_F(EditorOnMachine, AddAScannedOfficeProfileThenEditDeleteAndCancel) {
    openEditor();
    const auto count = [this] {
        return SendDlgItemMessage(dialog_, IDC_PROFILE_COMBO, CB_GETCOUNT, 0, 0);
    };
    const LRESULT before = count();

    // Add "Office", an access point, with the name picked from a scan.
    click(dialog_, IDC_ADD);
    retype(pageItem(IDC_NAME), "Office");
    next();
    // The Scan button is not necessarily enabled as soon as the page appears, and a click on a
    // disabled button would be lost.
    ASSERT_TRUE(m_.settleUntil([this] { return IsWindowEnabled(pageItem(IDC_SCAN)) != FALSE; }));
    ASSERT_TRUE(m_.user.click(pageItem(IDC_SCAN)));
    step();
    HWND scan = modal();
    HWND list = GetDlgItem(scan, IDC_SCAN_LIST);
    // Scan results arrive over time, so the search for names waits until at least two are listed.
    ASSERT_TRUE(m_.settleUntil([&] { return SendMessage(list, LB_GETCOUNT, 0, 0) >= 2; }));
    // Starting at -1 searches the whole list. The match is on the full string, so "tarnet" below
    // cannot be satisfied by "tarnet-office"; a miss gives -1, which fails the check for 0 or
    // more.
    const auto office = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("tarnet-office"));
    ASSERT_GE(office, 0);
    EXPECT_GE(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("tarnet")),
              0);
    ASSERT_TRUE(m_.user.clickListItem(list, static_cast<int>(office)));
    step();
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), office);
    click(scan, IDOK);
    EXPECT_EQ(text(pageItem(IDC_SSID)), "tarnet-office");
    next();
    clickPage(IDC_SECURITY);
    clickPage(IDC_HEX);
    // Ten hexadecimal digits make a five-byte key.
    retype(pageItem(IDC_KEY1), "0102030405");
    next();
    clickPage(IDC_POWER_OFF);
    next();
    finish();
    ASSERT_EQ(modal(), dialog_);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(text(GetDlgItem(dialog_, IDC_PROFILE_COMBO)), "Office");
    uint32_t stored = 0;
    // The editor picks the profile's number, so the test looks it up by name and stops at the
    // first match. Numbers start at 1, which leaves 0 free to mean not found.
    for (uint32_t n = 1; n <= 99 && !stored; ++n)
        if (regText(profileKey(n), "ConfigName") == "Office") stored = n;
    ASSERT_NE(stored, 0u);
    click(dialog_, IDOK);
    ASSERT_TRUE(m_.settleUntil([this] { return result_ != -1; }));
    EXPECT_EQ(result_, 0);
    EXPECT_TRUE(joined(kAp2));
    // The adapter's driver key records the number of the profile in force, which must be the one
    // just added.
    const auto office_n = regNumber(driverKey(), "ConfigType");
    EXPECT_EQ(office_n, stored);
    const std::string officeKey = profileKey(stored);
    EXPECT_EQ(regText(officeKey, "ConfigName"), "Office");

    // Edit it to "tarnet" without security: the adapter joins the first AP.
    openEditor();
    click(dialog_, IDC_EDIT);
    next();
    retype(pageItem(IDC_SSID), "tarnet");
    next();
    // The box was ticked when the profile was added, so this click clears it.
    clickPage(IDC_SECURITY);
    next();
    next();
    finish();
    click(dialog_, IDOK);
    ASSERT_TRUE(m_.settleUntil([this] { return result_ != -1; }));
    // Joining the other access point shows that the edited name reached the adapter, not just the
    // registry.
    EXPECT_TRUE(joined(kAp1));

    // Delete it with Yes.
    openEditor();
    const LRESULT withOffice = count();
    // The responder set in the constructor confirms the deletion. It takes effect at once: the
    // list and the registry are checked before the editor is closed.
    click(dialog_, IDC_DELETE);
    EXPECT_EQ(count(), withOffice - 1);
    EXPECT_EQ(regText(officeKey, "ConfigName"), std::nullopt);

    // Escape after Add: the previous profile is current again.
    const std::string current = text(GetDlgItem(dialog_, IDC_PROFILE_COMBO));
    click(dialog_, IDC_ADD);
    // Makes sure the wizard is on top; otherwise Escape would go to the editor itself.
    ASSERT_NE(modal(), dialog_);
    m_.user.key(VK_ESCAPE);
    step();
    ASSERT_EQ(modal(), dialog_);
    EXPECT_EQ(text(GetDlgItem(dialog_, IDC_PROFILE_COMBO)), current);

    // Edit, then close the wizard: nothing is stored, and the adapter gets
    // back the network name it had.
    const auto store = [this] {
        std::vector<std::optional<std::string>> values;
        for (uint32_t n = 1; n <= 4; ++n)
            for (const char* name : {"ConfigName", "DesiredSSID", "Encryption"})
                values.push_back(regText(profileKey(n), name));
        values.push_back(std::to_string(regNumber(driverKey(), "ConfigType").value_or(0)));
        return values;
    };
    // Reads the record straight from the simulated adapter, so the comparison does not rest on
    // what the applet or the registry reports.
    const auto desired = [this] {
        const auto* r = m_.machine.device(1).mac().records().data(0xFC02);
        return r ? *r : std::vector<uint16_t>{};
    };
    const auto storedBefore = store();
    const auto desiredBefore = desired();
    // Without this, a record missing both before and after would compare equal and prove nothing.
    ASSERT_FALSE(desiredBefore.empty());
    click(dialog_, IDC_EDIT);
    next();
    retype(pageItem(IDC_SSID), "elsewhere");
    // Leaves time for the typed name to have an effect before the wizard is closed.
    step(sched::seconds(3));
    ASSERT_TRUE(m_.user.close(modal()));
    step();
    ASSERT_EQ(modal(), dialog_);
    EXPECT_EQ(store(), storedBefore);
    // The old name may reach the adapter only after the window has gone, so the record is read a
    // second later.
    step(sched::seconds(1));
    EXPECT_EQ(desired(), desiredBefore);
    click(dialog_, IDCANCEL);
    ASSERT_TRUE(m_.settleUntil([this] { return result_ != -1; }));
}

// NT 4 installs QNKIV51; no driver runs there, so the adapter is listed but
// not present.
class NtEditor : public EditorOnMachine {
  protected:
    NtEditor() : EditorOnMachine(Edition::NT4, "QNKIV51.CPL") {}
};

TEST_F(NtEditor, TheAdapterPageFollowsTcpIpAndAChangedInterruptAsksForARestart) {
    // The driver's key and the profile agree on 6, so no difference between them explains a
    // restart question.
    setNumber(driverKey(), "InterruptNumber", 6);
    setNumber(std::string(kStore) + "\\Config01", "InterruptNumber", 6);
    openEditor();
    click(dialog_, IDC_EDIT);
    // Five presses of Next lead from the wizard's first page to the adapter page; a page added or
    // removed before it changes this count.
    for (int i = 0; i < 5; ++i) next();
    ASSERT_NE(pageItem(IDC_INTERRUPT), nullptr);
    // The page offers 7 although 6 is stored, so finishing without touching the field already
    // changes the interrupt.
    EXPECT_EQ(text(pageItem(IDC_INTERRUPT)), "7");
    finish();
    ASSERT_EQ(modal(), dialog_);
    click(dialog_, IDOK);
    ASSERT_TRUE(m_.settleUntil([this] { return result_ != -1; }));
    // The box has already been answered Yes by the responder, so the question is looked for among
    // the recorded boxes.
    bool asked = false;
    for (const auto& box : m_.desk.messageBoxes())
        asked = asked ||
                box.text.find("Do you want to restart your computer now?") != std::string::npos;
    EXPECT_TRUE(asked);
    std::ifstream log(m_.machine.dir() / "shutdown.log");
    std::string line;
    // One line in the log is enough to show that the Yes led to a shutdown request.
    EXPECT_TRUE(static_cast<bool>(std::getline(log, line)));
}

}  // namespace

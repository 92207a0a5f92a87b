// Dialog 1200 on the applet's task and a scripted user on the test's side:
// steps of the simulated clock, the wizard's current page and its controls.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "applet/editor/dialog_ids.h"
#include "applet/editor/wizard_pages.h"
#include "applet/exports.h"
#include "applet/tests/applet_fixture.h"
#include "applet/tests/scan_names.h"
#include "platform/ui/framework.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace applettest {

using namespace win32;
using namespace applet;

class ProfileDialog : public AppletTest {
  public:
    ProfileDialog() {
        key_ = addAdapter(0);
        storeProfile(1, "Default");
    }
    // Whatever a case left open is cancelled before the list goes.
    ~ProfileDialog() override {
        for (int i = 0; i < 5 && modal(); ++i) {
            PostMessage(modal(), WM_COMMAND, IDCANCEL, 0);
            step();
        }
    }

    // SMConfigure(0x100) on the applet's task; the test drives the dialog.
    void open() {
        spawnTool([this] { result_ = SMConfigure(SMC_EDIT_PROFILES); });
        step();
        dialog_ = desk_.activeModal();
        ASSERT_NE(dialog_, nullptr);
    }
    void step(sched::Nanos d = sched::ms(50)) { cpu_.runFor(d); }
    HWND modal() const { return desk_.activeModal(); }
    HWND pageItem(int id) const {
        HWND sheet = modal();
        HWND page = reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        return GetDlgItem(page, id);
    }
    void click(HWND dialog, int id) {
        ASSERT_TRUE(user_.clickButton(dialog, id)) << id;
        step();
    }
    void clickPage(int id) {
        ASSERT_TRUE(user_.click(pageItem(id))) << id;
        step();
    }
    void typeInto(HWND edit, std::string_view text) {
        SetFocusOn(edit);
        ASSERT_TRUE(user_.type(text));
        step();
    }
    void SetFocusOn(HWND w) {
        ASSERT_TRUE(user_.click(w));
        step();
    }
    void clear(HWND edit) {
        SetFocusOn(edit);
        for (int i = 0; i < 40; ++i) user_.key(VK_BACK);
        step();
    }
    void next() { click(modal(), ID_WIZNEXT); }
    void finish() { click(modal(), ID_WIZFINISH); }
    std::string comboText() const {
        char text[64] = {};
        GetWindowText(GetDlgItem(dialog_, IDC_PROFILE_COMBO), text, sizeof text);
        return text;
    }
    int comboCount() const {
        return static_cast<int>(SendDlgItemMessage(dialog_, IDC_PROFILE_COMBO, CB_GETCOUNT, 0, 0));
    }
    std::string profileKey(int n) const {
        char sub[16];
        std::snprintf(sub, sizeof sub, "\\Config%02d", n);
        return std::string(kStore) + sub;
    }

    // The page the wizard shows, by a control only it has.
    int pageShown() const {
        for (auto [page, id] : {std::pair{IDD_SELECT_PAGE, IDC_NAME},
                                {IDD_IDENTIFY_PAGE, IDC_SSID},
                                {IDD_SECURITY_PAGE, IDC_KEY1},
                                {IDD_POWER_PAGE, IDC_POWER_OFF},
                                {IDD_TCPIP_PAGE, IDC_TCPIP_TEXT},
                                {IDD_NT_ADAPTER_PAGE, IDC_IO_BASE}})
            if (pageItem(id)) return page;
        return 0;
    }
    std::string lastBox() const { return boxTexts().empty() ? "" : boxTexts().back(); }
    static std::string textOf(UINT id) {
        char text[512] = {};
        LoadString(nullptr, id, text, sizeof text);
        return text;
    }
    void closeWizard() {
        ASSERT_TRUE(user_.close(modal()));
        step();
    }

    // The Scan button, enabled as a joining adapter's port status would.
    void openScan() {
        EnableWindow(pageItem(IDC_SCAN), TRUE);
        clickPage(IDC_SCAN);
    }
    // A scan list with these network names handed to the open scan dialog,
    // as the Identify page hands each newer one.
    void showScanNames(const std::vector<std::string>& names) {
        auto* scan = dynamic_cast<CScanDlg*>(ui::Wnd::fromHandle(modal()));
        ASSERT_NE(scan, nullptr);
        scan->setItem(applettest::scanListOf(names).get());
        step();
    }
    std::string scanSelection() const {
        HWND list = GetDlgItem(modal(), IDC_SCAN_LIST);
        const auto i = SendMessage(list, LB_GETCURSEL, 0, 0);
        char text[64] = {};
        if (i >= 0) SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        return text;
    }

    std::string key_;
    HWND dialog_ = nullptr;
    int result_ = -1;
    ui::User user_;
};

}  // namespace applettest

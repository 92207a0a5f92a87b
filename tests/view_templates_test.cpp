// Every dialog template of the monitor's resource libraries and of the
// applet, shown through the Qt view offscreen and used with real mouse
// events: each visible, enabled control that takes input is the widget under
// its centre, and a click there reaches the model as the control's
// notification. And every text the templates and the string tables put into
// a control fits it in the view's font wherever it fits at the model's
// base units.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "applet/editor/dialog_ids.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/messages.h"
#include "platform/ui/propsheet.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/resources.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/module_on_desktop.h"
#include "platform/ui/tests/text_fit.h"
#include "platform/ui/tests/view_probe.h"
#include "platform/ui/user32.h"
#include "platform/win32/modules.h"

namespace {

using namespace win32;
using namespace applet;

struct Library {
    const char* name;
    const char* path;
};
const Library kLibraries[] = {
    {"Monitor", "C:\\Program Files\\Tarnet\\SMKIVNLS.DLL"},
    {"MonitorSecondFirm", "C:\\Program Files\\Tarnet\\SMOEM2NLS.DLL"},
    {"Applet", "C:\\Program Files\\Tarnet\\QNKIV51.CPL"},
};

// What the dialog heard from its controls.
std::vector<std::string> gHeard;

INT_PTR recordingProc(HWND, UINT message, WPARAM wp, LPARAM lp) {
    if (std::string n = uitest::notificationOf(message, wp, lp); !n.empty()) gHeard.push_back(n);
    return FALSE;
}

uint32_t tokenOf(HWND h) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

// The notification a click on the control gives its owner; empty for a
// control that takes no input.
std::string expectedNotification(const ui::SnapWindow& c) {
    const std::string id = std::to_string(c.id) + "/";
    switch (c.kind) {
        case ui::SnapKind::PushButton:
        case ui::SnapKind::CheckBox:
        case ui::SnapKind::RadioButton:
            return id + std::to_string(BN_CLICKED);
        case ui::SnapKind::Edit:
            return id + std::to_string(EN_SETFOCUS);
        case ui::SnapKind::ComboBox:
            return id + std::to_string(c.editable ? CBN_SETFOCUS : CBN_DROPDOWN);
        case ui::SnapKind::ListBox:
            return (c.style & LBS_NOTIFY) ? id + std::to_string(LBN_SELCHANGE) : "";
        case ui::SnapKind::ListView:
            return id + std::to_string(static_cast<int>(NM_CLICK));
        case ui::SnapKind::ScrollBar:
            return id + "scroll";
        case ui::SnapKind::Label:
        case ui::SnapKind::Icon:
            return (c.style & SS_NOTIFY) ? id + std::to_string(STN_CLICKED) : "";
        default:
            return "";
    }
}

class TemplatesInTheView : public ::testing::TestWithParam<Library>,
                           protected uitest::ModuleOnDesktop {
  protected:
    void SetUp() override {
        ui::qt::offscreenApplication();
        ASSERT_NE(load(TARNET_TEST_BIN_DIR, GetParam().path), nullptr) << GetParam().path;
        // The program's message loop, as a modeless dialog's owner runs it.
        cpu.spawn(
            [] {
                MSG m;
                while (GetMessage(&m, nullptr, 0, 0) > 0) {
                    TranslateMessage(&m);
                    DispatchMessage(&m);
                }
            },
            {"ui"});
    }
    void TearDown() override { unload(); }

    // Every template of the module, its parts followed.
    std::vector<std::pair<WORD, const DialogTemplate*>> templates() const {
        std::vector<std::pair<WORD, const DialogTemplate*>> out;
        for (const ModuleResources* r = resourcesOf(module); r; r = r->more)
            for (size_t i = 0; i < r->dialogCount; ++i)
                out.emplace_back(r->dialogs[i].id, r->dialogs[i].dialog);
        return out;
    }

    // The template shown as a window of its own, a page in a property sheet.
    // Lists get rows, so that a click lands on one. Answers the top level.
    HWND open(const DialogTemplate& t, HWND* dialog) {
        HWND top = nullptr;
        if (t.style & WS_CHILD) {
            cpu.spawn(
                [&] {
                    PROPSHEETPAGEA page;
                    page.dwFlags = PSP_DLGINDIRECT;
                    page.hInstance = module;
                    page.pResource = &t;
                    page.pfnDlgProc = recordingProc;
                    PROPSHEETHEADERA sheet;
                    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
                    sheet.hInstance = module;
                    sheet.pszCaption = "Host";
                    sheet.nPages = 1;
                    sheet.ppsp = &page;
                    PropertySheet(&sheet);
                },
                {"sheet"});
            cpu.runFor(sched::ms(20));
            top = desk.findTopLevel("Host");
            cpu.runTask([&] {
                *dialog = reinterpret_cast<HWND>(SendMessage(top, PSM_GETCURRENTPAGEHWND, 0, 0));
            });
        } else {
            cpu.runTask([&] {
                *dialog = CreateDialogIndirectParam(module, &t, nullptr, recordingProc, 0);
                ShowWindow(*dialog, SW_SHOW);
            });
            top = *dialog;
        }
        cpu.runTask([&] {
            for (size_t i = 0; i < t.controlCount && *dialog; ++i) {
                HWND c = GetDlgItem(*dialog, t.controls[i].id);
                for (int row = 0; row < 20 && c; ++row) {
                    SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zeile"));
                    SendMessage(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zeile"));
                }
            }
        });
        return top;
    }
    void close(HWND top) {
        cpu.runTask([&] {
            if (GetWindowLongPtr(top, GWL_STYLE) & WS_CAPTION && GetParent(top) == nullptr &&
                desk.findTopLevel("Host") == top)
                PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                DestroyWindow(top);
        });
        cpu.runFor(sched::ms(20));
    }

    uitest::ViewProbe view{cpu, desk};
};

TEST_P(TemplatesInTheView, EveryControlThatTakesInputIsUnderItsCentreAndAnswersAClick) {
    int probed = 0;
    for (auto [id, t] : templates()) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        HWND dialog = nullptr;
        HWND top = open(*t, &dialog);
        ASSERT_NE(dialog, nullptr);
        view.settle();
        const ui::Snapshot snap = desk.snapshot();
        const ui::SnapWindow* shown = snap.find(tokenOf(dialog));
        ASSERT_NE(shown, nullptr);
        // A window without a size shows nothing.
        EXPECT_EQ(view.frameOf(top) != nullptr,
                  shown->rect.right > shown->rect.left && shown->rect.bottom > shown->rect.top);
        for (const ui::SnapWindow& c : shown->children) {
            const std::string expected = expectedNotification(c);
            if (expected.empty() || !c.visible || !c.enabled || c.rect.right <= c.rect.left ||
                c.rect.bottom <= c.rect.top)
                continue;
            SCOPED_TRACE("control " + std::to_string(c.id));
            const QPoint centre = uitest::ViewProbe::centreOf(GetDlgItem(dialog, c.id));
            EXPECT_EQ(view.windowAt(top, centre), c.handle);
            cpu.runTask([] { SetFocus(nullptr); });
            gHeard.clear();
            view.click(top, centre);
            EXPECT_NE(std::find(gHeard.begin(), gHeard.end(), expected), gHeard.end()) << expected;
            ++probed;
        }
        close(top);
        view.settle();
    }
    EXPECT_GT(probed, 0);
}

// Texts the programs load from their string tables into template controls,
// beside the templates' own.
struct LoadedText {
    WORD dialog, control;
    std::vector<WORD> strings;
};
const LoadedText kLoadedTexts[] = {
    {105, 1058, {2571, 2572}},  // the link results' freeze button, both ways
    {151, 1058, {2571, 2572}},  // the site table's
    {IDD_PROFILE, IDC_PROFILE_TEXT, {IDS_PROFILE_TEXT}},
    {IDD_SELECT_PAGE, IDC_SELECT_TEXT, {IDS_SELECT_TEXT}},
    {IDD_IDENTIFY_PAGE,
     IDC_IDENTIFY_TEXT,
     {IDS_IDENTIFY_GATEWAY, IDS_IDENTIFY_ACCESS_POINT, IDS_IDENTIFY_PEER_GROUP,
      IDS_IDENTIFY_BASE_STATION}},
    {IDD_POWER_PAGE, IDC_POWER_TEXT, {IDS_POWER_TEXT}},
    {IDD_TCPIP_PAGE, IDC_TCPIP_TEXT, {IDS_TCPIP_TEXT}},
    {IDD_NT_ADAPTER_PAGE, IDC_NT_TEXT, {IDS_NT_TEXT}},
};

TEST_P(TemplatesInTheView, EveryTextFitsItsControlWhereItFitsAtTheModelsBaseUnits) {
    std::string theParts;
    for (auto [id, t] : templates()) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        HWND dialog = nullptr;
        HWND top = open(*t, &dialog);
        ASSERT_NE(dialog, nullptr);
        auto measure = [&] {
            const ui::Snapshot snap = desk.snapshot();
            const std::vector<uitest::TextFit> fits =
                uitest::textFitsOf(*snap.find(tokenOf(dialog)));
            EXPECT_EQ(uitest::clippedByTheView(fits), "");
            if (std::string own = uitest::tooLongForTheirControls(fits); !own.empty())
                theParts += "dialog " + std::to_string(id) + "\n" + own;
        };
        measure();
        for (const LoadedText& loaded : kLoadedTexts) {
            HWND control = GetDlgItem(dialog, loaded.control);
            if (loaded.dialog != id || !control) continue;
            for (WORD string : loaded.strings) {
                char text[1024] = {};
                if (!LoadString(module, string, text, sizeof text)) continue;
                cpu.runTask([&] { SetWindowText(control, text); });
                measure();
            }
        }
        close(top);
    }
    // What a template's own size cannot hold even at the model's base units
    // is the template's: shown as Windows shows it, clipped, and listed here.
    if (!theParts.empty()) std::cout << "Texts wider than their template's controls:\n" << theParts;
}

INSTANTIATE_TEST_SUITE_P(Libraries, TemplatesInTheView, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

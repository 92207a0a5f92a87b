// The editor's windows rendered through the Qt view offscreen: each picture
// is kept in the test output, and checked for its size in dialog units, its
// caption, its control texts and a few pixels.
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "adapter/lib/os_type.h"
#include "applet/applet_state.h"
#include "applet/editor/tests/profile_dialog_fixture.h"
#include "platform/ui/qt/font_cache_leaks.h"
#include "platform/ui/qt/offscreen.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/tests/text_fit.h"

namespace applettest {
namespace {

struct Shot {
    const char* name;
    std::function<void(ProfileDialog&)> setup;  // before the dialog opens
    std::function<HWND(ProfileDialog&)> reach;  // the window to picture
    const char* caption;
    bool page;
    SHORT cx, cy;                    // the template's size
    std::vector<const char*> texts;  // control texts it must show
};

class DialogShots : public ProfileDialog, public ::testing::WithParamInterface<Shot> {};

const ui::SnapWindow* find(const ui::Snapshot& s, HWND w) {
    return s.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w)));
}

// A visible control of the window, at any depth, shows the text, as its
// own or as an entry of its list.
bool showsText(const ui::SnapWindow& w, const std::string& text) {
    for (const ui::SnapWindow& c : w.children) {
        if (!c.visible) continue;
        if (c.text == text || showsText(c, text)) return true;
        if (std::find(c.items.begin(), c.items.end(), text) != c.items.end()) return true;
    }
    return false;
}

TEST_P(DialogShots, Render) {
    const Shot& c = GetParam();
    ui::qt::offscreenApplication();
    if (c.setup) c.setup(*this);
    open();
    HWND w = c.reach(*this);
    ASSERT_NE(w, nullptr);
    const ui::Snapshot snap = desk_.snapshot();
    const ui::SnapWindow* sw = find(snap, w);
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->text, c.caption);
    for (const char* t : c.texts) EXPECT_TRUE(showsText(*sw, t)) << t;
    // A page's template sizes the page, a dialog's its client area.
    HWND sized = c.page ? reinterpret_cast<HWND>(SendMessage(w, PSM_GETCURRENTPAGEHWND, 0, 0)) : w;
    RECT client{};
    GetClientRect(sized, &client);
    EXPECT_EQ(client.right, c.cx * 6 / 4);
    EXPECT_EQ(client.bottom, c.cy * 13 / 8);
    // The wizard is narrowed by the Cancel button's width: every control of
    // the page still lies inside it, a margin from its right edge.
    const int sheetWidth = sw->client.right - sw->client.left;
    for (const ui::SnapWindow& p : sw->children) {
        if (!c.page || p.kind != ui::SnapKind::Dialog || !p.visible) continue;
        for (const ui::SnapWindow& control : p.children)
            EXPECT_LE(p.rect.left + control.rect.right, sheetWidth - 7 * 6 / 4) << control.id;
    }
    const auto out = std::filesystem::path(TARNET_TEST_OUTPUT_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    const std::string path = (out / (std::string(c.name) + ".png")).string();
    ASSERT_TRUE(ui::qt::renderToPng(snap, w, path));
    uitest::expectTextsFit(snap, w);
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), sw->rect.right - sw->rect.left);
    EXPECT_EQ(img.height(), sw->rect.bottom - sw->rect.top);
    // The picture is not empty: its corner and its middle differ somewhere.
    const QRgb corner = img.pixel(img.width() / 2, 2);
    bool varied = false;
    for (int y = img.height() / 4; y < img.height() && !varied; y += 3)
        for (int x = 0; x < img.width() && !varied; x += 3) varied = img.pixel(x, y) != corner;
    EXPECT_TRUE(varied);
}

HWND editor(ProfileDialog& t) {
    return t.dialog_;
}
HWND wizard(ProfileDialog& t, int nexts) {
    t.click(t.dialog_, IDC_EDIT);
    for (int i = 0; i < nexts; ++i) t.next();
    return t.modal();
}
void threeProfiles(ProfileDialog& t) {
    t.storeProfile(2, "Office");
    t.storeProfile(3, "Lab");
}
void typed(ProfileDialog& t, uint32_t type) {
    t.storeProfile(1, "Default", {{"NetworkType", type}}, {{"DesiredSSID", "tarnet"}});
}

const char* const kWizard = "Add/Edit Configuration Profile";

const Shot kShots[] = {
    {"Dialog1200",
     threeProfiles,
     editor,
     kWizard,
     false,
     200,
     109,
     {"Select &Profile", "&Add", "&Edit", "&Delete", "&OK", "&Cancel", "&Help"}},
    {"Page2009",
     nullptr,
     [](ProfileDialog& t) { return wizard(t, 0); },
     kWizard,
     true,
     307,
     150,
     {"Profile &name:", "Network &type:"}},
    {"Page1201Type0",
     nullptr,
     [](ProfileDialog& t) { return wizard(t, 1); },
     kWizard,
     true,
     307,
     150,
     {"&Network name:", "&Scan"}},
    {"Page1201Type2",
     [](ProfileDialog& t) { typed(t, 2); },
     [](ProfileDialog& t) { return wizard(t, 1); },
     kWizard,
     true,
     307,
     150,
     {"&Network name:", "&Channel:"}},
    {"Page1203FourKeys",
     nullptr,
     [](ProfileDialog& t) { return wizard(t, 2); },
     kWizard,
     true,
     307,
     150,
     {"&Enable Data Security", "Key &1", "Key &2", "Key &3", "Key &4"}},
    {"Page1203OneKey",
     [](ProfileDialog& t) { typed(t, 2); },
     [](ProfileDialog& t) { return wizard(t, 2); },
     kWizard,
     true,
     307,
     150,
     {"&Enable Data Security", "Key"}},
    {"Page1204",
     nullptr,
     [](ProfileDialog& t) { return wizard(t, 3); },
     kWizard,
     true,
     307,
     150,
     {"O&ff   (default power consumption and high performance)",
      "&On   (lower power consumption and performance)"}},
    {"Page2013",
     nullptr,
     [](ProfileDialog& t) { return wizard(t, 4); },
     kWizard,
     true,
     307,
     150,
     {"Renew IP Address when selecting this profile."}},
    {"Page1207Nt4",
     nullptr,
     [](ProfileDialog& t) {
         // The entry took the machine's system; the wizard asks at each page.
         appletState().osType = OS_NT4;
         return wizard(t, 5);
     },
     kWizard,
     true,
     307,
     150,
     {"&I/O base address:", "I&nterrupt:"}},
    {"Dialog2012",
     nullptr,
     [](ProfileDialog& t) {
         wizard(t, 1);
         t.openScan();
         t.showScanNames({"tarnet-office", "tarnet"});
         return t.modal();
     },
     "Scan for Network Names",
     false,
     217,
     104,
     {"tarnet", "tarnet-office", "&OK", "&Cancel"}},
    {"About",
     nullptr,
     [](ProfileDialog& t) {
         PostMessage(t.dialog_, WM_SYSCOMMAND, IDM_ABOUT, 0);
         t.step();
         return t.modal();
     },
     "About",
     false,
     200,
     63,
     {"QNKIV51.CPL Variant 2, Version 7.64", "OK"}},
};

INSTANTIATE_TEST_SUITE_P(Editor, DialogShots, ::testing::ValuesIn(kShots),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace applettest

// The tool sheets' base: the taller, centred sheet with its tab row moved
// down, its buttons reordered and relabelled, its pages placed below the
// tabs, and a page timer that cannot be set ending the program.
#include "monitor/tool_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "monitor/tests/sheet_fixture.h"
#include "platform/ui/user32.h"

namespace monitor {
namespace {

using sched::ms;

// A page that moves itself below the lowered tabs each time it becomes active, as the tool pages
// have to, since the sheet's own setup moves the tab control and buttons but no page.
class PlacedPage : public ui::PropertyPage {
  public:
    explicit PlacedPage(win32::HINSTANCE resources) : ui::PropertyPage(104, resources) {}
    std::function<void()> onActive;

  protected:
    win32::BOOL onSetActive() override {
        PlaceToolPage(*this);
        if (onActive) onActive();
        return ui::PropertyPage::onSetActive();
    }
};

// The smallest sheet on the base under test. The extra flags go in here because they must be set
// before doModal builds the sheet.
class TestSheet : public CStelSheet {
  public:
    TestSheet(const MonitorHost& host, win32::DWORD extraFlags)
        : CStelSheet(host, 2561, nullptr, 0), page(host.resourceLibrary()) {
        addHeaderFlags(extraFlags);
        addPage(&page);
    }
    PlacedPage page;
};

class ToolSheet : public testing::SheetFixture {
  protected:
    std::string text(win32::HWND w) const {
        char buffer[100] = {};
        win32::GetWindowText(w, buffer, sizeof buffer);
        return buffer;
    }
    win32::RECT screenRect(win32::HWND w) const {
        win32::RECT r{};
        win32::GetWindowRect(w, &r);
        return r;
    }
    // Measured from the parent's client corner, so positions in two sheets can be compared even
    // when the sheets stand at different places on the screen.
    win32::POINT clientTopLeft(win32::HWND parent, win32::HWND w) const {
        const win32::RECT r = screenRect(w);
        win32::POINT p{r.left, r.top};
        win32::ScreenToClient(parent, &p);
        return p;
    }
};

TEST_F(ToolSheet, IsTallerCentredAndReadsApplyOkCancelHelp) {
    // The platform's own sheet of the same page, for its size and buttons.
    ui::PropertySheet reference("Diagnose");
    PlacedPage referencePage(m.resourceLibrary);
    // CStelSheet adds this flag itself, so the reference needs it too for both rows to have the
    // same four buttons.
    reference.addHeaderFlags(win32::PSH_HASHELP);
    reference.addPage(&referencePage);
    // doModal does not return until the sheet closes, so it gets a thread of its own and the test
    // steps the clock to let it open.
    cpu.spawn([&] { reference.doModal(); }, {"ui"});
    cpu.runFor(ms(5));
    ASSERT_TRUE(reference.hwnd());
    const win32::RECT plainFrame = screenRect(reference.hwnd());
    enum { Ok, Cancel, Apply, Help };
    // In the order of the enum above, so that plain[Ok] is the place of the OK button; 9 is the
    // Help button's id.
    const int ids[4] = {win32::IDOK, win32::IDCANCEL, win32::ID_APPLY_NOW, 9};
    win32::POINT plain[4]{};
    for (int i = 0; i < 4; ++i) plain[i] = clientTopLeft(reference.hwnd(), reference.item(ids[i]));
    user.clickButton(reference.hwnd(), win32::IDCANCEL);
    cpu.runFor(ms(5));

    TestSheet tool(toolHost, 0);
    cpu.spawn([&] { tool.doModal(); }, {"ui"});
    cpu.runFor(ms(5));
    const win32::HWND sheet = tool.hwnd();
    ASSERT_TRUE(sheet);
    const win32::RECT frame = screenRect(sheet);
    EXPECT_EQ(frame.right - frame.left, plainFrame.right - plainFrame.left);
    // The platform's sheet gives the base height, so the test holds for any template size; only
    // the 35 added pixels are fixed.
    EXPECT_EQ(frame.bottom - frame.top, plainFrame.bottom - plainFrame.top + 35);
    EXPECT_EQ(frame.left,
              (win32::GetSystemMetrics(win32::SM_CXSCREEN) - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top,
              (win32::GetSystemMetrics(win32::SM_CYSCREEN) - (frame.bottom - frame.top)) / 2);
    // The tab control and the page are moved by different code, onInitDialog and PlaceToolPage;
    // the two positions have to be changed together.
    EXPECT_EQ(clientTopLeft(sheet, tool.item(win32::IDC_TABCONTROL)), (win32::POINT{6, 41}));
    EXPECT_EQ(clientTopLeft(sheet, tool.page.hwnd()), (win32::POINT{12, 65}));

    // Apply takes OK's place, OK Cancel's, Cancel Apply's; all 35 lower.
    const auto at = [&](int id) { return clientTopLeft(sheet, tool.item(id)); };
    const auto lowered = [](win32::POINT p) { return win32::POINT{p.x, p.y + 35}; };
    EXPECT_EQ(at(win32::ID_APPLY_NOW), lowered(plain[Ok]));
    EXPECT_EQ(at(win32::IDOK), lowered(plain[Cancel]));
    EXPECT_EQ(at(win32::IDCANCEL), lowered(plain[Apply]));
    EXPECT_EQ(at(9), lowered(plain[Help]));
    // The & marks the access key and is part of the window text, so it is compared as well.
    EXPECT_EQ(text(tool.item(win32::ID_APPLY_NOW)), "Protoko&llieren starten");
    EXPECT_EQ(text(tool.item(win32::IDOK)), "OK");
    EXPECT_EQ(text(tool.item(win32::IDCANCEL)), "Abbre&chen");
    EXPECT_EQ(text(tool.item(9)), "&Hilfe");
    EXPECT_EQ(text(sheet), "Diagnose");
    // The sheet is a local that the spawned thread uses by reference, so its loop has to end
    // before the test returns.
    user.clickButton(sheet, win32::IDCANCEL);
    cpu.runFor(ms(5));
    EXPECT_FALSE(tool.hwnd());
}

// With PSH_NOAPPLYNOW there is no Apply item, and onInitDialog stops before it touches the row.
// The tab control is moved earlier, so it still stands at 6, 41.
TEST_F(ToolSheet, WithoutAnApplyButtonTheRowKeepsThePlatformsOrderAndTexts) {
    TestSheet sheet(toolHost, win32::PSH_NOAPPLYNOW);
    cpu.spawn([&] { sheet.doModal(); }, {"ui"});
    cpu.runFor(ms(5));
    ASSERT_TRUE(sheet.hwnd());
    EXPECT_EQ(clientTopLeft(sheet.hwnd(), sheet.item(win32::IDC_TABCONTROL)),
              (win32::POINT{6, 41}));
    EXPECT_LT(clientTopLeft(sheet.hwnd(), sheet.item(win32::IDOK)).x,
              clientTopLeft(sheet.hwnd(), sheet.item(win32::IDCANCEL)).x);
    EXPECT_NE(text(sheet.item(win32::IDCANCEL)), "Abbre&chen");
    user.clickButton(sheet.hwnd(), win32::IDCANCEL);
    cpu.runFor(ms(5));
}

TEST_F(ToolSheet, ItemHelpersShowHideRetextAndNarrowFromTheLeft) {
    TestSheet sheet(toolHost, 0);
    cpu.spawn([&] { sheet.doModal(); }, {"ui"});
    cpu.runFor(ms(5));
    const win32::HWND ok = sheet.item(win32::IDOK), apply = sheet.item(win32::ID_APPLY_NOW);
    cpu.spawn(
        [&] {
            // ShowItem enables the item in both directions, so OK ends up hidden yet enabled, and
            // Apply, disabled at first, can be pressed.
            sheet.ShowItem(win32::IDOK, false);
            sheet.ShowItem(win32::ID_APPLY_NOW, true);  // it starts disabled
            sheet.SetItemText(win32::ID_APPLY_NOW, "Be&richt erstellen");
        },
        {"ui"});
    cpu.runFor(ms(5));
    EXPECT_FALSE(win32::IsWindowVisible(ok));
    EXPECT_TRUE(win32::IsWindowEnabled(ok));
    EXPECT_TRUE(win32::IsWindowEnabled(apply));
    EXPECT_EQ(text(apply), "Be&richt erstellen");
    const win32::RECT before = screenRect(apply);
    cpu.spawn([&] { sheet.SetItemWidth(win32::ID_APPLY_NOW, 120); }, {"ui"});
    cpu.runFor(ms(5));
    const win32::RECT after = screenRect(apply);
    // The right edge and the height stay put while the width becomes 120, so only the left edge
    // may move.
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.right - after.left, 120);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.bottom, before.bottom);
    user.clickButton(sheet.hwnd(), win32::IDCANCEL);
    cpu.runFor(ms(5));
}

TEST_F(ToolSheet, APageTimerThatCannotBeSetStopsTheProgramThroughEveryLoop) {
    TestSheet sheet(toolHost, 0);
    // Neither 0 nor the timer's id 1, so a 0 later can only have come from StartToolTimer.
    win32::UINT_PTR timer = 99;
    bool outerEnded = false;
    cpu.spawn(
        [&] {
            // An outer dialog loop stands for the monitor's main window.
            win32::MessageBox(nullptr, "outer", "SMKIV", win32::MB_OK);
            outerEnded = true;
        },
        {"ui"});
    // The outer box is held open so that its loop can end only through the quit message; the error
    // box gets its OK, which lets StartToolTimer go on to post the quit.
    desk.setMessageBoxResponder([](const ui::MessageBoxRecord& r) {
        return r.text == "outer" ? ui::Reply::hold() : ui::Reply::press(win32::IDOK);
    });
    cpu.runFor(ms(5));
    // A start value that doModal's 0 cannot be confused with.
    win32::INT_PTR result = -2;
    cpu.spawn([&] { result = sheet.doModal(); }, {"ui"});
    cpu.runFor(ms(5));
    // Switched on only after the sheet is up, so that opening it is not disturbed.
    desk.setTimersFail(true);
    cpu.spawn([&] { timer = StartToolTimer(toolHost, sheet.page.hwnd(), 1, 250); }, {"ui"});
    cpu.runFor(ms(50));
    EXPECT_EQ(timer, 0u);
    ASSERT_FALSE(desk.messageBoxes().empty());
    // The last box is the error; the outer one was opened before it.
    const ui::MessageBoxRecord& box = desk.messageBoxes().back();
    EXPECT_EQ(box.text, "Fehler bei Windows-Ressource");
    EXPECT_EQ(box.style & win32::MB_ICONMASK, win32::MB_ICONSTOP);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(sheet.hwnd());
    EXPECT_TRUE(outerEnded);
    // Both loops have ended by now, yet the quit message must still be there to take, with its
    // exit code 1, or the program's main loop would never see it.
    win32::MSG quit{};
    cpu.spawn(
        [&] {
            win32::PeekMessage(&quit, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE);
        },
        {"ui"});
    cpu.runFor(ms(5));
    EXPECT_EQ(quit.message, win32::WM_QUIT);
    EXPECT_EQ(quit.wParam, 1u);
}

}  // namespace
}  // namespace monitor

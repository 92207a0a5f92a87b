// Menus by position and by command, popup tracking and the menu bar.
#include <string>
#include <vector>

#include "platform/ui/tests/ui_fixture.h"

namespace uitest {
namespace {

using sched::ms;

std::string textAt(HMENU m, UINT pos) {
    char buf[64];
    GetMenuString(m, pos, buf, sizeof buf, MF_BYPOSITION);
    return buf;
}

// Builds three levels: the bar holds Datei, whose popup has Neu (10), a separator, a greyed item
// (11) and Profil at positions 0 to 3, and Profil opens the popup with 32901 and 32902. The
// separator counts as a position, which is why Profil is at 3.
class MenuTest : public UiTest {
  protected:
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU profiles = CreatePopupMenu();
    MenuTest() {
        AppendMenu(file, MF_STRING, 10, "&Neu");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING | MF_GRAYED, 11, "&Grau");
        AppendMenu(profiles, MF_STRING, 32901, "Eins");
        AppendMenu(profiles, MF_STRING, 32902, "Zwei");
        AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(profiles), "&Profil");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Datei");
    }
};

TEST_F(MenuTest, OperationsByPositionAndByCommandReachIntoPopups) {
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(textAt(file, 3), "&Profil");
    EXPECT_EQ(GetSubMenu(file, 3), profiles);
    // An item that opens a popup has no command number, so it gives -1, the same answer as a
    // position past the end.
    EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(file, 9), static_cast<UINT>(-1));
    char buf[32];
    // By command, the search starts at the bar and goes down through both popups; the result is
    // the length of "Zwei".
    EXPECT_EQ(GetMenuString(bar, 32902, buf, sizeof buf, MF_BYCOMMAND), 4);
    EXPECT_STREQ(buf, "Zwei");
    // Returns the state before the call, so a successful enable reports MF_GRAYED; -1 means no
    // such command was found.
    EXPECT_EQ(EnableMenuItem(bar, 11, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_GRAYED), static_cast<UINT>(-1));
    // Replaces the number as well as the text: from here on the item answers to 32905.
    EXPECT_TRUE(ModifyMenu(bar, 32901, MF_BYCOMMAND | MF_STRING, 32905,
                           "F\xFC"
                           "nf"));
    EXPECT_EQ(textAt(profiles, 0),
              "F\xFC"
              "nf");
    EXPECT_EQ(GetMenuItemID(profiles, 0), 32905u);
    EXPECT_TRUE(InsertMenu(profiles, 1, MF_BYPOSITION | MF_STRING, 32906, "Sechs"));
    EXPECT_EQ(textAt(profiles, 1), "Sechs");
    EXPECT_TRUE(DeleteMenu(bar, 32906, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(profiles), 2);
}

TEST_F(MenuTest, RadioCheckRangePastTheLastItemIsTolerated) {
    // The range runs to 5 although the last position is 1. That is accepted as long as the item to
    // be checked exists; position 4 below does not, so that call fails.
    EXPECT_TRUE(CheckMenuRadioItem(profiles, 0, 5, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(profiles, 1, MF_BYPOSITION) & (MF_CHECKED | MFT_RADIOCHECK),
              MF_CHECKED | MFT_RADIOCHECK);
    EXPECT_EQ(GetMenuState(profiles, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_FALSE(CheckMenuRadioItem(profiles, 0, 5, 4, MF_BYPOSITION));
}

TEST_F(MenuTest, DeleteDestroysAPopupAndRemoveKeepsIt) {
    HMENU keep = profiles;
    // Removing only detaches the popup, so its handle stays valid and can be appended again, back
    // at position 3. DeleteMenu destroys the popup along with the item, and DestroyMenu on the bar
    // takes the attached file menu with it.
    EXPECT_TRUE(RemoveMenu(file, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(keep));
    AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(keep), "&Profil");
    EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(keep));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
}

TEST_F(MenuTest, PopupChoiceArrivesAsACommandAfterTrackingReturnsAndGreyedItemsCannotBeChosen) {
    std::vector<std::string> log;
    runUi([&] {
        HWND w = makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_INITMENUPOPUP)
                log.push_back("open " +
                              std::to_string(GetMenuItemCount(reinterpret_cast<HMENU>(wp))));
            if (m == WM_COMMAND) log.push_back("command " + std::to_string(LOWORD(wp)));
            return DefWindowProc(h, m, wp, lp);
        });
        // Blocks until the user has chosen or dismissed, and only posts the command, so "returned"
        // is logged before the command is seen.
        TrackPopupMenu(file, TPM_RIGHTBUTTON, 100, 100, 0, w, nullptr);
        log.push_back("returned");
        // With TPM_RETURNCMD the choice is the return value instead of a message; 0 means the menu
        // was dismissed.
        log.push_back("chose " +
                      std::to_string(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, w, nullptr)));
        // Dispatches whatever is still queued, so that a late command would show up in the log.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    });
    settle();
    user.choosePopupItem(11);  // greyed: the menu stays open
    settle();
    EXPECT_EQ(desk.refusedInput(), 1u);
    // The item is in the Profil popup, so reaching it opens that one too; this is the "open 2" in
    // the log, after "open 4" for the file menu.
    user.choosePopupItem(32902);
    settle();
    user.dismissPopup();
    settle();
    // The posted command is dispatched by the next loop that pumps: the second menu's.
    EXPECT_EQ(log, (std::vector<std::string>{"open 4", "open 2", "returned", "open 4",
                                             "command 32902", "chose 0"}));
    EXPECT_EQ(desk.popupMenus().at(0).chosen, 32902u);
}

TEST_F(MenuTest, MenuBarChoiceSendsTheCommandToItsWindow) {
    std::vector<UINT> commands;
    HWND w = nullptr;
    runUi([&] {
        w = makeWindow([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_COMMAND) commands.push_back(LOWORD(wp));
            return DefWindowProc(h, m, wp, lp);
        });
        SetMenu(w, bar);
        ShowWindow(w, SW_SHOW);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    settle();
    RECT c;
    GetClientRect(w, &c);
    // 100 less two frames of 3, a caption of 19 and a menu bar of 19 leaves 56.
    EXPECT_EQ(c.bottom, 100 - 2 * 3 - 19 - 19);  // caption and menu bar take their rows
    user.chooseMenuItem(w, 10);
    // Item 11 is greyed, so only the 10 before it may arrive as a command.
    user.chooseMenuItem(w, 11);
    settle();
    EXPECT_EQ(commands, (std::vector<UINT>{10}));
    PostQuitMessage(0);
    settle();
}

}  // namespace
}  // namespace uitest

// The resource library as the status monitor sees it: loaded by its path
// through the stand-in, its version, GetpOemCis and its resources by id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/shared/identifiers.h"
#include "platform/ui/codepage.h"
#include "platform/ui/desktop.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/module_on_desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/modules.h"
#include "platform/win32/version_resource.h"

using namespace win32;

namespace {

// Compares the built library with literal expectations, so a changed text, size, count or id shows
// up as a failed check. Each test starts from the load in the fixture's SetUp and reaches the
// resources through the inherited module handle, either with the win32 calls or, for details those
// do not give, through resourcesOf and the find functions. Expected German texts are written in
// UTF-8 and converted before comparing. The two menu tests own the menus they load and destroy
// them at the end.
constexpr const char* kPath = "C:\\Program Files\\Tarnet\\smkivnls.dll";

class ResourceLibrary : public ::testing::Test, protected uitest::ModuleOnDesktop {
  protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so the tests use module
        // without checking it again; TearDown still runs.
        ASSERT_NE(load(TARNET_TEST_BIN_DIR, kPath), nullptr) << lastModuleLoadError();
    }
    void TearDown() override { unload(); }
    // Relies on LoadString leaving an empty string for an unknown id, because buf starts
    // uninitialised and the return value is dropped. The missing ids tested below confirm that. At
    // most 1023 bytes of a text come back.
    std::string text(UINT id) {
        char buf[1024];
        LoadString(module, id, buf, sizeof buf);
        return buf;
    }
    // An umlaut takes two bytes in UTF-8 but one in code page 1252, so an unconverted literal
    // would not match a loaded text.
    static std::string ansi(const char* utf8) { return ui::utf8ToAnsi(utf8).value(); }
    std::string menuText(HMENU m, UINT pos) {
        char buf[128];
        GetMenuString(m, pos, buf, sizeof buf, MF_BYPOSITION);
        return buf;
    }
};

TEST_F(ResourceLibrary, CarriesProductVersion1290AndItsNames) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(kPath, &handle);
    ASSERT_GT(size, 0u);
    // Rounds up to whole 32-bit words, so 10 bytes would give 3 words. VerQueryValue returns
    // pointers into this block, so it has to outlive every use of p.
    std::vector<uint32_t> data((size + 3) / 4);
    ASSERT_TRUE(GetFileVersionInfo(kPath, 0, size, data.data()));
    void* p = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValue(data.data(), "\\", &p, &len));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(p);
    // Each half packs two 16-bit numbers, the more significant one on top: 1 and 2 here, 90 and 0
    // below, which reads 1.2.90.0. The monitor's start passes the same 1, 2, 90 to
    // CheckLibraryVersion.
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed->dwProductVersionLS, 90u << 16);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    // The block name is the language 0407, German, followed by the code page in hexadecimal: 04E4
    // is 1252.
    ASSERT_TRUE(VerQueryValue(data.data(), "\\StringFileInfo\\040704E4\\ProductName", &p, &len));
    EXPECT_STREQ(static_cast<const char*>(p), "smkiv Executable");
    ASSERT_TRUE(
        VerQueryValue(data.data(), "\\StringFileInfo\\040704E4\\OriginalFilename", &p, &len));
    EXPECT_STREQ(static_cast<const char*>(p), "smkiv.exe");
}

TEST_F(ResourceLibrary, GetpOemCisHandsOutTheIdentityTable) {
    using Get = const char* const* (*)();
    auto get = reinterpret_cast<Get>(GetProcAddress(module, "GetpOemCis"));
    ASSERT_NE(get, nullptr);
    const char* const* table = get();
    EXPECT_EQ(get(), table);
    // Entry 10 holds the table's own address instead of a text, so it must not be read as a
    // string.
    EXPECT_EQ(table[10], reinterpret_cast<const char*>(&table[0]));
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(table[i], DeviceIdList[i]) << i;
    EXPECT_STREQ(table[6], "norvex wireless USB RQ630");
    EXPECT_STREQ(table[8], "Brenlow RQ630 USB Adapter");
    // The nulls at 4, 9, 63 and 160 close the rows 0-3, 5-8, 10-62 and 64-159. Checking both ways
    // catches an entry that moved from one row to another even though the total stays 161.
    for (int i = 0; i < 161; ++i) {
        const bool end = i == 4 || i == 9 || i == 63 || i == 160;
        EXPECT_EQ(table[i] == nullptr, end) << i;
    }
    EXPECT_STRNE(table[64], "");  // the first component name stands for the empty ones after it
}

TEST_F(ResourceLibrary, StringsReadAsThe1252TextsAndMissingIdsAsEmpty) {
    struct Case {
        UINT id;
        const char* utf8;
    };
    const Case cases[] = {
        {1490, "Stelmon"},
        {1505, "Software\\norvex wireless networking\\Driver"},
        {1613, "log\\link.log"},
        {1519,
         "norvex wireless PC card RQ480,norvex wireless USB RQ630,Brenlow RQ480 PC Card,Brenlow "
         "RQ630 USB Adapter"},
        {1612, "Überwachungsprotokollsitzung"},
        {2070, "Suche nach Netzwerk\t: %D\nKanal\t\t\t: %C\nVerschlüsselung\t\t: %E"},
        {2531, "Groß"},
        {4200, "%04d/%02d/%02d-%02d:%02d"},
        {1610, "\r\n- - - - - - - - - - - - - - Dateiende - - - - - - - - - - - - - - \r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.id), ansi(c.utf8)) << c.id;
    for (UINT missing : {1500u, 1507u, 1508u, 1518u, 1520u, 9999u}) {
        // Starts as "x" so that the empty result proves LoadString wrote the terminator even when
        // it found nothing.
        char buf[16] = "x";
        EXPECT_EQ(LoadString(module, missing, buf, sizeof buf), 0) << missing;
        EXPECT_STREQ(buf, "") << missing;
    }
    // The report header the card check writes is the same block as the
    // diagnostic log's, line breaks and all.
    EXPECT_EQ(text(1715), text(1609));
    EXPECT_NE(text(1609).find(ansi("Funk-\r\nNetzwerkkartenkomponenten")), std::string::npos);
    int present = 0;
    // Goes through the whole id range rather than a list, so a string added under an unexpected id
    // changes the count too. The 254 equals kStringCount without SMRES_SECOND_FIRM.
    for (UINT id = 1; id < 61440; ++id) present += text(id).empty() ? 0 : 1;
    EXPECT_EQ(present, 254);
    char small[8];
    // Eight bytes hold seven characters and the terminator; the return value counts the characters
    // copied, not the length of the full text.
    EXPECT_EQ(LoadString(module, 1501, small, sizeof small), 7);
    EXPECT_STREQ(small, "norvex ");
}

TEST_F(ResourceLibrary, IconsLoadByIdOncePerIdAndMissingOnesAreNull) {
    // 3000 to 3051 makes 52 ids, the same as kIconCount, and the ids just outside must give null.
    // The second load has to return the same handle, so the icon is shared between callers.
    for (WORD id = 3000; id <= 3051; ++id) {
        HICON icon = LoadIcon(module, MAKEINTRESOURCE(id));
        EXPECT_NE(icon, nullptr) << id;
        EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(id)), icon) << id;
    }
    EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(2999)), nullptr);
    EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(3052)), nullptr);
    // Five green bars for the best link, one red for the worst.
    const ModuleResources* r = resourcesOf(module);
    ASSERT_NE(r, nullptr);
    // A pixel is an index into the palette. Index 255 is ruled out first, so it is never looked up
    // there and counts for no colour.
    auto count = [&](WORD id, COLORREF c) {
        const IconImage* img = findIcon(*r, id);
        int n = 0;
        for (int i = 0; i < img->width * img->height; ++i)
            n += img->pixels[i] != 255 && img->palette[img->pixels[i]] == c;
        return n;
    };
    EXPECT_GT(count(3009, RGB(0, 255, 0)), count(3008, RGB(0, 255, 0)));
    EXPECT_GT(count(3006, RGB(255, 0, 0)), 0);
    EXPECT_EQ(count(3016, RGB(0, 0, 0)), 0);  // the empty frame
}

TEST_F(ResourceLibrary, DialogTemplatesHaveTheirIdsCaptionsAndSizes) {
    struct Case {
        WORD id;
        const char* caption;
        SHORT cx, cy;
    };
    // Fifteen rows, as many as kDialogCount. Sizes are in dialog units, not pixels, and a null
    // caption means that the template must have none.
    const Case cases[] = {
        {102, nullptr, 0, 0},
        {104, "Karte prüfen", 407, 173},
        {105, "Testergebnisse", 407, 196},
        {150, "Auswahl", 407, 196},
        {151, "Standort überwachen", 407, 196},
        {153, "Auswahl", 407, 196},
        {154, "Protokolleinstellungen", 330, 142},
        {162, "Testverlauf", 407, 196},
        {165, "Meldung", 197, 76},
        {166, "Funk-PC-Kartendiagnose", 364, 202},
        {171, "Protokollinformation", 186, 41},
        {172, "AP-Namen", 407, 156},
        {1015, "Zertifizierung", 396, 151},
        {1016, "Netzwerkstatus", 308, 113},
        {30721, "New", 183, 70},
    };
    const ModuleResources* r = resourcesOf(module);
    ASSERT_NE(r, nullptr);
    for (const Case& c : cases) {
        const DialogTemplate* t = findDialog(*r, c.id);
        ASSERT_NE(t, nullptr) << c.id;
        if (c.caption)
            EXPECT_EQ(std::string(t->caption), ansi(c.caption)) << c.id;
        else
            EXPECT_EQ(t->caption, nullptr);
        EXPECT_EQ(t->cx, c.cx) << c.id;
        EXPECT_EQ(t->cy, c.cy) << c.id;
    }
    // The template itself names menu 139, so a window created from it gets that menu without a
    // separate LoadMenu.
    EXPECT_EQ(findDialog(*r, 1016)->menuId, 139);
    EXPECT_EQ(findDialog(*r, 1016)->controlCount, 12u);
    EXPECT_EQ(findDialog(*r, 166)->controlCount, 26u);
    EXPECT_EQ(findDialog(*r, 162)->initCount, 8u);
    EXPECT_EQ(findDialog(*r, 103), nullptr);
}

TEST_F(ResourceLibrary, Menu139HoldsTheStatusWindowsFourPopups) {
    HMENU bar = LoadMenu(module, MAKEINTRESOURCE(139));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 4);
    EXPECT_EQ(menuText(bar, 0), "&Datei");
    EXPECT_EQ(menuText(bar, 3), "&Hilfe");
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemID(file, 0), 32821u);
    // GetMenuState returns several flags in one value, so the wanted one is masked out before
    // comparing.
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(menuText(file, 3), ansi("Fenster s&chließen"));
    HMENU actions = GetSubMenu(bar, 1);
    EXPECT_EQ(menuText(actions, 1), ansi("Konfigurationsprofil au&swählen"));
    // Item 1 of this popup opens a submenu of its own, so the command id is read one level further
    // down.
    EXPECT_EQ(GetMenuItemID(GetSubMenu(actions, 1), 0), 32810u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 2), 2), 32805u);
    EXPECT_EQ(LoadMenu(module, MAKEINTRESOURCE(140)), nullptr);
    DestroyMenu(bar);
}

// The tray menu as the monitor prepares it: popups found by their text,
// items removed, inserted and checked by position.
TEST_F(ResourceLibrary, Menu212TakesTheTrayMenusOperationsByPosition) {
    HMENU loaded = LoadMenu(module, MAKEINTRESOURCE(212));
    ASSERT_NE(loaded, nullptr);
    // The items sit in the first popup of the loaded menu. Destroying loaded at the end takes this
    // popup and its submenus with it.
    HMENU tray = GetSubMenu(loaded, 0);
    ASSERT_EQ(GetMenuItemCount(tray), 10);
    EXPECT_TRUE(DeleteMenu(tray, 32775, MF_BYCOMMAND));
    EXPECT_TRUE(DeleteMenu(tray, 32776, MF_BYCOMMAND));
    // The positions are searched after the two deletions, which leave 8 of 10 items; found
    // earlier, they could be out of date. The -1 makes a missing text fail the checks below.
    int profilePos = -1, modemPos = -1;
    for (int i = 0; i < GetMenuItemCount(tray); ++i) {
        if (menuText(tray, static_cast<UINT>(i)) == "Konfigurations&profil") profilePos = i;
        if (menuText(tray, static_cast<UINT>(i)) == "&HB-Modem") modemPos = i;
    }
    ASSERT_EQ(profilePos, 3);
    ASSERT_EQ(modemPos, 4);
    HMENU profiles = GetSubMenu(tray, profilePos);
    EXPECT_TRUE(DeleteMenu(profiles, 0, MF_BYPOSITION));  // the "Leer" placeholder
    const char* names[] = {"Büro", "Zuhause", "Labor"};
    // Inserting at 0, 1 and 2 pushes the two remaining items down, the separator to 3 and command
    // 32818 to 4.
    for (UINT i = 0; i < 3; ++i)
        EXPECT_TRUE(
            InsertMenu(profiles, i, MF_BYPOSITION | MF_STRING, 32901 + i, ansi(names[i]).c_str()));
    EXPECT_TRUE(
        CheckMenuRadioItem(profiles, 0, 3, 1, MF_BYPOSITION));  // the range runs past the names
    EXPECT_EQ(GetMenuItemCount(profiles), 5);
    EXPECT_EQ(GetMenuItemID(profiles, 3), 0u);  // the separator kept its place
    EXPECT_EQ(GetMenuItemID(profiles, 4), 32818u);
    EXPECT_EQ(GetMenuState(profiles, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    // The return value is the item's previous state, and 0 means it was enabled. The greying
    // itself is checked at the end.
    EXPECT_EQ(EnableMenuItem(tray, static_cast<UINT>(profilePos), MF_BYPOSITION | MF_GRAYED), 0u);
    // Position 4 still holds: the inserts went into a submenu, and greying moves nothing. Position
    // 3 lies before the deleted item, so it stays valid too.
    EXPECT_TRUE(DeleteMenu(tray, static_cast<UINT>(modemPos), MF_BYPOSITION));
    EXPECT_TRUE(
        ModifyMenu(tray, 32797, MF_BYCOMMAND | MF_STRING, 32797, ansi("Stelmon &starten").c_str()));
    // The item is found by its old id 32817 and takes the new id 32816, so a later search by 32817
    // would miss it.
    EXPECT_TRUE(
        ModifyMenu(tray, 32817, MF_BYCOMMAND | MF_STRING, 32816, ansi("Funk aktivi&eren").c_str()));
    std::vector<std::string> shown;
    for (int i = 0; i < GetMenuItemCount(tray); ++i)
        shown.push_back(menuText(tray, static_cast<UINT>(i)));
    // Of the 10 items, two deletions by command and one by position leave 7; separators read as
    // empty texts.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"&Hilfe", "", "Stelmon &starten", "Konfigurations&profil",
                                        "Funk aktivi&eren", "", "Be&enden"}));
    EXPECT_EQ(GetMenuState(tray, 3, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    DestroyMenu(loaded);
}

}  // namespace

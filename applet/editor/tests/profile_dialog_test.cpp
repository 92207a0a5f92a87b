// Dialog 1200 and its wizard driven by a scripted user, in the test's own
// process: the store and the messages each step leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

#include "adapter/shared/wep_record.h"
#include "applet/applet_state.h"
#include "applet/editor/tests/profile_dialog_fixture.h"
#include "applet/messages.h"
#include "platform/ui/cpl.h"

namespace applettest {
namespace {

// Walks every page of the wizard once. The fixture has stored profile 1, so the new one lands in
// slot 2, and OK in the dialog then makes it the adapter's current one.
TEST_F(ProfileDialog, AddAnAccessPointProfileWithAHexKey) {
    open();
    click(dialog_, IDC_ADD);
    HWND sheet = modal();
    // The wizard is modal above the dialog, so a different active modal window shows that it
    // opened.
    ASSERT_NE(sheet, dialog_);
    clear(pageItem(IDC_NAME));
    typeInto(pageItem(IDC_NAME), "Office");
    next();
    typeInto(pageItem(IDC_SSID), "tarnet-office");
    next();
    clickPage(IDC_SECURITY);
    // The form is chosen before typing: ten digits are a 5-byte key in hex, but an invalid length
    // in the ASCII form.
    clickPage(IDC_HEX);
    typeInto(pageItem(IDC_KEY1), "0102030405");
    next();
    clickPage(IDC_POWER_OFF);
    next();
    finish();
    EXPECT_EQ(modal(), dialog_);
    EXPECT_EQ(comboCount(), 2);
    // The profile is in the store after Finish, while the dialog is still open; the adapter's own
    // values are checked only after OK.
    EXPECT_EQ(text(profileKey(2), "ConfigName"), "Office");
    EXPECT_EQ(text(profileKey(2), "DesiredSSID"), "tarnet-office");
    click(dialog_, IDOK);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(number(key_, "ConfigType"), 2u);
    EXPECT_EQ(text(key_, "DesiredSSID"), "tarnet-office");
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();
}

// Deletes the selected profile, which sits in slot 1, and leaves one behind. The last profile
// cannot be deleted, so the button must turn grey.
TEST_F(ProfileDialog, DeleteWithYesRemovesTheProfileAndItsSlot) {
    storeProfile(2, "Office");
    open();
    ASSERT_EQ(comboCount(), 2);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_DELETE)));
    click(dialog_, IDC_DELETE);
    EXPECT_EQ(lastBox(), "Are you sure you want to remove the profile \"Default\"?");
    EXPECT_EQ(comboCount(), 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_DELETE)));
    // The slot is gone before the dialog closes, so the Cancel that follows cannot bring the
    // profile back.
    EXPECT_FALSE(keyExists(profileKey(1)));
    click(dialog_, IDCANCEL);
    EXPECT_EQ(result_, 0);
}

// Add fills slot 2 before the wizard is finished. Closing the wizard drops the typed name but
// leaves that slot with the name "Default", and OK keeps profile 1 as the current one.
TEST_F(ProfileDialog, ClosingTheWizardAfterAddKeepsThePreviousProfileAndADefaultSlot) {
    open();
    click(dialog_, IDC_ADD);
    clear(pageItem(IDC_NAME));
    typeInto(pageItem(IDC_NAME), "Office");
    closeWizard();
    EXPECT_EQ(modal(), dialog_);
    // Both profiles are called "Default" here, so the text alone does not tell them apart; the
    // ConfigType check below does.
    EXPECT_EQ(comboText(), "Default");
    EXPECT_EQ(text(profileKey(2), "ConfigName"), "Default");
    click(dialog_, IDOK);
    EXPECT_EQ(number(key_, "ConfigType"), 1u);
}

TEST_F(ProfileDialog, TheSheetsOkOnAnAcceptingPageFinishesAndSaves) {
    open();
    click(dialog_, IDC_EDIT);
    clear(pageItem(IDC_NAME));
    typeInto(pageItem(IDC_NAME), "Home");
    // IDOK goes straight to the sheet, without a button. From the first page it must save and
    // close without a visit to the other pages.
    SendMessage(modal(), WM_COMMAND, IDOK, 0);
    step();
    EXPECT_EQ(modal(), dialog_);
    EXPECT_EQ(comboText(), "Home");
    EXPECT_EQ(text(profileKey(1), "ConfigName"), "Home");
}

TEST_F(ProfileDialog, EntriesWhileItIsOpenBringItToTheFrontAndLeaveItsList) {
    storeProfile(2, "Office");
    open();
    // The dialog is taken from the front first, or the foreground check below would hold without
    // the calls doing anything.
    SetForegroundWindow(nullptr);
    // Both results start at -1, so a 0 from CPlApplet shows that the call was made and returned.
    int again = -1;
    LONG dblclk = -1;
    spawnTool([&] {
        again = SMConfigure(SMC_EDIT_PROFILES);
        dblclk = CPlApplet(nullptr, CPL_DBLCLK, 0, 0);
    });
    step();
    EXPECT_EQ(again, SMC_ERR_NO_ADAPTER);
    EXPECT_EQ(dblclk, 0);
    EXPECT_EQ(GetForegroundWindow(), dialog_);
    // The second entry must not fill the combo box again or move its selection.
    EXPECT_EQ(comboCount(), 2);
    EXPECT_EQ(comboText(), "Default");
    // Takes the dialog from the front again, so that the third entry point is tested apart from
    // the first two.
    SetActiveWindow(nullptr);
    ASSERT_EQ(GetForegroundWindow(), nullptr);
    const char* status = nullptr;
    spawnTool([&] {
        const char* strings[] = {"a", "b"};
        TarnetConfigure(2, strings, &status);
    });
    step();
    EXPECT_STREQ(status, "STATUS_FAILED");
    EXPECT_EQ(GetForegroundWindow(), dialog_);
    click(dialog_, IDCANCEL);
}

TEST_F(ProfileDialog, FullStoreRefusesAdd) {
    // The fixture has stored profile 1, so this fills the store up to number 99.
    for (uint32_t n = 2; n <= 99; ++n) storeProfile(n, "P" + std::to_string(n));
    open();
    click(dialog_, IDC_ADD);
    EXPECT_EQ(lastBox(), textOf(IDS_PROFILES_FULL));
    EXPECT_EQ(modal(), dialog_);
    EXPECT_EQ(comboText(), "Default");
}

TEST_F(ProfileDialog, ASavedPlaceOffTheDesktopIsCentred) {
    // Only the horizontal place is off the desktop; 10 would be a usable top. Both are replaced
    // all the same.
    setDword(kStore, "X_POS", 5000);
    setDword(kStore, "Y_POS", 10);
    open();
    RECT r{}, desk{};
    GetWindowRect(dialog_, &r);
    GetWindowRect(GetDesktopWindow(), &desk);
    EXPECT_EQ(r.left, (desk.right - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, (desk.bottom - (r.bottom - r.top)) / 2);
    click(dialog_, IDCANCEL);
    // Cancel saves the window's place too, so the centred position replaces the 5000.
    EXPECT_EQ(number(kStore, "X_POS"), static_cast<uint32_t>(r.left));
}

TEST_F(ProfileDialog, ReadOnlyRefusesEveryChangeAndTheSelectionGoesBack) {
    storeProfile(4, "Office");
    storeProfile(9, "Lab");
    open();
    // Set after the dialog is open, so the refusal has to come from each action and not from the
    // opening.
    appletState().readOnly = 1;
    for (int id : {IDC_ADD, IDC_EDIT, IDC_DELETE}) {
        click(dialog_, id);
        EXPECT_EQ(lastBox(), textOf(IDS_NO_PRIVILEGE)) << id;
        EXPECT_EQ(modal(), dialog_);
    }
    // Picks the third entry; after the message the combo box must show the first one again.
    ASSERT_TRUE(user_.chooseComboItem(GetDlgItem(dialog_, IDC_PROFILE_COMBO), 2));
    step();
    EXPECT_EQ(lastBox(), textOf(IDS_NO_PRIVILEGE));
    EXPECT_EQ(comboText(), "Default");
    // One message for each of the three buttons and one for the selection, so no action reports
    // twice.
    EXPECT_EQ(boxTexts().size(), 4u);
}

TEST_F(ProfileDialog, HelpButtonsAndF1AskForTheirContexts) {
    open();
    click(dialog_, IDHELP);
    click(dialog_, IDC_EDIT);
    click(modal(), IDHELP);
    ASSERT_GE(desk_.helpCalls().size(), 2u);
    // The dialog and the wizard's first page each pass a context number of their own.
    EXPECT_EQ(desk_.helpCalls()[0].data, 113u);
    EXPECT_EQ(desk_.helpCalls()[1].data, 115u);
    SetFocusOn(pageItem(IDC_NAME));
    user_.key(VK_F1);
    step();
    ASSERT_EQ(desk_.helpCalls().size(), 3u);
    // F1 takes the other route: it hands over a table of control and context pairs, where the Help
    // buttons give a single number.
    EXPECT_FALSE(desk_.helpCalls()[2].idPairs.empty());
}

// One page check each: the profile it starts from, what the user does on
// the wizard, and the message it must give (0: none) and what holds after.
struct PageCheck {
    const char* name;
    // Runs before the dialog opens, so that the dialog reads the profile stored here; may be null.
    std::function<void(ProfileDialog&)> setup;
    std::function<void(ProfileDialog&)> act;
    // With 0, no message box at all may have appeared, not just none at the end.
    UINT message;
    // Runs while the wizard or the dialog is still open; null where the message alone is the test.
    std::function<void(ProfileDialog&)> check;
};

class PageChecks : public ProfileDialog, public ::testing::WithParamInterface<PageCheck> {};

// Each case starts with the wizard open on the first page of profile 1, so act has to press Next
// to reach its own page.
TEST_P(PageChecks, GiveTheirMessage) {
    const PageCheck& c = GetParam();
    if (c.setup) c.setup(*this);
    open();
    click(dialog_, IDC_EDIT);
    c.act(*this);
    if (c.message)
        EXPECT_EQ(lastBox(), textOf(c.message));
    else
        EXPECT_TRUE(boxTexts().empty()) << lastBox();
    if (c.check) c.check(*this);
}

// A stored profile of the type with key 1 "abcde", security on and the
// transmit key given.
void keyedProfile(ProfileDialog& t, uint32_t type, uint16_t transmit) {
    recEncryption r = defaultEncryptionRecord();
    r.enabled = 1;
    // The transmit key counts from 0: the value 2 means key 3.
    r.transmitKey = transmit;
    r.keys[0].length = 5;
    std::memcpy(r.keys[0].bytes.data(), "abcde", 5);
    t.storeProfile(1, "Default", {{"NetworkType", type}},
                   {{"DesiredSSID", "tarnet"}, {"Encryption", encryptionText(r).data()}});
}
// Empty both when the value is missing and when its text does not decode.
std::optional<recEncryption> storedKeys(ProfileDialog& t) {
    const auto text = ProfileDialog::text(t.profileKey(1), "Encryption");
    return text ? decodeEncryptionText(*text) : std::nullopt;
}

// A stored Peer-to-Peer Group profile with that network name.
std::function<void(ProfileDialog&)> peerGroupNamed(std::string name) {
    // The name is captured by value: the function is kept in a table and runs long after the
    // argument is gone.
    return [name](ProfileDialog& t) {
        t.storeProfile(1, "Default", {{"NetworkType", 2}}, {{"DesiredSSID", name}});
    };
}

// From the first page to the security page, or past the Identify page.
void nextTwice(ProfileDialog& t) {
    t.next();
    t.next();
}

// From the security page through the last two pages to Finish.
void nextTwiceAndFinish(ProfileDialog& t) {
    nextTwice(t);
    t.finish();
}

// On the security page with security on, key 1 typed in the hex or the
// ASCII form; `thenNext` presses Next.
std::function<void(ProfileDialog&)> keyOneTyped(bool hex, std::string key, bool thenNext) {
    // Copies its arguments, since the function outlives this call. The form is clicked before the
    // key is typed, because the key edit filters its input by the form.
    return [=](ProfileDialog& t) {
        nextTwice(t);
        t.clickPage(IDC_SECURITY);
        if (hex) t.clickPage(IDC_HEX);
        t.typeInto(t.pageItem(IDC_KEY1), key);
        if (thenNext) t.next();
    };
}

const PageCheck kPageChecks[] = {
    {"EmptyNameKeepsTheStoredName", nullptr,
     [](ProfileDialog& t) {
         t.clear(t.pageItem(IDC_NAME));
         t.next();
     },
     IDS_NAME_MISSING,
     [](ProfileDialog& t) {
         // The wizard must stay on the page that refused, and the store must still hold the old
         // name.
         EXPECT_EQ(t.pageShown(), IDD_SELECT_PAGE);
         EXPECT_EQ(ProfileDialog::text(t.profileKey(1), "ConfigName"), "Default");
     }},
    {"AnyInAPeerGroup", peerGroupNamed("any"), nextTwice, IDS_ANY_IN_PEER_GROUP,
     [](ProfileDialog& t) { EXPECT_EQ(t.pageShown(), IDD_IDENTIFY_PAGE); }},
    {"AnyInUpperAndLowerCase", peerGroupNamed("Any"), nextTwice, IDS_ANY_IN_PEER_GROUP, nullptr},
    {"EmptyPeerGroupName", peerGroupNamed(""), nextTwice, IDS_NETWORK_NAME_MISSING, nullptr},
    {"SecurityWithoutAKey", nullptr,
     [](ProfileDialog& t) {
         nextTwice(t);
         // No key is stored or typed, so turning security on leaves four empty keys, which the
         // page refuses on Next.
         t.clickPage(IDC_SECURITY);
         t.next();
     },
     IDS_NO_KEY, [](ProfileDialog& t) { EXPECT_EQ(t.pageShown(), IDD_SECURITY_PAGE); }},
    {"TransmitKeyWithoutAKey", nullptr,
     [](ProfileDialog& t) {
         nextTwice(t);
         t.clickPage(IDC_SECURITY);
         t.typeInto(t.pageItem(IDC_KEY1), "abcde");
         t.typeInto(t.pageItem(IDC_KEY1 + 2), "fghij");
         // Index 1 is key 2, while keys 1 and 3 are the ones typed. CB_SETCURSEL sends the page no
         // notification; the page reads the combo box itself when it is left.
         SendMessage(t.pageItem(IDC_TRANSMIT), CB_SETCURSEL, 1, 0);
         t.next();
     },
     IDS_TRANSMIT_KEY_EMPTY, nullptr},
    {"TenCharactersInAsciiForm", nullptr, keyOneTyped(false, "0102030405", true),
     IDS_ASCII_KEY_LENGTH, nullptr},
    {"FiveDigitsInHexForm", nullptr, keyOneTyped(true, "01020", true), IDS_HEX_KEY_LENGTH, nullptr},
    {"HexFilterLowersAndBeeps", nullptr, keyOneTyped(true, "AB-x0", false), 0,
     [](ProfileDialog& t) {
         char text[32] = {};
         GetWindowText(t.pageItem(IDC_KEY1), text, sizeof text);
         // The capitals are lowered, and "-" and "x" are dropped with a beep each, which makes the
         // two beeps. Three digits are no valid key, so this case does not press Next.
         EXPECT_STREQ(text, "ab0");
         EXPECT_EQ(t.desk_.beeps().size(), 2u);
     }},
    {"MaskTabbedThroughWithSecurityOn", [](ProfileDialog& t) { keyedProfile(t, 0, 0); },
     [](ProfileDialog& t) {
         nextTwice(t);
         // Focus alone makes the edit count as edited. Its text is still the mask, whose 35
         // asterisks are no valid key length, so Next is refused.
         t.SetFocusOn(t.pageItem(IDC_KEY1));
         t.next();
     },
     IDS_ASCII_KEY_LENGTH, [](ProfileDialog& t) { EXPECT_EQ(t.pageShown(), IDD_SECURITY_PAGE); }},
    {"MaskTabbedThroughWithSecurityOffKeepsTheKey", [](ProfileDialog& t) { keyedProfile(t, 0, 0); },
     [](ProfileDialog& t) {
         nextTwice(t);
         t.SetFocusOn(t.pageItem(IDC_KEY1));
         // Turns security off, so the mask that cannot be read as a key no longer holds up the
         // page, and the stored key must come through with its 5 bytes.
         t.clickPage(IDC_SECURITY);
         nextTwiceAndFinish(t);
     },
     0,
     [](ProfileDialog& t) {
         const auto keys = storedKeys(t);
         ASSERT_TRUE(keys);
         EXPECT_EQ(keys->enabled, 0);
         EXPECT_EQ(keys->keys[0].length, 5);
     }},
    {"OneKeyLayoutTransmitsWithKeyOne", [](ProfileDialog& t) { keyedProfile(t, 1, 2); },
     [](ProfileDialog& t) {
         nextTwice(t);
         nextTwiceAndFinish(t);
     },
     0,
     [](ProfileDialog& t) {
         const auto keys = storedKeys(t);
         ASSERT_TRUE(keys);
         // The profile was stored with transmit key 2. Type 1 hides that choice, so leaving the
         // page sets it to 0, the only key the layout shows.
         EXPECT_EQ(keys->transmitKey, 0);
         EXPECT_EQ(keys->enabled, 1);
     }},
    {"MaskWithoutTheOwnChannelGivesTheFirst",
     [](ProfileDialog& t) {
         // 0x7FF has its 11 lowest bits set, which gives the channels 1 to 11. The stored channel
         // 13 is not among them, so the selection falls to the first.
         t.requests_.answersFor(t.key_).records[0xFD10] = {2, 0xFD10, 0x7FF};
         t.storeProfile(1, "Default", {{"NetworkType", 2}, {"OwnChannel", 13}},
                        {{"DesiredSSID", "tarnet"}});
     },
     [](ProfileDialog& t) { t.next(); }, 0,
     [](ProfileDialog& t) {
         HWND combo = t.pageItem(IDC_CHANNEL);
         EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 11);
         const auto at = SendMessage(combo, CB_GETCURSEL, 0, 0);
         // Compares the entry's data, the channel itself, and not its index in the list.
         EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, at, 0), 1);
     }},
    {"ScanRefillKeepsTheChosenName", nullptr,
     [](ProfileDialog& t) {
         t.next();
         t.openScan();
         t.showScanNames({"tarnet", "tarnet-office"});
         ASSERT_TRUE(t.user_.clickListItem(GetDlgItem(t.modal(), IDC_SCAN_LIST), 1));
         t.step();
         // Two names sort in front, so the chosen entry moves from index 1 to index 3. A selection
         // kept by index would now be on "Lab".
         t.showScanNames({"access", "Lab", "tarnet", "tarnet-office"});
     },
     0,
     [](ProfileDialog& t) {
         EXPECT_EQ(t.scanSelection(), "tarnet-office");
         // OK also shows that the name kept across the refill is the one handed to the Identify
         // page.
         t.click(t.modal(), IDOK);
         char text[40] = {};
         GetWindowText(t.pageItem(IDC_SSID), text, sizeof text);
         EXPECT_STREQ(text, "tarnet-office");
     }},
    {"TypeFourSkipsToTcpIpAndKeepsItsType",
     [](ProfileDialog& t) {
         t.storeProfile(1, "Default", {{"NetworkType", 4}});
     },
     [](ProfileDialog& t) {
         t.next();
         // A single Next passes over the pages between, as the security page does when it returns
         // -1 for this type.
         EXPECT_EQ(t.pageShown(), IDD_TCPIP_PAGE);
         t.finish();
     },
     0,
     [](ProfileDialog& t) {
         EXPECT_EQ(ProfileDialog::number(t.profileKey(1), "NetworkType"), 4u);
     }},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pages, PageChecks, ::testing::ValuesIn(kPageChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// The security page's key edit 1 and its check box as the user sees them.
std::string keyOneText(ProfileDialog& t) {
    char text[64] = {};
    GetWindowText(t.pageItem(IDC_KEY1), text, sizeof text);
    return text;
}
bool securityChecked(ProfileDialog& t) {
    return SendMessage(t.pageItem(IDC_SECURITY), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
// Key 1 of a stored profile, as its Encryption text holds it.
std::string storedKeyOne(ProfileDialog& t, int n) {
    const auto text = ProfileDialog::text(t.profileKey(n), "Encryption");
    const auto keys = text ? decodeEncryptionText(*text) : std::nullopt;
    // Keeps a missing or undecodable text apart from a record whose key 1 is empty, which gives an
    // empty string.
    if (!keys) return "(none)";
    return std::string(reinterpret_cast<const char*>(keys->keys[0].bytes.data()),
                       keys->keys[0].length);
}

// Edit of the combo box's second profile, up to its security page.
void editSecondProfileKeys(ProfileDialog& t, const char* name) {
    // A failed assertion leaves just this helper, and the calling test goes on. The name is
    // compared so that a wrong selection shows up here and not as wrong keys later.
    ASSERT_TRUE(t.user_.chooseComboItem(GetDlgItem(t.dialog_, IDC_PROFILE_COMBO), 1));
    t.step();
    ASSERT_EQ(t.comboText(), name);
    t.click(t.dialog_, IDC_EDIT);
    nextTwice(t);
}
// From the security page to the end of the wizard.
void finishFromSecurity(ProfileDialog& t) {
    t.next();
    t.next();
    t.finish();
}

TEST_F(ProfileDialog, ANewGatewayProfileTakesItsKeyFromTheNetworkName) {
    open();
    click(dialog_, IDC_ADD);
    // The second entry is the gateway type, 1, the one type for which the security page derives a
    // key.
    ASSERT_TRUE(user_.chooseComboItem(pageItem(IDC_NETWORK_TYPE), 1));
    step();
    next();
    typeInto(pageItem(IDC_SSID), "ABCDEF");
    next();
    EXPECT_TRUE(securityChecked(*this));
    // Shown in clear because it was just derived; a stored key would appear as the mask. Nothing
    // is typed on this page, so the key can only come from the network name.
    EXPECT_EQ(keyOneText(*this), "BCDEF");
    finishFromSecurity(*this);
    EXPECT_EQ(storedKeyOne(*this, 2), "BCDEF");
}

// The entry began on a number with nothing stored: that number's new-profile
// state must not carry into the stored gateway profile chosen next.
TEST_F(ProfileDialog, EditingAStoredGatewayProfileKeepsItsKey) {
    // Number 5 has no stored profile, so the dialog opens on a new one.
    setDword(key_, "ConfigType", 5);
    recEncryption r = defaultEncryptionRecord();
    // The record keeps security off, and the key differs from "BCDEF", which the name "ABCDEF"
    // would give. A derivation by mistake would thus change the check box, the shown text and the
    // stored key.
    r.keys[0].length = 5;
    std::memcpy(r.keys[0].bytes.data(), "qwert", 5);
    storeProfile(2, "Gateway", {{"NetworkType", 1}},
                 {{"DesiredSSID", "ABCDEF"}, {"Encryption", encryptionText(r).data()}});
    open();
    editSecondProfileKeys(*this, "Gateway");
    EXPECT_FALSE(securityChecked(*this));
    // The mask has a fixed length of 35, whatever the length of the key behind it.
    EXPECT_EQ(keyOneText(*this), std::string(35, '*'));
    finishFromSecurity(*this);
    EXPECT_EQ(storedKeyOne(*this, 2), "qwert");
    const auto keys = decodeEncryptionText(*text(profileKey(2), "Encryption"));
    EXPECT_EQ(keys->enabled, 0);
}

// Profile B's Encryption text was written by another program and does not
// decode: none of A's keys, shown just before, may become B's.
TEST_F(ProfileDialog, AProfileWhoseKeysDoNotDecodeGetsNoneOfTheLastOnes) {
    keyedProfile(*this, 0, 0);
    storeProfile(2, "B", {}, {{"DesiredSSID", "tarnet-b"}, {"Encryption", std::string(101, 'A')}});
    open();
    click(dialog_, IDC_EDIT);
    nextTwice(*this);
    // Confirms that A's keys were loaded; otherwise the checks on B would prove nothing.
    EXPECT_TRUE(securityChecked(*this));
    finishFromSecurity(*this);
    editSecondProfileKeys(*this, "B");
    EXPECT_FALSE(securityChecked(*this));
    EXPECT_EQ(keyOneText(*this), "");
    finishFromSecurity(*this);
    const auto keys = decodeEncryptionText(*text(profileKey(2), "Encryption"));
    // Finishing writes a text that decodes again, with security off and four empty keys, in place
    // of the unreadable one.
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->enabled, 0);
    for (const EncryptionKey& k : keys->keys) EXPECT_EQ(k.length, 0);
}

}  // namespace
}  // namespace applettest

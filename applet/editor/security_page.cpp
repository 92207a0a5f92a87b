// The Set security page: data security on or off, the key form, the four
// keys and the transmit key.
#include <cstring>

#include "adapter/shared/identifiers.h"
#include "applet/applet_state.h"
#include "applet/editor/dialog_ids.h"
#include "applet/editor/dialog_text.h"
#include "applet/editor/help.h"
#include "applet/editor/wizard_pages.h"
#include "applet/hex_text.h"
#include "platform/ui/user32.h"

namespace applet {

using namespace win32;

namespace {

// Caption ids in the order of the four key edits; onSetActive shows them in the four-key layout
// only, while IDC_KEY_LABEL stands in for them in the one-key layout.
constexpr int kKeyLabels[4] = {IDC_KEY_LABEL1, IDC_KEY_LABEL2, IDC_KEY_LABEL3, IDC_KEY_LABEL4};
// Key lengths in bytes. The ASCII form takes 5 or 13 characters, the hex form 10 or 26 digits for
// the same keys.
constexpr size_t kShortKey = 5, kLongKey = 13;

void show(HWND page, int id, bool visible) {
    ShowWindow(GetDlgItem(page, id), visible ? SW_SHOW : SW_HIDE);
}

// Encodes the whole of r.keys into the text field. onSetActive decodes that field again on each
// visit, so a change to r.keys that is not passed through here is lost.
void storeKeys(ProfileRecord& r) {
    setText(r.Encryption, encryptionText(r.keys).data());
}

}  // namespace

CSecurityPage::CSecurityPage() : CWizardPage(IDD_SECURITY_PAGE, kHelpSecurityPage) {
    onCommand(IDC_SECURITY, BN_CLICKED, [this] {
        enabled_ = IsDlgButtonChecked(hwnd_, IDC_SECURITY) == BST_CHECKED ? 1 : 0;
        enableControls();
        SendMessage(sheet(), PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd_), 0);
    });
    // Both radio buttons share this handler: it reads the hex button's state, so it does not
    // matter which of the two was clicked.
    auto formClicked = [this] {
        form_ = IsDlgButtonChecked(hwnd_, IDC_HEX) == BST_CHECKED ? 1 : 0;
        for (CKeyEdit& k : keys_) k.setForm(form_);
    };
    onCommand(IDC_ASCII, BN_CLICKED, formClicked);
    onCommand(IDC_HEX, BN_CLICKED, formClicked);
}

void CSecurityPage::onCreated() {
    for (int i = 0; i < 4; ++i) keys_[i].attach(item(IDC_KEY1 + i));
    for (int i = 0; i < 4; ++i)
        SendDlgItemMessage(hwnd_, IDC_TRANSMIT, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(loadString(IDS_KEY_NAME1 + i).c_str()));
}

// The Security check box is left out of the list, since it must stay usable to turn the controls
// on again.
void CSecurityPage::enableControls() {
    for (int id : {IDC_KEY1 + 0, IDC_KEY1 + 1, IDC_KEY1 + 2, IDC_KEY1 + 3, IDC_TRANSMIT + 0,
                   IDC_ASCII + 0, IDC_HEX + 0})
        EnableWindow(item(id), enabled_ ? TRUE : FALSE);
}

// Runs at each visit and rebuilds the page from the record. Returning -1 makes the sheet skip the
// page, as for type 4; types 0 to 3 and 6 are shown.
LRESULT CSecurityPage::onSetActive() {
    ProfileRecord& r = wizardRecord();
    const uint32_t type = r.NetworkType;
    if (type > 3 && type != 6) return -1;
    // A text that does not decode to a record gives no keys: the field still
    // holds the previous profile's, which must not pass for this one's.
    const auto decoded = decodeEncryptionText(textOf(r.Encryption));
    // A text that decodes but carries another tag is treated like one that does not decode.
    r.keys = decoded && decoded->tag == kEncryptionRecordTag ? *decoded : recEncryption{};
    r.keys.tag = kEncryptionRecordTag;
    r.keys.keysLength = kDefaultKeysLength;
    r.keys.keysType = RID_DEFAULT_KEYS;
    enabled_ = r.keys.enabled ? 1 : 0;

    oneKeyLayout_ = type != 0;
    for (int i = 0; i < 4; ++i) show(hwnd_, kKeyLabels[i], !oneKeyLayout_);
    // Starts at 1 because the first key edit belongs to both layouts.
    for (int i = 1; i < 4; ++i) show(hwnd_, IDC_KEY1 + i, !oneKeyLayout_);
    show(hwnd_, IDC_TRANSMIT_LABEL, !oneKeyLayout_);
    show(hwnd_, IDC_TRANSMIT, !oneKeyLayout_);
    show(hwnd_, IDC_KEY_LABEL, oneKeyLayout_);

    // A new Residential Gateway profile takes its key from the gateway's
    // six-character network name.
    bool keyInClear = false;
    const std::string_view ssid = textOf(r.DesiredSSID);
    if (type == 1 && r.newProfile && !ssid.empty()) {
        enabled_ = 1;
        if (ssid.size() == 6) {
            EncryptionKey& k = r.keys.keys[0];
            k = EncryptionKey{};
            k.length = kShortKey;
            // The first character is left out: "ABCDEF" gives the key "BCDEF".
            std::memcpy(k.bytes.data(), ssid.data() + 1, kShortKey);
        }
        EncryptionKey key1 = r.keys.keys[0];
        // An untouched edit returns -1 and leaves key1 as derived, so it passes here too. Only a
        // text of the wrong length or form (0) empties the key.
        if (readKey(0, key1) != 0) {
            r.keys.keys[0] = key1;
            r.keys.enabled = 1;
            storeKeys(r);
            keyInClear = key1.length != 0;
        } else {
            r.keys.keys[0] = EncryptionKey{};
        }
        // Cleared so that a later visit loads the stored keys and does not derive the key again.
        r.newProfile = 0;
    }

    show(hwnd_, IDC_SECURITY_TEXT, false);
    CheckDlgButton(hwnd_, IDC_SECURITY, enabled_ ? BST_CHECKED : BST_UNCHECKED);
    enableControls();
    if (r.keys.transmitKey > 3) r.keys.transmitKey = 0;
    SendDlgItemMessage(hwnd_, IDC_TRANSMIT, CB_SETCURSEL, r.keys.transmitKey, 0);
    CheckRadioButton(hwnd_, IDC_ASCII, IDC_HEX, form_ ? IDC_HEX : IDC_ASCII);
    for (int i = 0; i < 4; ++i) {
        const EncryptionKey& k = r.keys.keys[i];
        if (i == 0 && keyInClear)
            keys_[i].show(
                std::string(reinterpret_cast<const char*>(k.bytes.data()), k.length).c_str());
        else
            keys_[i].show(k.length ? kKeyMask : "");
    }
    setButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return 0;
}

// Returns -1 for an untouched edit, 1 for a usable text and 0 for an unusable one. The key is
// written only on 1, so the caller's value survives the other two.
int CSecurityPage::readKey(int i, EncryptionKey& key) const {
    if (!keys_[i].edited()) return -1;
    const std::string text = itemText(hwnd_, IDC_KEY1 + i);
    EncryptionKey parsed;
    const size_t n = text.size();
    // An edit the user emptied deletes the key: a zero length is stored.
    if (n == 0) {
        key = parsed;
        return 1;
    }
    if (keys_[i].form() == 0 && (n == kShortKey || n == kLongKey)) {
        parsed.length = static_cast<uint16_t>(n);
        std::memcpy(parsed.bytes.data(), text.data(), n);
        key = parsed;
        return 1;
    }
    if (keys_[i].form() == 1 && (n == 2 * kShortKey || n == 2 * kLongKey)) {
        parsed.length = static_cast<uint16_t>(n / 2);
        if (!HexToBytes(parsed.bytes, text, n)) return 0;
        key = parsed;
        return 1;
    }
    return 0;
}

// Parses the edits into r.keys first, then checks the result if security is on. The text field is
// written only at the end, so a refused page leaves the stored text as it was.
bool CSecurityPage::onLeave() {
    ProfileRecord& r = wizardRecord();
    enabled_ = IsDlgButtonChecked(hwnd_, IDC_SECURITY) == BST_CHECKED ? 1 : 0;
    // The one-key layout hides the transmit key: it is key 1 then.
    const auto selected = SendDlgItemMessage(hwnd_, IDC_TRANSMIT, CB_GETCURSEL, 0, 0);
    const uint16_t transmit = oneKeyLayout_ || selected < 0 ? 0 : static_cast<uint16_t>(selected);
    // Each key is parsed aside and only a valid one replaces the stored one.
    bool allValid = true;
    // Stops at the first unusable key; that one and those after it keep their previous values.
    for (int i = 0; i < 4 && allValid; ++i) {
        EncryptionKey k = r.keys.keys[i];
        if (readKey(i, k) == 0)
            allValid = false;
        else
            r.keys.keys[i] = k;
    }
    r.keys.transmitKey = transmit;
    r.keys.enabled = static_cast<uint16_t>(enabled_);
    if (enabled_ && allValid) {
        bool none = true;
        for (const EncryptionKey& k : r.keys.keys) none = none && k.length == 0;
        if (none) {
            message(IDS_NO_KEY, IDS_SECURITY_ERROR);
            return false;
        }
        if (r.keys.keys[transmit].length == 0) {
            message(IDS_TRANSMIT_KEY_EMPTY, IDS_SECURITY_ERROR);
            return false;
        }
    }
    if (enabled_ && !allValid) {
        message(form_ ? IDS_HEX_KEY_LENGTH : IDS_ASCII_KEY_LENGTH, IDS_SECURITY_ERROR);
        return false;
    }
    // With security off this is reached despite an unusable text, and the key stored before is
    // kept.
    storeKeys(r);
    return true;
}

}  // namespace applet

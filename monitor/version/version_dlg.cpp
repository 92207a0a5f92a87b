/*
 * Turns identity records of six words into pairs of dialog lines, one with a component's name and
 * one with its variant and version. The constructor fetches the icon. Once the window exists,
 * onInitDialog builds the caption from the template's own title and calls FillVersions, which
 * blanks lines and then writes those whose identity is present. The records are read through a
 * reference to the host's card status, so a range read again halfway through filling is seen by
 * the test that follows it. Afterwards the window procedure takes only help and close for itself.
 */
#include "monitor/version/version_dlg.h"

#include <cstdio>

#include "base/words.h"
#include "monitor/display.h"
#include "monitor/main_window.h"
#include "monitor/texts.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

constexpr win32::WORD kVersionDialogId = 166;
constexpr unsigned kBigIcon = 3000;
constexpr unsigned kVersionWord = 2558, kVariantWord = 2559;
constexpr int kHelp = 1006;
constexpr win32::UINT kHelpContext = 0x21101;
constexpr const char* kHelpButtonTopic = "cs_diag.htm";
constexpr const char* kHelpKeyTopic = "cs_stat.htm";

constexpr int kOwnName = 1020, kOwnVersion = 1025, kDriverName = 1021, kDriverVersion = 1026,
              kCardName = 1022, kCardVersion = 1027, kPrimaryName = 1023, kPrimaryVersion = 1028,
              kStationName = 1024, kStationVersion = 1029, kCardKind = 1030, kFirmwareCode = 1031,
              kEncryptionClass = 1032, kRateSet = 1033, kCardCode = 1034, kSerial = 1035,
              kBoardName = 1036, kBoardVersion = 1037, kLoaderName = 1038, kLoaderVersion = 1039;
constexpr int kEmptiedFirst[] = {kOwnName,        kOwnVersion,  kDriverName,     kDriverVersion,
                                 kCardName,       kCardVersion, kCardKind,       kEncryptionClass,
                                 kRateSet,        kCardCode,    kSerial,         kPrimaryName,
                                 kPrimaryVersion, kStationName, kStationVersion, kFirmwareCode};

constexpr uint16_t kUsbDriverComponent = 51, kHwStatusComponent = 9;
constexpr uint16_t kNoBoardVariant = 2;
// The identity the hardware status block carries: its data words 11 to 16.
constexpr size_t kHwIdentityWord = 11;
// Counts the terminating null, so a line holds at most 79 characters. Texts that skip snprintf are
// cut to the same length with substr.
constexpr size_t kTextBytes = 80;

// Word 2 of an identity is its component number, the word setLine turns into a name. Presence is
// tested first, so that word counts only in a record that was filled.
bool usbDriver(const CardStatus& c) {
    return identityPresent(c.storedDrvIdentity) && c.storedDrvIdentity[2] == kUsbDriverComponent;
}

// The offset is in bytes while the index counts words: i = 0 reads at 2 * 11 = 22 and i = 5 at 2 *
// 16 = 32.
IdentityRecord hwStatusIdentity(const CardStatus& c) {
    IdentityRecord r{};
    for (size_t i = 0; i < r.size(); ++i) {
        const size_t at = 2 * (kHwIdentityWord + i);
        r[i] = bytes::wordAt(c.hwStatus, at);
    }
    return r;
}

}  // namespace

CVersionDlg::CVersionDlg(VersionHost& host)
    : ui::Dialog(kVersionDialogId, host.resourceLibrary()), host_(host) {
    // May be null; onInitDialog then sets no icon.
    bigIcon_ = host.Icon(kBigIcon);
}

void CVersionDlg::setText(int id, const std::string& text) {
    win32::SetDlgItemText(hwnd_, id, text.c_str());
}

void CVersionDlg::setLine(int nameId, int versionId, const IdentityRecord& identity) {
    setText(nameId, ComponentName(identity[2]));
    char line[kTextBytes];
    // Words 3, 4 and 5 are variant, major and minor. The minor is padded to two digits: 1, 8, 7
    // ends up as variant 1 and version 8.07.
    std::snprintf(line, sizeof line, "%s %d,\t%s %d.%02d", host_.Text(kVariantWord).c_str(),
                  identity[3], host_.Text(kVersionWord).c_str(), identity[4], identity[5]);
    setText(versionId, line);
}

win32::BOOL CVersionDlg::onInitDialog() {
    // The caption and the version line of the program itself.
    char own[256] = {};
    // The template's title must be read before SetWindowText replaces it, as it becomes the tail
    // of the new caption.
    win32::GetWindowText(hwnd_, own, sizeof own);
    const std::string vendor = host_.Text(sid::Vendor);
    const std::string caption = host_.Text(sid::TipPrefix) + " " +
                                (vendor.empty() ? host_.Text(sid::ProductName) : vendor) +
                                text::TipSeparator + own;
    win32::SetWindowText(hwnd_, caption.c_str());
    if (bigIcon_)
        send(win32::WM_SETICON, win32::ICON_BIG, reinterpret_cast<win32::LPARAM>(bigIcon_));
    FillVersions();
    return win32::TRUE;
}

void CVersionDlg::FillVersions() {
    CardStatus& c = host_.card();
    // Every line empty until its part is known.
    for (int id : kEmptiedFirst) setText(id, {});
    // The program and the driver.
    if (identityPresent(host_.ownIdentity())) setLine(kOwnName, kOwnVersion, host_.ownIdentity());
    if (identityPresent(c.storedDrvIdentity))
        setLine(kDriverName, kDriverVersion, c.storedDrvIdentity);
    if (identityPresent(c.nicIdentity)) {
        setLine(kCardName, kCardVersion, c.nicIdentity);
        setText(kCardKind, c.cardKindText.substr(0, kTextBytes - 1));
        setText(kEncryptionClass, c.encryptionClassText.substr(0, kTextBytes - 1));
        setText(kRateSet, c.rateSetText.substr(0, kTextBytes - 1));
        setText(kCardCode, "Card ID: NIC " + IdentityCode(c.nicIdentity));
        // The serial comes from the device: an argument, never the format.
        char serial[kTextBytes];
        // The label takes 10 of the 79 characters, so a serial longer than 69 is cut.
        std::snprintf(serial, sizeof serial, "Serial no:%s", c.nicSerial.c_str());
        setText(kSerial, serial);
    }
    // A failed get leaves the stored range, and the line is decided on it.
    if (usbDriver(c) && identityPresent(c.usbBoardIdentity)) {
        // Has to come before the test of word 4, which decides on the range this call may have
        // renewed.
        host_.ReadBoardRange();
        if (c.usbBoardSupRange[4] != kNoBoardVariant)
            setLine(kBoardName, kBoardVersion, c.usbBoardIdentity);
    }
    // The board, from the hardware status block.
    const IdentityRecord hw = hwStatusIdentity(c);
    // Runs after the USB branch and writes the same two lines, so the hardware status block wins
    // when both sources have a board.
    if (identityPresent(hw) && hw[2] == kHwStatusComponent) setLine(kBoardName, kBoardVersion, hw);
    // The firmware, as last read.
    if (identityPresent(c.storedPriIdentity))
        setLine(kPrimaryName, kPrimaryVersion, c.storedPriIdentity);
    if (identityPresent(c.storedStaIdentity)) {
        setLine(kStationName, kStationVersion, c.storedStaIdentity);
        setText(kFirmwareCode, "Firmware ID: CFW " + IdentityCode(c.storedStaIdentity));
    }
    if (usbDriver(c) && identityPresent(c.usbLoaderIdentity))
        setLine(kLoaderName, kLoaderVersion, c.usbLoaderIdentity);
}

void CVersionDlg::help(const char* topic) {
    // Without a main window the request is dropped, yet windowProc still reports the message as
    // handled.
    if (auto* tray = host_.mainWindow()) tray->OpenHelp(topic, kHelpContext);
}

win32::LRESULT CVersionDlg::windowProc(win32::UINT message, win32::WPARAM wParam,
                                       win32::LPARAM lParam) {
    if (message == win32::WM_COMMAND && win32::LOWORD(wParam) == kHelp) {
        help(kHelpButtonTopic);
        return 0;
    }
    if (message == win32::WM_HELP) {
        help(kHelpKeyTopic);
        return win32::TRUE;
    }
    // The dialog is modeless, so closing destroys the window instead of ending a modal loop.
    if (message == win32::WM_CLOSE) {
        win32::DestroyWindow(hwnd_);
        return 0;
    }
    return Dialog::windowProc(message, wParam, lParam);
}

}  // namespace monitor

// One status poll, step by step: hardware status, the driver and its
// ranges, the USB parts, the firmware, the adapter, warnings and the link.
#include "monitor/poll.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/words.h"
#include "monitor/card_state.h"
#include "monitor/display.h"
#include "monitor/resources.h"
#include "monitor/session.h"
#include "monitor/texts.h"

namespace monitor {

namespace {

// These bits are tested in driverFlags, which readDriverInfoAndWarnings fills; a step that tests
// one must run after it.
constexpr uint16_t kFlagPresent = 0x8000, kFlagRadio = 0x4000, kFlagPartsIncompatible = 0x2000,
                   kFlagStationIncompatible = 0x1000, kFlagApMode = 0x0200;
constexpr uint16_t kUsbDriverComponent = 51;
constexpr size_t kMaxCountedString = 32;

// Turns GetInfo's zero for success into true. The array's size fixes how many words the call may
// fill.
template <size_t N>
bool get(Monitor& m, uint16_t rid, std::array<uint16_t, N>& record) {
    return GetInfo(m, rid, record) == 0;
}

// Byte i lies in word i / 2, so i = 5 is the second byte of word 2. The span must reach that word.
uint8_t byteAt(std::span<const uint16_t> words, size_t i) {
    uint8_t pair[2] = {};
    bytes::unpackWords(words.subspan(i / 2, 1), pair);
    return pair[i % 2];
}

// Takes the six address bytes from the first three words, so callers skip the two header words
// first.
Mac macOf(std::span<const uint16_t> data) {
    Mac mac{};
    bytes::unpackWords(data.first(3), mac);
    return mac;
}

// Refuses control codes and 0x7F to 0x9F.
bool printable(uint8_t ch) {
    return (ch >= 0x20 && ch <= 0x7E) || ch >= 0xA0;
}

std::string qualityText(Monitor& m, int qualityClass, uint16_t noise) {
    switch (qualityClass) {
        case 1:
            return LoadText(m, sid::QualityExcellent);
        case 2:
            return LoadText(m, sid::QualityGood);
        case 3: {
            // Noise is raised to at least 47 before the offset, so the lowest level is 47 - 149 =
            // -102. A noise of 59 gives -90 and counts as a weak signal; 60 gives -89 and counts
            // as interference.
            const bool weak = std::max<int>(noise, 47) - 149 <= -90;
            return LoadText(m, sid::QualityAcceptable) + " " +
                   LoadText(m, weak ? sid::WeakSignal : sid::Interference);
        }
        default:
            return LoadText(m, sid::QualityPoor);
    }
}

// A rate not listed here reads as "2", and so does 2 itself.
std::string rateText(uint16_t rate) {
    switch (rate) {
        case 1:
            return "1";
        case 5:
            return "5";
        case 6:
            return "5.5";
        case 8:
            return "8";
        case 11:
            return "11";
        default:
            return "2";
    }
}

// The link's settings: the network names, the port status and the BSSID.
bool ReadLinkSettings(Monitor& m) {
    CardStatus& c = m.card;
    Record<read_size::Word> word{};
    if (!get(m, rid::ScaleThreshold, c.scaleThreshold)) return false;
    if (!get(m, rid::EncryptionEnabled, word)) return false;
    c.encryptionEnabled = word[2];
    // Word 0 is the record's length, so an empty answer gets a text of its own; otherwise the
    // value in word 2 chooses between the other two.
    c.encryptionText = LoadText(m, word[0] == 0 ? 2542 : (word[2] ? 2543 : 2544));
    if (!get(m, rid::MicrowaveRobustness, word)) return false;
    c.microwaveRobustness = word[2];
    // In access point mode the desired name and own address are not read, and the call still
    // succeeds.
    if (c.apMode) return true;
    if (!ReadStringRecord(m, rid::DesiredSSID, c.desiredName)) return false;
    Record<read_size::Address> mac{};
    if (!get(m, rid::OwnMACAddress, mac)) return false;
    c.ownMac = macOf(std::span(mac).subspan(2));
    return true;
}

// The link values.
bool ReadLinkValues(Monitor& m) {
    CardStatus& c = m.card;
    Record<read_size::Word> word{};
    if (!get(m, rid::PortStatus, word)) return false;
    c.portStatus = word[2];
    // Stays 0 unless the port status is 2, the one case in which the record is read.
    c.createIbss = 0;
    if (c.portStatus == 2) {
        // Clearing the remembered address makes the next non-zero BSSID count as a change, even if
        // it is the same access point as before.
        c.rememberedBssid.fill(0);
        if (!get(m, rid::CreateIBSS, word)) return false;
        c.createIbss = word[2];
    }
    if (!ReadStringRecord(m, rid::CurrentSSID, c.networkName)) return false;
    Record<read_size::Address> bssid{};
    if (!get(m, rid::CurrentBSSID, bssid)) return false;
    c.currentBssid = macOf(std::span(bssid).subspan(2));
    // The name belongs to the old address, so it is forgotten when the address changes.
    if (c.currentBssid != c.rememberedBssid) {
        c.rememberedBssid = c.currentBssid;
        m.stations.ForgetAccessPointName();
    }
    if (!get(m, rid::CurrentChannel, word)) return false;
    c.channel = word[2];

    // Class 1 is the best and 4 the worst. Without a quality record the class stays 4, and the old
    // quality, signal and noise values stay in place.
    int newClass = 4;
    if (c.portStatus == 4 || c.portStatus == 5 || c.portStatus == 14) {
        Record<read_size::Quality> q{};
        if (!get(m, rid::CommunicationsQuality, q)) return false;
        c.quality = q[2];
        c.signal = q[3];
        c.noise = q[4];
        m.stations.ResetStationIndex();
        // The tests run from low to high and the last that holds wins: 0 and 1 stay in class 4, 2
        // to 15 give 3, 16 to 25 give 2, and 26 upwards gives 1. A quality of 20 passes the first
        // two and ends as 2.
        if (c.quality >= 2) newClass = 3;
        if (c.quality > 15) newClass = 2;
        if (c.quality > 25) newClass = 1;
    }
    // The text follows the new class at once; only qualityClass below is held back.
    c.qualityText = qualityText(m, newClass, c.noise);
    // A drop in quality shows only at the second poll in a row.
    int shown = newClass;
    // A larger number is worse. With classes 1, 3, 3 in successive polls, the shown ones are 1, 1,
    // 3, because previousClass takes the measured class each time. An improvement shows at once,
    // and 0 means there is no earlier class to hold.
    if (c.previousClass != 0 && c.previousClass < newClass) shown = c.previousClass;
    c.previousClass = static_cast<uint16_t>(newClass);
    c.qualityClass = static_cast<uint16_t>(shown);

    if (!get(m, rid::CurrentTXRate, word)) return false;
    c.txRate = word[2];
    c.rateText = rateText(c.txRate);
    if (!get(m, rid::CurrentRemoteRates, word)) return false;
    // The record is shared by several reads, so word 2 means nothing for an empty answer; 3 stands
    // in for it.
    c.remoteRateMask = word[0] ? word[2] : 3;
    if (!get(m, rid::CurrentUsedRates, word)) return false;
    c.usedRates = word[0] ? word[2] : 3;
    return true;
}

void forget(Monitor& m) {
    m.stations.ForgetAccessPointName();
}

// The texts of the adapter's profile words, read with a new card; false
// when the get failed, which stops the poll.
bool readCardProfile(Monitor& m) {
    CardStatus& c = m.card;
    Record<read_size::Profile> profile{};
    // Builds a full record with default values 0, 0 and 3, so words the adapter leaves out still
    // have a defined value.
    profile[0] = read_size::Profile / 2 - 1;
    profile[1] = rid::CardProfile;
    profile[2] = 0;
    profile[3] = 0;
    profile[4] = 3;
    Record<read_size::Profile> answer{};
    if (!get(m, rid::CardProfile, answer)) return false;
    // The length counts the id word as well, so the data words number one less, and at most three
    // are copied. A length of 3 copies two words and leaves profile[4] at its default of 3.
    if (answer[0] > 0)
        for (size_t i = 2; i < 2 + std::min<size_t>(answer[0] - 1, 3); ++i) profile[i] = answer[i];
    c.cardProfile = profile;
    c.cardKindText = CardKindText(m, profile[2]);
    c.encryptionClassText = EncryptionClassText(m, profile[3]);
    c.rateSetText = RateSetText(m, profile[4]);
    return true;
}

std::string serialText(const Record<read_size::Serial>& record) {
    std::string s;
    // A length of 7 gives (7 - 1) * 2 = 12 bytes, and the cap keeps the loop inside the record.
    // The test for zero matters because 0 - 1 would wrap to a huge unsigned count.
    const size_t bytes =
        std::min<size_t>(record[0] > 0 ? (record[0] - 1) * 2u : 0, (record.size() - 2) * 2);
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t ch = byteAt(std::span(record).subspan(2), i);
        // A zero byte ends the text early; an unprintable byte becomes a space, so the characters
        // after it keep their positions.
        if (ch == 0) break;
        s += printable(ch) ? static_cast<char>(ch) : ' ';
    }
    return s;
}

// One step of the poll: nothing to let the poll go on, else the poll's
// result.
using StepResult = std::optional<int>;
// A step that returns 0 still holds a value, so it stops the poll. The caller tests whether there
// is a value, not whether it is non-zero.
constexpr StepResult kGoOn = std::nullopt;

// The values that every poll shows anew; the access point's name is handed
// back for the link state to keep.
std::string clearShownValues(CardStatus& c) {
    // Copied before the clear, since the connected case in showLinkState puts it back; the other
    // cases leave the name empty.
    const std::string savedApName = c.apName;
    c.apName.clear();
    c.encryptionEnabled = 0;
    c.drvInfoWord7 = c.drvInfoWord9 = 0;
    // Only the length words are zeroed; the words behind them stay until the next read.
    c.drvIdentity[0] = c.priIdentity[0] = c.staIdentity[0] = 0;
    return savedApName;
}

// Nothing more is read while the driver is taken or no session is open;
// without one the shown values go.
StepResult stopWithoutSession(Monitor& m) {
    CardStatus& c = m.card;
    const Session& s = m.session;
    // With the driver in use the port status, warnings and stored serial are left as they were.
    if (s.driverInUse) return 0;
    if (s.sessionLevel < 2) {
        forget(m);
        c.portStatus = 0;
        c.warningWord0 = c.warningWord1 = 0;
        c.monitorWarnings = 0;
        // With the serial and the identity's length gone, the next session reads the card's
        // identity and profile afresh in readCardIdentity.
        c.storedSerial.clear();
        c.nicIdentity[0] = 0;
        return 0;
    }
    return kGoOn;
}

// The hardware status block, when the driver has one: a fault it names ends
// the poll.
StepResult readHardwareStatus(Monitor& m) {
    CardStatus& c = m.card;
    c.detailText.clear();
    c.hwStatusValid = false;
    std::array<uint8_t, read_size::HwStatusBytes> block{};
    if (ReadHWStatus(m, block) == 0) {
        c.hwStatus = block;
        const uint16_t flag = bytes::wordAt(block, 2);
        const uint16_t fault = bytes::wordAt(block, 20);
        // The fault word counts only when this flag is set; a set flag with no fault leaves the
        // block marked valid and the poll goes on.
        if (flag) {
            c.hwStatusValid = true;
            if (fault) {
                ShowHardwareFault(m, fault);
                return 0;
            }
        }
    } else {
        // A failed read does not stop the poll; it only leaves an empty block.
        c.hwStatus.fill(0);
    }
    return kGoOn;
}

// The driver's identity; its ranges are read again only for another driver,
// and the copy is kept once they all arrived.
StepResult readDriverRanges(Monitor& m) {
    CardStatus& c = m.card;
    if (!get(m, rid::DRVIdentity, c.drvIdentity)) return 0;
    if (!(identityPresent(c.storedDrvIdentity) &&
          sameIdentity(c.drvIdentity, c.storedDrvIdentity))) {
        // The ranges are read into locals, so a failed read leaves the old set whole. The identity
        // is stored last; stored sooner, it would make the next poll skip ranges that never
        // arrived.
        SupplierRange sup{};
        ActorRange pri{}, sta{}, hsi{};
        if (!get(m, rid::DRVSupRange, sup) || !get(m, rid::DRVActRangesPRI, pri) ||
            !get(m, rid::DRVActRangesSTA, sta) || !get(m, rid::DRVActRangesHSI, hsi))
            return 0;
        c.drvSupRange = sup;
        c.drvActRangesPri = pri;
        c.drvActRangesSta = sta;
        c.drvActRangesHsi = hsi;
        c.storedDrvIdentity = c.drvIdentity;
    }
    return kGoOn;
}

// The driver's supplier range against the one this monitor accepts.
StepResult checkDriverAgainstMonitor(Monitor& m) {
    CardStatus& c = m.card;
    // A result of 1 means the ranges fit; another result is passed on to the report. The part
    // being checked comes first and the side that accepts it second, in the check and in the two
    // text ids alike.
    if (int r = CheckCompatibility(c.drvSupRange, m.own.driver); r != 1) {
        EnterState(m, state::DriverIncompatible, 1);
        ReportIncompatibility(m, r, 2502, 2501);
        AbortSession(m);
        return 0;
    }
    return kGoOn;
}

// The driver's information record and its warnings.
StepResult readDriverInfoAndWarnings(Monitor& m) {
    CardStatus& c = m.card;
    Record<read_size::DrvInfo> info{};
    if (!get(m, rid::DRVInfo, info)) return 0;
    c.drvInfo = info;
    // The data begins after the length and id words, so data word 6 is info[8].
    c.driverError = info[2 + 6];
    c.drvInfoWord7 = info[2 + 7];
    c.drvInfoWord9 = info[2 + 9];
    c.driverFlags = info[2 + 10];
    // Cleared before the read, so a failed read leaves no warnings from an earlier poll.
    c.warningWord0 = c.warningWord1 = 0;
    Record<read_size::Warning> warning{};
    if (!get(m, rid::Warning, warning)) return 0;
    c.warningWord0 = warning[2];
    c.warningWord1 = warning[3];
    // Later steps ask apMode whether to read and check station firmware, so it must be settled
    // before they run.
    c.apMode = (c.driverFlags & kFlagApMode) != 0;
    return kGoOn;
}

// Without an adapter the session ends.
StepResult checkAdapterPresent(Monitor& m) {
    CardStatus& c = m.card;
    // This must come before the firmware and card reads, which need an adapter to answer them.
    if (!(c.driverFlags & kFlagPresent)) {
        EnterState(m, state::CardDisabled, 1);
        forget(m);
        AbortSession(m);
        return 0;
    }
    return kGoOn;
}

// The USB driver's board and loader: present, and compatible with each other
// and the driver.
StepResult checkUsbParts(Monitor& m) {
    CardStatus& c = m.card;
    // A length above 1 shows that the component word at index 2 is there. For another driver the
    // whole step passes.
    if (c.drvIdentity[0] > 1 && c.drvIdentity[2] == kUsbDriverComponent) {
        if (!get(m, rid::USBBoardIdentity, c.usbBoardIdentity)) return 0;
        if (!identityPresent(c.usbBoardIdentity)) {
            EnterState(m, state::UsbBoardIncompatible, 1);
            // A part that gives no identity has no range to compare, so 0 is handed over as the
            // result.
            ReportIncompatibility(m, 0, 2515, 2502);
            return 0;
        }
        if (!get(m, rid::USBLoaderIdentity, c.usbLoaderIdentity)) return 0;
        if (!identityPresent(c.usbLoaderIdentity)) {
            EnterState(m, state::UsbLoaderIncompatible, 1);
            ReportIncompatibility(m, 0, 2530, 2502);
            return 0;
        }
        // The USB ranges are read only when the driver reports a mismatch. If all three
        // comparisons below fit, the poll goes on and reportFirmwareIncompatibility deals with the
        // same flag.
        if (c.driverFlags & kFlagPartsIncompatible) {
            if (!get(m, rid::USBBoardSupRange, c.usbBoardSupRange) ||
                !get(m, rid::DRVActRangesUSBBoard, c.drvActRangesUsbBoard))
                return 0;
            if (int r = CheckCompatibility(c.usbBoardSupRange, c.drvActRangesUsbBoard); r != 1) {
                EnterState(m, state::UsbBoardIncompatible);
                ReportIncompatibility(m, r, 2515, 2502);
                return 0;
            }
            if (!get(m, rid::USBLoaderSupRange, c.usbLoaderSupRange) ||
                !get(m, rid::DRVActRangesUSBLoader, c.drvActRangesUsbLoader))
                return 0;
            if (int r = CheckCompatibility(c.usbLoaderSupRange, c.drvActRangesUsbLoader); r != 1) {
                EnterState(m, state::UsbLoaderIncompatible);
                ReportIncompatibility(m, r, 2530, 2502);
                return 0;
            }
            if (!get(m, rid::USBLoaderActRanges, c.usbLoaderActRanges)) return 0;
            // The board was checked against the driver above; here the same board range is checked
            // against what the loader accepts.
            if (int r = CheckCompatibility(c.usbBoardSupRange, c.usbLoaderActRanges); r != 1) {
                EnterState(m, state::BoardLoaderIncompatible);
                ReportIncompatibility(m, r, 2515, 2530);
                return 0;
            }
        }
    }
    return kGoOn;
}

// The primary firmware's identity, and its ranges for another firmware.
StepResult readPrimaryFirmware(Monitor& m) {
    CardStatus& c = m.card;
    if (!get(m, rid::PRIIdentity, c.priIdentity)) return 0;
    if (!identityPresent(c.priIdentity)) {
        EnterState(m, state::NoPrimaryFirmware);
        return 0;
    }
    // The HSI range is refreshed along with the primary one, so a change of primary firmware
    // renews both. The identity is stored only after both reads succeed.
    if (!(identityPresent(c.storedPriIdentity) &&
          sameIdentity(c.priIdentity, c.storedPriIdentity))) {
        SupplierRange pri{}, hsi{};
        if (!get(m, rid::PRISupRange, pri) || !get(m, rid::HSISupRange, hsi)) return 0;
        c.priSupRange = pri;
        c.hsiSupRange = hsi;
        c.storedPriIdentity = c.priIdentity;
    }
    return kGoOn;
}

// The card's serial number; another card's identity and profile are read anew.
StepResult readCardIdentity(Monitor& m) {
    CardStatus& c = m.card;
    Record<read_size::Serial> serial{};
    if (!get(m, rid::NICSerialNumber, serial)) return 0;
    c.nicSerial = serialText(serial);
    // The identity is also missing after stopWithoutSession cleared it, which forces a new read
    // even if the serial text matches.
    if (c.nicSerial != c.storedSerial || !identityPresent(c.nicIdentity)) {
        if (!get(m, rid::NICIdentity, c.nicIdentity)) return 0;
        if (!readCardProfile(m)) return 0;
        // Set last, so a changed serial whose identity or profile read failed is tried again at
        // the next poll.
        c.storedSerial = c.nicSerial;
    }
    return kGoOn;
}

// The station firmware's identity and range, unless the card is an access
// point.
StepResult readStationFirmware(Monitor& m) {
    CardStatus& c = m.card;
    // In access point mode staIdentity keeps the zero length that clearShownValues gave it.
    if (!c.apMode) {
        if (!get(m, rid::STAIdentity, c.staIdentity)) return 0;
        if (!identityPresent(c.staIdentity)) {
            EnterState(m, state::NoStationFirmware);
            return 0;
        }
        if (!(identityPresent(c.storedStaIdentity) &&
              sameIdentity(c.staIdentity, c.storedStaIdentity))) {
            SupplierRange sta{};
            if (!get(m, rid::STASupRange, sta)) return 0;
            c.staSupRange = sta;
            c.storedStaIdentity = c.staIdentity;
        }
    }
    return kGoOn;
}

// The driver found the firmware incompatible: the range that fails is named.
StepResult reportFirmwareIncompatibility(Monitor& m) {
    CardStatus& c = m.card;
    if (c.driverFlags & kFlagPartsIncompatible) {
        if (int r = CheckCompatibility(c.priSupRange, c.drvActRangesPri); r != 1) {
            EnterState(m, state::PrimaryIncompatible);
            ReportIncompatibility(m, r, 2505, 2502);
        } else if (int r2 = CheckCompatibility(c.hsiSupRange, c.drvActRangesHsi); r2 != 1) {
            EnterState(m, state::HsiIncompatible);
            ReportIncompatibility(m, r2, 2503, 2502);
        } else {
            // The driver reported a mismatch but both ranges fit here. The driver's verdict
            // stands, and the detail reads as unknown.
            EnterState(m, state::PrimaryIncompatible);
            c.detailText = LoadText(m, sid::Unknown);
        }
        return 0;
    }
    return kGoOn;
}

// The driver found the station firmware incompatible.
StepResult reportStationIncompatibility(Monitor& m) {
    CardStatus& c = m.card;
    if (!c.apMode && (c.driverFlags & kFlagStationIncompatible)) {
        // The state is entered whatever the check says, since the driver has set the flag; the
        // check only chooses the detail text.
        EnterState(m, state::StationIncompatible);
        if (int r = CheckCompatibility(c.staSupRange, c.drvActRangesSta); r != 1)
            ReportIncompatibility(m, r, 2500, 2502);
        else
            c.detailText = LoadText(m, sid::Unknown);
        return 0;
    }
    return kGoOn;
}

// The firmware against the ranges this monitor accepts.
StepResult checkFirmwareAgainstMonitor(Monitor& m) {
    CardStatus& c = m.card;
    // Uses the range kept by readPrimaryFirmware, so it holds even in polls that did not read the
    // range again.
    if (int r = CheckCompatibility(c.priSupRange, m.own.primary); r != 1) {
        EnterState(m, state::PrimaryTooOld);
        ReportIncompatibility(m, r, 2505, 2501);
        return 0;
    }
    if (!c.apMode) {
        if (int r = CheckCompatibility(c.staSupRange, m.own.station); r != 1) {
            EnterState(m, state::StationTooOld);
            ReportIncompatibility(m, r, 2500, 2501);
            return 0;
        }
    }
    return kGoOn;
}

// The first of the driver's warnings that stands for a state.
StepResult enterWarningState(Monitor& m) {
    CardStatus& c = m.card;
    // One state is chosen even if several bits are set: word 0's bit comes before word 1, and
    // within word 1 the lowest tested bit wins. With w1 = 0x0A both 0x2 and 0x8 are set, and
    // NotConfigured is entered.
    const uint16_t w1 = c.warningWord1;
    int warningState = 0;  // none
    if (c.warningWord0 & 0x4)
        warningState = state::NoEncryption;
    else if (w1 & 0x2)
        warningState = state::NotConfigured;
    else if (w1 & 0x4)
        warningState = state::EnvironmentUnsupported;
    else if (w1 & 0x8)
        warningState = state::ApFirmwareIncompatible;
    else if (w1 & 0x10)
        warningState = state::CardUnsupported;
    else if (w1 & 0x20)
        warningState = state::CardDisabled;
    if (warningState) {
        EnterState(m, warningState);
        return 0;
    }
    return kGoOn;
}

// The radio, the access point mode, the driver's error and the port
// status, in that order, give the state that the poll ends in.
int showLinkState(Monitor& m, const std::string& savedApName) {
    CardStatus& c = m.card;
    // The radio comes before the other checks, so a radio that is off hides access point mode and
    // a driver error.
    if (!(c.driverFlags & kFlagRadio)) {
        EnterState(m, state::CardDisabled);
        forget(m);
        return 1;
    }
    if (c.apMode) {
        if (!ReadStringRecord(m, rid::OwnSSID, c.networkName)) return 0;
        // The long text keeps its "%N": the status window's one pass puts the
        // own name in, so a placeholder in that name is never expanded.
        EnterState(m, state::AccessPoint);
        return 0;
    }
    if (c.driverError) {
        EnterState(m, state::DriverError);
        std::string detail = LoadText(m, sid::DriverErrorPrefix);
        if (c.driverError == 4)
            detail += LoadText(m, sid::IoBaseAddress);
        else if (c.driverError == 6)
            detail += LoadText(m, sid::Irq);
        else {
            // The code is a 16-bit word, so it prints as four digits and the end mark, within the
            // eight bytes; 26 gives "001A".
            char code[8];
            std::snprintf(code, sizeof code, "%04X", c.driverError);
            detail += code;
        }
        c.detailText = detail;
        return 0;
    }
    // If either read fails, no state is entered, and the one from before stays.
    if (!ReadLinkSettings(m) || !ReadLinkValues(m)) return 0;
    switch (c.portStatus) {
        case 1:
            EnterState(m, state::PortDisabled);
            forget(m);
            break;
        case 6:
            EnterState(m, state::WdsPort);
            forget(m);
            break;
        case 2:
            EnterState(m, state::Searching);
            if (c.desiredName == text::NoSsid) c.desiredName = text::Network;
            forget(m);
            break;
        case 3:
            EnterState(m, state::PeerToPeer);
            // Replaces the text ReadLinkValues set, because no quality is measured for port status
            // 3.
            c.qualityText = LoadText(m, sid::PeerToPeer);
            if (c.networkName == text::NoSsid) c.networkName = text::PeerToPeer;
            break;
        case 4:
            EnterState(m, state::Connected(c.qualityClass));
            // Class 1 gives 9 and class 4 gives 6. The held-back class is used, so the icon does
            // not drop on a single bad poll.
            c.trayKind = 10 - c.qualityClass;
            c.apName = savedApName;
            m.stations.SetStationSlot0Address(c.currentBssid);
            break;
        case 5:
            EnterState(m, state::Searching, StateVariant::OutOfRange);
            // Lies outside the measured classes 1 to 4. previousClass keeps the measured class, so
            // the next poll compares against that and not against 5.
            c.qualityClass = 5;
            c.qualityText = LoadText(m, sid::OutOfRange);
            forget(m);
            break;
        // Another status, such as 14, keeps the state already entered and still counts as a
        // finished poll.
        default:
            break;
    }
    return 1;
}

}  // namespace

// Returns 0 only when the read fails, and then text is untouched. An empty, overlong or
// unprintable name gives 1 with an empty text.
int ReadStringRecord(Monitor& m, uint16_t rid, std::string& text) {
    Record<read_size::CountedString> record{};
    if (GetInfo(m, rid, record) != 0) return 0;
    text.clear();
    // The byte count is the first data word, and the characters start at the word after it.
    const uint16_t count = record[2];
    if (record[0] == 0 || count == 0 || count > kMaxCountedString) return 1;
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t ch = byteAt(std::span(record).subspan(3), i);
        // One bad byte discards the whole name; building in s keeps a partial name out of text.
        if (!printable(ch)) return 1;
        s += static_cast<char>(ch);
    }
    // A name of one space is treated as no name.
    if (s != " ") text = s;
    return 1;
}

// Returns 1 when the radio is off or the link was read through, else 0, which covers failed reads,
// faults, warnings and access point mode alike. The order of the steps matters: the session is
// checked before the driver is asked anything, and the flags and ranges are read before the steps
// that judge them.
int PollCardStatus(Monitor& m) {
    const std::string savedApName = clearShownValues(m.card);
    for (auto step :
         {stopWithoutSession, readHardwareStatus, readDriverRanges, checkDriverAgainstMonitor,
          readDriverInfoAndWarnings, checkAdapterPresent, checkUsbParts, readPrimaryFirmware,
          readCardIdentity, readStationFirmware, reportFirmwareIncompatibility,
          reportStationIncompatibility, checkFirmwareAgainstMonitor, enterWarningState})
        if (const StepResult result = step(m)) return *result;
    return showLinkState(m, savedApName);
}

// Returns 0 on success and also when there is no usable session; otherwise it returns the failing
// read's code. Fields read before the failure keep their new values.
uint32_t ReadConfigSnapshot(Monitor& m) {
    const Session& s = m.session;
    if (s.driverInUse || s.sessionLevel < 2) return 0;
    CardStatus& c = m.card;
    Record<read_size::Word> word{};
    if (uint32_t r = GetInfo(m, rid::SystemScale, word)) return r;
    c.systemScale = word[2];
    Record<read_size::CountedString> name{};
    if (uint32_t r = GetInfo(m, rid::OwnName, name)) return r;
    // An empty record leaves the earlier own name in place.
    if (name[0] > 0) {
        std::string text;
        // Unlike ReadStringRecord, this cuts a long name to 32 bytes and turns unprintable bytes
        // into spaces instead of refusing the name.
        for (size_t i = 0; i < std::min<size_t>(name[2], kMaxCountedString); ++i) {
            const uint8_t ch = byteAt(std::span(name).subspan(3), i);
            if (ch == 0) break;
            text += printable(ch) ? static_cast<char>(ch) : ' ';
        }
        c.ownName = text;
    }
    if (uint32_t r = GetInfo(m, rid::ScaleThreshold, c.scaleThreshold)) return r;
    // The settings below are left unread in access point mode and keep their earlier values.
    if (c.apMode) return 0;
    const std::pair<uint16_t, uint16_t*> words[] = {{rid::PMEnabled, &c.pmEnabled},
                                                    {rid::PMEPS, &c.pmEps},
                                                    {rid::TXRateControl, &c.txRateControl},
                                                    {rid::RTSThreshold, &c.rtsThreshold},
                                                    {rid::MaxSleepDuration, &c.maxSleepDuration}};
    // Each value is stored only after its read succeeds, so a failure leaves its own field and the
    // later ones unchanged.
    for (auto [id, out] : words) {
        if (uint32_t r = GetInfo(m, id, word)) return r;
        *out = word[2];
    }
    return 0;
}

}  // namespace monitor

// The diagnostic report's text: the system line for every platform, the
// component lines of setups without a converter board or a card, the state
// texts after them, and the chosen path's doubled ending.
#include "monitor/card_check/diag_report.h"

#include <gtest/gtest.h>

#include <string>

#include "monitor/display.h"
#include "monitor/resources.h"
#include "monitor/tests/sheet_fixture.h"
#include "platform/ui/resources.h"

namespace monitor {
namespace {

// Supplies version records and a filled USB setup; each test then changes only the fields it is
// about.
class DiagReport : public testing::SheetFixture {
  protected:
    static win32::OSVERSIONINFO version(win32::DWORD platform, win32::DWORD major,
                                        win32::DWORD minor, win32::DWORD build, const char* sp) {
        win32::OSVERSIONINFO v{};
        v.dwOSVersionInfoSize = sizeof v;
        v.dwPlatformId = platform;
        v.dwMajorVersion = major;
        v.dwMinorVersion = minor;
        v.dwBuildNumber = build;
        std::snprintf(v.szCSDVersion, sizeof v.szCSDVersion, "%s", sp);
        return v;
    }
    // A USB setup as the poll keeps it: driver component 51, board, loader,
    // card, primary and station firmware.
    void usbSetup() {
        CardStatus& c = m.card;
        // The words are length, type, component, variant, major and minor, so this is component
        // 51, variant 2, version 7.64. The five records below follow the same order.
        c.drvIdentity = {5, 0x0826, 51, 2, 7, 64};
        c.usbBoardIdentity = {5, 0x0880, 25, 1, 1, 2};
        c.usbLoaderIdentity = {5, 0x0882, 26, 1, 1, 1};
        c.nicIdentity = {5, 0xFD0B, 30, 1, 1, 0};
        c.priIdentity = {5, 0xFD02, 21, 1, 1, 3};
        c.staIdentity = {5, 0xFD20, 31, 2, 8, 42};
        c.cardKindText = "kind";
        c.encryptionClassText = "wep";
        c.rateSetText = "rates";
        c.nicSerial = "SN1";
        // Word 7 is expected in the report as four hexadecimal digits, 03E0, and word 9 as the
        // decimal 11.
        c.drvInfoWord7 = 0x3E0;
        c.drvInfoWord9 = 11;
    }
    bool has(const std::string& body, const std::string& label) const {
        return body.find(label) != std::string::npos;
    }
};

TEST_F(DiagReport, SystemNamesByPlatformAndMinorVersion) {
    // The major version is 4 in each case, so platform and minor version alone decide the name. On
    // platform 1, minor 20 matches nothing and gives an empty name, although 10 and 90 on either
    // side have one.
    const struct {
        win32::DWORD platform, minor;
        const char* name;
    } cases[] = {
        {0, 0, "Windows 3.1"}, {1, 0, "Windows 95"},  {1, 3, "Windows 95"},
        {1, 10, "Windows 98"}, {1, 90, "Windows ME"}, {1, 20, ""},
        {2, 0, "Windows NT"},  {2, 1, "Windows NT"},  {3, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemName(version(c.platform, 4, c.minor, 0, "")), c.name)
            << c.platform << "." << c.minor;
}

TEST_F(DiagReport, HeadOfAnUnknownSystemHasNoNameAndTheBuildSigned) {
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 give 2026/01.
    std::tm at{};
    at.tm_year = 126;
    at.tm_mon = 0;
    at.tm_mday = 2;
    at.tm_hour = 3;
    at.tm_min = 4;
    at.tm_sec = 5;
    // Platform 3 has no name, which leaves two spaces after "OS:". The minor version 2 is padded
    // to 02, and the build 0xFFFFFFFF appears as -1 because it is printed signed.
    const std::string head = ReportHead(toolHost, at, version(3, 6, 2, 0xFFFFFFFF, "SP"));
    const std::string header = LoadText(m, 1715);
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(head,
              header + "\r\nDate: 2026/01/02 03:04:05\r\n\r\nOS:  Version 6.02.-1  SP\r\n\r\n");
}

TEST_F(DiagReport, ConverterBoardAndLoaderOnlyBehindTheUsbDriver) {
    usbSetup();
    const std::string usb = ReportBody(toolHost, "");
    // A present component is named by its identifier; "Variante" leads its line.
    const auto line = [](const char* numbers, unsigned component) {
        return std::string("Variante ") + numbers + " of " + ComponentName(component) + "\r\n";
    };
    EXPECT_NE(usb.find(line("2, Version 7.64", 51)), std::string::npos);
    // The minor version takes two digits: the board's 2 gives 1.02 and the card's 0 gives 1.00.
    // The order expected is board, card, loader.
    const size_t board = usb.find(line("1, Version 1.02", 25));
    const size_t nic = usb.find(line("1, Version 1.00", 30));
    const size_t loader = usb.find(line("1, Version 1.01", 26));
    // The card's position needs no such check: npos is the largest size_t, so a missing card line
    // would fail the comparison with the loader's position below.
    ASSERT_NE(board, std::string::npos);
    ASSERT_NE(loader, std::string::npos);
    EXPECT_LT(board, nic);
    EXPECT_LT(nic, loader);
    EXPECT_NE(
        usb.find("\tkind\r\n\twep\r\n\trates\r\n\tSN1\r\n\tIO base:03E0\r\n\tIRQ number:11\r\n"),
        std::string::npos);

    // Word 2 is the component. The board and loader records stay filled, so the driver's component
    // alone must keep their lines out.
    m.card.drvIdentity[2] = 50;  // a PC-card driver
    const std::string pcCard = ReportBody(toolHost, "");
    EXPECT_FALSE(has(pcCard, "USB-Converter-Board"));
    EXPECT_FALSE(has(pcCard, "USB-Bootloader"));
    // A length word of 0 makes the identity count as absent.
    m.card.drvIdentity = {};  // no driver answer at all
    const std::string none = ReportBody(toolHost, "");
    EXPECT_TRUE(has(none, win32::ansi<"Treiber Keine Daten verfügbar\r\n">));
    EXPECT_FALSE(has(none, "USB-Converter-Board"));
}

TEST_F(DiagReport, WithoutACardOnlyItsLabelLineAndTheStateTextsFollowInOrder) {
    usbSetup();
    m.card.nicIdentity = {};
    m.card.detailText = "detail";
    later.inertModem().line = "modem";
    m.stations.accessPoint().note = "note";
    const std::string body = ReportBody(toolHost, "diagnose");
    EXPECT_TRUE(has(body, win32::ansi<"NIC Keine Daten verfügbar\r\n">));
    // Tabs lead the card's detail lines. The kind, encryption, rate and serial texts are still
    // filled here, so the missing tab shows that the absent identity alone suppresses them.
    EXPECT_FALSE(has(body, "\t"));
    // Each text that is not empty gets a line break before and after it, in the order detail,
    // diagnose, modem, note; text 1716 closes the report.
    const std::string tail =
        "\r\ndetail\r\n\r\ndiagnose\r\n\r\nmodem\r\n\r\nnote\r\n" + LoadText(m, 1716);
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    // With all four texts empty no blank line may remain: the closing text must follow the station
    // firmware's line directly.
    m.card.detailText.clear();
    m.stations.accessPoint().note.clear();
    later.inertModem().line.clear();
    const std::string quiet = ReportBody(toolHost, "");
    const std::string station = "Variante 2, Version 8.42 of " + ComponentName(31) + "\r\n";
    EXPECT_EQ(quiet.substr(quiet.find(station)), station + LoadText(m, 1716));
}

TEST_F(DiagReport, DoubledTextEndingsBecomeOne) {
    // The replacement is one pass from left to right: of three endings the first two become one
    // and the third stays, which leaves two. It also reaches into folder names and heeds case, so
    // ".TXT.TXT" is left alone.
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {
        {"C:\\r.txt.txt", "C:\\r.txt"},         {"C:\\r.txt", "C:\\r.txt"},
        {"C:\\r.txt.txt.txt", "C:\\r.txt.txt"}, {"C:\\a.txt.txt\\r.txt.txt", "C:\\a.txt\\r.txt"},
        {"C:\\r.TXT.TXT", "C:\\r.TXT.TXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportPath(c.chosen), c.path) << c.chosen;
}

}  // namespace
}  // namespace monitor

// The monitor's own texts (everything else comes from the resource
// library's string table by number).
#pragma once

namespace monitor::text {

// This and the next text begin with a space so that they can follow another text directly.
inline constexpr const char* NotFound = " not found";
inline constexpr const char* NotCompatible = " not compatible";
// Takes one int: 5 gives "dll problem 5".
inline constexpr const char* DllProblem = "dll problem %d";
inline constexpr const char* Warning = " + WARNING!";
// At least two upper-case hex digits: 10 gives ":0A", 256 gives ":100".
inline constexpr const char* HardwareFault = ":%02X";
// Takes a string, an int, a string and two ints, in that order; the last is padded to two digits.
// With "A", 3, "B", 7, 5 it gives " - A 3,  B 7.05". Arguments of another type or order are
// undefined behaviour in printf-style calls.
inline constexpr const char* VersionLine = " - %s %d,  %s %d.%02d";
inline constexpr const char* NoSsid = "non-specified SSID !!";
inline constexpr const char* Network = "network";
inline constexpr const char* PeerToPeer = "Peer to Peer";
inline constexpr const char* TipSeparator = " - ";
// Windows edit controls start a new line only at the pair of both characters.
inline constexpr const char* LineBreak = "\r\n";

// Request names the result mapper puts in the detail text.
inline constexpr const char* CreateFile = "Create File";
inline constexpr const char* Connect = "Connect";
inline constexpr const char* Attach = "Attach";
inline constexpr const char* Action = "Action";
// The one request name with a number in it: four lower-case hex digits, so 0x1f gives "GetInfo
// 001f". It must go through a formatter, while its neighbours can be used as they are.
inline constexpr const char* GetInfo = "GetInfo %04x";
inline constexpr const char* PutInfo = "PutInfo";
inline constexpr const char* SendDiagMsg = "SendDiagMsg";

// The built-in identifier list until the resource library gives its own.
inline constexpr const char* DummyCard1 = "DUMMY_CARD1";
inline constexpr const char* DummyCard2 = "DUMMY_CARD2";

// Resource library names: "<app>nls.dll", then "<app>.dll".
inline constexpr const char* LibrarySuffix = "nls.dll";
inline constexpr const char* LibraryFallbackSuffix = ".dll";

}  // namespace monitor::text

// String ids of the resource library that the core uses by name.
namespace monitor::sid {

// The values are keys into the library's string table and must match it; a changed number silently
// fetches another text.
inline constexpr unsigned ProductName = 1490;
// Also opens the title that ToolSheetTitle builds.
inline constexpr unsigned TipPrefix = 1501;
// May be empty in a library; ToolSheetTitle then uses ProductName instead.
inline constexpr unsigned Vendor = 1500;
inline constexpr unsigned InstanceName = 1503;
inline constexpr unsigned ProductCode = 1504;
inline constexpr unsigned ProfileStoreKey = 1505;
inline constexpr unsigned MonitorKey = 1506;
inline constexpr unsigned EditionWin2 = 1507;
inline constexpr unsigned EditionWin3 = 1508;
inline constexpr unsigned CertificationMenu = 1513;
inline constexpr unsigned ShortcutMenu = 1514;
inline constexpr unsigned NoConfigPrompt = 1515;
inline constexpr unsigned EditionWin5 = 1516;
inline constexpr unsigned ModemKey = 1517;
inline constexpr unsigned SecondProductCode = 1518;
inline constexpr unsigned SecondStoreKey = 1520;
inline constexpr unsigned StartItem = 1734;
inline constexpr unsigned RadioOn = 2603;
inline constexpr unsigned RadioOff = 2604;
inline constexpr unsigned Unknown = 2590;
inline constexpr unsigned SocketsFailed = 4301;
// Shown by StartToolTimer just before it ends the program.
inline constexpr unsigned ResourceFailed = 4302;
inline constexpr unsigned XpNoConfig = 4304;
inline constexpr unsigned SeveralAdapters = 4305;

// Texts the poll, the display code and the compatibility report put together.
inline constexpr unsigned StandardWep = 1900;
inline constexpr unsigned ExtendedWep = 1901;
inline constexpr unsigned NoEncryption = 1902;
inline constexpr unsigned IeeeRates = 1903;
inline constexpr unsigned IeeeTurboRates = 1904;
inline constexpr unsigned IeeeHighRates = 1905;
inline constexpr unsigned RatesUnknown = 1906;
inline constexpr unsigned DriverErrorPrefix = 2107;
inline constexpr unsigned PciError = 2210;
// monitor::text has a NotCompatible too, and a PeerToPeer. Those are literal texts, these are
// numbers to look up, so keep the namespace in front.
inline constexpr unsigned NotCompatible = 2504;
inline constexpr unsigned IoBaseAddress = 2506;
inline constexpr unsigned Irq = 2507;
inline constexpr unsigned NoMatchingVariant = 2508;
inline constexpr unsigned NewerThan = 2509;
inline constexpr unsigned ThisStation = 2523;
inline constexpr unsigned TestStation = 2524;
inline constexpr unsigned PeerToPeer = 2527;
inline constexpr unsigned OldHardwareRelease = 2534;
inline constexpr unsigned QualityExcellent = 2546;
inline constexpr unsigned QualityGood = 2547;
inline constexpr unsigned QualityAcceptable = 2548;
inline constexpr unsigned QualityPoor = 2549;
inline constexpr unsigned OutOfRange = 2550;
inline constexpr unsigned WeakSignal = 2551;
inline constexpr unsigned Interference = 2552;
inline constexpr unsigned Channel = 2554;
inline constexpr unsigned VersionWord = 2558;
inline constexpr unsigned VariantWord = 2559;
inline constexpr unsigned TimeFormat = 4200;

}  // namespace monitor::sid

// The resource library's texts and the registry values of the site monitor.
#pragma once

namespace monitor::site {

inline constexpr unsigned Caption = 2563;       // "Überwachung"
inline constexpr unsigned TitlePiece = 1955;    // "Standort überwachen"
inline constexpr unsigned NetworkLabel = 2525;  // "Netzwerkname"
inline constexpr unsigned Other = 2560;         // "Andere"
inline constexpr unsigned Infrastructure = 2575, PeerToPeer = 2576, NotApplicable = 2577;
inline constexpr unsigned NetworksColumn = 1710, TypeColumn = 1711, CountColumn = 1712,
                          ChannelsColumn = 1713;
inline constexpr unsigned PeerWarning = 1618;  // with the caption "WARNING"
inline constexpr unsigned DoesNotFit = 1717;
inline constexpr unsigned Freeze = 2571, Unfreeze = 2572;
inline constexpr unsigned AddressesColumn = 2564, NamesColumn = 2565;
inline constexpr unsigned Off = 2545, MacAddress = 2529, ApName = 2591, Snr = 2592, Signal = 2580,
                          Noise = 2587, Db = 2573, Dbm = 2574, Channel = 2554;
inline constexpr unsigned LogFileName = 1614;  // "log\monitor.log"

inline constexpr const char* kPeerCaption = "WARNING";
inline constexpr const char* kOtherAddress = "xxxxxxxxxxxx";
inline constexpr const char* kMacFormat = "%02X%02X%02X%02X%02X%02X";
inline constexpr const char* kHelpFile = "cs_stat.htm";
inline constexpr unsigned kTableHelp = 0x21300, kNetworkHelp = 0x21310, kNamesHelp = 0x21320,
                          kLogHelp = 0x21100;
// "Colomn1" to "Colomn7", spelled so: the stored settings carry the name.
inline constexpr const char* kColumnValues[7] = {"Colomn1", "Colomn2", "Colomn3", "Colomn4",
                                                 "Colomn5", "Colomn6", "Colomn7"};
inline constexpr unsigned kColumnDefaults[7] = {1, 3, 9, 0, 0, 0, 0};

}  // namespace monitor::site

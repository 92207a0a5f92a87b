// The NDIS 5 object identifiers and flag values the miniport answers and the
// protocol stand-in asks. Numbers as NDIS defines them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/ndis.h"

namespace kern {

// General, required.
inline constexpr NDIS_OID OID_GEN_SUPPORTED_LIST = 0x00010101;
// Answered with one of the NdisHardwareStatus values below, where 0 means ready.
inline constexpr NDIS_OID OID_GEN_HARDWARE_STATUS = 0x00010102;
inline constexpr NDIS_OID OID_GEN_MEDIA_SUPPORTED = 0x00010103;
inline constexpr NDIS_OID OID_GEN_MEDIA_IN_USE = 0x00010104;
inline constexpr NDIS_OID OID_GEN_MAXIMUM_LOOKAHEAD = 0x00010105;
// Counts the payload without the link header, unlike OID_GEN_MAXIMUM_TOTAL_SIZE: 1500 against 1514
// on Ethernet.
inline constexpr NDIS_OID OID_GEN_MAXIMUM_FRAME_SIZE = 0x00010106;
// In units of 100 bits per second, so 11 Mbit/s is 110000.
inline constexpr NDIS_OID OID_GEN_LINK_SPEED = 0x00010107;
inline constexpr NDIS_OID OID_GEN_TRANSMIT_BUFFER_SPACE = 0x00010108;
inline constexpr NDIS_OID OID_GEN_RECEIVE_BUFFER_SPACE = 0x00010109;
inline constexpr NDIS_OID OID_GEN_TRANSMIT_BLOCK_SIZE = 0x0001010A;
inline constexpr NDIS_OID OID_GEN_RECEIVE_BLOCK_SIZE = 0x0001010B;
inline constexpr NDIS_OID OID_GEN_VENDOR_ID = 0x0001010C;
inline constexpr NDIS_OID OID_GEN_VENDOR_DESCRIPTION = 0x0001010D;
// The value is a sum of the NDIS_PACKET_TYPE bits below. NdisProtocol keeps the last one it set,
// like the lookahead and the multicast list, to issue again.
inline constexpr NDIS_OID OID_GEN_CURRENT_PACKET_FILTER = 0x0001010E;
inline constexpr NDIS_OID OID_GEN_CURRENT_LOOKAHEAD = 0x0001010F;
// Major version in the high byte, minor in the low one: 5.1 is 0x0501.
inline constexpr NDIS_OID OID_GEN_DRIVER_VERSION = 0x00010110;
inline constexpr NDIS_OID OID_GEN_MAXIMUM_TOTAL_SIZE = 0x00010111;
inline constexpr NDIS_OID OID_GEN_PROTOCOL_OPTIONS = 0x00010112;
inline constexpr NDIS_OID OID_GEN_MAC_OPTIONS = 0x00010113;
// Zero means connected here, so an answer left zeroed reads as a link that is up.
inline constexpr NDIS_OID OID_GEN_MEDIA_CONNECT_STATUS = 0x00010114;
inline constexpr NDIS_OID OID_GEN_MAXIMUM_SEND_PACKETS = 0x00010115;
inline constexpr NDIS_OID OID_GEN_VENDOR_DRIVER_VERSION = 0x00010116;
inline constexpr NDIS_OID OID_GEN_PHYSICAL_MEDIUM = 0x00010202;
inline constexpr NDIS_OID OID_GEN_MACHINE_NAME = 0x0001021A;
// General statistics.
inline constexpr NDIS_OID OID_GEN_XMIT_OK = 0x00020101;
inline constexpr NDIS_OID OID_GEN_RCV_OK = 0x00020102;
inline constexpr NDIS_OID OID_GEN_XMIT_ERROR = 0x00020103;
inline constexpr NDIS_OID OID_GEN_RCV_ERROR = 0x00020104;
inline constexpr NDIS_OID OID_GEN_RCV_NO_BUFFER = 0x00020105;
inline constexpr NDIS_OID OID_GEN_DIRECTED_BYTES_XMIT = 0x00020201;
inline constexpr NDIS_OID OID_GEN_DIRECTED_FRAMES_XMIT = 0x00020202;
inline constexpr NDIS_OID OID_GEN_MULTICAST_BYTES_XMIT = 0x00020203;
inline constexpr NDIS_OID OID_GEN_MULTICAST_FRAMES_XMIT = 0x00020204;
inline constexpr NDIS_OID OID_GEN_BROADCAST_BYTES_XMIT = 0x00020205;
inline constexpr NDIS_OID OID_GEN_BROADCAST_FRAMES_XMIT = 0x00020206;
inline constexpr NDIS_OID OID_GEN_DIRECTED_BYTES_RCV = 0x00020207;
inline constexpr NDIS_OID OID_GEN_DIRECTED_FRAMES_RCV = 0x00020208;
inline constexpr NDIS_OID OID_GEN_MULTICAST_BYTES_RCV = 0x00020209;
inline constexpr NDIS_OID OID_GEN_MULTICAST_FRAMES_RCV = 0x0002020A;
inline constexpr NDIS_OID OID_GEN_BROADCAST_BYTES_RCV = 0x0002020B;
inline constexpr NDIS_OID OID_GEN_BROADCAST_FRAMES_RCV = 0x0002020C;
inline constexpr NDIS_OID OID_GEN_RCV_CRC_ERROR = 0x0002020D;
inline constexpr NDIS_OID OID_GEN_TRANSMIT_QUEUE_LENGTH = 0x0002020E;
// 802.3.
inline constexpr NDIS_OID OID_802_3_PERMANENT_ADDRESS = 0x01010101;
inline constexpr NDIS_OID OID_802_3_CURRENT_ADDRESS = 0x01010102;
// The value is a run of 6-byte addresses without a count, so its length must be a multiple of 6.
inline constexpr NDIS_OID OID_802_3_MULTICAST_LIST = 0x01010103;
// Counts addresses, not bytes: a limit of 32 allows a list of 192 bytes.
inline constexpr NDIS_OID OID_802_3_MAXIMUM_LIST_SIZE = 0x01010104;
inline constexpr NDIS_OID OID_802_3_MAC_OPTIONS = 0x01010105;
inline constexpr NDIS_OID OID_802_3_RCV_ERROR_ALIGNMENT = 0x01020101;
inline constexpr NDIS_OID OID_802_3_XMIT_ONE_COLLISION = 0x01020102;
inline constexpr NDIS_OID OID_802_3_XMIT_MORE_COLLISIONS = 0x01020103;
inline constexpr NDIS_OID OID_802_3_XMIT_DEFERRED = 0x01020201;
inline constexpr NDIS_OID OID_802_3_XMIT_MAX_COLLISIONS = 0x01020202;
inline constexpr NDIS_OID OID_802_3_RCV_OVERRUN = 0x01020203;
inline constexpr NDIS_OID OID_802_3_XMIT_UNDERRUN = 0x01020204;
inline constexpr NDIS_OID OID_802_3_XMIT_HEARTBEAT_FAILURE = 0x01020205;
inline constexpr NDIS_OID OID_802_3_XMIT_TIMES_CRS_LOST = 0x01020206;
inline constexpr NDIS_OID OID_802_3_XMIT_LATE_COLLISIONS = 0x01020207;
// Power management.
inline constexpr NDIS_OID OID_PNP_CAPABILITIES = 0xFD010100;
inline constexpr NDIS_OID OID_PNP_SET_POWER = 0xFD010101;
inline constexpr NDIS_OID OID_PNP_QUERY_POWER = 0xFD010102;
// The device power states OID_PNP_QUERY_POWER and OID_PNP_SET_POWER carry.
inline constexpr ULONG NdisDeviceStateD0 = 1;
// The number is one more than the D state it names, so D3 is 4, not 3.
inline constexpr ULONG NdisDeviceStateD3 = 4;
// 802.11.
inline constexpr NDIS_OID OID_802_11_BSSID = 0x0D010101;
inline constexpr NDIS_OID OID_802_11_SSID = 0x0D010102;
// The third byte tells required (01) from optional (02) identifiers, while the last byte counts on
// across both groups: 03 follows the 02 of the SSID.
inline constexpr NDIS_OID OID_802_11_NETWORK_TYPES_SUPPORTED = 0x0D010203;
inline constexpr NDIS_OID OID_802_11_NETWORK_TYPE_IN_USE = 0x0D010204;
inline constexpr NDIS_OID OID_802_11_TX_POWER_LEVEL = 0x0D010205;
inline constexpr NDIS_OID OID_802_11_RSSI = 0x0D010206;
inline constexpr NDIS_OID OID_802_11_RSSI_TRIGGER = 0x0D010207;
inline constexpr NDIS_OID OID_802_11_INFRASTRUCTURE_MODE = 0x0D010108;
inline constexpr NDIS_OID OID_802_11_FRAGMENTATION_THRESHOLD = 0x0D010209;
inline constexpr NDIS_OID OID_802_11_RTS_THRESHOLD = 0x0D01020A;
inline constexpr NDIS_OID OID_802_11_NUMBER_OF_ANTENNAS = 0x0D01020B;
inline constexpr NDIS_OID OID_802_11_RX_ANTENNA_SELECTED = 0x0D01020C;
inline constexpr NDIS_OID OID_802_11_TX_ANTENNA_SELECTED = 0x0D01020D;
inline constexpr NDIS_OID OID_802_11_SUPPORTED_RATES = 0x0D01020E;
inline constexpr NDIS_OID OID_802_11_DESIRED_RATES = 0x0D010210;
inline constexpr NDIS_OID OID_802_11_CONFIGURATION = 0x0D010211;
inline constexpr NDIS_OID OID_802_11_STATISTICS = 0x0D020212;
// Carries an NDIS_802_11_WEP head followed by the key bytes, whereas OID_802_11_REMOVE_WEP carries
// just a key index.
inline constexpr NDIS_OID OID_802_11_ADD_WEP = 0x0D010113;
inline constexpr NDIS_OID OID_802_11_REMOVE_WEP = 0x0D010114;
inline constexpr NDIS_OID OID_802_11_DISASSOCIATE = 0x0D010115;
inline constexpr NDIS_OID OID_802_11_POWER_MODE = 0x0D010216;
inline constexpr NDIS_OID OID_802_11_BSSID_LIST = 0x0D010217;
inline constexpr NDIS_OID OID_802_11_AUTHENTICATION_MODE = 0x0D010118;
inline constexpr NDIS_OID OID_802_11_PRIVACY_FILTER = 0x0D010119;
// A set that only starts a scan; the networks found are read through OID_802_11_BSSID_LIST.
inline constexpr NDIS_OID OID_802_11_BSSID_LIST_SCAN = 0x0D01011A;
inline constexpr NDIS_OID OID_802_11_WEP_STATUS = 0x0D01011B;
inline constexpr NDIS_OID OID_802_11_RELOAD_DEFAULTS = 0x0D01011C;

// Packet filter bits.
inline constexpr ULONG NDIS_PACKET_TYPE_DIRECTED = 0x00000001;
inline constexpr ULONG NDIS_PACKET_TYPE_MULTICAST = 0x00000002;
inline constexpr ULONG NDIS_PACKET_TYPE_ALL_MULTICAST = 0x00000004;
// The bits combine: directed, multicast and broadcast together are 0x0B.
inline constexpr ULONG NDIS_PACKET_TYPE_BROADCAST = 0x00000008;
inline constexpr ULONG NDIS_PACKET_TYPE_PROMISCUOUS = 0x00000020;

// MAC options.
inline constexpr ULONG NDIS_MAC_OPTION_COPY_LOOKAHEAD_DATA = 0x00000001;
inline constexpr ULONG NDIS_MAC_OPTION_RECEIVE_SERIALIZED = 0x00000002;
inline constexpr ULONG NDIS_MAC_OPTION_NO_LOOPBACK = 0x00000008;

// Hardware status and physical medium values.
inline constexpr ULONG NdisHardwareStatusReady = 0;
inline constexpr ULONG NdisHardwareStatusInitializing = 1;
// The values are not consecutive, so they cannot index a dense table.
inline constexpr ULONG NdisHardwareStatusNotReady = 4;
inline constexpr ULONG NdisPhysicalMediumWirelessLan = 1;
inline constexpr ULONG NdisMediaStateConnected = 0;
inline constexpr ULONG NdisMediaStateDisconnected = 1;

// ---- 802.11 values

// NDIS_802_11_NETWORK_TYPE
inline constexpr ULONG Ndis802_11FH = 0;
inline constexpr ULONG Ndis802_11DS = 1;
// NDIS_802_11_NETWORK_INFRASTRUCTURE
inline constexpr ULONG Ndis802_11IBSS = 0;
inline constexpr ULONG Ndis802_11Infrastructure = 1;
inline constexpr ULONG Ndis802_11AutoUnknown = 2;
// NDIS_802_11_AUTHENTICATION_MODE
inline constexpr ULONG Ndis802_11AuthModeOpen = 0;
inline constexpr ULONG Ndis802_11AuthModeShared = 1;
// NDIS_802_11_WEP_STATUS
inline constexpr ULONG Ndis802_11WEPEnabled = 0;
// Enabled is 0 and disabled is 1, so the status must not be tested as a boolean.
inline constexpr ULONG Ndis802_11WEPDisabled = 1;
inline constexpr ULONG Ndis802_11WEPKeyAbsent = 2;
// NDIS_802_11_POWER_MODE
inline constexpr ULONG Ndis802_11PowerModeCAM = 0;
inline constexpr ULONG Ndis802_11PowerModeMAX_PSP = 1;
inline constexpr ULONG Ndis802_11PowerModeFast_PSP = 2;
// NDIS_802_11_RELOAD_DEFAULTS
inline constexpr ULONG Ndis802_11ReloadWEPKeys = 0;

// ---- 802.11 structures, little-endian as they lie in an information
// buffer. The structs give the layouts; buffers are read and written with
// the byte reader and writer in this field order, never through them.

struct NDIS_802_11_SSID {
    // Number of bytes used in Ssid, 0 to 32. The name has no terminator, and one of 32 bytes fills
    // the array.
    ULONG SsidLength;
    UCHAR Ssid[32];
};
static_assert(sizeof(NDIS_802_11_SSID) == 36);

// The key follows the three words; KeyIndex bit 31 marks the transmit key.
struct NDIS_802_11_WEP {
    ULONG Length;
    // The low bits select the key: 0x80000001 is key 1, marked for transmit.
    ULONG KeyIndex;
    // In bytes: 5 for a 40-bit key, 13 for a 104-bit one. A buffer with a 13-byte key therefore
    // needs 12 + 13 = 25 bytes.
    ULONG KeyLength;
};
// The size equals the key's offset only because the struct ends at its third word. A trailing byte
// array for the key would pad the size to 16.
inline constexpr size_t NDIS_802_11_WEP_KEY_OFFSET = sizeof(NDIS_802_11_WEP);
static_assert(NDIS_802_11_WEP_KEY_OFFSET == 12);

struct NDIS_802_11_CONFIGURATION_FH {
    ULONG Length;
    ULONG HopPattern;
    ULONG HopSet;
    ULONG DwellTime;
};
struct NDIS_802_11_CONFIGURATION {
    ULONG Length;
    // One Kusec is 1024 microseconds, so the usual 100 is 102.4 ms.
    ULONG BeaconPeriod;  // Kusec
    ULONG ATIMWindow;
    // The channel's centre frequency, not its number: channel 1 is 2412000.
    ULONG DSConfig;  // kHz
    // Nested with a Length of its own, 16 bytes inside the outer 32.
    NDIS_802_11_CONFIGURATION_FH FHConfig;
};
static_assert(sizeof(NDIS_802_11_CONFIGURATION) == 32);

struct NDIS_WLAN_BSSID {
    ULONG Length;
    UCHAR MacAddress[6];
    // Fills the 6-byte address up to 8, which puts Ssid on a word boundary at offset 12.
    UCHAR Reserved[2];
    NDIS_802_11_SSID Ssid;
    ULONG Privacy;
    // Signed: -60 dBm lies in the buffer as 0xFFFFFFC4.
    LONG Rssi;  // dBm
    ULONG NetworkTypeInUse;
    NDIS_802_11_CONFIGURATION Configuration;
    ULONG InfrastructureMode;
    // Each byte is a rate in units of 500 kbit/s, with the top bit marking a basic rate: 0x96 is
    // 22 units, 11 Mbit/s, basic. Unused entries are 0.
    UCHAR SupportedRates[8];
};
// With this size, entry i of a BSSID list starts at 4 + 104 * i, and a list of two takes 212
// bytes.
static_assert(sizeof(NDIS_WLAN_BSSID) == 104);
// Ssid ends at 12 + 36 = 48, three words follow up to 60, and Configuration and the mode word end
// at 96. A changed field shifts everything after it.
static_assert(offsetof(NDIS_WLAN_BSSID, Ssid) == 12 &&
              offsetof(NDIS_WLAN_BSSID, Configuration) == 60 &&
              offsetof(NDIS_WLAN_BSSID, SupportedRates) == 96);

// NumberOfItems, then that many NDIS_WLAN_BSSID.
inline constexpr size_t NDIS_802_11_BSSID_LIST_HEAD = 4;

struct NDIS_802_11_STATISTICS {
    // Four bytes of padding follow, because the counters align to 8. Code that writes field by
    // field has to emit that gap itself.
    ULONG Length;
    uint64_t TransmittedFragmentCount;  // from offset 8
    uint64_t MulticastTransmittedFrameCount;
    uint64_t FailedCount;
    uint64_t RetryCount;
    uint64_t MultipleRetryCount;
    uint64_t RTSSuccessCount;
    uint64_t RTSFailureCount;
    uint64_t ACKFailureCount;
    uint64_t FrameDuplicateCount;
    uint64_t ReceivedFragmentCount;
    uint64_t MulticastReceivedFrameCount;
    uint64_t FCSErrorCount;
};
// 8 + 12 counters * 8 = 104. Where 64-bit integers align to 4 the gap would vanish, and this check
// stops the build.
static_assert(sizeof(NDIS_802_11_STATISTICS) == 104 &&
              offsetof(NDIS_802_11_STATISTICS, TransmittedFragmentCount) == 8);

}  // namespace kern

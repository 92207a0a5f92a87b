// The record types every component names: the driver and its control
// layer, the simulated adapter, the libraries and the tools read this one
// table. A record is named as the system names it.
#pragma once

#include <cstdint>

// The bridge's own records.
inline constexpr uint16_t RID_BRIDGE_DIAGNOSTICS = 0x06FF;  // the bridge's diagnostic stream
inline constexpr uint16_t RID_FRAME_OUT = 0x0700;           // a frame to send
inline constexpr uint16_t RID_FRAME_IN = 0x0701;            // a received frame
inline constexpr uint16_t RID_ADAPTER_MODE = 0x0702;
inline constexpr uint16_t RID_ANY_ANSWER = 0x0710;  // matches any outstanding request
inline constexpr uint16_t RID_PRODUCTION_DATA = 0x0800;
inline constexpr uint16_t RID_PRODUCTION_DATA_ANSWER = 0x0801;
inline constexpr uint16_t RID_PARAM_READ_2 = 0x0802;
inline constexpr uint16_t RID_PARAM_READ_6 = 0x0806;
inline constexpr uint16_t RID_DL_FIRST = 0x0850;
inline constexpr uint16_t RID_DL_START = 0x0852;
inline constexpr uint16_t RID_DL_ADDRESS = 0x0853;
inline constexpr uint16_t RID_DL_DATA = 0x0854;
inline constexpr uint16_t RID_DL_END = 0x0855;
inline constexpr uint16_t RID_CHIP_COMMAND = 0x0860;  // ChipCommand

// Records the control layer answers or holds.
inline constexpr uint16_t RID_MESSAGE_QUEUE = 0x0820;
inline constexpr uint16_t RID_DIAGNOSE = 0x0821;
inline constexpr uint16_t RID_INFO_FRAME = 0x0822;
inline constexpr uint16_t RID_WARNING = 0x0823;
inline constexpr uint16_t RID_IFB_IMAGE = 0x0824;
inline constexpr uint16_t RID_DRV_INFO = 0x0825;      // DRVInfo
inline constexpr uint16_t RID_DRV_IDENTITY = 0x0826;  // DRVIdentity
inline constexpr uint16_t RID_DRV_SUP_RANGE = 0x0827;
inline constexpr uint16_t RID_DRV_ACT_RANGES_PRI = 0x0828;
inline constexpr uint16_t RID_DRV_ACT_RANGES_STA = 0x0829;
inline constexpr uint16_t RID_DRV_ACT_RANGES_HSI = 0x082A;
inline constexpr uint16_t RID_RING_REGISTER = 0x0830;
inline constexpr uint16_t RID_RING_POST = 0x0831;
inline constexpr uint16_t RID_TALLIES_CLEAR = 0x0833;
inline constexpr uint16_t RID_ERROR_BITS = 0x0834;
inline constexpr uint16_t RID_AP_FLAG = 0x0835;
inline constexpr uint16_t RID_KEPT_0836 = 0x0836;
inline constexpr uint16_t RID_FILTER_REGISTER = 0x0839;
inline constexpr uint16_t RID_USB_BOARD_IDENTITY = 0x0880;
inline constexpr uint16_t RID_USB_BOARD_SUP_RANGE = 0x0881;
inline constexpr uint16_t RID_USB_LOADER_IDENTITY = 0x0882;
inline constexpr uint16_t RID_USB_LOADER_SUP_RANGE = 0x0883;
inline constexpr uint16_t RID_USB_LOADER_ACT_RANGES = 0x0884;
inline constexpr uint16_t RID_DRV_ACT_RANGES_USB_LOADER = 0x0885;
inline constexpr uint16_t RID_DRV_ACT_RANGES_USB_BOARD = 0x0886;

// Records the driver core keeps and answers itself.
inline constexpr uint16_t RID_KEY_TEXT = 0x0900;       // the scrambled key text
inline constexpr uint16_t RID_AP_MODE = 0x0901;        // APMode
inline constexpr uint16_t RID_DRIVER_ENABLE = 0x0902;  // DriverEnable
inline constexpr uint16_t RID_HW_STATUS = 0x0903;      // HWStatus

// The MAC controller's records.
inline constexpr uint16_t RID_PORT_STATE = 0xF000;
inline constexpr uint16_t RID_TALLIES = 0xF100;           // Tallies
inline constexpr uint16_t RID_SCAN_RESULTS = 0xF101;      // ScanResults
inline constexpr uint16_t RID_PORT_TYPE = 0xFC00;         // PortType
inline constexpr uint16_t RID_OWN_MAC_ADDRESS = 0xFC01;   // OwnMACAddress
inline constexpr uint16_t RID_DESIRED_SSID = 0xFC02;      // DesiredSSID
inline constexpr uint16_t RID_OWN_CHANNEL = 0xFC03;       // OwnChannel
inline constexpr uint16_t RID_OWN_SSID = 0xFC04;          // OwnSSID
inline constexpr uint16_t RID_SYSTEM_SCALE = 0xFC06;      // SystemScale
inline constexpr uint16_t RID_POWER_MANAGEMENT = 0xFC09;  // PMEnabled
inline constexpr uint16_t RID_ENCRYPTION_SWITCH = 0xFC20;
inline constexpr uint16_t RID_MICROWAVE_ROBUSTNESS = 0xFC25;  // MicroWaveRobustness
inline constexpr uint16_t RID_MULTICAST_LIST = 0xFC80;
inline constexpr uint16_t RID_CREATE_IBSS = 0xFC81;              // CreateIBSS
inline constexpr uint16_t RID_FRAGMENTATION_THRESHOLD = 0xFC82;  // ThresholdFragmentation
inline constexpr uint16_t RID_RTS_THRESHOLD = 0xFC83;            // RTSThreshold
inline constexpr uint16_t RID_PROMISCUOUS = 0xFC85;
inline constexpr uint16_t RID_DEFAULT_KEYS = 0xFCB0;  // DefaultKeys, write-only
inline constexpr uint16_t RID_TX_KEY_ID = 0xFCB1;     // the transmit key's index
inline constexpr uint16_t RID_SCAN_SSID = 0xFCB2;     // ScanSSID, the name a scan asks for
inline constexpr uint16_t RID_DOWNLOAD = 0xFD01;      // Download
inline constexpr uint16_t RID_PRI_IDENTITY = 0xFD02;
inline constexpr uint16_t RID_PRI_SUP_RANGE = 0xFD03;
inline constexpr uint16_t RID_CFI_ACT_RANGES_PRI = 0xFD04;
inline constexpr uint16_t RID_HSI_SUP_RANGE = 0xFD09;
inline constexpr uint16_t RID_NIC_IDENTITY = 0xFD0B;
inline constexpr uint16_t RID_MFI_SUP_RANGE = 0xFD0C;
inline constexpr uint16_t RID_CFI_SUP_RANGE = 0xFD0D;
inline constexpr uint16_t RID_CHANNEL_LIST = 0xFD10;  // the channels the adapter allows
inline constexpr uint16_t RID_CARD_PROFILE = 0xFD14;
inline constexpr uint16_t RID_STA_IDENTITY = 0xFD20;
inline constexpr uint16_t RID_STA_SUP_RANGE = 0xFD21;
inline constexpr uint16_t RID_MFI_ACT_RANGES = 0xFD22;
inline constexpr uint16_t RID_CFI_ACT_RANGES_STA = 0xFD23;
inline constexpr uint16_t RID_PORT_STATUS = 0xFD40;   // PortStatus
inline constexpr uint16_t RID_CURRENT_SSID = 0xFD41;  // CurrentSSID
inline constexpr uint16_t RID_CURRENT_BSSID = 0xFD42;
inline constexpr uint16_t RID_AP_MAC_ADDRESS = 0xFD86;

// Further records of the MAC controller that the status monitor reads.
inline constexpr uint16_t RID_PM_EPS = 0xFC0A;                // PMEPS
inline constexpr uint16_t RID_MAX_SLEEP_DURATION = 0xFC0C;    // MaxSleepDuration
inline constexpr uint16_t RID_OWN_NAME = 0xFC0E;              // OwnName
inline constexpr uint16_t RID_TX_RATE_CONTROL = 0xFC84;       // TXRateControl
inline constexpr uint16_t RID_NIC_SERIAL_NUMBER = 0xFD0A;     // NICSerialNumber
inline constexpr uint16_t RID_COMMS_QUALITY = 0xFD43;         // CommunicationsQuality
inline constexpr uint16_t RID_CURRENT_TX_RATE = 0xFD44;       // CurrentTXRate
inline constexpr uint16_t RID_SCALE_THRESHOLD = 0xFD46;       // ScaleThreshold
inline constexpr uint16_t RID_CURRENT_REMOTE_RATES = 0xFD50;  // CurrentRemoteRates
inline constexpr uint16_t RID_CURRENT_USED_RATES = 0xFD51;    // CurrentUsedRates
inline constexpr uint16_t RID_CURRENT_CHANNEL = 0xFDC1;       // CurrentChannel

// The rest of the MAC controller's records, as the setting exports and the
// driver's kept records name them.
inline constexpr uint16_t RID_LINK_STATUS = 0xF200;
inline constexpr uint16_t RID_ATIM_WINDOW = 0xFC05;             // ATIMWindow
inline constexpr uint16_t RID_MAX_DATA_LENGTH = 0xFC07;         // MaxDataLength
inline constexpr uint16_t RID_WDS_ADDRESS = 0xFC08;             // WDSAddress
inline constexpr uint16_t RID_MULTICAST_RECEIVE = 0xFC0B;       // MulticastReceive
inline constexpr uint16_t RID_PM_HOLDOVER_DURATION = 0xFC0D;    // PMHoldoverDuration
inline constexpr uint16_t RID_OWN_DTIM_PERIOD = 0xFC10;         // OwnDTIMPeriod
inline constexpr uint16_t RID_MULTICAST_PM_BUFFERING = 0xFC17;  // MulticastPMBuffering
inline constexpr uint16_t RID_REJECT_ANY = 0xFC18;              // RejectAny
inline constexpr uint16_t RID_AUTHENTICATION = 0xFC21;          // Authentication
inline constexpr uint16_t RID_EXCLUDE_UNENCRYPTED = 0xFC22;     // ExcludeUnencrypted
inline constexpr uint16_t RID_MULTICAST_RATE = 0xFC23;          // MulticastRate
inline constexpr uint16_t RID_INTRA_BSS_RELAY = 0xFC24;         // IntraBSSRelay
inline constexpr uint16_t RID_LOAD_BALANCING = 0xFC26;          // LoadBalancing
inline constexpr uint16_t RID_MEDIUM_DISTRIBUTION = 0xFC27;     // MediumDistribution
inline constexpr uint16_t RID_FC86 = 0xFC86;                    // kept as 0, never replayed
inline constexpr uint16_t RID_TICK_TIME = 0xFCE0;               // TickTime
inline constexpr uint16_t RID_MAX_LOAD_TIME = 0xFD00;           // MaxLoadTime
inline constexpr uint16_t RID_REGULATORY_DOMAINS = 0xFD11;      // RegulatoryDomains
inline constexpr uint16_t RID_TEMP_TYPE = 0xFD12;               // TempType
inline constexpr uint16_t RID_CIS = 0xFD13;
inline constexpr uint16_t RID_CURRENT_BEACON_INTERVAL = 0xFD45;  // CurrentBeaconInterval
inline constexpr uint16_t RID_PROTOCOL_RSP_TIME = 0xFD47;        // ProtocolRspTime
inline constexpr uint16_t RID_SHORT_RETRY_LIMIT = 0xFD48;        // CurrentShortRetryLimit
inline constexpr uint16_t RID_LONG_RETRY_LIMIT = 0xFD49;         // CurrentLongRetryLimit
inline constexpr uint16_t RID_MAX_TRANSMIT_LIFETIME = 0xFD4A;    // MaxTransmitLifetime
inline constexpr uint16_t RID_MAX_RECEIVE_LIFETIME = 0xFD4B;     // MaxReceiveLifetime
inline constexpr uint16_t RID_CF_POLLABLE = 0xFD4C;              // CFPollable
inline constexpr uint16_t RID_AUTHENTICATION_ALGORITHMS = 0xFD4D;
inline constexpr uint16_t RID_PRIVACY_OPTION = 0xFD4F;        // PrivacyOptionImplemented
inline constexpr uint16_t RID_CURRENT_SYSTEM_SCALE = 0xFD52;  // CurrentSystemScale
inline constexpr uint16_t RID_PHY_TYPE = 0xFDC0;              // PHYType
inline constexpr uint16_t RID_CURRENT_POWER_STATE = 0xFDC2;   // CurrentPowerState
inline constexpr uint16_t RID_CCA_MODE = 0xFDC3;              // CCAMode
inline constexpr uint16_t RID_FDC5 = 0xFDC5;
inline constexpr uint16_t RID_SUPPORTED_DATA_RATES = 0xFDC6;  // SupportedDataRates

// The MAC controller's test records.
inline constexpr uint16_t RID_READ_SP = 0xFFF0;      // ReadSP
inline constexpr uint16_t RID_ACK_TIMEOUT = 0xFFF6;  // AckTO
inline constexpr uint16_t RID_TEST_MAC_ADDRESS = 0xFFF7;
inline constexpr uint16_t RID_BEACON_INTERVAL = 0xFFF9;  // BcnInt
inline constexpr uint16_t RID_CLK_CTL = 0xFFFC;          // ClkCtl
inline constexpr uint16_t RID_MEM_CTL = 0xFFFD;          // MemCtl
inline constexpr uint16_t RID_FILE_NAME = 0xFFFF;        // FileName

// The typed buffers through which the library hands back records whose value
// has several fields. Each begins with the header TS; a caller sets Type and
// Size before the call, and every export refuses a buffer whose Type or Size
// is not its own (QL_INVALID_PARAMETER) before it touches the rest.
//
// The layouts are part of the library's interface: byte offsets from the
// buffer's start, little-endian, 32-bit fields unless stated. The library
// itself reads and writes the bytes at these offsets; the structures are for
// callers, and the asserts below keep the two in step.
#pragma once

#include <cstddef>
#include <cstdint>

enum TypedBufferType : int32_t {
    DownloadBufferType = 1,
    IdentityBufferType = 2,
    CompatibilityRangeBufferType = 3,
    CardProfileBufferType = 4,
    CommunicationsQualityBufferType = 5,
    ScaleThresholdBufferType = 6,
    AuthenticationAlgorithmBufferType = 7,
    SupportedDataRateBufferType = 8,
    KeyInfoBufferType = 9,
    ScanResultBufferType = 10,
    TalliesBufferType = 11,
    KeyBufferType = 12,
};

struct TS {
    int32_t Type;
    int32_t Size;
};

// Record 0xFD01, data words 0 to 2.
struct DownloadBuffer {
    struct TS TS;
    uint32_t Word[3];
};

// {component, variant, major, minor}.
struct IdentityBuffer {
    struct TS TS;
    uint32_t Component;
    uint32_t Variant;
    uint32_t Major;
    uint32_t Minor;
};

#define COMP_ROLE_SUPL 0
#define COMP_ROLE_ACT 1
#define MAX_NUM_VARIANTS 20

struct VariantBottomTop {
    uint32_t Variant;
    uint32_t Bottom;
    uint32_t Top;
};

struct CompatibilityRangeBuffer {
    struct TS TS;
    uint32_t Role;  // COMP_ROLE_SUPL or COMP_ROLE_ACT
    uint32_t Id;    // component id
    uint32_t Num;   // triples used, 1 to MAX_NUM_VARIANTS
    struct VariantBottomTop Vbt[MAX_NUM_VARIANTS];
};

// Record 0xFD14, data words 0 to 2.
struct CardProfileBuffer {
    struct TS TS;
    uint32_t Word[3];
};

struct CommunicationsQualityBuffer {
    struct TS TS;
    uint32_t Quality;
    int32_t SignalDbm;
    int32_t NoiseDbm;
    uint32_t Rating;  // 1 (poor) to 5 (excellent)
    uint32_t RawSignal;
    uint32_t RawNoise;
};

// Record 0xFD46, data words 0 to 5.
struct ScaleThresholdBuffer {
    struct TS TS;
    uint32_t Word[6];
};

// Record 0xFD4D, data words 0 and 1.
struct AuthenticationAlgorithmBuffer {
    struct TS TS;
    uint32_t Word[2];
};

#define MAX_SUPPORTED_RATES 8

struct SupportedDataRate {
    uint32_t Basic;  // 1 for a basic rate
    uint32_t Unused;
    double Mbps;
};

struct SupportedDataRateBuffer {
    struct TS TS;
    uint32_t Num;  // 0 to MAX_SUPPORTED_RATES
    uint32_t Unused;
    struct SupportedDataRate Rate[MAX_SUPPORTED_RATES];
};

#define MAX_NUM_KEYS 4

// A key in plain, for QLDefaultKeysSet: Len 0, 5 or 13 bytes.
struct KeyInfo {
    uint32_t Len;
    uint8_t Key[32];
};

struct KeyInfoBuffer {
    struct TS TS;
    struct KeyInfo Key[MAX_NUM_KEYS];
};

struct ScanResultBuffer {
    struct TS TS;
    uint32_t Channel;
    int32_t NoiseDbm;
    int32_t SignalDbm;
    uint32_t RawNoise;
    uint32_t RawSignal;
    uint8_t BSSID[6];
    uint8_t Unused1[2];
    uint32_t BeaconInterval;
    uint32_t Capability;
    char SSID[33];  // zero-terminated
    char Name[33];  // the access point's name, zero-terminated
    uint8_t Unused2[2];
};

#define MAX_TALLIES 28

struct TalliesBuffer {
    struct TS TS;
    uint32_t Tally[MAX_TALLIES];
};

#define QL_KEYASC 0
#define QL_KEYHEX 1

// A key as text: ASCII (0, 5 or 13 characters) or hexadecimal digits (0, 10
// or 26); not zero-terminated.
struct KeyText {
    uint32_t Len;
    char Keypos[32];
};

struct KeyBuffer {
    struct TS TS;
    uint32_t AsciiHex;  // QL_KEYASC or QL_KEYHEX, for all four keys
    uint32_t KeyId;     // the transmit key, 0 to MAX_NUM_KEYS - 1
    struct KeyText Key[MAX_NUM_KEYS];
};

// Offsets the library writes at, against the structures callers see.
static_assert(sizeof(TS) == 8);
static_assert(sizeof(DownloadBuffer) == 20);
static_assert(sizeof(IdentityBuffer) == 24 && offsetof(IdentityBuffer, Minor) == 20);
static_assert(sizeof(CompatibilityRangeBuffer) == 260 &&
              offsetof(CompatibilityRangeBuffer, Vbt) == 20);
static_assert(sizeof(CardProfileBuffer) == 20);
static_assert(sizeof(CommunicationsQualityBuffer) == 32 &&
              offsetof(CommunicationsQualityBuffer, RawNoise) == 28);
static_assert(sizeof(ScaleThresholdBuffer) == 32);
static_assert(sizeof(AuthenticationAlgorithmBuffer) == 16);
static_assert(sizeof(SupportedDataRateBuffer) == 144 &&
              offsetof(SupportedDataRateBuffer, Rate) == 16 &&
              offsetof(SupportedDataRate, Mbps) == 8 && sizeof(SupportedDataRate) == 16);
static_assert(sizeof(KeyInfoBuffer) == 152 && sizeof(KeyInfo) == 36);
static_assert(sizeof(ScanResultBuffer) == 112 && offsetof(ScanResultBuffer, BSSID) == 28 &&
              offsetof(ScanResultBuffer, BeaconInterval) == 36 &&
              offsetof(ScanResultBuffer, SSID) == 44 && offsetof(ScanResultBuffer, Name) == 77);
static_assert(sizeof(TalliesBuffer) == 120);
static_assert(sizeof(KeyBuffer) == 160 && offsetof(KeyBuffer, Key) == 16 && sizeof(KeyText) == 36);

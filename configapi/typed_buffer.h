// How the library reaches a caller's typed buffer: the header check every
// export makes first, and the buffer's bytes, which are read and written with
// the shared byte reader and writer at the offsets of typed_buffers.h.
#pragma once

#include <cstdint>
#include <span>

#include "configapi/frame.h"
#include "configapi/typed_buffers.h"

struct BufferKind {
    int32_t type;
    int32_t size;
    const char* name;  // "IdentityBuffer": the checks' texts are built from it
};

inline constexpr BufferKind kDownloadBuffer{DownloadBufferType, sizeof(DownloadBuffer),
                                            "DownloadBuffer"};
inline constexpr BufferKind kIdentityBuffer{IdentityBufferType, sizeof(IdentityBuffer),
                                            "IdentityBuffer"};
inline constexpr BufferKind kCompatibilityRangeBuffer{
    CompatibilityRangeBufferType, sizeof(CompatibilityRangeBuffer), "CompatibilityRangeBuffer"};
inline constexpr BufferKind kCardProfileBuffer{CardProfileBufferType, sizeof(CardProfileBuffer),
                                               "CardProfileBuffer"};
inline constexpr BufferKind kCommunicationsQualityBuffer{CommunicationsQualityBufferType,
                                                         sizeof(CommunicationsQualityBuffer),
                                                         "CommunicationsQualityBuffer"};
inline constexpr BufferKind kScaleThresholdBuffer{
    ScaleThresholdBufferType, sizeof(ScaleThresholdBuffer), "ScaleThresholdBuffer"};
inline constexpr BufferKind kAuthenticationAlgorithmBuffer{AuthenticationAlgorithmBufferType,
                                                           sizeof(AuthenticationAlgorithmBuffer),
                                                           "AuthenticationAlgorithmBuffer"};
inline constexpr BufferKind kSupportedDataRateBuffer{
    SupportedDataRateBufferType, sizeof(SupportedDataRateBuffer), "SupportedDataRateBuffer"};
inline constexpr BufferKind kKeyInfoBuffer{KeyInfoBufferType, sizeof(KeyInfoBuffer),
                                           "KeyInfoBuffer"};
inline constexpr BufferKind kScanResultBuffer{ScanResultBufferType, sizeof(ScanResultBuffer),
                                              "ScanResultBuffer"};
inline constexpr BufferKind kTalliesBuffer{TalliesBufferType, sizeof(TalliesBuffer),
                                           "TalliesBuffer"};
inline constexpr BufferKind kKeyBuffer{KeyBufferType, sizeof(KeyBuffer), "KeyBuffer"};

// The checks in their order: "Val == NULL", "Val->TS.Type != IdentityBufferType",
// "Val->TS.Size != sizeof (IdentityBuffer)" (argument is "Val", or the
// argument's own name). 0 when the buffer is the kind's; else the call has
// ended through call.fail with QL_INVALID_PARAMETER, which is returned.
uint32_t checkTypedBuffer(const Call& call, const void* buffer, const BufferKind& kind,
                          const char* argument = "Val");
// The same checks without an exit line: whether the buffer is the kind's.
bool isTypedBuffer(const void* buffer, const BufferKind& kind);

// The bytes of a buffer that passed its check.
inline std::span<uint8_t> bufferBytes(void* buffer, const BufferKind& kind) {
    return {static_cast<uint8_t*>(buffer), static_cast<size_t>(kind.size)};
}
inline std::span<const uint8_t> bufferBytes(const void* buffer, const BufferKind& kind) {
    return {static_cast<const uint8_t*>(buffer), static_cast<size_t>(kind.size)};
}

// The TS header for a buffer the library builds itself.
void writeHeader(std::span<uint8_t> buffer, const BufferKind& kind);

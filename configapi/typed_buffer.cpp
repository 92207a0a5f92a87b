/*
 * Compares the two header words of a caller's buffer with those of the expected kind, either
 * ending the call with a text for the first mismatch or just answering yes or no, and writes the
 * same header into buffers the library builds.
 */
#include "configapi/typed_buffer.h"

#include <cstdio>

#include "base/bytes.h"

namespace {

enum class Fault { None, Null, Type, Size };

Fault headerFault(const void* buffer, const BufferKind& kind) {
    if (!buffer) return Fault::Null;
    // Covers only the eight header bytes, so nothing past them is read while the buffer's real
    // kind is still unknown.
    bytes::Reader r({static_cast<const uint8_t*>(buffer), sizeof(TS)});
    const auto type = static_cast<int32_t>(r.u32());
    const auto size = static_cast<int32_t>(r.u32());
    // Type has to be compared as well as Size: DownloadBuffer and CardProfileBuffer are both 20
    // bytes, and only Type, 1 against 4, tells them apart.
    if (type != kind.type) return Fault::Type;
    if (size != kind.size) return Fault::Size;
    return Fault::None;
}

}  // namespace

uint32_t checkTypedBuffer(const Call& call, const void* buffer, const BufferKind& kind,
                          const char* argument) {
    char text[96];
    switch (headerFault(buffer, kind)) {
        case Fault::None:
            return QL_SUCCESS;
        case Fault::Null:
            std::snprintf(text, sizeof text, qltext::kNullFormat, argument);
            break;
        case Fault::Type:
            std::snprintf(text, sizeof text, qltext::kTypeFormat, argument, kind.name);
            break;
        case Fault::Size:
            std::snprintf(text, sizeof text, qltext::kSizeFormat, argument, kind.name);
            break;
    }
    return call.fail(text, QL_INVALID_PARAMETER);
}

bool isTypedBuffer(const void* buffer, const BufferKind& kind) {
    return headerFault(buffer, kind) == Fault::None;
}

void writeHeader(std::span<uint8_t> buffer, const BufferKind& kind) {
    bytes::Writer w(buffer);
    w.u32(static_cast<uint32_t>(kind.type));
    w.u32(static_cast<uint32_t>(kind.size));
}

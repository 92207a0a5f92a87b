// Typed buffers as a calling program fills them: the header set, the rest
// zero, or every byte a marker, to see what the library wrote.
#pragma once

#include <cstdint>
#include <cstring>

#include "configapi/typed_buffers.h"

namespace configapitest {

template <class B>
B typedBuffer(int32_t type, uint8_t fill = 0) {
    B b;
    std::memset(&b, fill, sizeof b);
    b.TS.Type = type;
    b.TS.Size = static_cast<int32_t>(sizeof b);
    return b;
}

inline CompatibilityRangeBuffer rangeBuffer(uint32_t role, uint32_t id,
                                            const VariantBottomTop& triple) {
    auto b = typedBuffer<CompatibilityRangeBuffer>(CompatibilityRangeBufferType);
    b.Role = role;
    b.Id = id;
    b.Num = 1;
    b.Vbt[0] = triple;
    return b;
}

}  // namespace configapitest

// The forms of the library's setting exports, as a test looks them up by
// name and calls them.
#pragma once

#include <cstdint>

namespace configapitest {

using ValueGet = uint32_t(uint32_t*);
using ValueSet = uint32_t(uint32_t);
using AddressGet = uint32_t(uint8_t*);
using AddressSet = uint32_t(const uint8_t*);
using TextGet = uint32_t(char*, uint32_t*);
using TextSet = uint32_t(const char*, uint32_t);
using BytesGet = uint32_t(uint8_t*, uint32_t*);
using BytesSet = uint32_t(const uint8_t*, uint32_t);

}  // namespace configapitest

// The results of the configuration API library (QL_ codes) and the names of
// every code a caller can meet: the library's own, the request layer's and
// the adapter control layer's, which reach the library as request results.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr uint32_t QL_SUCCESS = 0;
inline constexpr uint32_t QL_GENERAL_ERROR = 9000;
inline constexpr uint32_t QL_INVALID_PARAMETER = 9001;
inline constexpr uint32_t QL_FUNCTION_NOT_SUPPORTED = 9002;
inline constexpr uint32_t QL_FUNCTION_NOT_AVAILABLE = 9003;
inline constexpr uint32_t QL_INPUT_BUFFER_INSUFFICIENT = 9004;
inline constexpr uint32_t QL_DATA_NOT_AVAILABLE = 9005;
inline constexpr uint32_t QL_DATA_NOT_WRITEABLE = 9006;
inline constexpr uint32_t QL_NO_MEMORY = 9007;
inline constexpr uint32_t QL_NOT_CONNECTED = 9008;
inline constexpr uint32_t QL_INCOMPATIBLE = 9009;
inline constexpr uint32_t QL_COMPATIBLE = 9010;
inline constexpr uint32_t QL_COMPATIBILITY_UNCHECKED = 9011;

// The name of any code: the QL_ table first, then the UIL_ table, then the
// CXF_ table; "unrecognized error" for a code in none of them.
std::string_view CodeName(uint32_t code);

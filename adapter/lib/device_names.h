// The names the driver's devices are opened under, built safely: a product
// code or registry value that could change what a device path names is
// refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The three-letter code in the device names ("KIV"): letters and digits.
inline constexpr size_t kProductCodeMax = 3;
bool validProductCode(std::string_view code);

// A NetCfgInstanceId in its one form, "{8-4-4-4-12}" of hexadecimal digits.
bool isGuidText(std::string_view text);

// The "NetCfgInstanceId" of the adapter whose driver key is
// instanceKeyPath, when it is an instance id.
std::optional<std::string> netCfgInstanceId(std::string_view instanceKeyPath);

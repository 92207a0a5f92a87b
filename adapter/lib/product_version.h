// The product version a module's version resource gives, as the tools
// check the libraries they load against it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// Its four parts, most significant first: 1.2.90.0 is {1, 2, 90, 0}.
using ProductVersion = std::array<uint16_t, 4>;

// Nothing when the file is missing, is no module or has no version
// resource.
std::optional<ProductVersion> ReadProductVersion(const std::string& path);

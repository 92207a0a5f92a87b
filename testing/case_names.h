// Names for the cases of a parameterised test that stay the same from build
// to build, so that a failure can be named, rerun with a filter and compared
// between runs.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "platform/win32/machine_env.h"

namespace tarnet::testing {

// Text as a case name: letters and digits kept, anything else an underscore.
inline std::string caseName(std::string_view text) {
    std::string name(text);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Names each case of a table by the `name` member of its parameter.
inline constexpr auto byCaseName = [](const auto& info) { return caseName(info.param.name); };

// The edition as the machine's settings name it: "win98", "winxp" ...
inline std::string editionCaseName(win32::Edition edition) {
    return "win" + std::string(win32::editionName(edition));
}

inline std::string editionCase(const ::testing::TestParamInfo<win32::Edition>& info) {
    return editionCaseName(info.param);
}

}  // namespace tarnet::testing

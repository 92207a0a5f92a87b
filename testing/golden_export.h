// The registry as regedit exports it, held against a golden file: the check
// that a change leaves what the tools store byte for byte as it was, on
// every system. TARNET_UPDATE_GOLDEN=1 in the environment writes the golden
// file instead.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/machine_env.h"

namespace goldentest {

// The keys below HKEY_LOCAL_MACHINE in regedit's text format, one export
// after the other.
std::string exportedKeys(const std::vector<std::string>& keys);

// Empty when text is the content of dir's "<tool>_<edition>.reg", else the
// first line that differs.
std::string goldenMismatch(const std::string& text, const std::filesystem::path& dir,
                           std::string_view tool, win32::Edition edition);

// The editions as a test's parameters (named by tarnet::testing::editionCase).
::testing::internal::ValueArray<win32::Edition, win32::Edition, win32::Edition, win32::Edition,
                                win32::Edition, win32::Edition>
everyEdition();

}  // namespace goldentest

// Help: the file the monitor finds beside itself, and the map of context
// ids to compiled-help topics in "cnvchm.txt".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace monitor {

inline constexpr size_t kHelpMapPairs = 199;

// The pairs of the file's text: lines with a "," and no "////", each side a
// decimal number; at most 199 pairs. Lines longer than 99 bytes and numbers
// that are not decimal or do not fit are skipped.
std::vector<std::pair<long, long>> ReadHelpMap(std::string_view fileText);
std::optional<long> MapHelpContext(const std::vector<std::pair<long, long>>& map, long contextId);

// The help candidates in their order of trial, "xxx" replaced by the code.
std::vector<std::string> HelpCandidates(const std::string& productCode);

}  // namespace monitor

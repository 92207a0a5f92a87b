// One text value written into several keys as one change: every key is
// checked for write access before any of them changes, and when a later
// write still fails the earlier ones get their old values back.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace regcfg {

// Keys below HKEY_LOCAL_MACHINE, written in order. True when every key
// holds the text; false when one could not be opened for writing (nothing
// changed) or a write failed (the keys written before it are as they were).
bool writeTextEverywhere(std::span<const std::string> keys, std::string_view name,
                         std::string_view text);

}  // namespace regcfg

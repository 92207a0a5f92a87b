// A file replaced whole or not at all: the text is written beside it under a
// temporary name and renamed over it, so that a reader (another process
// polling for it, or the next start after a crash) never sees half of it.
#pragma once

#include <filesystem>
#include <string_view>

namespace base {

// False, with the file as it was and no temporary left, when the text could
// not be written or put in place.
bool writeWholeFile(const std::filesystem::path& file, std::string_view text);

}  // namespace base

/*
 * Does the replacement in one pass: write and flush a ".tmp" sibling, rename it, or remove it on
 * failure.
 */
#include "base/whole_file.h"

#include <fstream>
#include <system_error>

namespace base {

bool writeWholeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    bool written = false;
    {
        // This scope closes the stream before the temporary is renamed or removed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        written = out && out.write(text.data(), std::streamsize(text.size())) && out.flush();
    }
    std::error_code ec;
    if (written) std::filesystem::rename(temp, file, ec);
    if (!written || ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace base

// Arbitrary bytes as a shell link file: reading never crashes or reads past
// the input, and a link that reads writes back to one that reads the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ui/shell_link_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto link = ui::decodeShellLink(std::span(data, size));
    if (!link) return 0;
    // What the writer keeps: a target of 259 bytes, strings of 32767.
    if (link->target.size() > 259 || link->description.size() > 32767 ||
        link->workingDirectory.size() > 32767 || link->arguments.size() > 32767)
        return 0;
    if (link->target.find('\0') != std::string::npos) return 0;
    const auto again = ui::decodeShellLink(ui::encodeShellLink(*link));
    if (!again || *again != *link) std::abort();
    return 0;
}

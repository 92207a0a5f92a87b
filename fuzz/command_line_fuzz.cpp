// Arbitrary bytes as a command line: splitting never fails, and joining
// the arguments and splitting again gives the same arguments.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> argv = win32::splitCommandLine(line);
    if (win32::splitCommandLine(win32::joinCommandLine(argv)) != argv) std::abort();
    return 0;
}

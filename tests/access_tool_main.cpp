// access-tool [PRODUCT-CODE [CHANNEL]]: one session with the driver of the
// machine this process belongs to; prints what each step answered. Exits 0
// when every step succeeded, 1 when one failed (the step and its result
// named on standard error), 2 for wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "adapter/lib/os_type.h"
#include "adapter/shared/uil_codes.h"
#include "tests/access_tool.h"

namespace {

constexpr const char* kUsage =
    "usage: access-tool [PRODUCT-CODE [CHANNEL]]\n"
    "Connects to the adapter's driver through the access library with PRODUCT-CODE\n"
    "(default KIV), sets the own channel (record 0xFC03) to CHANNEL (1 to 14, default\n"
    "6), reads it back, applies and disconnects; prints each step's result. Exit code\n"
    "0 when every step succeeded, 1 when one failed, 2 for wrong arguments.\n";

// A code without a name still prints its number: if 9999 had none, the text would be "result
// (9999)".
std::string resultText(uint32_t code) {
    const std::string_view name = uilResultName(code);
    return (name.empty() ? std::string("result") : std::string(name)) + " (" +
           std::to_string(code) + ")";
}

// The first step that failed, or nothing.
std::string failedStep(const AccessToolRun& r) {
    // Checked in the order the session ran. After a failed connect the later fields still hold
    // 0xFFFF, so testing connect first names the step that really failed.
    if (r.connect != UIL_SUCCESS) return "connect answered " + resultText(r.connect);
    if (r.put != UIL_SUCCESS) return "put answered " + resultText(r.put);
    if (r.get != UIL_SUCCESS) return "get answered " + resultText(r.get);
    if (r.action != UIL_SUCCESS) return "apply answered " + resultText(r.action);
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument; "--help KIV" falls through and is reported as
    // an unknown option.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const char* code = argc > 1 ? argv[1] : "KIV";
    long channel = 6;
    std::string problem;
    // The checks below don't stop at the first problem: a later one overwrites the text, so one
    // message is printed even when several apply.
    if (argc > 3) problem = "too many arguments";
    if (argc > 1 && argv[1][0] == '-') problem = std::string("unknown option \"") + argv[1] + "\"";
    if (argc > 2) {
        char* end = nullptr;
        channel = std::strtol(argv[2], &end, 10);
        // strtol leaves end at the terminator for an empty string too, hence the separate test for
        // one. "6x" stops at the x and is refused. The range check also makes the cast to uint16_t
        // below lossless.
        if (!*argv[2] || *end || channel < 1 || channel > 14)
            problem = std::string("\"") + argv[2] + "\" is no channel (1 to 14)";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "access-tool: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    std::printf("%s\n", libraryOsText().c_str());
    const AccessToolRun r = runAccessTool(code, static_cast<uint16_t>(channel));
    std::printf("connect %u put %u get %u channel %u action %u disconnect %u\n", r.connect, r.put,
                r.get, r.channelRead, r.action, r.disconnect);
    const std::string failed = failedStep(r);
    if (failed.empty()) return 0;
    // Standard output may be buffered when it goes to a pipe or file; flushing it first puts the
    // results ahead of the error where both streams share a destination.
    std::fflush(stdout);
    std::fprintf(stderr, "access-tool: %s\n", failed.c_str());
    return 1;
}

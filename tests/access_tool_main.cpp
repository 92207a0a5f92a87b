// access-tool [product code] [channel]: one session with the driver of the
// machine this process belongs to; prints what each step answered.
#include <cstdio>
#include <cstdlib>

#include "adapter/lib/os_type.h"
#include "tests/access_tool.h"

int main(int argc, char** argv) {
    const char* code = argc > 1 ? argv[1] : "KIV";
    const int channel = argc > 2 ? std::atoi(argv[2]) : 6;
    std::printf("%s\n", libraryOsText().c_str());
    const AccessToolRun r = runAccessTool(code, static_cast<uint16_t>(channel));
    std::printf("connect %u put %u get %u channel %u action %u disconnect %u\n", r.connect, r.put,
                r.get, r.channelRead, r.action, r.disconnect);
    return r.connect == 0 && r.put == 0 && r.get == 0 && r.action == 0 ? 0 : 1;
}

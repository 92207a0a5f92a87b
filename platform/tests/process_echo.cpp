// PROCECHO CODE MS [mutex NAME] [ARGS...]: a program for the process tests.
// It prints what it was started with (its command line, arguments,
// directory, machine and module path), optionally holds a named mutex,
// then ends with CODE after MS milliseconds of real time, or, for MS
// "until:FILE", once the host file FILE exists (a minute at most), so that a
// test need not catch it within a window of time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/last_error.h"
#include "platform/win32/modules.h"
#include "platform/win32/mutexes.h"
#include "platform/win32/program_image.h"

int main(int argc, char** argv) {
    using namespace win32;
    if (argc < 3) return 87;
    std::printf("line=%s\n", GetCommandLine());
    for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
    char text[260] = {};
    GetCurrentDirectory(sizeof text, text);
    std::printf("dir=%s\n", text);
    const char* machine = std::getenv("TARNET_MACHINE");
    std::printf("machine=%s\n", machine ? machine : "");
    GetModuleFileName(nullptr, text, sizeof text);
    std::printf("module=%s\n", text);
    if (argc >= 5 && std::string(argv[3]) == "mutex") {
        CreateMutex(nullptr, TRUE, argv[4]);
        std::printf("mutex=%u\n", GetLastError());
    }
    std::fflush(stdout);
    const std::string wait = argv[2];
    if (wait.rfind("until:", 0) == 0) {
        for (int i = 0; i < 6000 && ::access(wait.c_str() + 6, F_OK) != 0; ++i) ::usleep(10000);
    } else {
        ::usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
    }
    return std::atoi(argv[1]);
}

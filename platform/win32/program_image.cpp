/*
 * Answers which Windows path and command line the calling program has. The host process's image is
 * worked out once, from the variables its starter set or else from its executable and arguments.
 * In-process programs have theirs in a locked map, and programImage() chooses by the running
 * task's number, so a task must be bound before it asks.
 */
#include "platform/win32/program_image.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/command_line.h"
#include "platform/win32/folders.h"

namespace win32 {

namespace {

// The host's arguments after its own name, from the kernel's record of them.
std::vector<std::string> hostArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    // A zero byte ends each argument, so empty ones are kept: "p\0\0x\0" gives p, an empty
    // argument and x, and the last zero adds nothing.
    while (start < all.size()) {
        const size_t end = all.find('\0', start);
        args.push_back(
            all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!args.empty()) args.erase(args.begin());
    return args;
}

ProgramImage hostImage() {
    ProgramImage image;
    const char* path = std::getenv(kProgramPathVariable);
    const char* line = std::getenv(kCommandLineVariable);
    if (path && *path && line) {
        image.path = path;
        image.commandLine = line;
        return image;
    }
    image.path = std::string(kProgramFolder) + "\\" + hostExecutable().filename().string();
    std::vector<std::string> argv{image.path};
    for (std::string& a : hostArguments()) argv.push_back(std::move(a));
    image.commandLine = joinCommandLine(argv);
    return image;
}

struct Images {
    std::mutex mutex;
    std::map<ProcessId, std::shared_ptr<const ProgramImage>> running;
};

Images& images() {
    static Images* i = new Images;
    return *i;
}

}  // namespace

// A reference into the map stays good until that program's image is dropped or replaced;
// CreateProcess() drops it after the entry has returned.
const ProgramImage& programImage() {
    static const ProgramImage host = hostImage();
    const ProcessId self = currentProcessId();
    if (self == 0) return host;
    Images& i = images();
    std::lock_guard<std::mutex> lock(i.mutex);
    auto it = i.running.find(self);
    return it == i.running.end() ? host : *it->second;
}

void setProgramImage(ProcessId process, ProgramImage image) {
    Images& i = images();
    std::lock_guard<std::mutex> lock(i.mutex);
    i.running[process] = std::make_shared<const ProgramImage>(std::move(image));
}

void dropProgramImage(ProcessId process) {
    Images& i = images();
    std::lock_guard<std::mutex> lock(i.mutex);
    i.running.erase(process);
}

const char* GetCommandLine() {
    return programImage().commandLine.c_str();
}

long machineProcessId() {
    // Only a runner that is this process's parent counts: a variable
    // inherited from further up names another program.
    const char* text = std::getenv(kProcessIdVariable);
    const long parent = static_cast<long>(::getppid());
    // Text that is no number reads as 0, and an orphan may have parent 1; neither passes. With 500
    // in the variable, a parent 500 gives 500, while a parent 620 gives the process's own pid.
    if (text && std::strtol(text, nullptr, 10) == parent && parent > 1) return parent;
    return static_cast<long>(::getpid());
}

}  // namespace win32

// tarnet-machine windows and shot: the top-level windows of the machine's GUI
// programs, and pictures of the visible ones.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/whole_file.h"
#include "machine/machine_tool.h"
#include "machine/programs/desktop_file.h"
#include "machine/tool_support.h"
#include "platform/ui/codepage.h"

namespace machine {

namespace fs = std::filesystem;

int windowsCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 1) return usageError(err, "windows takes no arguments");
    if (!useExistingMachine(err) || !runningDesktops(err)) return kExitFailed;
    for (const PublishedWindow& w : publishedWindows())
        // The machine's texts are ANSI (1252); the terminal reads UTF-8.
        out << w.pid << "\t\"" << ui::ansiToUtf8(w.caption) << "\"\t" << ui::ansiToUtf8(w.className)
            << '\t' << (w.visible ? "visible" : "hidden") << (w.modal ? "\tmodal" : "") << '\t'
            << w.left << ',' << w.top << ',' << w.right << ',' << w.bottom << '\n';
    return kExitOk;
}

int shotCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return usageError(err, "shot needs the folder for the pictures");
    if (!useExistingMachine(err)) return kExitFailed;
    const auto pids = runningDesktops(err);
    if (!pids) return kExitFailed;
    std::error_code ec;
    const fs::path folder = fs::absolute(args[1], ec);
    fs::create_directories(folder, ec);
    if (ec) return failure(err, "cannot make " + folder.string());
    for (long pid : *pids) {
        fs::remove(folder / (std::to_string(pid) + ".done"), ec);
        base::writeWholeFile(shotRequestFile(pid), folder.string() + '\n');
    }
    int missing = 0;
    for (long pid : *pids) {
        const fs::path done = folder / (std::to_string(pid) + ".done");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(done) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int n = 0;
        if (!(std::ifstream(done) >> n)) {
            err << "tarnet-machine: process " << pid << " made no pictures\n";
            ++missing;
            continue;
        }
        fs::remove(done, ec);
        for (int i = 1; i <= n; ++i)
            out << (folder / (std::to_string(pid) + "-" + std::to_string(i) + ".png")).string()
                << '\n';
    }
    return missing ? kExitFailed : kExitOk;
}

}  // namespace machine

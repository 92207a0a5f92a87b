// tarnet-machine reg: the machine's registry as regedit's text, out and in.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/machine_tool.h"
#include "machine/tool_support.h"
#include "platform/win32/regedit.h"

namespace machine {

namespace {

// A registry file is text of a few hundred kilobytes; anything far larger
// is not one.
constexpr std::streamoff kMaxImportBytes = 64ll << 20;

int regExport(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() > 3) return usageError(err, "reg export takes at most one key");
    const std::string key = args.size() == 3 ? args[2] : std::string();
    if (!useExistingMachine(err)) return kExitFailed;
    // Written as it is walked: a large registry is never held whole.
    const auto result = win32::regeditExport(key, out);
    if (result.error == win32::ERROR_INVALID_PARAMETER)
        return usageError(err,
                          "\"" + key + "\" is no key of a registry root (HKEY_LOCAL_MACHINE\\...)");
    if (result.error == win32::ERROR_FILE_NOT_FOUND)
        return failure(err, "the registry has no key \"" + key + "\"");
    if (result.error == win32::ERROR_CANTWRITE) return failure(err, "cannot write the export");
    if (!result.ok()) return failure(err, "cannot export the registry: " + result.message);
    return kExitOk;
}

int regImport(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 3) return usageError(err, "reg import takes one file");
    const std::string& file = args[2];
    // Only a regular file is opened: a folder has no text, a pipe or a
    // device may never end.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status))
        return failure(err, "\"" + file + "\" is a folder, not a registry file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return failure(err, "\"" + file + "\" is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return failure(err, "cannot read \"" + file + "\"");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxImportBytes)
        return failure(err, "\"" + file + "\" is too large for a registry file");
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), size)) return failure(err, "cannot read \"" + file + "\"");
    if (!useExistingMachine(err)) return kExitFailed;
    const auto result = win32::regeditImport(text);
    if (!result.ok()) return failure(err, file + ": " + result.message + "; nothing was imported");
    return kExitOk;
}

}  // namespace

int regCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) return usageError(err, "reg needs export or import");
    if (args[1] == "export") return regExport(args, out, err);
    if (args[1] == "import") return regImport(args, out, err);
    return usageError(err, "reg does not know \"" + args[1] + "\"");
}

}  // namespace machine

// applet-tool MODULE [CODE ...]: loads the applet MODULE from the system
// folder of the machine this process belongs to, sends each SMConfigure
// code, then calls TarnetConfigure as a set-up program does; prints each
// answer. Message boxes are answered at once (OK, or No to a question) and
// the editor's dialogs are cancelled, so nothing waits for a person. Exits
// 0 when every answer is a success, 1 when one is a failure or the module
// does not load, 2 for wrong arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "applet/exports.h"
#include "machine/programs/gui_program.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/error_text.h"
#include "platform/win32/errors.h"
#include "platform/win32/folders.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/modules.h"
#include "tests/dialog_canceller.h"

namespace {

// Goes to stdout when help is asked for and to stderr after a wrong argument. The exit codes it
// lists are the ones returned by main and runCommands, so change them together.
constexpr const char* kUsage =
    "usage: applet-tool MODULE [CODE ...]\n"
    "Loads the applet MODULE (QNKIV51B.CPL on 2000 and XP, QNKIV51.CPL elsewhere) from\n"
    "the machine's system folder, sends it each SMConfigure CODE (a number, such as\n"
    "0x600), then calls TarnetConfigure; prints each answer. Message boxes are\n"
    "answered and the profile editor is cancelled at once. Exit code 0 when every\n"
    "answer is a success, 1 when one is a failure or the module does not load, 2 for\n"
    "wrong arguments.\n";

struct SmcError {
    int code;
    const char* words;
};

constexpr SmcError kSmcErrors[] = {
    {SMC_ERR_COMMAND, "unknown command"},
    {SMC_ERR_NO_ADAPTER, "no adapter"},
    {SMC_ERR_PROFILE, "no such profile"},
    {SMC_ERR_DRIVER_VERSION, "wrong driver version"},
};

// Compares the whole result, not single bits, and falls back to general words for a value outside
// the table, so the caller has text to print in either case.
std::string smcFailure(int result) {
    for (const auto& e : kSmcErrors)
        if (e.code == result) return e.words;
    return "an error";
}

// Base 0 lets the prefix choose the notation: 0x600 gives 1536, 010 is octal and gives 8.
std::optional<uint32_t> codeOf(const char* text) {
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 0);
    // Refuses empty text, trailing characters, overflow and values beyond 32 bits where unsigned
    // long is wider. The minus sign needs its own check because strtoul accepts one and wraps the
    // value round.
    if (!*text || *end || errno || v > 0xFFFFFFFFul || text[0] == '-') return std::nullopt;
    return static_cast<uint32_t>(v);
}

// A failed answer does not stop the run: failures are collected, the remaining calls are still
// made, and the result is 1 if there were any. Only a module that cannot be loaded or lacks an
// export ends it early.
int runCommands(const std::string& module, const std::vector<uint32_t>& codes) {
    ui::Desktop& desk = ui::Desktop::current();
    // Has to exist before the first call into the applet and lives to the end of the function, so
    // it covers the dialogs of every call.
    testing_support::DialogCanceller editorClosed;
    // The text is printed as the box appears, so it stands before the answer of the call that
    // raised it.
    desk.setMessageBoxResponder([](const ui::MessageBoxRecord& box) {
        std::printf("box \"%s\"\n", box.text.c_str());
        return ui::Reply::press((box.style & win32::MB_YESNO) == win32::MB_YESNO ? win32::IDNO
                                                                                 : win32::IDOK);
    });
    const auto edition = win32::MachineEnv::current().settings().edition;
    const std::string path = win32::systemFolder(edition) + "\\" + module;
    win32::HMODULE applet = win32::LoadLibrary(path.c_str());
    if (!applet) {
        // Read at once, before the string work below can make a call that changes it.
        const auto error = static_cast<win32::LONG>(win32::GetLastError());
        std::string why = win32::errorText(error);
        if (error == win32::ERROR_BAD_EXE_FORMAT) why += ": " + win32::lastModuleLoadError();
        // stdout may be buffered; flushing it first keeps the two streams in order when they share
        // a destination.
        std::fflush(stdout);
        std::fprintf(stderr, "applet-tool: cannot load %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    auto* configure =
        reinterpret_cast<SMConfigureProc>(win32::GetProcAddress(applet, kSMConfigureExport));
    auto* setup = reinterpret_cast<TarnetConfigureProc>(
        win32::GetProcAddress(applet, kTarnetConfigureExport));
    if (!configure || !setup) {
        std::fprintf(stderr, "applet-tool: %s lacks its exports (%s and %s)\n", path.c_str(),
                     kSMConfigureExport, kTarnetConfigureExport);
        win32::FreeLibrary(applet);
        return 1;
    }
    std::vector<std::string> failures;
    for (const uint32_t code : codes) {
        const int result = configure(code);
        std::printf("SMConfigure 0x%X = 0x%X\n", code, static_cast<unsigned>(result));
        // Bit 0x8000 marks a failure; any other answer counts as a success, even when it is not
        // zero.
        if (result & 0x8000) {
            // The longest text, with two eight-digit numbers and "wrong driver version", takes 65
            // characters, so 96 leaves room.
            char text[96];
            std::snprintf(text, sizeof text, "SMConfigure 0x%X answered 0x%X (%s)", code,
                          static_cast<unsigned>(result), smcFailure(result).c_str());
            failures.emplace_back(text);
        }
    }
    const char* strings[] = {"setup", "applet"};
    // Starts as null so that a call which leaves no status can be told apart and counted as a
    // failure.
    const char* status = nullptr;
    const int result = setup(2, strings, &status);
    std::printf("TarnetConfigure = %d %s\n", result, status ? status : "(none)");
    // The sense is the reverse of an exit code: 0 is the failure here. The null check comes before
    // strcmp, which must not be given a null pointer.
    if (result == 0 || !status || std::strcmp(status, STATUS_FAILED) == 0)
        failures.push_back("TarnetConfigure answered " + std::to_string(result) + " " +
                           (status ? status : "without a status"));
    for (const std::string& caption : testing_support::DialogCanceller::cancelled())
        std::printf("dialog \"%s\" cancelled\n", caption.c_str());
    // The module goes only after the last use of status; the failure texts printed below are
    // copies of their own.
    win32::FreeLibrary(applet);
    std::fflush(stdout);
    for (const std::string& f : failures) std::fprintf(stderr, "applet-tool: %s\n", f.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is recognised only as the sole argument. With anything after it, --help falls under the
    // leading dash check below and ends with exit code 2.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string problem;
    std::vector<uint32_t> codes;
    // The name is appended to the system folder, so separators and drive colons are refused to
    // keep it a plain file name there.
    if (argc < 2)
        problem = "no module given";
    else if (argv[1][0] == '-' || std::strpbrk(argv[1], "\\/:"))
        problem = std::string("\"") + argv[1] + "\" is no module name of the system folder";
    // Stops at the first problem, so one message is printed and a bad module name is reported
    // before a bad code.
    for (int i = 2; i < argc && problem.empty(); ++i) {
        if (const auto code = codeOf(argv[i]))
            codes.push_back(*code);
        else
            problem = std::string("\"") + argv[i] + "\" is no SMConfigure code (a number)";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "applet-tool: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    const std::string module = argv[1];
    // Reached only with valid arguments, so a usage error ends without starting the GUI program.
    // The lambda holds its own copies of the module name and codes.
    return machine::runGuiProgram(argc, argv,
                                  [module, codes] { return runCommands(module, codes); });
}

// applet-tool MODULE [code ...]: loads the applet MODULE from the system
// folder of the machine this process belongs to, sends each SMConfigure
// code, then calls TarnetConfigure as a set-up program does; prints each
// answer. Message boxes are answered at once (OK, or No to a question) and
// the editor's dialogs are cancelled, so nothing waits for a person.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "applet/exports.h"
#include "machine/programs/gui_program.h"
#include "platform/ui/desktop.h"
#include "platform/ui/user32.h"
#include "platform/win32/folders.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/modules.h"
#include "tests/dialog_canceller.h"

namespace {

int runCommands(int argc, char** argv) {
    ui::Desktop& desk = ui::Desktop::current();
    testing_support::DialogCanceller editorClosed;
    desk.setMessageBoxResponder([](const ui::MessageBoxRecord& box) {
        std::printf("box \"%s\"\n", box.text.c_str());
        return ui::Reply::press((box.style & win32::MB_YESNO) == win32::MB_YESNO ? win32::IDNO
                                                                                 : win32::IDOK);
    });
    const auto edition = win32::MachineEnv::current().settings().edition;
    const std::string path = win32::systemFolder(edition) + "\\" + argv[1];
    win32::HMODULE applet = win32::LoadLibrary(path.c_str());
    if (!applet) {
        std::printf("cannot load %s: %s\n", path.c_str(), win32::lastModuleLoadError().c_str());
        return 1;
    }
    auto* configure =
        reinterpret_cast<SMConfigureProc>(win32::GetProcAddress(applet, kSMConfigureExport));
    auto* setup = reinterpret_cast<TarnetConfigureProc>(
        win32::GetProcAddress(applet, kTarnetConfigureExport));
    if (!configure || !setup) {
        std::printf("%s lacks its exports\n", path.c_str());
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const auto code = static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 0));
        std::printf("SMConfigure 0x%X = 0x%X\n", code, static_cast<unsigned>(configure(code)));
    }
    const char* strings[] = {"setup", "applet"};
    const char* status = nullptr;
    const int result = setup(2, strings, &status);
    std::printf("TarnetConfigure = %d %s\n", result, status ? status : "(none)");
    for (const std::string& caption : testing_support::DialogCanceller::cancelled())
        std::printf("dialog \"%s\" cancelled\n", caption.c_str());
    win32::FreeLibrary(applet);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: applet-tool MODULE [code ...]\n");
        return 2;
    }
    return machine::runGuiProgram(argc, argv, [argc, argv] { return runCommands(argc, argv); });
}

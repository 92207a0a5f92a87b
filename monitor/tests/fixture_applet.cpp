// A control-panel module as the monitor meets it, one build per kind:
// FIXTURE_FULL answers the handshake and every command, FIXTURE_REFUSE
// refuses the handshake with 0x8001, FIXTURE_INCOMPATIBLE offers a range the
// monitor does not take, FIXTURE_NO_ADAPTER answers 0x8002 to everything,
// FIXTURE_ODD answers numbers out of range, FIXTURE_NO_EXPORT has no
// SMConfigure. Each call is a line of "applet.log" in the machine
// directory; the editor (0x100) of the full one shows a message box, so
// that its modal loop runs inside the call.
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/ui/user32.h"
#include "platform/win32/machine_env.h"

namespace {

[[maybe_unused]] void record(uint32_t code) {
    char line[16];
    std::snprintf(line, sizeof line, "%04X", code);
    std::ofstream(win32::MachineEnv::current().path("applet.log"), std::ios::app) << line << '\n';
}

[[maybe_unused]] int answer(uint32_t code) {
#if defined(FIXTURE_REFUSE)
    if (code == 0x400) return 0x8001;
#elif defined(FIXTURE_INCOMPATIBLE)
    if (code == 0x400) return 2;
    if (code == 0x401) return 3;
#elif defined(FIXTURE_NO_ADAPTER)
    return 0x8002;
#elif defined(FIXTURE_ODD)
    if (code == 0x600) return 250;
    if (code == 0x700) return -5;
#endif
    switch (code) {
        case 0x400:
        case 0x401:
            return 1;
        case 0x600:
            return 2;
        case 0x700:
            return 1;
        case 0x100:
            win32::MessageBox(nullptr, "Profil-Editor", "Fixture", win32::MB_OK);
            return 0;
        default:
            return 0;
    }
}

}  // namespace

#if !defined(FIXTURE_NO_EXPORT)
extern "C" __attribute__((visibility("default"))) int SMConfigure(uint32_t code) {
    record(code);
    return answer(code);
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse(uint32_t) {
    return 0;
}
#endif

// CPLTEST.CPL: an applet module that records every control-panel message it
// gets as a line of "cpltest.log" in the machine directory, so that tests in
// this process and in others read the same record. CPLTEST_MODE chooses how
// it answers: "dynamic" (the default: name and icon by CPL_NEWINQUIRE),
// "static" (string and icon ids), "refuse" (CPL_INIT fails), "empty" (no
// applets); CPLTEST_DIALOG=1 shows a message box on CPL_DBLCLK.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/ui/cpl.h"
#include "platform/ui/user32.h"
#include "platform/win32/machine_env.h"

using namespace win32;

namespace {

std::string mode() {
    const char* m = std::getenv("CPLTEST_MODE");
    return m ? m : "dynamic";
}

void record(const std::string& line) {
    std::ofstream(MachineEnv::current().path("cpltest.log"), std::ios::app) << line << '\n';
}

std::string windowText(HWND h) {
    char text[64] = {};
    GetWindowText(h, text, sizeof text);
    return text;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG CPlApplet(HWND parent, UINT msg, LPARAM a,
                                                                 LPARAM b) {
    switch (msg) {
        case CPL_INIT:
            record("INIT");
            return mode() == "refuse" ? 0 : 1;
        case CPL_GETCOUNT:
            record("GETCOUNT");
            return mode() == "empty" ? 0 : 1;
        case CPL_INQUIRE: {
            auto* info = reinterpret_cast<CPLINFO*>(b);
            record("INQUIRE " + std::to_string(a));
            const bool dynamic = mode() != "static";
            *info = {dynamic ? CPL_DYNAMIC_RES : 1, dynamic ? CPL_DYNAMIC_RES : 2, 0, 77};
            return 0;
        }
        case CPL_NEWINQUIRE: {
            auto* info = reinterpret_cast<NEWCPLINFOA*>(b);
            record("NEWINQUIRE " + std::to_string(a) + " size " + std::to_string(info->dwSize));
            info->dwSize = sizeof *info;
            info->lData = 2007;
            info->hIcon = iconToken(LoadIcon(nullptr, IDI_APPLICATION));
            std::strcpy(info->szName, "Test-Applet");
            std::strcpy(info->szInfo, "Zeichnet auf");
            return 0;
        }
        case CPL_DBLCLK:
            record("DBLCLK " + std::to_string(a) + " " + std::to_string(b) + " parent \"" +
                   windowText(parent) + "\" " + (IsWindowVisible(parent) ? "visible" : "hidden"));
            if (const char* d = std::getenv("CPLTEST_DIALOG"); d && std::string(d) == "1")
                MessageBox(parent,
                           "Applet ge\xF6"
                           "ffnet",
                           "CPL Test", 0);
            return 0;
        case CPL_STOP:
            record("STOP " + std::to_string(a) + " " + std::to_string(b));
            return 0;
        case CPL_EXIT:
            record("EXIT");
            return 0;
    }
    record("other " + std::to_string(msg));
    return 0;
}

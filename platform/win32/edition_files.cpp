/*
 * Decides from a small table of names, each with its own test of the machine's settings, whether a
 * built module is shown.
 */
#include "platform/win32/edition_files.h"

#include "platform/win32/ansi_case.h"

namespace win32 {

namespace {

struct EditionModule {
    std::string_view name;
    // A plain function pointer: the lambdas below capture nothing, so the table can be constexpr.
    bool (*present)(const MachineSettings&);
};

constexpr EditionModule kModules[] = {
    {"IPHLPAPI.DLL", [](const MachineSettings& s) { return s.edition != Edition::Win95; }},
    {"WS2_32.DLL",
     [](const MachineSettings& s) { return s.edition != Edition::Win95 || s.winsock2; }},
};

}  // namespace

bool moduleShown(std::string_view fileName, const MachineSettings& settings) {
    for (const auto& m : kModules)
        if (equalsIgnoreCaseAnsi(fileName, m.name)) return m.present(settings);
    return true;
}

}  // namespace win32

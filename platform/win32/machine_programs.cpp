#include "platform/win32/machine_programs.h"

#include "platform/win32/ansi_case.h"

namespace win32 {

namespace {

constexpr unsigned W = kInWindowsFolder;
constexpr unsigned S = kInSystemFolder;

struct Program {
    std::string_view name;
    unsigned places[6];  // 95, 98, ME, NT 4, 2000, XP
};

constexpr Program kPrograms[] = {
    {"control.exe", {W, W, W, S, S, S}},  {"notepad.exe", {W, W, W, W | S, W | S, W | S}},
    {"ipconfig.exe", {0, W, W, S, S, S}}, {"qlipcfg.exe", {S, 0, 0, 0, 0, 0}},
    {"qlipcfg2.exe", {S, 0, 0, 0, 0, 0}},
};

const Program* find(std::string_view name) {
    for (const Program& p : kPrograms)
        if (equalsIgnoreCaseAnsi(p.name, name)) return &p;
    return nullptr;
}

}  // namespace

bool isMachineProgram(std::string_view name) {
    return find(name) != nullptr;
}

unsigned machineProgramPlaces(std::string_view name, Edition edition) {
    const Program* p = find(name);
    return p ? p->places[static_cast<int>(edition)] : 0;
}

}  // namespace win32

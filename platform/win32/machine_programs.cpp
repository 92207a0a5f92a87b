/*
 * Answers from one constant table which programs belong to a machine and in which folders an
 * edition shows them. Lookups by name go through find(), which ignores case and needs the full
 * name with its ending; machineProgramName also tries without it. Returned names are views of the
 * table's literals, so they stay valid as long as the process runs.
 */
#include "platform/win32/machine_programs.h"

#include "platform/win32/ansi_case.h"

namespace win32 {

namespace {

constexpr unsigned W = kInWindowsFolder;
constexpr unsigned S = kInSystemFolder;

struct Program {
    std::string_view name;
    // Indexed by Edition's value, so the order must follow that enum: control.exe on Win2000 reads
    // places[4], the system folder.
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

constexpr std::string_view kExe = ".exe";

}  // namespace

bool isMachineProgram(std::string_view name) {
    return find(name) != nullptr;
}

unsigned machineProgramPlaces(std::string_view name, Edition edition) {
    const Program* p = find(name);
    return p ? p->places[static_cast<int>(edition)] : 0;
}

unsigned machineProgramPlaces(std::string_view name, const MachineSettings& settings) {
    for (const std::string& absent : settings.without)
        if (equalsIgnoreCaseAnsi(absent, name)) return 0;
    return machineProgramPlaces(name, settings.edition);
}

std::vector<std::string_view> machinePrograms() {
    std::vector<std::string_view> out;
    for (const Program& p : kPrograms) out.push_back(p.name);
    return out;
}

std::optional<std::string_view> machineProgramName(std::string_view name) {
    if (const Program* p = find(name)) return p->name;
    // Cuts four characters off each name, so every table entry must end in ".exe"; "NOTEPAD" then
    // finds notepad.exe.
    for (const Program& p : kPrograms)
        if (equalsIgnoreCaseAnsi(p.name.substr(0, p.name.size() - kExe.size()), name))
            return p.name;
    return std::nullopt;
}

}  // namespace win32

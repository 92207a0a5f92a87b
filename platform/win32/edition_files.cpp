#include "platform/win32/edition_files.h"

#include "platform/win32/ansi_case.h"

namespace win32 {

namespace {

using Place = EditionPlace;

struct EditionFile {
    std::string_view name;
    Place (*place)(const MachineSettings&);
};

constexpr EditionFile kFiles[] = {
    {"IPHLPAPI.DLL",
     [](const MachineSettings& s) {
         return s.edition == Edition::Win95 ? Place::None : Place::SystemFolder;
     }},
    {"WS2_32.DLL",
     [](const MachineSettings& s) {
         return s.edition != Edition::Win95 || s.winsock2 ? Place::SystemFolder : Place::None;
     }},
    {"ipconfig.exe",
     [](const MachineSettings& s) {
         if (s.edition == Edition::Win95) return Place::None;
         return isNtFamily(s.edition) ? Place::SystemFolder : Place::WindowsFolder;
     }},
    {"qlipcfg.exe",
     [](const MachineSettings& s) {
         return s.edition == Edition::Win95 ? Place::SystemFolder : Place::None;
     }},
    {"qlipcfg2.exe",
     [](const MachineSettings& s) {
         return s.edition == Edition::Win95 ? Place::SystemFolder : Place::None;
     }},
};

const EditionFile* find(std::string_view fileName) {
    for (const auto& f : kFiles)
        if (equalsIgnoreCaseAnsi(fileName, f.name)) return &f;
    return nullptr;
}

}  // namespace

bool systemFolderShows(std::string_view fileName, const MachineSettings& settings) {
    const EditionFile* f = find(fileName);
    return !f || f->place(settings) == Place::SystemFolder;
}

bool windowsFolderShows(std::string_view fileName, const MachineSettings& settings) {
    const EditionFile* f = find(fileName);
    return f && f->place(settings) == Place::WindowsFolder;
}

}  // namespace win32

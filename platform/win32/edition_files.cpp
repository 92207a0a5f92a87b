#include "platform/win32/edition_files.h"

#include "platform/win32/ansi_case.h"

namespace win32 {

namespace {

struct EditionFile {
    std::string_view name;
    bool (*present)(const MachineSettings&);
};

constexpr EditionFile kFiles[] = {
    {"IPHLPAPI.DLL", [](const MachineSettings& s) { return s.edition != Edition::Win95; }},
    {"WS2_32.DLL",
     [](const MachineSettings& s) { return s.edition != Edition::Win95 || s.winsock2; }},
};

}  // namespace

bool systemFolderShows(std::string_view fileName, const MachineSettings& settings) {
    for (const auto& f : kFiles)
        if (equalsIgnoreCaseAnsi(fileName, f.name)) return f.present(settings);
    return true;
}

}  // namespace win32

// Puts one of the fixture applets into the system folder of a test's
// machine under the name the monitor looks for.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/tests/temp_machine.h"
#include "platform/win32/folders.h"
#include "platform/win32/paths.h"

namespace monitor::testing {

inline void placeFixtureApplet(win32::testing::TempMachine& machine, const std::string& kind,
                               const std::string& file, win32::Edition edition) {
    namespace fs = std::filesystem;
    machine.setEdition(edition);
    // The machine's own system folder: a name that is not there maps into
    // it, while a built module's name would map onto the bin folder's file.
    const auto folder = win32::mapPath(win32::systemFolder(edition) + "\\.fixture").path.host;
    const fs::path target = folder.parent_path() / file;
    if (target.string().rfind(machine.root().string(), 0) != 0)
        throw std::runtime_error("fixture applet outside the machine: " + target.string());
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(FIXTURE_APPLET_DIR) / ("fixture_applet_" + kind + ".so"), target,
                  fs::copy_options::overwrite_existing);
}

}  // namespace monitor::testing

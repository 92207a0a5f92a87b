// Puts one of the fixture applets into the system folder of a test's
// machine under the name the monitor looks for.
#pragma once

#include <filesystem>
#include <string>

#include "platform/tests/temp_machine.h"
#include "platform/win32/folders.h"
#include "platform/win32/paths.h"

namespace monitor::testing {

inline void placeFixtureApplet(win32::testing::TempMachine& machine, const std::string& kind,
                               const std::string& file, win32::Edition edition) {
    namespace fs = std::filesystem;
    machine.setEdition(edition);
    // Into the machine's own system folder, never onto a built module that
    // the folder shows: the machine's own entry comes first.
    const auto folder = win32::mapPath(win32::systemFolder(edition));
    fs::create_directories(folder.path.host);
    fs::copy_file(fs::path(FIXTURE_APPLET_DIR) / ("fixture_applet_" + kind + ".so"),
                  folder.path.host / file, fs::copy_options::overwrite_existing);
}

}  // namespace monitor::testing

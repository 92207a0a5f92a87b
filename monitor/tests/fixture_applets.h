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
    const auto mapped = win32::mapPath(win32::systemFolder(edition) + "\\" + file);
    fs::create_directories(mapped.path.host.parent_path());
    fs::copy_file(fs::path(FIXTURE_APPLET_DIR) / ("fixture_applet_" + kind + ".so"),
                  mapped.path.host, fs::copy_options::overwrite_existing);
}

}  // namespace monitor::testing

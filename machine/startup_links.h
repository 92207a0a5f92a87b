// The links of the machine's startup folder, as logon starts them: the
// folder the monitor's installation names ("StartupFolder"), each ".lnk" of
// it read as a shell link.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/shell_link_file.h"

namespace machine {

struct StartupLink {
    std::string file;                       // Windows path of the link
    std::optional<ui::ShellLinkData> link;  // nothing for a file that is no link
};

// The startup folder, or nothing when the installation names none.
std::optional<std::string> startupFolder();
std::vector<StartupLink> startupLinks();

}  // namespace machine

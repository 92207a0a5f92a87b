// Where the machine's Windows paths lie on this host.
//
// Rules the callers may rely on:
// - Drive X: is the folder "x" of the machine directory. C: always exists
//   (its folder is made when something is created in it); another drive
//   exists when its folder does.
// - "\" and "/" both separate; repeated separators count as one; "." and
//   ".." are resolved by name, and ".." stops at the drive's root.
// - Each component is looked up among its folder's entries ignoring case
//   (Windows-1252 letters too): an entry of exactly that name wins, else the
//   first match in byte order. Names that do not exist yet are created as
//   given.
// - A relative path is relative to the process's working directory, its
//   Linux one; "\x" is relative to the root of the working directory's drive
//   (C: when it lies outside the machine), "X:x" to the working directory
//   when that is on X:, else to X:'s root. A working directory outside the
//   machine is followed as it is, without a Windows path.
// - The system folder and the program folder (folders.h) also show the bin
//   folder: an entry the machine keeps there itself comes first, else one of
//   the built programs and modules, which are read-only through the machine.
//   A folder below the bin folder shows through them as an ordinary one.
//   The machine's own programs (machine_programs.h) show only at their
//   places, the Windows folder among them, and nowhere else.
//   The drive roots, the Windows folder and every folder on the way to those
//   two exist even before the machine has their host folders.
// - Errors: ERROR_FILE_NOT_FOUND is left to the caller (a missing last
//   component maps, with exists false); ERROR_PATH_NOT_FOUND (3) for a
//   missing folder on the way, a file used as a folder, a missing drive or
//   an empty path; ERROR_INVALID_NAME (123) for <>:"|?* or a control
//   character in a component, for "\\?\" paths and for device paths
//   ("\\.\NAME", which are not files: devicePathName); ERROR_BAD_NETPATH (53)
//   for network paths.
// - Mapping does not block; it only reads folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

struct MappedPath {
    std::filesystem::path host;  // the entry, or where it is to be created
    std::string windows;         // normalised ("C:\Program Files\x"); empty outside the machine
    bool exists = false;
    bool directory = false;
    bool readOnly = false;        // one of the built programs and modules
    bool implicitFolder = false;  // a folder of the machine whose host folder may not exist yet
    bool createParent = false;    // make the folders on the way before creating the entry
};

struct PathResult {
    LONG error = 0;
    MappedPath path;
};

PathResult mapPath(std::string_view windowsPath);

// True for "X:\..." (either separator): what the loader and the process
// starter take, as they search nowhere.
bool isFullWindowsPath(std::string_view path);

// NAME of a device path "\\.\NAME" (either separator), else nothing.
std::optional<std::string> devicePathName(std::string_view path);

// The Windows path of a host path inside the machine's drives or the bin
// folder (as the program folder), else nothing.
std::optional<std::string> windowsPathOf(const std::filesystem::path& host);

// The entries of a folder as the machine shows it: the machine's own, the
// built ones where the folder shows the bin folder (an entry of the
// machine's hides a built one of the same name, ignoring case), and the
// folders that always exist on the way to the system and program folders.
// Sorted ignoring case; no "." or "..". Errors: those of mapPath, 3 when the
// folder does not exist or is a file.
struct FolderEntry {
    std::string name;
    std::filesystem::path host;  // empty for a folder of the machine not made yet
    bool directory = false;
    bool readOnly = false;  // one of the built programs and modules
};
LONG listFolder(std::string_view windowsFolder, std::vector<FolderEntry>& entries);

// Makes the host folders that creating the entry needs; 0 or a Win32 error.
LONG prepareCreate(const MappedPath& path);

// The Win32 error for a host errno.
LONG win32ErrorFromErrno(int error);

}  // namespace win32

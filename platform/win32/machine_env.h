// Which machine this process belongs to: the machine directory and its
// settings. Every user-mode stand-in asks here (the registry for its database,
// GetVersionEx for the edition, files for the drive folders).
//
// The machine is TARNET_MACHINE, else $XDG_STATE_HOME/tarnet/machine, else
// ~/.local/state/tarnet/machine. Tests switch machines with MachineEnv::use().
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

enum class Edition { Win95, Win98, WinME, NT4, Win2000, WinXP };

// "95", "98", "me", "nt4", "2000", "xp"
std::string_view editionName(Edition e);
std::optional<Edition> parseEdition(std::string_view text);
// True for NT 4, 2000 and XP.
bool isNtFamily(Edition e);

struct MachineSettings {
    Edition edition = Edition::WinXP;
    int cpus = 1;
    bool admin = true;  // the machine's user is an administrator
    std::string computerName = "TARNET-PC";
    // The machine's IP network: a /24 of 127.0.0.0/8 ("127.a.b.0" in the
    // file), host byte order; 0 when the settings name none.
    uint32_t subnet = 0;
    int wired = 0;          // wired Ethernet adapters beside the RQ630s
    bool winsock2 = false;  // WS2_32.DLL installed on 95
    // The machine's own programs left out ("without=" names, blank-separated).
    std::vector<std::string> without;
};

// The settings file of a machine directory ("machine.conf", key=value lines).
inline constexpr const char* kSettingsFile = "machine.conf";
std::optional<MachineSettings> loadSettings(const std::filesystem::path& dir);
bool saveSettings(const std::filesystem::path& dir, const MachineSettings& settings);
// The machine folder holds the registry with its key texts: it is made for
// its owner alone (its parents as usual). One already there is left as it is.
bool createMachineDir(const std::filesystem::path& dir);
// Creates an empty file for its owner alone where none is; false when one
// could not be made (a link or anything else there is left alone).
bool createOwnerOnlyFile(const std::filesystem::path& path);

class MachineEnv {
  public:
    // The process's machine, loaded on first use.
    static MachineEnv& current();
    // Switches the process to the machine in dir (settings read from it, or
    // the given ones written there first when it has none).
    static void use(const std::filesystem::path& dir,
                    std::optional<MachineSettings> settings = std::nullopt);
    static std::filesystem::path defaultDir();
    // Counts the switches made by use(), so that a stand-in holding something
    // of the machine open (the registry's database) knows when to let go.
    static uint64_t generation();

    const std::filesystem::path& dir() const { return dir_; }
    const MachineSettings& settings() const { return settings_; }
    // For tests: change the settings in memory (and on disk when persist).
    void setSettings(const MachineSettings& s, bool persist = true);
    // A file or folder of the machine directory.
    std::filesystem::path path(std::string_view name) const { return dir_ / std::string(name); }

  private:
    std::filesystem::path dir_;
    MachineSettings settings_;
};

}  // namespace win32

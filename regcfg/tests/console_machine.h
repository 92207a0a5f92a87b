// A machine for running the console utility in-process: made by the
// installer for an edition, with the profiles a set-up would have left and a
// test driver plugged in where that edition reaches its driver; the utility
// runs as a tool's task on the simulated CPU.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/shared/wep_record.h"
#include "adapter/tests/access_test_driver.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/machine_env.h"
#include "regcfg/exit_codes.h"
#include "regcfg/variant.h"

namespace regcfgtest {

struct MachineSetup {
    win32::Edition edition = win32::Edition::WinXP;
    int adapters = 1;
    bool profiles = true;        // the profile fixture below is in the registry
    bool driverRunning = true;   // a driver answers where the edition looks for it
    uint16_t runningMinor = 64;  // the running driver's 0x0826 says 7.<this>
};

// The profile store and the status monitor's settings, where the applet and
// the monitor keep them.
inline constexpr const char* kStoreKeyPath = "Software\\norvex wireless networking\\Driver";
inline constexpr const char* kMonitorSettingsKey = "Software\\norvex wireless networking\\Stelmon";

// The running adapter's answers.
inline constexpr std::array<uint8_t, 6> kAdapterMac{0x00, 0x60, 0xB3, 0x4C, 0x0A, 0x1F};
inline constexpr const char* kAdapterSsid = "Airport Lounge";

// The profile fixture: Config01 "Home" (the active one, also in the driver
// key), Config02 "Office", Config03 a subkey without a name, Config04
// "Broken" whose text carries no record tag.
inline constexpr const char* kHomeSsid = "HomeNet";
inline constexpr const char* kOfficeSsid = "OfficeNet";
recEncryption homeRecord();
recEncryption officeRecord();
std::string textOf(const recEncryption& record);
// The record with key 1 replaced as "W" and "w" do it.
recEncryption withKeyOne(recEncryption record, std::string_view keyBytes);
// Writes the profile fixture, and its active profile into driverKey unless
// that is empty.
void writeProfileFixture(win32::Edition edition, const std::string& driverKey);

class ConsoleMachine {
  public:
    // Creates the machine in dir (which must not hold one) and makes it the
    // process's (activate()).
    ConsoleMachine(const std::filesystem::path& dir, const MachineSetup& setup);
    // Unplugs its devices when they are still the process's.
    ~ConsoleMachine();
    ConsoleMachine(const ConsoleMachine&) = delete;
    ConsoleMachine& operator=(const ConsoleMachine&) = delete;

    // Its registry, atoms and devices become the process's.
    void activate();
    const MachineSetup& setup() const { return setup_; }
    // Adapter 1's driver key (empty without adapters).
    const std::string& driverKey() const { return driverKey_; }
    // The running driver; null when none runs.
    accesstest::TestDriver* driver() { return driver_.get(); }

  private:
    std::filesystem::path dir_;
    MachineSetup setup_;
    std::string driverKey_;
    std::unique_ptr<accesstest::TestDriver> driver_;
    std::shared_ptr<fakedriver::Devices> devices_;
};

struct ConsoleRun {
    regcfg::ExitCode code = 0;
    std::string out;
};
// Runs the utility as a tool of its own on cpu: args after the program name.
ConsoleRun runConsole(sched::Scheduler& cpu, const regcfg::Variant& variant,
                      const std::vector<std::string>& args);

// What the driver was sent, besides connects, disconnects and the access
// library's driver check (0x0827): "get 0826", "put 0902 1", "put 0900
// <text>", "action 0080", ...
std::vector<std::string> driverTranscript(const accesstest::TestDriver& driver);
// The radio the driver runs with: the kept 0x0902 at the last apply.
std::optional<uint16_t> appliedRadio(const accesstest::TestDriver& driver);

// HKEY_LOCAL_MACHINE as "HKEY_LOCAL_MACHINE\key\name" -> the value in regedit's form
// ("\"text\"", "dword:00000001", "hex:...").
using RegistryImage = std::map<std::string, std::string>;
RegistryImage registryImage();
// What changed from before to after: "key\name" -> the new form, or "-"
// for a value that went.
std::map<std::string, std::string> registryChanges(const RegistryImage& before,
                                                   const RegistryImage& after);
// A value in regedit's form.
std::string regText(std::string_view text);
std::string regDword(uint32_t value);

// Where a value lives: the driver key, the store key, or profile n.
inline constexpr int kDriverKey = 0;
inline constexpr int kStoreKey = -1;

struct Change {
    int place;
    const char* name;
    std::string value;  // regedit's form
};
// The key of a place as registryImage() names it.
std::string placeKey(const std::string& driverKey, int place);
// The text stored as "Encryption" in each place.
std::vector<Change> stored(const std::string& text, std::initializer_list<int> places);

// The names of the machine's global atoms.
std::vector<std::string> atomNames();

}  // namespace regcfgtest

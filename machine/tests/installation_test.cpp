/*
 * Creates a machine in a temporary directory for each Windows edition and checks that its registry
 * holds what the adapter tools search for. The expectations are rows of one table, and the fixture
 * turns a row into an installation and then finds the driver keys by the locator's own route, not
 * by a fixed path. Each test must therefore install before it asks for keys. The remaining checks
 * cover parameter defaults, several adapters, no adapter, the radio scenario and a machine whose
 * user is not an administrator.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "adapter/shared/identifiers.h"
#include "driver/parameter_table.h"
#include "machine/create_machine.h"
#include "machine/registry_io.h"
#include "machine/tests/temp_machine_dir.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/registry.h"
#include "testing/simulated_adapter.h"

namespace machine {
namespace {

using win32::Edition;

// The RQ630's enumeration key, named as the tools' supported-device list has it.
std::string rq630Id(const char* enumRoot) {
    // The list may hold null entries, which are passed over. Without a match the result is an
    // empty string, not a failure.
    for (const char* id : DeviceIdList)
        if (id && std::string_view(id).ends_with("&Pid_0082"))
            return std::string(enumRoot) + "\\" + id;
    return {};
}

// Where the tools' adapter locator looks on each edition, and what the
// installation must have put there.
struct EditionCase {
    Edition edition;
    const char* enumRoot;   // null: no Plug and Play (NT 4)
    const char* classRoot;  // the instance's "Driver" value is below it
    const char* firstDriverKey;
    // Selects the parameter table whose defaults the driver key must hold.
    driver::DriverBuild build;
    uint32_t variant;
    uint32_t loadVxD;
    win32::DWORD numberType;  // how the driver's numbers are stored
    bool netCfgInstanceId;
    bool usbHostKey;  // the 9x USB host controller class key
};

constexpr const char* kEnum9x = "Enum\\USB";
constexpr const char* kEnumNt = "System\\CurrentControlSet\\Enum\\USB";
constexpr const char* kClass9x = "System\\CurrentControlSet\\Services\\Class";
constexpr const char* kClassNt = "System\\CurrentControlSet\\Control\\Class";
// The class root joined with an instance's "Driver" value: "Net\0000" below kClass9x gives this
// key. The NT path below is formed the same way, with the class GUID in place of Net.
constexpr const char* kNet9x = "System\\CurrentControlSet\\Services\\Class\\Net\\0000";
constexpr const char* kNetNt =
    "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";

using driver::DriverBuild;
// LoadVxD is 1 on 98 and ME only, and the 9x editions store the driver's numbers as strings. NT 4
// shares the Ndis50 build with 9x but has DWORD numbers and no enumeration keys.
const EditionCase kEditions[] = {
    {Edition::Win95, kEnum9x, kClass9x, kNet9x, DriverBuild::Ndis50, 1, 0, win32::REG_SZ, false,
     true},
    {Edition::Win98, kEnum9x, kClass9x, kNet9x, DriverBuild::Ndis50, 1, 1, win32::REG_SZ, false,
     true},
    {Edition::WinME, kEnum9x, kClass9x, kNet9x, DriverBuild::Ndis50, 1, 1, win32::REG_SZ, false,
     true},
    {Edition::NT4, nullptr, nullptr, "System\\CurrentControlSet\\Services\\QLKIV521\\Parameters",
     DriverBuild::Ndis50, 1, 0, win32::REG_DWORD, false, false},
    {Edition::Win2000, kEnumNt, kClassNt, kNetNt, DriverBuild::Ndis51, 2, 0, win32::REG_DWORD, true,
     false},
    {Edition::WinXP, kEnumNt, kClassNt, kNetNt, DriverBuild::Ndis51, 2, 0, win32::REG_DWORD, true,
     false},
};

// The test framework takes only letters, digits and underscores in these names, and each must be
// unique.
std::string nameOf(const testing::TestParamInfo<EditionCase>& info) {
    return win32::upperAnsi("Windows" + std::string(win32::editionName(info.param.edition)));
}

class EachEdition : public testing::TestWithParam<EditionCase> {
  protected:
    // The assertion needs a void function and leaves only this helper: after a failed creation the
    // calling test is marked failed but runs on.
    void install(int adapters) {
        CreateOptions o;
        o.edition = GetParam().edition;
        o.adapters = adapters;
        const auto result = createMachine(dir.dir(), o);
        ASSERT_TRUE(result.ok) << result.error;
    }
    // The driver keys, found the way the locator finds them.
    std::vector<std::string> driverKeys() {
        const EditionCase& c = GetParam();
        std::vector<std::string> keys;
        // Without enumeration keys the services QLKIV521 to QLKIV529 are probed in turn. A key
        // counts only if it has a VendorDescription, and a gap in the numbering does not end the
        // search.
        if (!c.enumRoot) {
            for (int n = 1; n <= 9; ++n) {
                const std::string key = "System\\CurrentControlSet\\Services\\QLKIV52" +
                                        std::to_string(n) + "\\Parameters";
                if (readText(key, "VendorDescription")) keys.push_back(key);
            }
            return keys;
        }
        const std::string id = rq630Id(c.enumRoot);
        for (const auto& instance : subkeyNames(id)) {
            const auto driver = readText(id + "\\" + instance, "Driver");
            // An instance without a "Driver" value has no driver installed and is left out.
            if (driver) keys.push_back(std::string(c.classRoot) + "\\" + *driver);
        }
        return keys;
    }
    TempMachineDir dir;
};

// Type and value are checked apart, as the same number may be stored either way: Configured on
// Windows 98 must be a REG_SZ that reads as 1. The first check is an assertion because the entry
// is dereferenced after it.
void expectNumber(const std::string& key, const char* name, win32::DWORD type, uint32_t value) {
    const auto e = readValue(key, name);
    ASSERT_TRUE(e) << name;
    EXPECT_EQ(e->type, type) << name;
    uint32_t v = 0;
    EXPECT_TRUE(entryNumber(*e, v)) << name;
    EXPECT_EQ(v, value) << name;
}

TEST_P(EachEdition, InstallationPutsTheAdapterWhereTheLocatorLooks) {
    const EditionCase& c = GetParam();
    install(1);
    const auto keys = driverKeys();
    // An assertion, since keys[0] is read next; it also ensures that the instance taken with at(0)
    // below exists.
    ASSERT_EQ(keys.size(), 1u);
    const std::string& key = keys[0];
    EXPECT_EQ(key, c.firstDriverKey);
    if (c.enumRoot) {
        const std::string id = rq630Id(c.enumRoot);
        EXPECT_EQ(readText(id + "\\" + subkeyNames(id).at(0), "DeviceDesc"),
                  "norvex wireless USB RQ630");
    }
    EXPECT_EQ(readText(key, "DriverDesc"), "norvex wireless USB RQ630");
    EXPECT_TRUE(readText(key, "VendorDescription").value_or("").size() > 0);
    // The variant and version numbers are DWORDs on every edition, while Configured and LoadVxD
    // follow the edition's own number type.
    expectNumber(key, "DriverVariant", win32::REG_DWORD, c.variant);
    expectNumber(key, "DriverMajor", win32::REG_DWORD, 7);
    expectNumber(key, "DriverMinor", win32::REG_DWORD, 64);
    expectNumber(key, "Configured", c.numberType, 1);
    expectNumber(key, "LoadVxD", c.numberType, c.loadVxD);
    EXPECT_TRUE(readValue(key, "Environment"));

    const auto id = readText(key, "NetCfgInstanceId");
    // Presence must match the edition in both directions; the form, with upper-case hex digits
    // only, is checked just where the value exists.
    EXPECT_EQ(id.has_value(), c.netCfgInstanceId);
    if (id) {
        static const std::regex guid(
            "\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
        EXPECT_TRUE(std::regex_match(*id, guid)) << *id;
    }
    // The same path is read on the NT editions too, where it must be absent.
    EXPECT_EQ(
        readText("System\\CurrentControlSet\\Services\\Class\\USB\\0000", "DriverDesc").has_value(),
        c.usbHostKey);
}

TEST_P(EachEdition, DriverKeyHoldsTheDefaultsOfTheDriversOwnTableButNoAPMode) {
    const EditionCase& c = GetParam();
    install(1);
    const std::string key = c.firstDriverKey;
    for (const auto& row : driver::driverParameterRows(c.build)) {
        // These two depend on the installation and not on the table's defaults; the test above
        // checks them.
        if (!driver::isIntegerRow(row) || row.name == "Configured" || row.name == "LoadVxD")
            continue;
        if (row.name == "APMode") {
            // Its absence tells the tools that no profile was applied yet.
            EXPECT_FALSE(readValue(key, "APMode"));
            continue;
        }
        expectNumber(key, std::string(row.name).c_str(), c.numberType, row.defaultValue);
    }
    // Values of the other build's table are not there.
    const char* foreign = c.build == DriverBuild::Ndis51 ? "IoBaseAddress" : "PowerMode";
    EXPECT_FALSE(readValue(key, foreign));
}

TEST_P(EachEdition, FourAdaptersAreFourInstancesWithKeysAndDeviceNamesOfTheirOwn) {
    install(4);
    const auto keys = driverKeys();
    ASSERT_EQ(keys.size(), 4u);
    // The set drops duplicates, so a size of 4 proves that no two adapters share a driver key.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 4u);
    std::set<std::string> ids;
    for (const auto& k : keys) ids.insert(readText(k, "NetCfgInstanceId").value_or(""));
    // Where the edition has no NetCfgInstanceId, all four reads give an empty string and the set
    // shrinks to 1. With it, four different values are required.
    EXPECT_EQ(ids.size(), GetParam().netCfgInstanceId ? 4u : 1u);
}

TEST_P(EachEdition, MachineWithoutAdapterHasNoDeviceAndNoDriverKey) {
    install(0);
    EXPECT_TRUE(driverKeys().empty());
    // Read by its fixed path as well, since driverKeys would miss a driver key that no enumeration
    // entry points to.
    EXPECT_FALSE(readValue(GetParam().firstDriverKey, "DriverDesc"));
    const auto settings = win32::loadSettings(dir.dir());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->edition, GetParam().edition);
}

TEST_P(EachEdition, MachineComesWithTheDefaultRadioScenario) {
    install(1);
    const auto loaded = sim::air::loadScenario(dir.dir());
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    EXPECT_EQ(loaded.scenario->accessPoints.size(), 2u);
}

// Six editions times the five parameterized tests above make 30 tests.
INSTANTIATE_TEST_SUITE_P(Editions, EachEdition, testing::ValuesIn(kEditions), nameOf);

// The edition is left at its default, and the reads below expect that to be one with the NT class
// layout. The missing right must not stop createMachine from filling the registry, only later
// writes.
TEST(Installation, NonAdministratorMachineIsInstalledButRefusesRegistryWrites) {
    TempMachineDir dir;
    CreateOptions o;
    o.admin = false;
    o.cpus = 2;
    ASSERT_TRUE(createMachine(dir.dir(), o).ok);
    const auto settings = win32::loadSettings(dir.dir());
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->admin);
    EXPECT_EQ(settings->cpus, 2);
    EXPECT_EQ(readText(kNetNt, "DriverDesc"), "norvex wireless USB RQ630");

    RegEntryList change(false);
    change.dword(kNetNt, "DriverEnable", 0);
    const auto failure = writeEntries(change.entries());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, win32::ERROR_ACCESS_DENIED);
    // Still 1 and not the 0 of the refused change, so the write failed without altering the value.
    expectNumber(kNetNt, "DriverEnable", win32::REG_DWORD, 1);
}

}  // namespace
}  // namespace machine

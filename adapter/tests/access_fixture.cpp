/*
 * Writes the registry keys of installed adapters and puts test drivers behind the device names
 * through which each edition reaches them. The key roots are chosen from the current machine's
 * edition at the time of each call, so setEdition() has to come before the install functions.
 * installDriver() joins the two halves: the keys it writes and the device it adds must name the
 * same adapter or service. Tools are tasks on the fixture's simulated CPU, and nothing in them
 * happens until that CPU is run.
 */
#include "adapter/tests/access_fixture.h"

#include "adapter/shared/identifiers.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_path.h"

using namespace win32;

namespace accesstest {

namespace {

bool win9x() {
    const Edition e = MachineEnv::current().settings().edition;
    return e == Edition::Win95 || e == Edition::Win98 || e == Edition::WinME;
}

std::string enumRoot() {
    return win9x() ? "Enum" : "System\\CurrentControlSet\\Enum";
}

std::string classRoot() {
    return win9x() ? "System\\CurrentControlSet\\Services\\Class"
                   : "System\\CurrentControlSet\\Control\\Class";
}

// Compares exactly four characters, so prefix must have at least that many and be in upper case;
// only s is folded, so that vid_ matches VID_.
bool startsWith(const std::string& s, const char* prefix) {
    return s.size() >= 4 && std::equal(prefix, prefix + 4, s.begin(), [](char a, char b) {
               return a == (b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
           });
}

}  // namespace

std::string usbId() {
    return DeviceIdList[1];
}

InstalledAdapter adapterOf(const std::string& id, const std::string& netCfgInstanceId) {
    InstalledAdapter a;
    a.id = id;
    a.netCfgInstanceId = netCfgInstanceId;
    return a;
}

std::string installAdapter(const InstalledAdapter& a) {
    // An identifier with neither prefix is taken for a PC card.
    std::string bus = "PCMCIA";
    std::string enumName = a.id;
    if (startsWith(a.id, "VID_")) {
        bus = "USB";
    } else if (startsWith(a.id, "VEN_")) {
        bus = "PCI";
        // On PCI the key's name is longer than the identifier, which stands alone only in the
        // HardwareID value.
        enumName = a.id + "&SUBSYS_00000000&REV_01";
    }
    const std::string instanceKey = enumRoot() + "\\" + bus + "\\" + enumName + "\\" + a.instance;
    // This value links the instance to its driver key: Net\0000 on 95, 98 and ME, the class GUID
    // and \0000 on the others.
    const std::string driverValue =
        (win9x() ? std::string("Net") : kNetClassGuid) + "\\" + a.classIndex;
    const std::string driverKey = classRoot() + "\\" + driverValue;
    HKEY hklm = HKEY_LOCAL_MACHINE;
    reg::writeString(hklm, instanceKey, "HardwareID", a.id);
    // Without it the driver key is still written below, but the instance no longer leads there.
    if (a.hasDriverValue) reg::writeString(hklm, instanceKey, "Driver", driverValue);
    if (!a.friendlyName.empty())
        reg::writeString(hklm, instanceKey, "FriendlyName", a.friendlyName);
    if (!a.deviceDesc.empty()) reg::writeString(hklm, instanceKey, "DeviceDesc", a.deviceDesc);
    reg::writeString(hklm, driverKey, "DriverDesc", a.driverDesc);
    if (a.vendorDescription) reg::writeString(hklm, driverKey, "VendorDescription", "Tarnet");
    if (!a.netCfgInstanceId.empty())
        reg::writeString(hklm, driverKey, "NetCfgInstanceId", a.netCfgInstanceId);
    return driverKey;
}

std::string installNt4Service(int n, bool pci) {
    const std::string key =
        "System\\CurrentControlSet\\Services\\QLKIV52" + std::to_string(n) + "\\Parameters";
    reg::writeString(HKEY_LOCAL_MACHINE, key, "VendorDescription",
                     "Tarnet RQ480 " + std::to_string(n));
    reg::writeDword(HKEY_LOCAL_MACHINE, key, "BusType", pci ? 5 : 1);
    return key;
}

void AccessMachine::setEdition(Edition edition) {
    machine_.setEdition(edition);
}

TestDriver& AccessMachine::installDriver(const std::string& instanceId) {
    // The deque keeps earlier drivers in place when one is added, so references already handed out
    // stay valid. The size is read before the insertion, giving each driver a number of its own.
    TestDriver& driver = drivers_.emplace_back(0x00C0FFEE + static_cast<uint32_t>(drivers_.size()));
    switch (MachineEnv::current().settings().edition) {
        case Edition::Win95:
        case Edition::Win98:
        case Edition::WinME:
            installAdapter(adapterOf(usbId()));
            devices_->addRelay("QUKIV51.VXD", &driver);
            break;
        case Edition::NT4:
            installNt4Service(1);
            // The device name ends in the number of the service installed just above.
            devices_->addKernelDevice("\\Device\\QLKIV521", &driver);
            break;
        case Edition::Win2000:
        case Edition::WinXP:
            installAdapter(adapterOf(usbId(), instanceId));
            devices_->addNdisDevice(instanceId, &driver);
            break;
    }
    return driver;
}

void AccessMachine::spawnTool(std::function<void()> body) {
    // The body is moved into the task because it runs after this function has returned. The state
    // is made inside the task, so it lives just as long as the body runs.
    cpu_.spawn([body = std::move(body)] {
        ScopedAccessState own;
        body();
    });
}

void AccessMachine::runTool(const std::function<void()>& body) {
    spawnTool(body);
    // Also runs tools spawned earlier and not yet run.
    cpu_.run();
}

}  // namespace accesstest

/*
 * Finds the installed adapters in the registry and collects their names and identity values. Plug
 * and play editions are searched from USB device instance to driver key, the others by trying
 * numbered services. Both searches fill in the key paths first, because the helpers read through
 * them. Order in the result matters: the host configuration numbers plug and play adapters by
 * position.
 */
#include "machine/installed_adapters.h"

#include <utility>

#include "machine/device_ids.h"
#include "machine/registry_io.h"

namespace machine {

namespace {

// Needs driverKey set. Missing texts become empty strings, while the numbers are stored just as
// readNumber returns them, with no default put in here.
void readDriverKey(InstalledAdapter& a) {
    a.vendorDescription = readText(a.driverKey, "VendorDescription").value_or("");
    a.netCfgInstanceId = readText(a.driverKey, "NetCfgInstanceId").value_or("");
    a.driverVariant = readNumber(a.driverKey, "DriverVariant");
    a.driverMajor = readNumber(a.driverKey, "DriverMajor");
    a.driverMinor = readNumber(a.driverKey, "DriverMinor");
    a.configured = readNumber(a.driverKey, "Configured");
    a.loadVxD = readNumber(a.driverKey, "LoadVxD");
}

std::string adapterName(const InstalledAdapter& a) {
    // In order of preference; an empty value is passed over like a missing one. The installation
    // writes DeviceDesc but no FriendlyName, so a fresh adapter is named by DeviceDesc.
    const std::pair<const std::string*, const char*> places[] = {{&a.instanceKey, "FriendlyName"},
                                                                 {&a.instanceKey, "DeviceDesc"},
                                                                 {&a.driverKey, "DriverDesc"}};
    for (const auto& [key, value] : places)
        if (auto t = readText(*key, value); t && !t->empty()) return *t;
    return {};
}

void readPlugAndPlay(const EditionLayout& l, std::vector<InstalledAdapter>& found) {
    // Instances of the first product id come before those of the second, whatever order they were
    // installed in, and so get the lower numbers.
    for (uint16_t product : {kUsbProductIdRQ630, kUsbProductIdBrenlowRQ630}) {
        const std::string idKey = std::string(l.enumUsbRoot) + "\\" + usbDeviceId(product);
        for (const auto& instance : subkeyNames(idKey)) {
            InstalledAdapter a;
            a.instanceKey = idKey + "\\" + instance;
            const auto driver = readText(a.instanceKey, "Driver");
            // An instance not tied to a driver key is left out altogether and takes up no position
            // in the result.
            if (!driver || driver->empty()) continue;
            a.driverKey = std::string(l.classRoot) + "\\" + *driver;
            a.name = adapterName(a);
            readDriverKey(a);
            found.push_back(std::move(a));
        }
    }
}

void readNt4Services(std::vector<InstalledAdapter>& found) {
    // Tries every number instead of stopping at a gap: with services 1 and 3 present, both are
    // found.
    for (int n = 1; n <= kNt4MaxServices; ++n) {
        InstalledAdapter a;
        a.serviceKey = nt4AdapterService(n);
        a.driverKey = a.serviceKey + "\\Parameters";
        // Tests for presence, not content: an empty description still counts as an adapter.
        if (!readText(a.driverKey, "VendorDescription")) continue;
        a.name = readText(a.serviceKey, "DisplayName").value_or("");
        readDriverKey(a);
        found.push_back(std::move(a));
    }
}

}  // namespace

std::vector<InstalledAdapter> readInstalledAdapters(Edition edition) {
    std::vector<InstalledAdapter> found;
    const EditionLayout& l = layoutOf(edition);
    if (l.plugAndPlay)
        readPlugAndPlay(l, found);
    else
        readNt4Services(found);
    return found;
}

}  // namespace machine

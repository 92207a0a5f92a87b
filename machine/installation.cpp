/*
 * Builds in memory the registry entries of an installation; writing them is left to the caller.
 * installationEntries looks up the edition's layout and lets its flags choose: numbersAsText
 * selects the 9x forms, and plugAndPlay decides between a device instance and an adapter service.
 * The helpers append to one shared list, so the order of the calls is the writing order.
 */
#include "machine/installation.h"

#include <string>

#include "machine/device_ids.h"

namespace machine {

namespace {

void addUsbHost(RegEntryList& list) {
    // Only the 9x editions keep USB controllers below the Services class root.
    list.text(kUsbHostClassKey, "DriverDesc", "PCI to USB Universal Host Controller");
}

// Written once however many adapters there are, since they share the driver. The adapters refer to
// it by name.
void addDriverService(RegEntryList& list, const EditionLayout& l) {
    const std::string key = "System\\CurrentControlSet\\Services\\" + std::string(l.driverService);
    list.dword(key, "Type", 1);   // kernel driver
    list.dword(key, "Start", 3);  // on demand, when a device needs it
    list.dword(key, "ErrorControl", 1);
    list.expandText(key, "ImagePath", "System32\\DRIVERS\\" + std::string(l.driverModule));
    list.text(key, "DisplayName", kAdapterName);
    // Without plug and play nothing loads the driver on a device's arrival, so the service carries
    // a load-order group.
    if (!l.plugAndPlay) list.text(key, "Group", "NDIS");
}

void addInstance(RegEntryList& list, const EditionLayout& l, const AdapterKeys& k) {
    const std::string& key = k.instanceKey;
    list.text(key, "Class", "Net");
    // The 9x form has a single hardware id and no service name; its driver key names the loader
    // instead. The other form keeps the ids as a list and points to the driver's service.
    if (l.numbersAsText) {
        list.text(key, "HardwareID", usbHardwareId(kUsbProductIdRQ630));
    } else {
        list.text(key, "ClassGUID", kNetClassGuid);
        list.multiText(key, "HardwareID", {usbHardwareId(kUsbProductIdRQ630)});
        list.text(key, "Service", l.driverService);
    }
    list.text(key, "DeviceDesc", kAdapterName);
    list.text(key, "Mfg", kMakerName);
    // The link from device to driver key. readInstalledAdapters appends this value to the class
    // root and skips an instance that lacks it.
    list.text(key, "Driver", k.driverValue);
}

void addNt4AdapterService(RegEntryList& list, const AdapterKeys& k) {
    list.dword(k.serviceKey, "Type", 4);  // an adapter of the NDIS group
    list.dword(k.serviceKey, "Start", 3);
    list.dword(k.serviceKey, "ErrorControl", 1);
    list.text(k.serviceKey, "DisplayName", kAdapterName);
}

void addDriverKey(RegEntryList& list, Edition edition, const EditionLayout& l,
                  const AdapterKeys& k) {
    const std::string& key = k.driverKey;
    list.text(key, "DriverDesc", kAdapterName);
    // More than a label: for an edition without plug and play, the search for installed adapters
    // takes the presence of this value as proof of an adapter.
    list.text(key, "VendorDescription", kAdapterName);
    // Left out when there is no id, so the key does not carry an empty one.
    if (!k.netCfgInstanceId.empty()) list.text(key, "NetCfgInstanceId", k.netCfgInstanceId);
    list.dword(key, "DriverVariant", l.driverVariant);
    list.dword(key, "DriverMajor", kDriverMajor);
    list.dword(key, "DriverMinor", kDriverMinor);
    if (l.numbersAsText) {
        list.text(key, "DevLoader", "*ndis");
        list.text(key, "NTMPDriver", l.driverModule);
    }
    list.number(key, "Environment", kEnvironment);
    for (const auto& p : installedParameters(edition)) list.number(key, p.name, p.value);
}

}  // namespace

std::vector<ParameterValue> installedParameters(Edition edition) {
    const EditionLayout& l = layoutOf(edition);
    std::vector<ParameterValue> values;
    for (const auto& row : driver::driverParameterRows(l.build)) {
        // Rows that are not integers have no number to write, so they are skipped along with
        // APMode.
        if (!driver::isIntegerRow(row) || row.destination == driver::DriverParam::APMode) continue;
        // The table's default stands unless one of the next two lines replaces it. LoadVxD is
        // replaced either way: without a relay it is 0 even if the table says otherwise.
        uint32_t v = row.defaultValue;
        if (row.destination == driver::DriverParam::Configured) v = 1;
        if (row.destination == driver::DriverParam::LoadVxD) v = l.relay ? 1 : 0;
        values.push_back({row.name, v});
    }
    return values;
}

std::vector<RegEntry> installationEntries(Edition edition, int count) {
    const EditionLayout& l = layoutOf(edition);
    RegEntryList list(l.numbersAsText);
    if (l.numbersAsText) addUsbHost(list);
    // With a count of 0 there is no driver service and the loop below does not run, which leaves
    // the monitor's key and, on 9x, the USB host.
    if (count > 0 && win32::isNtFamily(edition)) addDriverService(list, l);
    list.text(kMonitorKey, kStartupFolderValue, l.startupFolder);
    // Counts from 1 because adapterKeys takes the adapter's number: a count of 2 writes adapters 1
    // and 2.
    for (int n = 1; n <= count; ++n) {
        const AdapterKeys k = adapterKeys(edition, n);
        if (l.plugAndPlay)
            addInstance(list, l, k);
        else
            addNt4AdapterService(list, k);
        addDriverKey(list, edition, l, k);
    }
    return list.take();
}

}  // namespace machine

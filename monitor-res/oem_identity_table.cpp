// The table GetpOemCis hands out: the Plug and Play identifiers of the
// supported adapters (the access library's own list), their display names,
// then the vendor and component names by id. Each row ends with a null
// entry; entry 10 points back at entry 0.
#include "adapter/shared/identifiers.h"
#include "platform/ui/resources.h"
#include "monitor-res/tables.h"

namespace smres {

const char* const OemIdentityTable[kOemIdentityEntries] = {
    // 0 to 4: DeviceIdList.
    DeviceIdList[0], DeviceIdList[1], DeviceIdList[2], DeviceIdList[3], nullptr,
    // 5 to 9: the adapters' names, in the same order.
    "norvex wireless PC card RQ480", "norvex wireless USB RQ630", "Brenlow RQ480 PC Card",
    "Brenlow RQ630 USB Adapter", nullptr,
    // 10: the start of the identifier list.
    reinterpret_cast<const char*>(&OemIdentityTable[0]),
    // 11 to 62: vendor names by vendor id.
    "Unbekannt", "norvex", "Brenlow", "Hersteller 3", "Hersteller 4", "Hersteller 5",
    "Hersteller 6", "Hersteller 7", "Hersteller 8", "Hersteller 9", "Hersteller 10",
    "Hersteller 11", "Hersteller 12", "Hersteller 13", "Hersteller 14", "Hersteller 15",
    "Hersteller 16", "Hersteller 17", "Hersteller 18", "Hersteller 19", "Hersteller 20",
    "Hersteller 21", "Hersteller 22", "Hersteller 23", "Hersteller 24", "Hersteller 25",
    "Hersteller 26", "Hersteller 27", "Hersteller 28", "Hersteller 29", "Hersteller 30",
    "Hersteller 31", "Hersteller 32", "Hersteller 33", "Hersteller 34", "Hersteller 35",
    "Hersteller 36", "Hersteller 37", "Hersteller 38", "Hersteller 39", "Hersteller 40",
    "Hersteller 41", "Hersteller 42", "Hersteller 43", "Hersteller 44", "Hersteller 45",
    "Hersteller 46", "Hersteller 47", "Hersteller 48", "Hersteller 49", "Hersteller 50",
    "Hersteller 51",
    // 63
    nullptr,
    // 64 to 159: component names by component id; an empty name stands for
    // the nearest earlier one.
    "Unbekannte Komponente", "", "", "", "", "", "", "", "", "",                        // 0-9
    win32::ansi<"Primärfirmware">, "", "", "", "", "", "", "", "", "",                               // 10-19
    "Konfigurationsbibliothek", "Utility", "", "", "", "", "", "", "", "",              // 20-29
    "Firmware der Station", "Firmware der Station", "", "", "", "", "", "", "", "",     // 30-39
    "Hardware-Schnittstelle", "", "", "", "", "", "", "", "", "",                       // 40-49
    "Treiber", "USB-Treiber", "", "", "", "", "", "", "", "",                           // 50-59
    "USB-Converter-Board", "", "", "", "", "", "", "", "", "",                          // 60-69
    "USB-Bootloader", "", "", "", "", "", "", "", "", "",                               // 70-79
    "Systemsteuerungs-Applet", "", "", "", "", "", "", "", "", "",                      // 80-89
    "Access Point-Firmware", "", "", "", "", "",                                        // 90-95
    // 160
    nullptr,
};

}  // namespace smres

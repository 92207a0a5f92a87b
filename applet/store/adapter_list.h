// The adapter list: one record per installed adapter, in the locator's
// order, at most 10, built at the start of an entry and freed at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "applet/profile_record.h"

namespace applet {

inline constexpr const char* kProductCode = "KIV";

uint32_t BuildAdapterList(std::string_view baseKey, std::string_view productCode);
int AddAdapterRecord(const std::string& driverKey, const std::string& description, int busType);
void FreeAdapterList();

AdapterRecord* FirstAdapter();
AdapterRecord* NextAdapter(const AdapterRecord* record);
AdapterRecord* CurrentAdapter();
void SetCurrentAdapter(AdapterRecord* record);

// The store's key of a record: its profile base key, else the default.
std::string storeKeyOf(const AdapterRecord& record);

}  // namespace applet

// The read cache: the last good answer of each of 23 records, which answers
// gets while the bridge has retired its bulk reads.
#pragma once

#include <cstdint>

#include "adapter/shared/ltv.h"
#include "driver/usb/device.h"

bool USBCacheable(uint16_t type);
// Keeps the answer of a cacheable record (entries are replaced in place when
// they have room, else made anew); an entry that cannot be allocated is
// not made. Passive or dispatch level.
void USBCacheStore(USBDevice* device, const LTV& record);
// The record of that type younger than the age limit: copied into the
// caller's LTV, cut to its room. Result 0, or 8 when the record was longer
// than the room; false when there is none.
bool USBCacheLookup(USBDevice* device, uint16_t type, LTV* caller, uint16_t* result);
void USBCacheFree(USBDevice* device);

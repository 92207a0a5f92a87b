// What a tool's put does to the driver's own copy of the configuration: the
// records whose value word is kept, the records kept whole, the records that
// go no further than the driver, and the records no tool may put.
#pragma once

#include <cstdint>

#include "adapter/shared/ltv.h"

struct QLAdapter;

// Replaces the kept value word, or the whole kept record, when the type is
// one the driver keeps. 0 when kept or not a kept type; 8 (and nothing
// changed) when the record does not fit the kept record's room.
uint16_t keepPut(QLAdapter& adapter, const LTV& record);

// False for the records the driver keeps for the next enable only: the key
// text, the firmware choice, the radio switch and the port type.
bool putReachesCard(uint16_t type);

// The control layer's own registrations and the firmware download records:
// they are the driver's to send, never a tool's.
bool putRefusedFromTools(uint16_t type);

// Helpers the control layer's files share; not for the rest of the driver.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "driver/cxf/cxf.h"

// A put straight to the adapter, past the presence and compatibility checks
// (the layer's own commands must reach an adapter it has not yet accepted).
uint16_t cxfAdapterPut(IFB& ifb, uint16_t type, std::span<const uint16_t> words);

// ChipCommand {subCode, p1, p2, p3}; the busy count is raised around it.
uint16_t cxfChipCommand(IFB& ifb, uint16_t subCode, uint16_t p1 = 0, uint16_t p2 = 0,
                        uint16_t p3 = 0);

// Get 0x0820: the oldest ring record under its own type, cut to the caller's
// length, or {1, 0x0820} when the ring is empty.
void cxfRingTake(IFB& ifb, LTV& record);

// Copies up to the caller's length of a whole record given as words
// (length word first): 0, or 8 when the record is longer than the room.
uint16_t cxfAnswerFrom(std::span<const uint16_t> wholeRecord, LTV& record);

// The object identifiers the core lists as supported: its own 42, and the
// 27 of the 802.11 requests when "NDT" is 1. The upper edge appends its own.
#pragma once

#include <span>

#include "platform/kernel/ndis.h"

std::span<const kern::NDIS_OID> QLSupportedOids(bool withNdt);

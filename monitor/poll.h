// The status poll: everything the monitor shows of the adapter and its
// link, read once per call inside an open session and condensed into the
// card state.
#pragma once

#include <string>

#include "monitor/card_status.h"

namespace monitor {

class Monitor;

// Non-zero when the poll ran through, 0 when it stopped at a state.
int PollCardStatus(Monitor& m);
// 1 compatible, 2 no matching variant or wrong roles, 3 the supplier is
// newer than the actor accepts, 4 older.
int CheckCompatibility(const SupplierRange& supplier, const ActorRange& actor);
// nameA and nameB are string ids of the parts' names.
void ReportIncompatibility(Monitor& m, int result, unsigned nameA, unsigned nameB);
uint32_t ReadConfigSnapshot(Monitor& m);
// 1, or 0 when the get failed; text empty for an empty or unprintable reply.
int ReadStringRecord(Monitor& m, uint16_t rid, std::string& text);

}  // namespace monitor

// The monitor's state at start, and its own identity and accepted ranges.
#include <initializer_list>

#include "monitor/monitor.h"
#include "monitor/texts.h"

namespace monitor {

// The null entry ends the table; deviceIds() counts up to it.
const char* const kDummyIdentityTable[3] = {text::DummyCard1, text::DummyCard2, nullptr};

namespace {

constexpr uint16_t kOwnComponent = 69;
constexpr uint16_t kRoleActor = 1;

struct Triple {
    uint16_t variant, bottom, top;
};

ActorRange actorRange(uint16_t id, std::initializer_list<Triple> triples) {
    ActorRange r{};
    // The first word counts the words after it: three header words and three per triple. Four
    // triples give 15, filling words 0 to 15.
    r[0] = static_cast<uint16_t>(3 + 3 * triples.size());
    r[2] = kRoleActor;
    r[3] = id;
    size_t at = 4;
    for (const Triple& t : triples) {
        r[at++] = t.variant;
        r[at++] = t.bottom;
        r[at++] = t.top;
    }
    return r;
}

}  // namespace

DeviceIds Monitor::deviceIds() const {
    // An OEM table replaces the built-in one entirely and must end in null too. The built-in table
    // gives n = 2.
    const char* const* table = oemIdentityTable ? oemIdentityTable : kDummyIdentityTable;
    size_t n = 0;
    while (table[n]) ++n;
    return DeviceIds(table, n);
}

void ResetMonitorState(Monitor& m) {
    m.flags = StartFlags{};
    AccessPointState& ap = m.stations.accessPoint();
    ap.answers = ap.nameReceived = ap.isModem = ap.stationChanged = false;
    m.session = Session{};
    m.card = CardStatus{};
    // Set after the card status is replaced, since the assignment above would wipe it.
    m.card.statusSeen = true;
    m.own.identity = {5, 0, kOwnComponent, 1, 2, 90};
    m.own.driver = actorRange(5, {{41, 7, 7}, {48, 7, 7}, {52, 7, 7}, {51, 7, 7}});
    m.own.primary = actorRange(3, {{2, 1, 1}});
    m.own.station = actorRange(4, {{1, 8, 8}});
    m.own.applet = actorRange(0, {{1, 1, 1}});
    // Runs last and needs the areas attached to the monitor already.
    m.stations.ResetMonitorStateTail();
}

}  // namespace monitor

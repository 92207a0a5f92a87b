// Whether two parts work together, and the text that says why not.
#include <algorithm>
#include <cstdio>

#include "monitor/display.h"
#include "monitor/monitor.h"
#include "monitor/poll.h"
#include "monitor/resources.h"
#include "monitor/texts.h"

namespace monitor {

namespace {

constexpr uint16_t kRoleSupplier = 0;
constexpr uint16_t kRoleActor = 1;
// What a 128-byte actor range can hold.
constexpr int kMaxTriples = (read_size::ActRange / 2 - 4) / 3;

// Maps a component's name text to the identity record held in m; the pointer refers into m itself,
// and an id without a record gives null.
const IdentityRecord* identityOf(const Monitor& m, unsigned nameId) {
    const CardStatus& c = m.card;
    switch (nameId) {
        case 2500:
            return &c.staIdentity;
        case 2501:
            return &m.own.identity;
        case 2502:
            return &c.drvIdentity;
        case 2503:
            return &c.nicIdentity;
        case 2505:
            return &c.priIdentity;
        case 2515:
            return &c.usbBoardIdentity;
        case 2530:
            return &c.usbLoaderIdentity;
        default:
            return nullptr;
    }
}

// The capacity counts a terminating zero, so at most capacity - 1 characters stay. The cut applies
// to the whole text, not just the part added.
void appendCut(std::string& to, const std::string& text, size_t capacity) {
    to += text;
    if (to.size() > capacity - 1) to.resize(capacity - 1);
}

}  // namespace

// Returns 1 when the ranges overlap, 2 when the records or variants do not match, 3 when the
// actor's top lies below the supplier's bottom, and 4 when the actor's bottom lies above the
// supplier's top. Bounds are inclusive: supplier 2 to 4 and actor 4 to 6 give 1.
int CheckCompatibility(const SupplierRange& supplier, const ActorRange& actor) {
    if (supplier[2] != kRoleSupplier || actor[2] != kRoleActor) return 2;
    if (actor[0] < 2) return 2;
    // The length word may claim more than the record read holds.
    const int triples = std::min((2 * actor[0] - 3) / 6, kMaxTriples);
    const uint16_t variant = supplier[4], bottom = supplier[5], top = supplier[6];
    // The first triple with the supplier's variant decides; later ones are not looked at. A length
    // word of 6 gives (12 - 3) / 6 = 1 triple, 9 gives 2.
    for (int i = 0; i < triples; ++i) {
        const size_t at = 4 + 3 * static_cast<size_t>(i);
        if (actor[at] != variant) continue;
        if (actor[at + 1] > top) return 4;
        if (actor[at + 2] < bottom) return 3;
        return 1;
    }
    return 2;
}

// Replaces detailText but appends to longText, so several reports add up there. The wording for
// results 3 and 4 fits CheckCompatibility when nameA is the supplier and nameB the actor.
void ReportIncompatibility(Monitor& m, int result, unsigned nameA, unsigned nameB) {
    CardStatus& c = m.card;
    const std::string a = LoadText(m, nameA), b = LoadText(m, nameB);
    c.detailText.clear();
    appendCut(c.detailText, a + text::TipSeparator + b + LoadText(m, sid::NotCompatible),
              kDetailTextBytes);

    std::string reason;
    switch (result) {
        case 0:
            reason = LoadText(m, sid::OldHardwareRelease);
            break;
        case 2:
            reason = LoadText(m, sid::NoMatchingVariant);
            break;
        case 3:
            reason = a + LoadText(m, sid::NewerThan) + b;
            break;
        case 4:
            reason = b + LoadText(m, sid::NewerThan) + a;
            break;
        default:
            break;
    }
    if (!reason.empty()) reason = text::LineBreak + reason;
    appendCut(c.detailText, reason, kDetailTextBytes);

    std::string versions = text::LineBreak;
    for (unsigned name : {nameA, nameB}) {
        versions += text::LineBreak;
        const IdentityRecord* id = identityOf(m, name);
        // Without a usable identity the component still gets its line break, but no version text.
        if (!id || (*id)[0] < 2) continue;
        char line[128];
        std::snprintf(line, sizeof line, text::VersionLine, LoadText(m, sid::VariantWord).c_str(),
                      (*id)[3], LoadText(m, sid::VersionWord).c_str(), (*id)[4], (*id)[5]);
        versions += ComponentName((*id)[2]) + line;
    }
    appendCut(c.longText, versions + reason, kLongTextBytes);
}

}  // namespace monitor

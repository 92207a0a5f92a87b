/*
 * Moves the name query for the current access point forward by one step per call, with lookupStep
 * holding the place between calls: 1 starts the query, 2 waits and sends on the cache's schedule,
 * 3 stores the answer, and other values do nothing in the switch. After the step, each call also
 * works on the modem search, if there is a modem, with the name the card status then holds.
 */
#include "monitor/stations/ap_name_lookup.h"

namespace monitor {

namespace {

constexpr unsigned kNameUnknown = 4009;

}  // namespace

void ApNameLookupStep(StationsHost& host, LinkTest& test, CApInfoCache& cache,
                      AccessPointState& ap) {
    CardStatus& c = host.card();
    ModemArea& modem = host.modem();
    switch (test.lookupStep) {
        case 1:
            cache.StartQuery(c.currentBssid);
            c.apName = cache.DisplayName();
            if (modem.HasModem()) modem.BeginNameSearch(c.apName);
            test.lookupStep = 2;
            host.RefreshStatusWindow();
            break;
        case 2:
            c.apName = cache.DisplayName();
            test.ReadMessageQueue();
            // The reader may have taken the answer already.
            if (test.lookupStep != 2) break;
            switch (cache.QueryTick(c.currentBssid)) {
                case CApInfoCache::Restarted:
                    // QueryTick has already begun the new query; going back to step 1 also renews
                    // the shown name and the modem search.
                    test.lookupStep = 1;
                    break;
                case CApInfoCache::Send:
                    test.setCurrentStation(0);
                    test.SendTestFrame();
                    break;
                case CApInfoCache::GiveUp:
                    ap.note = host.Text(kNameUnknown);
                    test.lookupStep = 0;
                    host.RefreshStatusWindow();
                    break;
                default:
                    break;
            }
            break;
        case 3:
            test.ReadMessageQueue();
            // Storing makes the answering access point's record current, so the name and both
            // flags read below come from it.
            cache.StoreName(test.answerMac, test.answerName, 1);
            c.apName = cache.DisplayName();
            ap.note.clear();
            ap.answers = cache.AnswerValue() != 0;
            ap.nameReceived = cache.NameKnown() != 0;
            cache.CancelQuery();
            test.lookupStep = 0;
            host.RefreshStatusWindow();
            break;
        default:
            break;
    }
    if (!c.apName.empty()) ap.nameKnown = true;
    if (modem.HasModem()) {
        if (!modem.IsNameFound(c.apName)) modem.SearchStep(c.apName, ap.nameKnown);
        ap.isModem = modem.FindModemKind(c.apName) == 1;
    }
}

}  // namespace monitor

#include "monitor/stations/ap_name_lookup.h"

#include "monitor/resources.h"

namespace monitor {

namespace {

constexpr unsigned kNameUnknown = 4009;

void refreshStatusWindow(Monitor& m) {
    if (!m.windows.StatusWindowOpen()) return;
    m.windows.RefreshStatusText();
    m.windows.RefreshMenus();
}

}  // namespace

void ApNameLookupStep(Monitor& m, LinkTest& test, CApInfoCache& cache) {
    CardStatus& c = m.card;
    switch (test.lookupStep) {
        case 1:
            cache.StartQuery(c.currentBssid);
            c.apName = cache.DisplayName();
            if (m.modem.HasModem()) m.modem.BeginNameSearch(c.apName);
            test.lookupStep = 2;
            refreshStatusWindow(m);
            break;
        case 2:
            c.apName = cache.DisplayName();
            test.ReadMessageQueue();
            // The reader may have taken the answer already.
            if (test.lookupStep != 2) break;
            switch (cache.QueryTick(c.currentBssid)) {
                case CApInfoCache::Restarted:
                    test.lookupStep = 1;
                    break;
                case CApInfoCache::Send:
                    test.setCurrentStation(0);
                    test.SendTestFrame();
                    break;
                case CApInfoCache::GiveUp:
                    m.stations.accessPoint().note = LoadText(m, kNameUnknown);
                    test.lookupStep = 0;
                    refreshStatusWindow(m);
                    break;
                default:
                    break;
            }
            break;
        case 3:
            test.ReadMessageQueue();
            cache.StoreName(test.answerMac, test.answerName, 1);
            c.apName = cache.DisplayName();
            m.stations.accessPoint().note.clear();
            m.stations.accessPoint().answers = cache.AnswerValue() != 0;
            m.stations.accessPoint().nameReceived = cache.NameKnown() != 0;
            cache.CancelQuery();
            test.lookupStep = 0;
            refreshStatusWindow(m);
            break;
        default:
            break;
    }
    if (!c.apName.empty()) m.stations.accessPoint().nameKnown = true;
    if (m.modem.HasModem()) {
        if (!m.modem.IsNameFound(c.apName))
            m.modem.SearchStep(c.apName, m.stations.accessPoint().nameKnown);
        m.stations.accessPoint().isModem = m.modem.FindModemKind(c.apName) == 1;
    }
}

}  // namespace monitor

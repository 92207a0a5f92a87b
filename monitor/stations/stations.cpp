#include "monitor/stations/stations.h"

#include "monitor/resources.h"
#include "monitor/stations/ap_name_lookup.h"
#include "monitor/texts.h"
#include "platform/win32/time.h"

namespace monitor {

Stations::Stations(Monitor& m) : m_(m), linkTest_(m, names_) {
    scanTable_.setNameSource(
        [this](const Mac& mac) { return names_.Lookup(mac, LoadText(m_, sid::Unknown)); });
}

void Stations::InitStations() {
    linkTest_.InitStations();
}

void Stations::ForgetAccessPointName() {
    linkTest_.ForgetAccessPointName();
}

void Stations::ResetLinkTest() {
    linkTest_.ResetLinkTest();
}

void Stations::SetStationSlot0Address(const Mac& mac) {
    linkTest_.station(0).mac = mac;
}

void Stations::ResetStationIndex() {
    linkTest_.setCurrentStation(0);
}

void Stations::ApNameLookupStep() {
    monitor::ApNameLookupStep(m_, linkTest_, cache_);
}

void Stations::ResetMonitorStateTail() {
    linkTest_.setLostLimit(LinkTest::kDefaultLostLimit);
    linkTest_.lookupStep = 0;
    names_.setFolder(m_.programFolder);
    cache_.setFolder(m_.programFolder);
    names_.LoadNames();
}

void Stations::SaveNames() {
    names_.SaveNames();
}

void Stations::SaveCache() {
    cache_.SaveCache();
}

void Stations::OnScanResults(std::span<const uint16_t> record, size_t dataBytes) {
    if (scanTable_.OnScanResults(record, dataBytes)) linkTest_.setTestStart(win32::crtTime());
}

}  // namespace monitor

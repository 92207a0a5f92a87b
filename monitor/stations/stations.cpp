/*
 * Joins the name table, scan table, link test and cache to the host, and passes the program's
 * calls on to them. ResetMonitorStateTail has to run before names are looked up or saved, since it
 * sets the folders and loads the names.
 */
#include "monitor/stations/stations.h"

#include "monitor/stations/ap_name_lookup.h"
#include "monitor/texts.h"

namespace monitor {

Stations::Stations(std::unique_ptr<StationsHost> host) : host_(std::move(host)) {
    // The function holds this, so the object must stay at its address. Names are looked up at each
    // call and so include those loaded later.
    scanTable_.setNameSource(
        [this](const Mac& mac) { return names_.Lookup(mac, host_->Text(sid::Unknown)); });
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
    // The qualifier is needed: the member's own name hides the free function.
    monitor::ApNameLookupStep(*host_, linkTest_, cache_, accessPoint_);
}

void Stations::ResetMonitorStateTail() {
    linkTest_.setLostLimit(LinkTest::kDefaultLostLimit);
    linkTest_.lookupStep = 0;
    // The folder must be set before LoadNames below, which reads from it.
    names_.setFolder(host_->programFolder());
    cache_.setFolder(host_->programFolder());
    names_.LoadNames();
}

void Stations::SaveNames() {
    names_.SaveNames();
}

void Stations::SaveCache() {
    cache_.SaveCache();
}

}  // namespace monitor

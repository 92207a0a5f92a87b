#include "monitor/monitor_parts.h"

#include "monitor/ap_name_lookup.h"

namespace monitor {

MonitorParts::MonitorParts() = default;
MonitorParts::~MonitorParts() = default;

void MonitorParts::Attach(Monitor& m) {
    m_ = &m;
    linkTest_ = std::make_unique<LinkTest>(m, names_);
}

void MonitorParts::InitStations() {
    linkTest_->InitStations();
}

void MonitorParts::ForgetAccessPointName() {
    linkTest_->ForgetAccessPointName();
}

void MonitorParts::SetStationSlot0Address(const Mac& mac) {
    linkTest_->station(0).mac = mac;
}

void MonitorParts::ResetStationIndex() {
    linkTest_->setCurrentStation(0);
}

void MonitorParts::ApNameLookupStep() {
    monitor::ApNameLookupStep(*m_, *linkTest_, cache_);
}

void MonitorParts::ResetMonitorStateTail() {
    linkTest_->setLostLimit(LinkTest::kDefaultLostLimit);
    linkTest_->lookupStep = 0;
    names_.setFolder(m_->programFolder);
    cache_.setFolder(m_->programFolder);
    names_.LoadNames();
}

void MonitorParts::SaveNames() {
    names_.SaveNames();
}

void MonitorParts::SaveCache() {
    cache_.SaveCache();
}

}  // namespace monitor

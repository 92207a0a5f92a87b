/*
 * Files each reported access point under its network's name, appending a group or member when a
 * linear search finds none.
 */
#include "adapter/lib/network_groups.h"

#include <algorithm>

NetworkGroups::Place NetworkGroups::add(std::string_view name, const Bssid& bssid) {
    Place place;
    const auto named = std::find_if(groups_.begin(), groups_.end(),
                                    [&](const Group& g) { return g.name == name; });
    place.group = static_cast<size_t>(named - groups_.begin());
    if (named == groups_.end()) {
        groups_.push_back({std::string(name), {}});
        place.newGroup = true;
    }
    std::vector<Bssid>& members = groups_[place.group].members;
    // Under kNewMember the search is skipped and known is end, so a repeat is appended and member
    // is the old size, the index push_back fills.
    const auto known = repeats_ == RepeatedBssid::kSameMember
                           ? std::find(members.begin(), members.end(), bssid)
                           : members.end();
    place.member = static_cast<size_t>(known - members.begin());
    if (known == members.end()) {
        members.push_back(bssid);
        place.newMember = true;
    }
    return place;
}

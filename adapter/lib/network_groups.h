// The networks that scans report, grouped by name as the tools list them:
// one group per name, in the order the names first came, names compared
// byte for byte (the empty name of a hidden network is one name like any
// other); within a group its access points in the order they came.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/lib/scan_entry.h"

// What a report of an access point already in its group is.
enum class RepeatedBssid {
    kSameMember,  // the member it was (the applet's scan list keeps each once)
    kNewMember,   // a member of its own (the monitor's table holds each once already)
};

class NetworkGroups {
  public:
    explicit NetworkGroups(RepeatedBssid repeats) : repeats_(repeats) {}

    // Where a report went: its group and its member there, and whether
    // either is new.
    struct Place {
        size_t group = 0;
        size_t member = 0;
        bool newGroup = false;
        bool newMember = false;
    };
    Place add(std::string_view name, const Bssid& bssid);

    size_t size() const { return groups_.size(); }
    const std::string& name(size_t group) const { return groups_[group].name; }
    size_t memberCount(size_t group) const { return groups_[group].members.size(); }

  private:
    struct Group {
        std::string name;
        std::vector<Bssid> members;
    };
    RepeatedBssid repeats_;
    std::vector<Group> groups_;
};

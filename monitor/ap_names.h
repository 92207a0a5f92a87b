// The access points' names as the site monitor shows and edits them: those
// the access points reported and the user's. The stations area owns the
// table and keeps it in aplist.txt.
#pragma once

#include <string>

#include "monitor/card_status.h"

namespace monitor {

class ApNames {
  public:
    virtual ~ApNames() = default;
    // The name for this address, defaultText when none is known.
    virtual std::string Lookup(const Mac& mac, const std::string& defaultText) const = 0;
    // The user's name for this address; an empty name removes it.
    virtual void SetUserName(const Mac& mac, const std::string& name) = 0;
    virtual void SaveNames() = 0;
};

}  // namespace monitor

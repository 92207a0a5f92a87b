// The renewal after an activation, as the core and the editor reach it.
#pragma once

#include "applet/areas.h"

namespace applet {

// Renews the IP address of the adapter's interface; 1 when a renewal ran.
int RenewIpAddress(AdapterRecord* adapter);

class IpAddressRenewal final : public AddressRenewal {
  public:
    int renew(AdapterRecord* adapter) override { return RenewIpAddress(adapter); }
};

}  // namespace applet

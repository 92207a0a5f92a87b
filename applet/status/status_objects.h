// The status area's objects as the core hands them to the windows.
#pragma once

#include "applet/areas.h"

namespace applet {

class AdapterStatusObjects final : public StatusObjects {
  public:
    status::Ref<status::IOwnedDispatcher> newDispatcher() override;
    status::Ref<status::IStatusProvider> newPollTimer() override;
    status::Ref<status::IStatusProvider> newAdapterStatusProvider() override;
    status::Ref<status::IStatusProvider> newConnectionProvider() override;
    status::Ref<status::IStatusProvider> newScanProvider() override;
    void restoreDesiredName(status::IAdapterDevice& device, std::string_view ssid) override;
};

}  // namespace applet

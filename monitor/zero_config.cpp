// The XP wireless configuration service, through the service control
// manager.
#include "monitor/xp_parts.h"

namespace monitor {

namespace {

constexpr const char* kDatabase = "ServicesActive";
constexpr const char* kService = "WZCSVC";
constexpr int kRunning = 4;

// Until this machine has a service control manager: no service, as on the
// systems before XP.
class NoServices : public ServiceControl {
  public:
    int run(const char*, const char*, int) override { return 0; }
};

}  // namespace

std::unique_ptr<ServiceControl> makeServiceControl() {
    return std::make_unique<NoServices>();
}

int ZeroConfigService(ServiceControl& scm, int op) {
    if (op < 1 || op > 3) return 0;
    return scm.run(kDatabase, kService, op);
}

bool ZeroConfigRunning(ServiceControl& scm) {
    return ZeroConfigService(scm, 1) == kRunning;
}

}  // namespace monitor

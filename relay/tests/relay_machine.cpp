#include "relay/tests/relay_machine.h"

#include <cstdlib>

#include "platform/win32/devices.h"

namespace relaytest {

std::filesystem::path moduleFolder() {
    if (const char* dir = std::getenv("TARNET_BIN_DIR"); dir && *dir) return dir;
    return RELAY_TEST_BIN_DIR;
}

RelayMachine::RelayMachine(win32::Edition edition, std::filesystem::path systemFolder)
    : kernel(sched, {edition, 1, {}}),
      vxd(std::move(systemFolder)),
      devices(kernel, nullptr, &vxd),
      tools(std::make_shared<machine::LocalDevices>(devices)) {
    sched.setFaultHandler([this](const std::string& f) { faults.push_back(f); });
    win32::setDeviceNamespace(tools);
}

RelayMachine::~RelayMachine() {
    tools->detach();
    win32::setDeviceNamespace(nullptr);
}

void RelayMachine::runTogether(std::vector<Timed> tasks) {
    int running = int(tasks.size());
    for (auto& t : tasks)
        sched.spawn([&running, at = t.at, body = std::move(t.body)] {
            sched::Scheduler::sleep(at);
            body();
            --running;
        });
    sched.runUntil([&] { return running == 0; });
}

}  // namespace relaytest

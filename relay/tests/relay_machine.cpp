#include "relay/tests/relay_machine.h"

#include <cstdlib>

#include "platform/win32/devices.h"
#include "platform/win32/errors.h"

namespace relaytest {

namespace {

// The tools' devices are the machine's, as its host would serve them.
class MachineDevice : public win32::DeviceObject {
  public:
    MachineDevice(machine::DeviceControl& devices, uint32_t handle) : devices_(devices), handle_(handle) {}
    win32::LONG ioControl(win32::DWORD code, std::span<const win32::BYTE> in, std::span<win32::BYTE> out,
                          win32::DWORD& bytesReturned) override {
        const machine::IoResult r = devices_.ioctl(handle_, code, in, out);
        bytesReturned = r.bytesReturned;
        return r.ok ? 0 : win32::LONG(r.error);
    }
    void close() override { devices_.close(handle_); }

  private:
    machine::DeviceControl& devices_;
    uint32_t handle_;
};

class MachineDevices : public win32::DeviceNamespace {
  public:
    explicit MachineDevices(machine::DeviceControl& devices) : devices_(devices) {}
    Opened open(const std::string& name, win32::DWORD, win32::DWORD) override {
        uint32_t handle = 0;
        const machine::IoResult r = devices_.open("\\\\.\\" + name, &handle);
        if (!r.ok) return {win32::LONG(r.error), nullptr};
        return {0, std::make_unique<MachineDevice>(devices_, handle)};
    }
    win32::LONG defineDosDevice(win32::DWORD, const std::string&, const std::optional<std::string>&) override {
        return win32::ERROR_NOT_SUPPORTED;
    }
    win32::LONG queryDosDevice(const std::optional<std::string>&, std::vector<std::string>&) override {
        return win32::ERROR_FILE_NOT_FOUND;
    }

  private:
    machine::DeviceControl& devices_;
};

}  // namespace

std::filesystem::path moduleFolder() {
    if (const char* dir = std::getenv("TARNET_BIN_DIR"); dir && *dir) return dir;
    return RELAY_TEST_BIN_DIR;
}

RelayMachine::RelayMachine(win32::Edition edition, std::filesystem::path systemFolder)
    : kernel(sched, {edition, 1, {}}), vxd(std::move(systemFolder)), devices(kernel, nullptr, &vxd) {
    sched.setFaultHandler([this](const std::string& f) { faults.push_back(f); });
    win32::setDeviceNamespace(std::make_shared<MachineDevices>(devices));
}

RelayMachine::~RelayMachine() { win32::setDeviceNamespace(nullptr); }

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

/*
 * Carries out each driver call as a task on the simulated scheduler, so that a call may wait while
 * other tasks go on. Creation, requests and teardown hold the test until their task ends, whereas
 * a started get is left pending and reports through a shared record. Faults collect during the run
 * and become test failures only at destruction, after the device has been torn down.
 */
#include "driver/tests/usb_fixture.h"

#include "platform/tests/temp_folder.h"

namespace usbtest {

namespace {
std::filesystem::path freshDir() {
    auto dir = win32::testing::makeTempFolder("tarnet-usb");
    std::filesystem::create_directories(dir / "C");
    return dir;
}
}  // namespace

Machine::Machine(win32::Edition edition, int cpus)
    : dir(freshDir()), kernel(sched, {edition, cpus, dir / "C"}), port(bus.addPort()) {
    sched.setFaultHandler([this](const std::string& f) { faults.push_back(f); });
}

Machine::~Machine() {
    destroy();
    for (const auto& f : faults) ADD_FAILURE() << "kernel fault: " << f;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void Machine::run(const std::function<void()>& body) {
    sched.runTask(body);
}

USBDevice* Machine::create(uint32_t options, uint16_t retire, uint16_t cacheSeconds) {
    run([&] {
        device =
            USBCreateDevice(&upper, nullptr, port.deviceObject(), 0, options, retire, cacheSeconds);
    });
    return device;
}

void Machine::destroy() {
    if (!device) return;
    USBDevice* d = device;
    // Cleared before the teardown task runs, so the destructor's own call returns at once when a
    // test has already destroyed the device.
    device = nullptr;
    run([d] { USBDestroyDevice(d); });
}

uint16_t Machine::request(uint16_t type, std::vector<uint16_t> data, LTV* answer) {
    uint16_t result = 0xFFFF;
    run([&] { result = USBRequest(device, type, data, answer); });
    return result;
}

uint16_t Machine::get(uint16_t type, LTV* answer, size_t room) {
    answer->type = type;
    answer->available = true;
    // One word of the room is not for data: a room of 4 leaves three words, and a room of 0 would
    // wrap around.
    answer->words.assign(room - 1, 0);
    return request(type, {}, answer);
}

// Counts vendor requests only, in either direction: the mask keeps the two type bits of
// bmRequestType, and 0x40 there means vendor.
size_t Machine::controlsWith(uint8_t request) const {
    size_t n = 0;
    for (const auto& c : port.controls())
        n += (c.setup.bmRequestType & 0x60) == 0x40 && c.setup.bRequest == request;
    return n;
}

std::vector<uint16_t> Machine::features() const {
    std::vector<uint16_t> out;
    for (const auto& c : port.controls())
        if (c.setup.bmRequestType == 0x01 && c.setup.bRequest == kern::usb::kSetFeature)
            out.push_back(c.setup.wValue);
    return out;
}

std::shared_ptr<Machine::PendingGet> Machine::startGet(uint16_t type, size_t room) {
    auto pending = std::make_shared<PendingGet>();
    pending->answer = LTV{type, std::vector<uint16_t>(room - 1, 0)};
    // The task holds its own reference to the record, so the answer stays valid even if the test
    // lets go of it first.
    sched.spawn([this, type, pending] {
        pending->result = USBRequest(device, type, {}, &pending->answer);
        pending->ended = sched.now();
    });
    runFor(sched::ms(1));
    return pending;
}

}  // namespace usbtest

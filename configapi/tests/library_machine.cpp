/*
 * Loads the built library onto a simulated machine of the chosen edition and lets tests call its
 * exports by name. Construction loads the module and resets its state; plugDriver then makes the
 * test driver reachable, and run executes calls as tasks on the simulated CPU. A missing module or
 * export ends the whole process, since no later call could work.
 */
#include "configapi/tests/library_machine.h"

#include <cstdlib>

#include "platform/win32/devices.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"

namespace configapitest {

namespace {
using Reset = void();
using TextGet = uint32_t(char*, uint32_t*);

bool win9x() {
    const auto e = win32::MachineEnv::current().settings().edition;
    return e == win32::Edition::Win95 || e == win32::Edition::Win98 || e == win32::Edition::WinME;
}
}  // namespace

LibraryMachine::LibraryMachine(win32::Edition edition, const char* module) : StoreMachine(edition) {
#ifdef TARNET_TEST_BIN_DIR
    ::setenv("TARNET_BIN_DIR", TARNET_TEST_BIN_DIR, 0);
#endif
    const std::string path = win32::systemFolder(edition) + "\\" + module;
    module_ = win32::LoadLibrary(path.c_str());
    if (!module_) {
        // ADD_FAILURE only records the failure and returns, so abort is what stops the run from
        // going on with a null module.
        ADD_FAILURE() << "cannot load " << path << ": " << win32::lastModuleLoadError();
        std::abort();
    }
    fn<Reset>("QLTestResetState")();
}

LibraryMachine::~LibraryMachine() {
    // The reset is itself an export, so it has to run before the module is freed.
    fn<Reset>("QLTestResetState")();
    win32::FreeLibrary(module_);
    win32::setDeviceNamespace(nullptr);
}

void LibraryMachine::plugDriver() {
    devices_ = std::make_shared<fakedriver::Devices>();
    installAdapter();
    // The driver built for the edition: variant 1 for 98 and ME, 2 for the
    // NT family.
    driver_.identity[1] = win9x() ? 1 : 2;
    if (win9x())
        devices_->addRelay("QUKIV51.VXD", &driver_);
    else
        devices_->addNdisDevice(kInstanceId, &driver_);
    win32::setDeviceNamespace(devices_);
}

void* LibraryMachine::exportOf(const char* name) {
    void* p = reinterpret_cast<void*>(win32::GetProcAddress(module_, name));
    if (!p) {
        ADD_FAILURE() << "no export " << name;
        std::abort();
    }
    return p;
}

void LibraryMachine::run(const std::function<void()>& body) {
    cpu_.runTask(body);
}

std::string LibraryMachine::returnString() {
    char text[256] = {};
    // The size goes in as the room available in the buffer.
    uint32_t size = sizeof text;
    fn<TextGet>("QLReturnStringGet")(text, &size);
    return text;
}

std::string LibraryMachine::generalErrorString() {
    char text[256] = {};
    uint32_t size = sizeof text;
    fn<TextGet>("QLGeneralErrorStringGet")(text, &size);
    return text;
}

}  // namespace configapitest

/*
 * Creates a machine in a temporary folder, builds a host from it and points the process-wide hooks
 * (device namespace, network, link probe, programs) at that host. Construction does not boot:
 * start does, as a scheduler task, and stop and run work through tasks as well. Kernel faults
 * gather in faults_ from a handler set before the host exists. The destructor undoes the hooks
 * first and frees the host after them.
 */
#include "machine/host/test_machine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "machine/create_machine.h"
#include "machine/edition_layout.h"
#include "machine/host_commands.h"
#include "machine/programs/in_process_programs.h"
#include "machine/registry_io.h"
#include "platform/kernel/ndis_oids.h"
#include "platform/net/iphlpapi.h"
#include "platform/net/net_testing.h"
#include "platform/tests/temp_folder.h"
#include "platform/win32/ansi_case.h"
#include "platform/win32/devices.h"
#include "platform/win32/errors.h"
#include "platform/win32/process_log.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_testing.h"
#include "platform/win32/services.h"

namespace machine {

namespace fs = std::filesystem;

TestMachine::TestMachine(TestMachineOptions options) : options_(std::move(options)) {
    root_ = win32::testing::makeTempFolder("tarnet-test-machine");
    dir_ = root_ / "machine";
    sched_.setFaultHandler([this](const std::string& f) { faults_.push_back(f); });

    CreateOptions create;
    create.edition = options_.edition;
    create.adapters = options_.adapters;
    create.cpus = options_.cpus;
    create.admin = options_.admin;
    create.wired = options_.wired;
    create.winsock2 = options_.winsock2;
    create.without = options_.without;
    const CreateResult made = createMachine(dir_, create);
    if (!made.ok) {
        ADD_FAILURE() << "cannot make the test machine: " << made.error;
        // A constructor cannot return a failure, and without host_ the other methods would follow
        // a null pointer, so the process ends here once the reason is recorded.
        std::abort();
    }
    std::string error;
    // Takes no directory but reads the process's current machine, so it has to follow
    // createMachine.
    auto config = currentHostConfig({}, error);
    if (!config) {
        ADD_FAILURE() << "cannot read the test machine: " << error;
        std::abort();
    }
    if (options_.scenario) config->scenario = *options_.scenario;
    if (!options_.moduleFolder.empty()) config->moduleFolder = options_.moduleFolder;
    if (options_.driver) config->driver = options_.driver;
    // Placed after the driver option, so withoutDriver wins when both are given.
    if (options_.withoutDriver) config->driver.reset();
    // Ends with the shorter list. One entry for three adapters changes the first and leaves the
    // others their defaults; three entries for one adapter use only the first.
    for (size_t i = 0; i < options_.devices.size() && i < config->adapters.size(); ++i)
        config->adapters[i].device = options_.devices[i];
    host_ = std::make_unique<Host>(sched_, std::move(*config));
    host_->devices().setRequestLog(&requests_);
    devices_ = std::make_shared<LocalDevices>(host_->devices());
    win32::setDeviceNamespace(devices_);
    network_ = std::make_shared<net::InProcessNetwork>(sched_);
    net::setNetwork(network_);
    net::setLinkProbe([this](const net::Interface& i) { return linkOf(i); });
    registerMachinePrograms(options_.edition);
}

// Answers the link probe. A wired interface counts as up without a query. A wireless one is
// matched to a host adapter by driver key, ignoring case; no match, no NDIS adapter or one not
// started gives the default LinkState.
net::LinkState TestMachine::linkOf(const net::Interface& i) {
    if (!i.wireless) return {true, true};
    for (size_t n = 0; n < host_->adapterCount(); ++n) {
        if (!win32::equalsIgnoreCaseAnsi(host_->config().adapters[n].driverKey, i.driverKey))
            continue;
        kern::NdisAdapter* a = host_->ndisAdapter(n);
        if (!a || !a->started()) return {};
        // NDIS reports 0 for connected and 1 for disconnected. Starting from 1 means a request
        // that writes nothing is not mistaken for a link.
        kern::ULONG status = 1, done = 0, needed = 0;
        const bool ok = a->request(true, kern::OID_GEN_MEDIA_CONNECT_STATUS, &status, sizeof status,
                                   &done, &needed) == kern::NDIS_STATUS_SUCCESS;
        return {true, ok && status == 0};
    }
    return {};
}

namespace {
// Lets the edition constructor build its options inside a single delegating expression.
TestMachineOptions ofEdition(win32::Edition edition) {
    TestMachineOptions o;
    o.edition = edition;
    return o;
}
}  // namespace

TestMachine::TestMachine(win32::Edition edition) : TestMachine(ofEdition(edition)) {}

// The order of these steps matters. The host stops while its hooks are still in place, and the
// link probe, whose lambda reads host_, is removed before host_ is reset.
TestMachine::~TestMachine() {
    if (host_->started() && !stopped_) stop();
    // A real program a test started (Notepad for a report) ends with its machine.
    win32::endRunningPrograms();
    // Devices a test still holds share the link this clears, so they fail from now on instead of
    // calling into a freed host.
    devices_->detach();
    win32::setDeviceNamespace(nullptr);
    unregisterMachinePrograms(options_.edition);
    net::testing::resetSockets();
    net::setLinkProbe(nullptr);
    net::setNetwork(nullptr);
    win32::services::testing::clear();
    host_.reset();
    // After the reset, so that faults raised while the host is torn down also fail the test.
    for (const auto& f : faults_) ADD_FAILURE() << "kernel fault: " << f;
    win32::regtest::closeRegistry();
    std::error_code ec;
    // The error code form does not throw for a folder that cannot be removed, which matters in a
    // destructor.
    fs::remove_all(root_, ec);
}

// Adapter 1 is index 0. For adapter 0 the subtraction wraps to a huge index, which at() rejects
// with an exception.
const HostAdapter& TestMachine::installed(int adapter) const {
    return host_->config().adapters.at(size_t(adapter - 1));
}

void TestMachine::setDriverValue(int adapter, const std::string& name, uint32_t value) {
    // The list is told whether the edition keeps numbers as text, so callers pass a plain number
    // for any edition.
    RegEntryList list(layoutOf(options_.edition).numbersAsText);
    list.number(driverKey(adapter), name, value);
    EXPECT_FALSE(writeEntries(list.entries())) << "cannot write " << name;
}

void TestMachine::setDriverText(int adapter, const std::string& name, const std::string& text) {
    RegEntryList list(layoutOf(options_.edition).numbersAsText);
    list.text(driverKey(adapter), name, text);
    EXPECT_FALSE(writeEntries(list.entries())) << "cannot write " << name;
}

void TestMachine::deleteDriverValue(int adapter, const std::string& name) {
    win32::HKEY key = nullptr;
    // A key that cannot be opened ends the call without failing the test, and so does a value that
    // is already absent, since the result of the delete is not checked.
    if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, driverKey(adapter).c_str(), 0,
                            win32::KEY_ALL_ACCESS, &key) != win32::ERROR_SUCCESS)
        return;
    win32::RegDeleteValue(key, name.c_str());
    win32::RegCloseKey(key);
}

sim::rq630::Rq630& TestMachine::device(int adapter) {
    return host_->device(size_t(adapter - 1));
}

kern::NdisAdapter* TestMachine::ndisAdapter(int adapter) {
    return host_->ndisAdapter(size_t(adapter - 1));
}

HostReport TestMachine::start() {
    HostReport report;
    // The report is captured by reference, which works because runTask returns after the task has
    // ended. Automatic services start in the same task after the host, whatever its report says.
    sched_.runTask([&] {
        report = host_->start();
        win32::services::startAutomaticServices();
    });
    return report;
}

HostReport TestMachine::stop() {
    HostReport report;
    // Keeps the destructor from stopping the host a second time, even if this stop reports
    // failures.
    stopped_ = true;
    sched_.runTask([&] { report = host_->stop(); });
    return report;
}

void TestMachine::run(std::function<void()> body) {
    sched_.runTask(std::move(body), {"tool thread"});
}

std::vector<std::string> TestMachine::takeFaults() {
    return std::exchange(faults_, {});
}

}  // namespace machine

/*
 * Starts or stops one service of an existing machine and prints the state it is in afterwards. The
 * machine must be selected before its settings are changed, and the administrator setting must be
 * in place before the manager is opened with full access. Once opened, the manager and service
 * handles are closed on the later paths, and error codes are saved before those closing calls.
 */
#include <string>

#include "machine/machine_tool.h"
#include "machine/tool_support.h"
#include "platform/win32/error_text.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/services.h"

namespace machine {

// service NAME start|stop: the service control manager's calls, made as an
// administrator whoever the machine's user is.
int serviceCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
    // The size is tested first, so args[2] exists when it is compared.
    if (args.size() != 3 || (args[2] != "start" && args[2] != "stop"))
        return usageError(err, "service takes a service name and start or stop");
    if (!useExistingMachine(err)) return kExitFailed;
    auto& env = win32::MachineEnv::current();
    // Works on a copy, so the other settings go back as they were.
    win32::MachineSettings asAdmin = env.settings();
    asAdmin.admin = true;
    env.setSettings(asAdmin, false);
    const std::string& name = args[1];
    win32::SC_HANDLE manager =
        win32::OpenSCManager(nullptr, "ServicesActive", win32::SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return failure(err, "no service control manager on this edition: " +
                                win32::errorText(static_cast<win32::LONG>(win32::GetLastError())));
    win32::SC_HANDLE service = win32::OpenService(manager, name.c_str(), win32::SERVICE_ALL_ACCESS);
    if (!service) {
        // Closing the manager may replace the last error, so it is read first.
        const auto e = win32::GetLastError();
        win32::CloseServiceHandle(manager);
        return failure(
            err, "no service \"" + name + "\": " + win32::errorText(static_cast<win32::LONG>(e)));
    }
    win32::SERVICE_STATUS status{};
    const bool start = args[2] == "start";
    const bool ok = start
                        ? win32::StartService(service, 0, nullptr) != 0
                        : win32::ControlService(service, win32::SERVICE_CONTROL_STOP, &status) != 0;
    const auto e = win32::GetLastError();
    // StartService returns no status, so the state is asked for here, while the handle is still
    // open.
    win32::QueryServiceStatus(service, &status);
    win32::CloseServiceHandle(service);
    win32::CloseServiceHandle(manager);
    if (!ok)
        return failure(err, "cannot " + args[2] + " " + name + ": " +
                                win32::errorText(static_cast<win32::LONG>(e)));
    out << name << ": " << win32::services::stateName(status.dwCurrentState) << '\n';
    return kExitOk;
}

}  // namespace machine

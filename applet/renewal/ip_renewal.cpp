// The renewal after an activation: over IP Helper when the adapter's
// interface can be found, else (and on Windows ME also after it) by the
// system's IP configuration program, each behind the progress dialog.
#include "applet/renewal/ip_renewal.h"

#include <array>
#include <optional>
#include <string>

#include "adapter/lib/os_type.h"
#include "adapter/lib/profile_store.h"
#include "applet/applet_state.h"
#include "applet/renewal/renewal_dialog.h"
#include "platform/win32/find_files.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"
#include "platform/win32/version.h"

namespace applet {

namespace {

using namespace win32;

constexpr const char* kInstanceIdValue = "NetCfgInstanceId";
constexpr const char* kWirelessDescription = "wireless PC card RQ480";
constexpr const char* kWinsock2 = "WS2_32.DLL";
constexpr uint32_t kFoundRoom = 5;
constexpr size_t kPathChars = 260;

struct Tool {
    const char* program;
    const char* release;
    const char* renew;
};

bool isWindowsMe() {
    OSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionEx(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
           info.dwMajorVersion == 4 && info.dwMinorVersion >= 90;
}

// True when a renewal ran over IP Helper.
bool renewOverIpHelper(const AdapterRecord& adapter) {
    if (!iphelper::LoadIpHelper()) return false;
    std::array<iphelper::AdapterInfo, kFoundRoom> found{};
    uint32_t count = kFoundRoom;
    // An empty instance id would select every adapter, the wired ones too.
    const std::optional<std::string> id = readRegSz(textOf(adapter.driverKey), kInstanceIdValue);
    const int r =
        id && !id->empty()
            ? iphelper::FindWirelessInterfaces(id->c_str(), true, found.data(), &count)
            : iphelper::FindWirelessInterfaces(kWirelessDescription, false, found.data(), &count);
    bool ran = false;
    if (r == iphelper::kFound) {
        bool anyDhcp = false;
        for (uint32_t i = 0; i < count; ++i) anyDhcp = anyDhcp || iphelper::dhcpEnabled(found[i]);
        // One run covers every found interface: a second would take each
        // lease away again behind a second dialog.
        if (anyDhcp) {
            RunIpHelperRenew(found.data(), count, &adapter);
            ran = true;
        }
    }
    iphelper::UnloadIpHelper();
    return ran;
}

Tool toolFor(uint32_t osType) {
    if (osType == OS_WIN95) {
        if (HMODULE winsock = iphelper::LoadSystemLibrary(kWinsock2)) {
            FreeLibrary(winsock);
            return {"qlipcfg2.exe", "/release_all", "/renew_all"};
        }
        return {"qlipcfg.exe", "/release", "/renew"};
    }
    if (osType == OS_WIN98) return {"ipconfig.exe", "/release_all", "/renew_all"};
    return {"ipconfig.exe", "/release", "/renew"};
}

std::string folderOf(const char* path) {
    const std::string p = path;
    const size_t slash = p.find_last_of('\\');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// The program in the resource module's folder, the Windows folder or the
// system folder, in that order; empty when it is in none.
std::string findProgram(const char* program) {
    char buffer[kPathChars + 1] = {};
    std::string folders[3];
    if (GetModuleFileName(appletState().resourceInstance, buffer, kPathChars) > 0)
        folders[0] = folderOf(buffer);
    if (GetWindowsDirectory(buffer, sizeof buffer) > 0) folders[1] = buffer;
    if (GetSystemDirectory(buffer, sizeof buffer) > 0) folders[2] = buffer;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string path = folder + "\\" + program;
        if (path.size() > kPathChars) continue;
        WIN32_FIND_DATAA data{};
        const HANDLE search = FindFirstFile(path.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) continue;
        FindClose(search);
        return path;
    }
    return {};
}

}  // namespace

int RenewIpAddress(AdapterRecord* adapter) {
    const AdapterRecord* current = CurrentAdapter();
    if (!adapter || adapter->profile.TCPIPBehavior == 0 || !current || !current->present) return 0;
    if (renewOverIpHelper(*adapter) && !isWindowsMe()) return 1;

    const Tool tool = toolFor(GetOSType());
    const std::string path = findProgram(tool.program);
    if (path.empty()) return 0;
    RunToolRenew(path.c_str(), tool.release, tool.renew);
    return 1;
}

}  // namespace applet

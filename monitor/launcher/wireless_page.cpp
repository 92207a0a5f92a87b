// The XP wireless-properties page: the shell's network connections folder
// opened on the interface whose description names our adapter family.
#include <algorithm>
#include <array>
#include <cctype>

#include "adapter/lib/ip_helper.h"
#include "adapter/lib/os_type.h"
#include "monitor/launcher/shell_services.h"
#include "monitor/texts.h"
#include "platform/ui/messages.h"
#include "platform/ui/shell.h"

namespace monitor {

namespace {

// Text id of a comma-separated list of further family names, which candidates() splits.
constexpr unsigned kFamilyNamesText = 1519;
constexpr size_t kMaxFamilyNames = 4;
constexpr uint32_t kMaxInterfaces = 16;
constexpr const char* kVerb = "wzcproperties";
// The trailing backslash matters: only "::" and the interface name are added to this to form the
// path that is opened.
constexpr const char* kConnectionsFolder =
    "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\::{21EC2020-3AEA-1069-A2DD-08002B30309D}\\::{"
    "7007ACC7-3202-11D1-AAD2-00805FC1270E}\\";

// Product code -> the family name the adapters' descriptions carry.
struct Family {
    const char* code;
    const char* name;
};
// Codes and names must be lower case here, since the product code and the adapter descriptions are
// both lowered before they are compared.
constexpr Family kFamilies[] = {
    {"kiv", "norvex wireless"}, {"kih", "norvex wireless"}, {"brl", "brenlow"},
    {"tar", "tarnet"},          {"qlw", "qlink wireless"},  {"ovx", "orvex air"},
};

std::string lower(std::string s) {
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which would be undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

std::string familyOf(const LauncherHost& host) {
    const auto inUse = host.productCodeInUse();
    // The session's code wins, and the text is the fallback. A code missing from the table gives
    // an empty name, which candidates() drops.
    const std::string code = lower(inUse ? *inUse : host.Text(sid::ProductCode));
    for (const Family& f : kFamilies)
        if (code == f.code) return f.name;
    return {};
}

std::vector<std::string> candidates(const LauncherHost& host) {
    std::vector<std::string> names{familyOf(host)};
    const std::string list = host.Text(kFamilyNamesText);
    size_t from = 0;
    // With "ab,Cd" the comma at 2 gives "ab" and from becomes 3. No further comma is found, so the
    // size 5 stands in, giving "cd"; from is then 6, past the size, and the loop ends.
    for (size_t n = 0; n < kMaxFamilyNames && from <= list.size(); ++n) {
        const size_t comma = std::min(list.find(',', from), list.size());
        names.push_back(lower(list.substr(from, comma - from)));
        from = comma + 1;
    }
    // An empty name is contained in every description: it would pick any.
    std::erase_if(names, [](const std::string& s) { return s.empty(); });
    return names;
}

}  // namespace

// Returns 1 if the shell opened the page, otherwise 0. The first interface that matches a family
// name decides: if the shell refuses it, later ones are not tried.
int OpenWirelessProperties(const LauncherHost& host) {
    std::array<iphelper::AdapterInfo, kMaxInterfaces> found{};
    // Goes in as the room in the array and is read back as the number of interfaces found.
    uint32_t count = kMaxInterfaces;
    if (!iphelper::LoadIpHelper()) return 0;
    const int r = iphelper::FindWirelessInterfaces("", false, found.data(), &count);
    iphelper::UnloadIpHelper();
    if (r != iphelper::kFound || count == 0) return 0;
    const std::vector<std::string> names = candidates(host);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name(iphelper::adapterName(found[i]));
        if (name.empty()) break;
        const std::string description = lower(std::string(iphelper::adapterDescription(found[i])));
        const bool ours = std::any_of(names.begin(), names.end(), [&](const std::string& c) {
            return description.find(c) != std::string::npos;
        });
        if (!ours) continue;
        const std::string path = std::string(kConnectionsFolder) + "::" + name;
        const auto result = reinterpret_cast<intptr_t>(win32::ShellExecute(
            host.mainWindowHandle(), kVerb, path.c_str(), nullptr, nullptr, win32::SW_SHOWNORMAL));
        // ShellExecute signals success with a value above 32; lower values are error codes.
        return result > 32 ? 1 : 0;
    }
    return 0;
}

}  // namespace monitor

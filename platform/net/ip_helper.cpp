// IP Helper over the machine's interface table and leases (interfaces.h).
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>

#include "base/bytes.h"
#include "platform/net/iphlpapi.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/devices.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/handles.h"
#include "platform/win32/machine_env.h"
#include "platform/win32/program_image.h"

namespace net {

namespace {

using win32::ERROR_BUFFER_OVERFLOW;
using win32::ERROR_FILE_NOT_FOUND;
using win32::ERROR_INSUFFICIENT_BUFFER;
using win32::ERROR_INVALID_PARAMETER;
using win32::ERROR_NO_DATA;
using win32::ERROR_NOT_SUPPORTED;
using win32::ERROR_SEM_TIMEOUT;

constexpr sched::Nanos kNoMediumWait = sched::seconds(2);
constexpr DWORD kIoctlQueryStats = 0x00170002;
constexpr DWORD kOidMediaConnectStatus = 0x00010114;
constexpr DWORD kMediaConnected = 0;

// One per process, shared by the four calls and the testing functions; the mutex guards every
// field. The transparent std::less<> lets the script be searched by string_view.
struct State {
    std::mutex mutex;
    std::vector<testing::IpHelperCall> calls;
    std::map<std::string, std::deque<DWORD>, std::less<>> script;
    LinkProbe probe;
};

// Built at first use, so it is ready even when called during static initialization.
State& state() {
    static State s;
    return s;
}

void logLine(const std::string& line) {
    const auto path = win32::MachineEnv::current().path("network.log");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A log that cannot be opened or written is passed over, so logging never changes a call's
    // result.
    if (fd < 0) return;
    const std::string text = line + "\n";
    // Text and newline go out in one appending write, which keeps lines of several processes from
    // being mixed piece by piece.
    [[maybe_unused]] auto n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// Hands the result back so that a caller can record and return in one statement. The lock covers
// just the list, not the file write. Index 0 is left out of the line: a renewal on a dead medium
// may log "412 IpRenewAddress index 2 -> 121".
DWORD record(std::string_view call, DWORD index, DWORD result, const std::string& detail = {}) {
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.push_back({std::string(call), index, result});
    }
    std::string line = std::to_string(win32::machineProcessId()) + " " + std::string(call);
    if (index) line += " index " + std::to_string(index);
    if (!detail.empty()) line += " " + detail;
    logLine(line + " -> " + std::to_string(result));
    return result;
}

// Takes one result off the queue. Once the queue is empty the call does its real work again.
std::optional<DWORD> scripted(std::string_view call) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.script.find(call);
    if (it == s.script.end() || it->second.empty()) return std::nullopt;
    const DWORD r = it->second.front();
    it->second.pop_front();
    return r;
}

void fixedText(bytes::Writer& w, std::string_view text, size_t width) {
    const size_t n = std::min(text.size(), width - 1);
    w.text(text.substr(0, n));
    w.zeros(width - n);
}

void addrString(bytes::Writer& w, std::string_view address, std::string_view mask) {
    w.u32(0);  // Next: a single entry
    fixedText(w, address, 16);
    fixedText(w, mask, 16);
    w.u32(0);  // Context
}

std::string textOr(uint32_t address, bool present) {
    return present ? dotted(address) : "";
}

// The order and widths of these writes are the record's layout and must add up to
// kAdapterInfoSize, in step with the offsets in adapter_info. next is the byte offset of the
// following record, or 0 for the last.
void adapterInfo(bytes::Writer& w, const Interface& i, DWORD next) {
    const Lease& l = i.lease;
    w.u32(next);
    w.u32(i.index);
    fixedText(w, i.adapterName, kAdapterNameLength);
    fixedText(w, i.description, kDescriptionLength);
    w.u32(6);
    w.put(i.mac);
    // The address field is 8 bytes wide and the MAC fills 6; without the padding every later field
    // would sit 2 bytes early.
    w.zeros(2);
    w.u32(i.index);
    w.u32(MIB_IF_TYPE_ETHERNET);
    w.u32(l.dhcp ? 1 : 0);
    w.u32(0);  // CurrentIpAddress: none
    // A released lease reads 0.0.0.0, as ipconfig shows it.
    addrString(w, dotted(l.address), dotted(l.held() ? l.mask : 0));
    addrString(w, textOr(l.gateway, l.held()), "");
    // Depends on dhcp, not on held: a release keeps the server, so it is still listed while the
    // gateway is blank.
    addrString(w, textOr(l.server, l.dhcp), "");
    w.u32(0);  // HaveWins
    addrString(w, "", "");
    addrString(w, "", "");
    w.u32(l.dhcp ? l.obtained : 0);
    w.u32(l.dhcp ? l.expires : 0);
}

LinkState askHost(const Interface& i) {
    if (!i.wireless) return {true, true};
    // 95 and NT 4 have no driver for the adapter: it is never started there.
    const auto edition = win32::MachineEnv::current().settings().edition;
    if (edition == win32::Edition::Win95 || edition == win32::Edition::NT4) return {};
    const std::string path = "\\\\.\\" + i.adapterName;
    win32::HANDLE device =
        win32::CreateFile(path.c_str(), 0, 0, nullptr, win32::OPEN_EXISTING, 0, nullptr);
    // An empty LinkState means neither started nor connected, which leaseCall turns into
    // ERROR_FILE_NOT_FOUND.
    if (device == win32::INVALID_HANDLE_VALUE) return {};
    DWORD oid = kOidMediaConnectStatus, status = 0, returned = 0;
    // status starts at 0, the same value as kMediaConnected, so the returned size must be checked:
    // a short answer would otherwise read as connected.
    const bool ok = win32::DeviceIoControl(device, kIoctlQueryStats, &oid, sizeof oid, &status,
                                           sizeof status, &returned, nullptr) &&
                    returned == sizeof status;
    win32::CloseHandle(device);
    if (!ok) return {};
    return {true, status == kMediaConnected};
}

LinkState linkOf(const Interface& i) {
    LinkProbe probe;
    {
        auto& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // The probe is copied under the lock and called after it is released, so a slow probe
        // holds up no other call and one that calls into this module does not deadlock.
        probe = s.probe;
    }
    return probe ? probe(i) : askHost(i);
}

// The interface an index map names, by its index.
std::optional<Interface> mapped(const BYTE* indexMap) {
    if (!indexMap) return std::nullopt;
    // Only the leading index is read; the name in the map is not compared with the adapter's.
    bytes::Reader r({indexMap, kIndexMapSize});
    return interfaceByIndex(r.u32());
}

// On a scheduler the seconds come from its calendar, in nanoseconds, so lease times follow the
// machine's clock; elsewhere the host's clock is used.
uint32_t nowSeconds() {
    if (auto* s = sched::Scheduler::currentOrNull())
        return static_cast<uint32_t>(s->calendarNow() / 1'000'000'000);
    return static_cast<uint32_t>(std::time(nullptr));
}

// What release and renewal share: the script, the index, DHCP and a
// started adapter, then the call's own work.
template <class Work>
DWORD leaseCall(std::string_view call, const BYTE* indexMap, Work work) {
    // Looked up before the script so that a scripted result is still recorded with its index.
    const auto i = mapped(indexMap);
    const DWORD index = i ? i->index : 0;
    // The order of the checks decides which error wins. A scripted result comes before all of
    // them, even for an unknown index, and the DHCP check comes before the link is asked for.
    if (auto r = scripted(call)) return record(call, index, *r, "scripted");
    if (!i) return record(call, 0, ERROR_INVALID_PARAMETER);
    if (!i->lease.dhcp) return record(call, index, ERROR_NOT_SUPPORTED);
    const LinkState link = linkOf(*i);
    if (!link.started) return record(call, index, ERROR_FILE_NOT_FOUND);
    return record(call, index, work(*i, link));
}

// What both lists share: the script, the size and the room needed.
std::optional<DWORD> listCall(std::string_view call, ULONG* size, size_t needed, size_t count,
                              bool overflow, const BYTE* buffer) {
    // An empty return tells the caller to fill its buffer; any other value is already recorded and
    // is the call's answer.
    if (auto r = scripted(call)) return record(call, 0, *r, "scripted");
    if (!size) return record(call, 0, ERROR_INVALID_PARAMETER);
    if (count == 0) return record(call, 0, ERROR_NO_DATA);
    // A null buffer is a size query whatever *size holds.
    if (buffer && *size >= needed) return std::nullopt;
    // Kept for the log, since *size is overwritten next. Two adapters offered 640 bytes set *size
    // to 1280 and log "size 640 needs 1280".
    const ULONG offered = *size;
    *size = static_cast<ULONG>(needed);
    return record(call, 0, overflow ? ERROR_BUFFER_OVERFLOW : ERROR_INSUFFICIENT_BUFFER,
                  "size " + std::to_string(offered) + " needs " + std::to_string(needed));
}

}  // namespace

std::string tcpipDeviceName(std::string_view adapterName) {
    return "\\DEVICE\\TCPIP_" + std::string(adapterName);
}

DWORD GetAdaptersInfo(BYTE* buffer, ULONG* size) {
    constexpr std::string_view kCall = "GetAdaptersInfo";
    const auto all = readInterfaces();
    const size_t needed = all.size() * kAdapterInfoSize;
    if (auto r = listCall(kCall, size, needed, all.size(), true, buffer)) return *r;
    bytes::Writer w({buffer, needed});
    // With three adapters the Next offsets are 640, 1280 and 0.
    for (size_t k = 0; k < all.size(); ++k)
        adapterInfo(w, all[k],
                    k + 1 < all.size() ? static_cast<DWORD>((k + 1) * kAdapterInfoSize) : 0);
    return record(kCall, 0, 0, std::to_string(all.size()) + " adapters");
}

DWORD GetInterfaceInfo(BYTE* buffer, ULONG* size) {
    constexpr std::string_view kCall = "GetInterfaceInfo";
    const auto all = readInterfaces();
    // Two interfaces need 4 + 2 * 260 = 524 bytes.
    const size_t needed = kInterfaceInfoHeader + all.size() * kIndexMapSize;
    if (auto r = listCall(kCall, size, needed, all.size(), false, buffer)) return *r;
    bytes::Writer w({buffer, needed});
    w.u32(static_cast<uint32_t>(all.size()));
    for (const auto& i : all) {
        w.u32(i.index);
        const std::string name = tcpipDeviceName(i.adapterName);
        // Stops at 127 units so that a terminating zero always fits.
        const size_t units = std::min(name.size(), kIndexMapNameUnits - 1);
        // The cast keeps a byte of 0x80 or above from being sign-extended into the 16-bit unit.
        for (size_t c = 0; c < units; ++c) w.u16(static_cast<uint8_t>(name[c]));
        w.zeros(2 * (kIndexMapNameUnits - units));
    }
    return record(kCall, 0, 0, std::to_string(all.size()) + " interfaces");
}

DWORD IpReleaseAddress(const BYTE* indexMap) {
    return leaseCall("IpReleaseAddress", indexMap, [](const Interface& i, LinkState) -> DWORD {
        // Starts from the present lease, so the DHCP flag, server and times survive. The flag has
        // to, or a later renewal would be turned away by leaseCall.
        Lease l = i.lease;
        l.address = l.mask = l.gateway = 0;
        return static_cast<DWORD>(writeLease(i.adapterName, l));
    });
}

DWORD IpRenewAddress(const BYTE* indexMap) {
    return leaseCall("IpRenewAddress", indexMap, [](const Interface& i, LinkState link) -> DWORD {
        // The stored lease is left untouched. Outside a task there is nothing to put to sleep, so
        // the error comes at once.
        if (!link.connected) {
            // The DHCP client gives up when no server answers on a dead medium.
            if (sched::Scheduler::inTask()) sched::Scheduler::sleep(kNoMediumWait);
            return ERROR_SEM_TIMEOUT;
        }
        return static_cast<DWORD>(writeLease(i.adapterName, grantLease(i, nowSeconds())));
    });
}

// An empty probe brings back askHost.
void setLinkProbe(LinkProbe probe) {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.probe = std::move(probe);
}

namespace testing {

std::vector<IpHelperCall> ipHelperCalls() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

// Also drops scripted results not yet used; the link probe stays set.
void clearIpHelperCalls() {
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.script.clear();
}

bool scriptIpHelper(std::string_view call, std::vector<DWORD> results) {
    if (call != "GetAdaptersInfo" && call != "GetInterfaceInfo" && call != "IpReleaseAddress" &&
        call != "IpRenewAddress")
        return false;
    auto& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto& q = s.script[std::string(call)];
    // Appended to what is still waiting: scripting 5 and then 0 makes the next two calls return 5
    // and 0.
    q.insert(q.end(), results.begin(), results.end());
    return true;
}

}  // namespace testing
}  // namespace net

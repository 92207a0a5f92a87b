/*
 * Binds four functions of iphlpapi.dll at run time and uses them to list adapters, find an
 * adapter's interface index entry and release or renew its DHCP address. LoadIpHelper fills one
 * shared Binding and counts its users; before that the lookups give up at once. A caller takes a
 * record from FindWirelessInterfaces and passes it to ReleaseRenewInterface, which looks the index
 * entry up afresh before acting. Both listings go through callGrowing, and their answers are read
 * as raw bytes whose offsets and counts are checked against the buffer.
 */
#include "adapter/lib/ip_helper.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/words.h"
#include "platform/win32/folders.h"
#include "platform/win32/modules.h"

namespace iphelper {

namespace {

constexpr const char* kLibrary = "iphlpapi.dll";
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_BUFFER_OVERFLOW = 111;
constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t kAdaptersBufferStep = 3200;
constexpr uint32_t kInterfaceBufferFirst = 3904;
constexpr uint32_t kInterfaceBufferStep = 1300;
// A library that keeps asking for more is not followed for ever.
constexpr int kMaxGrowRounds = 8;
// The largest answer taken: far above any machine's adapters.
constexpr uint32_t kMaxBuffer = 1u << 20;
constexpr size_t kInterfaceHeader = 4;

// Shared by the whole process. loads counts the LoadIpHelper calls not yet matched by
// UnloadIpHelper; module stays null when the entries come from useEntries, so nothing is freed
// then.
struct Binding {
    int loads = 0;
    win32::HMODULE module = nullptr;
    GetAdaptersInfoProc getAdaptersInfo = nullptr;
    GetInterfaceInfoProc getInterfaceInfo = nullptr;
    IpReleaseAddressProc ipReleaseAddress = nullptr;
    IpRenewAddressProc ipRenewAddress = nullptr;
};

Binding& binding() {
    static Binding b;
    return b;
}

const testing::Entries* gEntries = nullptr;

template <class Proc>
Proc entry(win32::HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(win32::GetProcAddress(module, name));
}

bool growable(uint32_t r) {
    return r == ERROR_BUFFER_OVERFLOW || r == ERROR_INSUFFICIENT_BUFFER;
}

// Calls a get until the buffer is large enough: 0 with the answer, else the
// call's last result (or 111 when it never stopped asking).
uint32_t callGrowing(uint32_t (*call)(uint8_t*, uint32_t*), uint32_t first, uint32_t step,
                     std::vector<uint8_t>& buffer) {
    uint32_t size = first;
    for (int round = 0; round <= kMaxGrowRounds; ++round) {
        buffer.assign(size, 0);
        // A copy, because the call overwrites it; size must keep the true length of the buffer.
        uint32_t asked = size;
        const uint32_t r = call(buffer.data(), &asked);
        if (r == 0) return 0;
        if (!growable(r)) return r;
        // The size it asked for when that is more, else one more step.
        size = std::min(kMaxBuffer, std::max(size + step, asked));
    }
    return ERROR_BUFFER_OVERFLOW;
}

std::string_view fixedText(const uint8_t* p, size_t n) {
    const auto* c = reinterpret_cast<const char*>(p);
    // With no zero among the n bytes the text is all n. The view points into the record, which
    // must outlive it.
    return std::string_view(c, std::find(c, c + n, '\0') - c);
}

}  // namespace

win32::HMODULE LoadSystemLibrary(const char* name) {
    // By its full path in the system folder: a planted copy elsewhere never runs.
    char folder[260] = {};
    win32::GetSystemDirectory(folder, sizeof folder);
    const std::string path = std::string(folder) + "\\" + name;
    return win32::LoadLibrary(path.c_str());
}

int LoadIpHelper() {
    Binding& b = binding();
    // Only the first call binds; later ones just add to the count, even if useEntries has changed
    // the entries since.
    if (b.loads++ > 0) return 1;
    if (gEntries) {
        b.getAdaptersInfo = gEntries->getAdaptersInfo;
        b.getInterfaceInfo = gEntries->getInterfaceInfo;
        b.ipReleaseAddress = gEntries->ipReleaseAddress;
        b.ipRenewAddress = gEntries->ipRenewAddress;
        return 1;
    }
    b.module = LoadSystemLibrary(kLibrary);
    if (b.module) {
        b.getAdaptersInfo = entry<GetAdaptersInfoProc>(b.module, "GetAdaptersInfo");
        b.getInterfaceInfo = entry<GetInterfaceInfoProc>(b.module, "GetInterfaceInfo");
        b.ipReleaseAddress = entry<IpReleaseAddressProc>(b.module, "IpReleaseAddress");
        b.ipRenewAddress = entry<IpRenewAddressProc>(b.module, "IpRenewAddress");
        if (b.getAdaptersInfo && b.getInterfaceInfo && b.ipReleaseAddress && b.ipRenewAddress)
            return 1;
        win32::FreeLibrary(b.module);
    }
    // Puts loads back to 0 as well, so a later call tries the load again, and no pointer into the
    // freed module remains.
    b = Binding{};
    return 0;
}

void UnloadIpHelper() {
    Binding& b = binding();
    // Two loads need two unloads: the first takes loads from 2 to 1, the second frees the module.
    // A call with nothing loaded only resets an empty binding.
    if (b.loads >= 2) {
        --b.loads;
        return;
    }
    if (b.module) win32::FreeLibrary(b.module);
    b = Binding{};
}

uint32_t adapterIndex(const AdapterInfo& r) {
    return bytes::dwordAt(r, adapter_info::Index);
}
bool dhcpEnabled(const AdapterInfo& r) {
    return bytes::dwordAt(r, adapter_info::DhcpEnabled) != 0;
}
std::string_view adapterName(const AdapterInfo& r) {
    return fixedText(r.data() + adapter_info::AdapterName, adapter_info::AdapterNameLength);
}
std::string_view adapterDescription(const AdapterInfo& r) {
    return fixedText(r.data() + adapter_info::Description, adapter_info::DescriptionLength);
}

int FindWirelessInterfaces(const char* text, bool byName, AdapterInfo* out, uint32_t* count) {
    Binding& b = binding();
    if (!b.getAdaptersInfo) return kNotLoaded;
    // On entry *count is the room in out, on return the number of records copied. A null count
    // means no room, so nothing is copied; the kNotLoaded return above leaves *count untouched.
    const uint32_t room = count ? *count : 0;
    if (count) *count = 0;
    std::vector<uint8_t> buffer;
    if (callGrowing(b.getAdaptersInfo, kAdaptersBufferStep, kAdaptersBufferStep, buffer) != 0)
        return kAdaptersInfoFailed;
    const std::string_view wanted = text ? text : "";
    uint32_t copied = 0;
    // The records are chained by offset; each must lie wholly in the buffer
    // and come after the one before, so a bad chain neither over-reads nor
    // loops.
    size_t at = 0;
    for (bool first = true; copied < room; first = false) {
        if (!first) {
            const uint32_t next = bytes::dwordAt(buffer, at + adapter_info::Next);
            if (next == 0 || next <= at) break;
            at = next;
        }
        if (at + kAdapterInfoSize > buffer.size()) break;
        AdapterInfo record;
        std::memcpy(record.data(), buffer.data() + at, kAdapterInfoSize);
        const std::string_view field = byName ? adapterName(record) : adapterDescription(record);
        if (wanted.empty() || (!field.empty() && field == wanted)) out[copied++] = record;
    }
    if (count) *count = copied;
    return copied ? kFound : kNoneFound;
}

int FindInterfaceIndex(const AdapterInfo& record, IndexMapEntry* entry) {
    Binding& b = binding();
    if (!b.getInterfaceInfo) return 0;
    std::vector<uint8_t> buffer;
    if (callGrowing(b.getInterfaceInfo, kInterfaceBufferFirst, kInterfaceBufferStep, buffer) != 0)
        return 0;
    const uint32_t listed = bytes::dwordAt(buffer, 0);
    // The count in the answer is only a claim; the loop stops at the smaller of it and the entries
    // the buffer can hold.
    const size_t fits = (buffer.size() - kInterfaceHeader) / kIndexMapSize;
    const uint32_t index = adapterIndex(record);
    for (size_t i = 0; i < std::min<size_t>(listed, fits); ++i) {
        const uint8_t* e = buffer.data() + kInterfaceHeader + i * kIndexMapSize;
        if (bytes::dwordAt(std::span<const uint8_t>(e, kIndexMapSize), 0) != index) continue;
        if (entry) std::memcpy(entry->data(), e, kIndexMapSize);
        return 1;
    }
    return 0;
}

int ReleaseRenewInterface(const AdapterInfo& record, bool renew) {
    Binding& b = binding();
    if (!b.ipReleaseAddress || !b.ipRenewAddress) return kNotLoaded;
    IndexMapEntry entry{};
    if (!FindInterfaceIndex(record, &entry)) return kNoIndex;
    // A fixed address has no lease to release or renew, so the library is not called. An adapter
    // without an index entry has already answered kNoIndex.
    if (!dhcpEnabled(record)) return kFailed;
    const uint32_t r = renew ? b.ipRenewAddress(entry.data()) : b.ipReleaseAddress(entry.data());
    if (r == 0) return kDone;
    return r == ERROR_FILE_NOT_FOUND ? kRetry : kFailed;
}

namespace testing {

void useEntries(const Entries* entries) {
    // The table is borrowed: it must still exist at the next first load, which copies its
    // pointers. Null returns to the real library.
    gEntries = entries;
}

}  // namespace testing
}  // namespace iphelper

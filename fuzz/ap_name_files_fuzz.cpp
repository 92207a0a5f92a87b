// aplist.txt and apinfo.txt as anyone may leave them in the program's
// folder: the first byte picks the file, the rest is its content. Loading
// never fails, and what a load keeps survives a save and a second load
// unchanged: the file saved from it is the file saved again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_machine.h"
#include "monitor/stations/ap_info_cache.h"
#include "monitor/stations/ap_name_table.h"
#include "platform/win32/files.h"

namespace {

constexpr const char* kFolder = "C:\\Tarnet";

struct Fixture {
    ScratchMachine temp;
    Fixture() { win32::CreateDirectory(kFolder, nullptr); }
};

// Loads the file into a fresh object, saves it, and hands back the bytes
// saved. The target's own writing and reading of the file goes to the host
// file directly: only the tables' go through the machine's paths.
template <class Table, class Load, class Save>
std::string loadAndSave(const Fixture& f, Load load, Save save, const std::string& host) {
    Table t;
    t.setFolder(kFolder);
    (t.*load)();
    (t.*save)();
    return f.temp.read(host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size == 0) return 0;
    const bool names = data[0] & 1;
    const std::string host = names ? "machine/c/Tarnet/aplist.txt" : "machine/c/Tarnet/apinfo.txt";
    fixture.temp.write(host, {reinterpret_cast<const char*>(data + 1), size - 1});
    std::string first, second;
    if (names) {
        first = loadAndSave<monitor::CApNameTable>(fixture, &monitor::CApNameTable::LoadNames,
                                                   &monitor::CApNameTable::SaveNames, host);
        second = loadAndSave<monitor::CApNameTable>(fixture, &monitor::CApNameTable::LoadNames,
                                                    &monitor::CApNameTable::SaveNames, host);
    } else {
        first = loadAndSave<monitor::CApInfoCache>(fixture, &monitor::CApInfoCache::LoadCache,
                                                   &monitor::CApInfoCache::SaveCache, host);
        second = loadAndSave<monitor::CApInfoCache>(fixture, &monitor::CApInfoCache::LoadCache,
                                                    &monitor::CApInfoCache::SaveCache, host);
    }
    expect(first == second);
    return 0;
}

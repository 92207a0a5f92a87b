// aplist.txt and apinfo.txt as anyone may leave them in the program's
// folder: the first byte picks the file, the rest is its content. Loading
// never fails, and what a load keeps survives a save and a second load
// unchanged: the file saved from it is the file saved again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/stations/ap_info_cache.h"
#include "monitor/stations/ap_name_table.h"
#include "platform/tests/temp_machine.h"
#include "platform/win32/crt_file.h"
#include "platform/win32/files.h"

namespace {

constexpr const char* kFolder = "C:\\Tarnet";

void expect(bool ok) {
    if (!ok) std::abort();
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = win32::openCrtFile(path.c_str(), "wb");
    expect(f != nullptr);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::string readFile(const std::string& path) {
    FILE* f = win32::openCrtFile(path.c_str(), "rb");
    if (!f) return {};
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(c));
    std::fclose(f);
    return s;
}

// Loads the file into a fresh object, saves it, and hands back the bytes saved.
template <class Table, class Load, class Save>
std::string loadAndSave(Load load, Save save, const std::string& path) {
    Table t;
    t.setFolder(kFolder);
    (t.*load)();
    (t.*save)();
    return readFile(path);
}

struct Fixture {
    win32::testing::TempMachine temp;
    Fixture() { win32::CreateDirectory(kFolder, nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size == 0) return 0;
    const bool names = data[0] & 1;
    const std::string path = std::string(kFolder) + (names ? "\\aplist.txt" : "\\apinfo.txt");
    writeFile(path, data + 1, size - 1);
    std::string first, second;
    if (names) {
        first = loadAndSave<monitor::CApNameTable>(&monitor::CApNameTable::LoadNames,
                                                   &monitor::CApNameTable::SaveNames, path);
        second = loadAndSave<monitor::CApNameTable>(&monitor::CApNameTable::LoadNames,
                                                    &monitor::CApNameTable::SaveNames, path);
    } else {
        first = loadAndSave<monitor::CApInfoCache>(&monitor::CApInfoCache::LoadCache,
                                                   &monitor::CApInfoCache::SaveCache, path);
        second = loadAndSave<monitor::CApInfoCache>(&monitor::CApInfoCache::LoadCache,
                                                    &monitor::CApInfoCache::SaveCache, path);
    }
    expect(first == second);
    return 0;
}

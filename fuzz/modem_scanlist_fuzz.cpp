// scanlist.txt as anyone may leave it beside the program: the list takes at
// most 20 entries, and what it saves loads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_machine.h"
#include "monitor/modem/modem_list.h"
#include "platform/win32/crt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchMachine machine;
    const char* path = "C:\\scanlist.txt";
    FILE* f = win32::openCrtFile(path, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    monitor::modem::ModemList list;
    list.Load(path);
    if (list.count() > monitor::modem::kListEntries) std::abort();
    if (!list.Save(path)) std::abort();
    monitor::modem::ModemList back;
    back.Load(path);
    if (back.count() != list.count()) std::abort();
    for (size_t i = 0; i < list.count(); ++i)
        if (back.entry(i).bytes() != list.entry(i).bytes()) std::abort();
    return 0;
}

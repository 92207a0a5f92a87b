// The scan table fed with ScanResults records of any length word and any
// entries, with sorts, filters and network lists in between: every slot
// stays in the one chain, names stay terminated, and no more than the
// table's entries are ever filtered.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "monitor/stations/scan_table.h"

namespace {

// Not traced for coverage: the checks' own branches teach the fuzzer
// nothing, and tracing them cost a third of each input.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
void checkTable(const monitor::ScanTable& t) {
    using monitor::ScanTable;
    std::array<bool, ScanTable::kEntries> seen{};
    int prev = -1, n = 0;
    for (int i = t.scanHead(); i != ScanTable::kEnd; i = t.entry(i).next, ++n) {
        expect(i >= 0 && i < ScanTable::kEntries && !seen[size_t(i)]);
        expect(t.entry(i).prev == prev);
        seen[size_t(i)] = true;
        prev = i;
    }
    expect(n == ScanTable::kEntries);
    for (int i = 0; i < ScanTable::kEntries; ++i) {
        const auto& e = t.entry(i);
        expect(std::memchr(e.ssid.data(), 0, e.ssid.size()) != nullptr);
        expect(std::memchr(e.apName.data(), 0, e.apName.size()) != nullptr);
        expect(e.used() || e.apName[0] == '\0');
    }
    expect(t.filteredCount() >= 0 && t.filteredCount() <= ScanTable::kEntries);
    expect(t.filteredEntries()[size_t(t.filteredCount())] == -1);
}

// A sort walks the whole table in the square of its 128 entries whatever it
// holds, and the checks walk it after every operation: an input is held to
// a few of each, so that the fuzzer tries thousands of tables a second
// instead of sorting one again and again.
constexpr int kMaxOperations = 32;
constexpr int kMaxSorts = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in({data, size});
    monitor::ScanTable table;
    table.setNameSource([](const monitor::Mac& mac) {
        return std::string(mac[0] & 1 ? "*" : "") + std::string(40, char('A' + mac[1] % 26));
    });
    int sorts = 0;
    for (int n = 0; n < kMaxOperations && !in.empty(); ++n) {
        const uint8_t op = in.byte();
        switch (op % 5) {
            case 0:
            case 1: {
                // A record of up to 1502 words with any length word.
                std::vector<uint16_t> rec{in.word(), 0xF101};
                const size_t words = in.byte() * 6u;
                for (size_t i = 0; i < words; ++i) rec.push_back(in.word());
                const size_t bytes = op & 0x80 ? words * 2 : in.word();
                table.OnScanResults(rec, bytes);
                break;
            }
            case 2:
                if (sorts++ < kMaxSorts) table.SortScanTable(in.byte() % 12);
                break;
            case 3:
                table.SelectNetworkOf(static_cast<int8_t>(in.byte()));
                table.FilterScanTable();
                break;
            case 4: {
                int total = 0;
                for (const auto& g : monitor::CollectNetworks(table)) {
                    expect(g.first >= 0 && g.first < monitor::ScanTable::kEntries && g.count > 0);
                    total += g.count;
                }
                expect(total <= monitor::ScanTable::kEntries);
                if (op & 0x40) table.RequestTableReset();
                break;
            }
        }
        checkTable(table);
    }
    return 0;
}

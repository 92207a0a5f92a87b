// The monitor's queue reader over a driver whose queue holds anything:
// every record's type, length word and data come from the input. No read
// may pass the bytes that came back, the station table stays in its slots,
// and every name stays terminated within its field.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_seam.h"
#include "monitor/area_hosts.h"
#include "monitor/stations/ap_name_table.h"
#include "monitor/stations/link_engine.h"
#include "monitor/tests/inert_areas.h"

namespace {

class QueueSeam final : public InputSeam {
  public:
    using InputSeam::InputSeam;
    uint32_t getInfo(std::span<uint16_t> ltv) override {
        const size_t room = std::min<size_t>(ltv[0] + 1u, ltv.size());
        if (in_.empty()) {
            ltv[0] = 1;
            ltv[1] = 0x0820;
            return 0;
        }
        // Mostly the records the reader knows, now and then any type.
        static constexpr uint16_t types[] = {0x0822, 0x0822, 0x0822, 0x0821,
                                             0xF101, 0x0820, 0x0823};
        const uint8_t pick = in_.byte();
        ltv[1] = pick < 0xF0 ? types[pick % std::size(types)] : in_.word();
        ltv[0] = in_.word();
        const size_t words = std::min<size_t>(in_.byte() * 2u, room);
        for (size_t i = 2; i < words; ++i) ltv[i] = in_.word();
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QueueSeam seam({data, size});
    monitor::testing::InertAreas later;
    monitor::Monitor m(seam, later);
    monitor::ResetMonitorState(m);
    m.session.sessionLevel = 2;
    m.card.portStatus = 4;
    m.card.cardCheckAllowed = true;
    monitor::MonitorStationsHost host(m);
    monitor::CApNameTable names;
    monitor::ScanTable scans;
    monitor::AccessPointState accessPoint;
    monitor::LinkTest test(host, names, scans, accessPoint);
    for (int call = 0; call < 4; ++call) {
        test.SetTestState(call % 2 ? monitor::Searching : monitor::Diagnosing);
        test.ReadMessageQueue();
        expect(test.stationCount() < monitor::LinkTest::kStations);
        expect(test.currentStation() < monitor::LinkTest::kStations);
        for (size_t i = 0; i < monitor::LinkTest::kStations; ++i) {
            const auto& name = test.station(i).name;
            expect(std::memchr(name.data(), 0, name.size()) != nullptr);
        }
        expect(test.current().overallClass <= 4);
    }
    return 0;
}

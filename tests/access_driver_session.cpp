/*
 * Each step after a successful connect is tried whatever the one before it answered, so the
 * disconnect is reached; a refused connect returns at once and leaves the later results at
 * kNotRun.
 */
#include "tests/access_driver_session.h"

#include <vector>

#include "adapter/lib/driver_connection.h"

namespace {

constexpr size_t kSsidBytes = 32;

std::string readDesiredSsid(uint32_t& status) {
    // One leading word for the count plus 32 / 2 = 16 words of text, 17 in all.
    std::vector<uint16_t> value(1 + kSsidBytes / 2, 0);
    status = machine::getRecord(RID_DESIRED_SSID, value);
    return machine::countedText(value);
}

}  // namespace

DriverSessionRun runDriverSession(std::string_view productCode, std::string_view desiredSsid) {
    DriverSessionRun run;
    machine::AdapterReadout& r = run.readout;
    r.connect = uil_connect(productCode);
    if (r.connect != UIL_SUCCESS) return run;
    machine::readAdapterRecords(r);
    run.putSsid =
        machine::putRecord(RID_DESIRED_SSID, machine::countedWords(desiredSsid, kSsidBytes));
    run.ssidRead = readDesiredSsid(run.getSsid);
    run.action = uil_action(UIL_ACT_APPLY);
    run.ssidApplied = readDesiredSsid(run.getSsidApplied);
    r.disconnect = uil_disconnect();
    return run;
}

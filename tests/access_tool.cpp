/*
 * Runs one session over the library's global connection; only a failed connect ends it early,
 * later failures being recorded.
 */
#include "tests/access_tool.h"

#include <array>

#include "adapter/lib/driver_connection.h"

namespace {

constexpr uint16_t kOwnChannel = 0xFC03;

}  // namespace

AccessToolRun runAccessTool(std::string_view productCode, uint16_t channel) {
    AccessToolRun run;
    run.connect = uil_connect(productCode);
    if (run.connect != UIL_SUCCESS) return run;
    run.interfaceNumber = uil_global_connection()->interfaceNumber;
    // The leading 2 counts the words after it: the record number and one value.
    std::array<uint16_t, 3> put{2, kOwnChannel, channel};
    run.put = uil_put_info(put);
    std::array<uint16_t, 3> get{2, kOwnChannel, 0};
    run.get = uil_get_info(get);
    run.channelRead = get[2];
    run.action = uil_action(UIL_ACT_APPLY);
    run.disconnect = uil_disconnect();
    return run;
}

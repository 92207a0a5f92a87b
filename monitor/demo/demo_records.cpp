// The simulator's records before demo.ini sets any: a length word of 0
// marks a record as not available until a key gives it.
#include "adapter/shared/record_types.h"
#include "monitor/demo/demo_sim.h"

namespace monitor::demo {
namespace {

using Words = DemoSimulator::Words;

// Builds a zeroed record for a counted text: the length word, the type, a count word at [2] and 16
// words for up to 32 bytes. The count stays 0 here, and the length given is only what the length
// word says, not how many words are allocated.
Words counted(uint16_t type, uint16_t length) {
    Words w(2 + 1 + 16, 0);
    w[0] = length;
    w[1] = type;
    return w;
}

}  // namespace

std::map<uint16_t, Words> builtInDemoRecords() {
    std::map<uint16_t, Words> r;
    // The key is the record's own type word, so a type put twice would keep the later record.
    // std::move is only a cast here, so w[1] is still read before the words are taken.
    auto put = [&](Words w) { r[w[1]] = std::move(w); };
    put({0, RID_OWN_MAC_ADDRESS, 0x0201, 0x0304, 0x0506});
    put(counted(RID_DESIRED_SSID, 5));
    put({0, RID_SYSTEM_SCALE, 2});
    put({0, RID_POWER_MANAGEMENT, 0});
    put({0, RID_PM_EPS, 0});
    put({0, RID_MAX_SLEEP_DURATION, 100});
    put(counted(RID_OWN_NAME, 0));
    put({0, RID_ENCRYPTION_SWITCH, 0});
    put({0, RID_FRAGMENTATION_THRESHOLD, 100});
    put({0, RID_RTS_THRESHOLD, 200});
    put({0, RID_TX_RATE_CONTROL, 3});
    put({0, RID_PRI_IDENTITY, 21, 0, 0, 0});
    put({0, RID_PRI_SUP_RANGE, 0, 3, 1, 1, 1});
    put({0, RID_CFI_ACT_RANGES_PRI, 1, 2, 1, 1, 1});
    put({0, RID_HSI_SUP_RANGE, 0, 6, 1, 1, 1});
    // "0123456789HI", two characters to a word, the first in the low byte.
    put({7, RID_NIC_SERIAL_NUMBER, 0x3130, 0x3332, 0x3534, 0x3736, 0x3938, 0x4948});
    put({0, RID_NIC_IDENTITY, 1, 0, 0, 0});
    put({0, RID_MFI_SUP_RANGE, 0, 1, 1, 1, 1});
    put({0, RID_CFI_SUP_RANGE, 0, 2, 1, 1, 1});
    put({0, RID_CHANNEL_LIST, 0x3FFF});
    put({0, RID_CARD_PROFILE, 1, 3, 0x17});
    put({0, RID_STA_IDENTITY, 31, 0, 0, 0});
    put({6, RID_STA_SUP_RANGE, 0, 4, 1, 1, 1});
    put({6, RID_MFI_ACT_RANGES, 1, 1, 1, 1, 1});
    put({6, RID_CFI_ACT_RANGES_STA, 1, 2, 1, 1, 1});
    put({2, RID_PORT_STATUS, 0});
    put(counted(RID_CURRENT_SSID, 2));
    put({0, RID_CURRENT_BSSID, 0, 0, 0});
    // DemoTick writes words 2 to 4 of this record by index, so all three data words have to exist
    // from the start.
    put({0, RID_COMMS_QUALITY, 0, 0, 0});
    put({0, RID_CURRENT_TX_RATE, 2});
    put({0, RID_SCALE_THRESHOLD, 0, 0, 0, 0, 0, 0});
    put({2, RID_CURRENT_REMOTE_RATES, 0x17});
    put({2, RID_CURRENT_USED_RATES, 0x17});
    put({2, RID_CURRENT_CHANNEL, 3});
    // 28 counters of two words each make 56 data words; with the type word the length is 57.
    // DemoTick steps through the counters by this layout.
    Words tallies(2 + 56, 0);
    tallies[0] = 57;
    tallies[1] = RID_TALLIES;
    put(std::move(tallies));
    put({0, RID_DIAGNOSE, 0, 0});
    put({0, RID_WARNING, 0, 0});
    Words drvInfo(2 + 14, 0);
    drvInfo[0] = 15;
    drvInfo[1] = RID_DRV_INFO;
    put(std::move(drvInfo));
    put({0, RID_DRV_IDENTITY, 41, 0, 0, 0});
    put({0, RID_DRV_SUP_RANGE, 0, 5, 1, 2, 2});
    put({0, RID_DRV_ACT_RANGES_PRI, 1, 3, 1, 1, 1});
    put({0, RID_DRV_ACT_RANGES_STA, 1, 4, 1, 1, 1});
    put({0, RID_DRV_ACT_RANGES_HSI, 1, 6, 1, 1, 1});
    return r;
}

}  // namespace monitor::demo

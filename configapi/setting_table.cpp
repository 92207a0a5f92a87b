#include "configapi/setting_table.h"

#include <array>

#include "adapter/shared/record_types.h"

namespace {

using F = SettingFamily;

#define QL_RANGE(min, max) "!INTERVAL (" #min ", <=, Val, <=, " #max ")"
#define QL_GET_SIZE(min, result) \
    .getMinSize = min, .getSizeResult = result, .getSizeText = "*Size < " #min
#define QL_SET_SIZE(max, result) \
    .setMaxSize = max, .setSizeResult = result, .setSizeText = "Size > " #max

// A getter and its setter on one record, and a getter alone.
#define QL_PAIR(name, type, form)                                                                \
    .getName = "QL" #name "Get", .setName = "QL" #name "Set", .record = type, .setRecord = type, \
    .family = form
#define QL_INFO(name, type, form) .getName = "QL" #name "Get", .record = type, .family = form

#define QL_VALUE_ROW(name, type, min, max)                          \
    {QL_PAIR(name, type, F::Value), .minimum = min, .maximum = max, \
     .rangeText = QL_RANGE(min, max)},
#define QL_VALUE_INFO_ROW(name, type, port) \
    {QL_INFO(name, type, F::Value), .portStatusAfter = port},
#define QL_ADDRESS_ROW(name, type) {QL_PAIR(name, type, F::Address)},
#define QL_ADDRESS_INFO_ROW(name, type, port) \
    {QL_INFO(name, type, F::Address), .portStatusAfter = port},
#define QL_STRING_ROW(name, type, getMin, getResult, setMax, setResult, printText) \
    {QL_PAIR(name, type, F::String), QL_GET_SIZE(getMin, getResult),               \
     QL_SET_SIZE(setMax, setResult), .printable = printText},
#define QL_STRING_INFO_ROW(name, type, getMin, getResult, port) \
    {QL_INFO(name, type, F::String), QL_GET_SIZE(getMin, getResult), .portStatusAfter = port},
#define QL_BYTES_ROW(name, type, getMin, setMax) \
    {QL_PAIR(name, type, F::ByteList), QL_GET_SIZE(getMin, 9004), QL_SET_SIZE(setMax, 9001)},
#define QL_BYTES_INFO_ROW(name, type, getMin) \
    {QL_INFO(name, type, F::ByteList), QL_GET_SIZE(getMin, 9004)},

constexpr SettingRow kRows[] = {
    QL_VALUE_SETTINGS(QL_VALUE_ROW) QL_VALUE_INFOS(QL_VALUE_INFO_ROW)
        QL_ADDRESS_SETTINGS(QL_ADDRESS_ROW) QL_ADDRESS_INFOS(QL_ADDRESS_INFO_ROW)
            QL_STRING_SETTINGS(QL_STRING_ROW) QL_STRING_INFOS(QL_STRING_INFO_ROW)
                QL_BYTES_SETTINGS(QL_BYTES_ROW) QL_BYTES_INFOS(QL_BYTES_INFO_ROW)
    // The radio: read from the driver's status record, written as its
    // enable flag.
    {.getName = "QLRadioStatusGet",
     .setName = "QLRadioStatusSet",
     .record = RID_DRV_INFO,
     .setRecord = RID_DRIVER_ENABLE,
     .family = F::RadioStatus,
     .minimum = 0,
     .maximum = 1,
     .rangeText = QL_RANGE(0, 1)},
    // The scrambled key text for the driver.
    {.setName = "QLEncryptionSet",
     .record = RID_KEY_TEXT,
     .setRecord = RID_KEY_TEXT,
     .family = F::Encryption},
    // The clock control test record logs under a name of its own; the test
    // MAC address takes a group address too.
    {QL_INFO(ClkCtl, RID_CLK_CTL, F::Value), .getLogName = "QLClkCTlGet"},
    {.getName = "QLOwnMACAdrGet",
     .setName = "QLOwnMACAdrSet",
     .record = RID_TEST_MAC_ADDRESS,
     .setRecord = RID_TEST_MAC_ADDRESS,
     .family = F::Address,
     .groupAddress = true},
};
// One row for each id, in the ids' order.
static_assert(std::size(kRows) == settings::Count);

}  // namespace

const SettingRow& settingRow(settings::Id id) {
    return kRows[id];
}

std::span<const SettingRow> SettingTable() {
    return kRows;
}

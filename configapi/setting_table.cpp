#include "configapi/setting_table.h"

#include <array>

#include "adapter/shared/record_types.h"

namespace {

using F = SettingFamily;

#define QL_RANGE(min, max) "!INTERVAL (" #min ", <=, Val, <=, " #max ")"

#define QL_VALUE_ROW(name, record, min, max) \
    {"QL" #name "Get",                       \
     "QL" #name "Set",                       \
     record,                                 \
     record,                                 \
     F::Value,                               \
     min,                                    \
     max,                                    \
     QL_RANGE(min, max),                     \
     0,                                      \
     0,                                      \
     nullptr,                                \
     0,                                      \
     0,                                      \
     nullptr,                                \
     false,                                  \
     false,                                  \
     nullptr,                                \
     false},
#define QL_VALUE_INFO_ROW(name, record, port)                                            \
    {"QL" #name "Get", nullptr, record, 0,       F::Value, 0,    0,       nullptr, 0, 0, \
     nullptr,          0,       0,      nullptr, false,    port, nullptr, false},
#define QL_ADDRESS_ROW(name, record) \
    {"QL" #name "Get",               \
     "QL" #name "Set",               \
     record,                         \
     record,                         \
     F::Address,                     \
     0,                              \
     0,                              \
     nullptr,                        \
     0,                              \
     0,                              \
     nullptr,                        \
     0,                              \
     0,                              \
     nullptr,                        \
     false,                          \
     false,                          \
     nullptr,                        \
     false},
#define QL_ADDRESS_INFO_ROW(name, record, port)                                            \
    {"QL" #name "Get", nullptr, record, 0,       F::Address, 0,    0,       nullptr, 0, 0, \
     nullptr,          0,       0,      nullptr, false,      port, nullptr, false},
#define QL_STRING_ROW(name, record, getMin, getResult, setMax, setResult, printable) \
    {"QL" #name "Get",                                                               \
     "QL" #name "Set",                                                               \
     record,                                                                         \
     record,                                                                         \
     F::String,                                                                      \
     0,                                                                              \
     0,                                                                              \
     nullptr,                                                                        \
     getMin,                                                                         \
     getResult,                                                                      \
     "*Size < " #getMin,                                                             \
     setMax,                                                                         \
     setResult,                                                                      \
     "Size > " #setMax,                                                              \
     printable,                                                                      \
     false,                                                                          \
     nullptr,                                                                        \
     false},
#define QL_STRING_INFO_ROW(name, record, getMin, getResult, port) \
    {"QL" #name "Get",                                            \
     nullptr,                                                     \
     record,                                                      \
     0,                                                           \
     F::String,                                                   \
     0,                                                           \
     0,                                                           \
     nullptr,                                                     \
     getMin,                                                      \
     getResult,                                                   \
     "*Size < " #getMin,                                          \
     0,                                                           \
     0,                                                           \
     nullptr,                                                     \
     false,                                                       \
     port,                                                        \
     nullptr,                                                     \
     false},
#define QL_BYTES_ROW(name, record, getMin, setMax) \
    {"QL" #name "Get",                             \
     "QL" #name "Set",                             \
     record,                                       \
     record,                                       \
     F::ByteList,                                  \
     0,                                            \
     0,                                            \
     nullptr,                                      \
     getMin,                                       \
     9004,                                         \
     "*Size < " #getMin,                           \
     setMax,                                       \
     9001,                                         \
     "Size > " #setMax,                            \
     false,                                        \
     false,                                        \
     nullptr,                                      \
     false},
#define QL_BYTES_INFO_ROW(name, record, getMin) \
    {"QL" #name "Get",                          \
     nullptr,                                   \
     record,                                    \
     0,                                         \
     F::ByteList,                               \
     0,                                         \
     0,                                         \
     nullptr,                                   \
     getMin,                                    \
     9004,                                      \
     "*Size < " #getMin,                        \
     0,                                         \
     0,                                         \
     nullptr,                                   \
     false,                                     \
     false,                                     \
     nullptr,                                   \
     false},

constexpr SettingRow kRows[] = {
    QL_VALUE_SETTINGS(QL_VALUE_ROW) QL_VALUE_INFOS(QL_VALUE_INFO_ROW)
        QL_ADDRESS_SETTINGS(QL_ADDRESS_ROW) QL_ADDRESS_INFOS(QL_ADDRESS_INFO_ROW)
            QL_STRING_SETTINGS(QL_STRING_ROW) QL_STRING_INFOS(QL_STRING_INFO_ROW)
                QL_BYTES_SETTINGS(QL_BYTES_ROW) QL_BYTES_INFOS(QL_BYTES_INFO_ROW)
    // The radio: read from the driver's status record, written as its
    // enable flag.
    {"QLRadioStatusGet", "QLRadioStatusSet", RID_DRV_INFO, RID_DRIVER_ENABLE, F::RadioStatus, 0, 1,
     QL_RANGE(0, 1), 0, 0, nullptr, 0, 0, nullptr, false, false, nullptr, false},
    // The scrambled key text for the driver.
    {nullptr, "QLEncryptionSet", RID_KEY_TEXT, RID_KEY_TEXT, F::Encryption, 0, 0, nullptr, 0, 0,
     nullptr, 0, 0, nullptr, false, false, nullptr, false},
    // The clock control test record logs under a name of its own; the test
    // MAC address takes a group address too.
    {"QLClkCtlGet", nullptr, RID_CLK_CTL, 0, F::Value, 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr,
     false, false, "QLClkCTlGet", false},
    {"QLOwnMACAdrGet", "QLOwnMACAdrSet", RID_TEST_MAC_ADDRESS, RID_TEST_MAC_ADDRESS, F::Address, 0,
     0, nullptr, 0, 0, nullptr, 0, 0, nullptr, false, false, nullptr, true},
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

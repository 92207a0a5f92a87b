// What the library leaves in the registry after one fixed round of profile
// work, on every system, against the export kept from before: inserting,
// filling and storing profiles, writing the active configuration, deleting
// one and loading another.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "configapi/profile_field_exports.h"
#include "configapi/ql_api.h"
#include "configapi/ql_codes.h"
#include "configapi/tests/store_machine.h"
#include "platform/win32/registry_path.h"
#include "testing/case_names.h"
#include "testing/golden_export.h"

namespace {

using configapitest::kStoreKey;
using configapitest::StoreMachine;
using win32::Edition;

uint32_t setText(uint32_t (*setter)(const char*, uint32_t), const char* text) {
    return setter(text, static_cast<uint32_t>(std::strlen(text)));
}

class StoredLayout : public StoreMachine, public ::testing::WithParamInterface<Edition> {
  protected:
    StoredLayout() { setEdition(GetParam()); }
};

TEST_P(StoredLayout, IsTheOneKeptFromBefore) {
    const std::string driverKey = installAdapter();
    // A profile another program left, with its numbers as text.
    win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, kStoreKey, "Config02", "Home");
    win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, std::string(kStoreKey) + "\\Config02",
                            "ConfigName", "Home");
    win32::reg::writeString(win32::HKEY_LOCAL_MACHINE, std::string(kStoreKey) + "\\Config02",
                            "OwnChannel", "3");
    ASSERT_EQ(QLInitializeProfiles(), QL_SUCCESS);

    uint32_t office = 0;
    ASSERT_EQ(QLProfileIns(&office), QL_SUCCESS);
    ASSERT_EQ(setText(QLCurrentProfileNameSet, "Office"), QL_SUCCESS);
    ASSERT_EQ(setText(QLCurrentProfileDesiredSSIDSet, "OfficeNet"), QL_SUCCESS);
    ASSERT_EQ(setText(QLCurrentProfileSSIDSet, "OfficeAdhoc"), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfileChannelSet(6), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfilePortTypeSet(3), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfileEncryptionKeySet(1, QL_KEYHEX, "a1b2c3d4e5", 10), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfileSet(), QL_SUCCESS);
    uint32_t active = 0;
    QLActiveProfileSet(&active);  // no adapter answers: the registry is written all the same

    uint32_t spare = 0;
    ASSERT_EQ(QLProfileIns(&spare), QL_SUCCESS);
    ASSERT_EQ(setText(QLCurrentProfileNameSet, "Spare"), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfileSet(), QL_SUCCESS);
    ASSERT_EQ(QLProfileDel(spare), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfileGet(2), QL_SUCCESS);
    ASSERT_EQ(QLCurrentProfileSet(), QL_SUCCESS);

    EXPECT_EQ(goldentest::goldenMismatch(goldentest::exportedKeys({kStoreKey, driverKey}),
                                         GOLDEN_DIR, "configapi", GetParam()),
              "");
}

INSTANTIATE_TEST_SUITE_P(Editions, StoredLayout, goldentest::everyEdition(),
                         tarnet::testing::editionCase);

}  // namespace

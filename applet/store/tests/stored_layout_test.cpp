// What the applet leaves in the registry after one fixed round of profile
// work, on every system, against the export kept from before: allocating,
// filling, saving and activating a profile, a second one renamed and
// deleted, and a stored one selected and saved again.
#include "applet/store/profiles.h"
#include "applet/tests/applet_fixture.h"
#include "testing/case_names.h"
#include "testing/golden_export.h"

namespace applettest {
namespace {

using applet::AdapterRecord;
using win32::Edition;

class StoredLayout : public AppletTest, public ::testing::WithParamInterface<Edition> {
  public:
    StoredLayout() : AppletTest(GetParam()) {}
};

TEST_P(StoredLayout, IsTheOneKeptFromBefore) {
    const std::string key = GetParam() == Edition::NT4 ? installNt4Adapter() : addAdapter(0);
    storeProfile(2, "Home", {{"OwnChannel", 3}, {"PortType", 7}}, {{"DesiredSSID", "HomeNet"}});
    withList([](AdapterRecord* a) {
        const uint32_t office = applet::AllocateProfile(a);
        ASSERT_EQ(office, 1u);
        ::setText(a->profile.ConfigName, "Office");
        ::setText(a->profile.DesiredSSID, "OfficeNet");
        ::setText(a->profile.OwnSSID, "OfficeAdhoc");
        a->profile.OwnChannel = 6;
        a->profile.PortType = 3;
        a->profile.DriverEnable = 0;
        EXPECT_EQ(applet::SaveCurrentProfile(a), 1);
        applet::ActivateCurrentProfile(a);

        const uint32_t spare = applet::AllocateProfile(a);
        ASSERT_EQ(spare, 3u);
        applet::SetProfileName(a, spare, "Spare");
        EXPECT_EQ(applet::SaveCurrentProfile(a), 1);
        applet::DeleteProfile(a, spare);
        EXPECT_EQ(applet::SelectProfile(a, 2), 1);
        EXPECT_EQ(applet::SaveCurrentProfile(a), 1);
    });
    EXPECT_EQ(goldentest::goldenMismatch(goldentest::exportedKeys({kStore, key}), GOLDEN_DIR,
                                         "applet", GetParam()),
              "");
}

INSTANTIATE_TEST_SUITE_P(Editions, StoredLayout, goldentest::everyEdition(),
                         tarnet::testing::editionCase);

}  // namespace
}  // namespace applettest

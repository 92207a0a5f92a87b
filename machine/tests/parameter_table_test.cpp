/*
 * Checks the driver's parameter table for the Ndis50 and the Ndis51 build. The BothBuilds tests
 * run once for each build and look at the rows' ranges and widths, the raw table's end and the
 * lookup by name. The last test compares the two builds' name lists, order included, so a row that
 * is added or moved in one build alone shows up there.
 */
#include "driver/parameter_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using driver::DriverBuild;

// Keeps the table's order, on which the comparison of the builds depends.
std::vector<std::string> names(DriverBuild build) {
    std::vector<std::string> out;
    for (const auto& row : driver::driverParameterRows(build)) out.emplace_back(row.name);
    return out;
}

class BothBuilds : public testing::TestWithParam<DriverBuild> {};

TEST_P(BothBuilds, EveryIntegerDefaultLiesInItsRangeAndEveryWidthIsReadable) {
    for (const auto& row : driver::driverParameterRows(GetParam())) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(row.required, 0);
        EXPECT_EQ(row.keepRaw, 0);
        if (driver::isIntegerRow(row)) {
            EXPECT_TRUE(row.width == 1 || row.width == 2 || row.width == 4);
            EXPECT_LE(row.minimum, row.defaultValue);
            EXPECT_LE(row.defaultValue, row.maximum);
            // The maximum must fit the width in bytes: a row of width 2 has to stay below 1 << 16,
            // which is 65536.
            EXPECT_LT(row.maximum, row.width == 4 ? 0x100000000ull : 1ull << (8 * row.width));
        } else {
            EXPECT_EQ(row.type, driver::ParamType::String);
            EXPECT_GT(row.width, 2);
        }
    }
}

TEST_P(BothBuilds, TableEndsWithARowWithoutNameAndSpellsEachNameTwiceAlike) {
    const auto* row = driver::DriverParameterTable(GetParam());
    size_t n = 0;
    // Walks the raw table as a reader without a row count would, up to the row with the empty
    // name. The n reached must equal the size of driverParameterRows, which leaves that last row
    // out.
    for (; !row[n].name.empty(); ++n) {
        const auto& r = row[n];
        ASSERT_EQ(r.wideName.size(), r.name.size());
        for (size_t i = 0; i < r.name.size(); ++i) EXPECT_EQ(r.wideName[i], char16_t(r.name[i]));
        // size() does not count the closing zero, so it is read through data(), one place behind
        // the last character.
        EXPECT_EQ(r.wideName.data()[r.wideName.size()], u'\0');  // NDIS takes it as is
    }
    EXPECT_TRUE(row[n].wideName.empty());
    EXPECT_EQ(n, driver::driverParameterRows(GetParam()).size());
}

TEST_P(BothBuilds, LookupIgnoresCaseAndKnowsOnlyTheBuildsOwnValues) {
    const auto* row = driver::findDriverParameter(GetParam(), "rtsTHRESHOLD");
    ASSERT_NE(row, nullptr);
    // The row carries the table's own spelling, not that of the query.
    EXPECT_EQ(row->name, "RTSThreshold");
    EXPECT_EQ(row->record, 0xFC83);
    // A longer name must not match by its beginning, and an empty one must not find the closing
    // row, whose name is empty too.
    EXPECT_EQ(driver::findDriverParameter(GetParam(), "RTSThresholdX"), nullptr);
    EXPECT_EQ(driver::findDriverParameter(GetParam(), ""), nullptr);
    const bool is51 = GetParam() == DriverBuild::Ndis51;
    EXPECT_EQ(driver::findDriverParameter(GetParam(), "PowerMode") != nullptr, is51);
    EXPECT_EQ(driver::findDriverParameter(GetParam(), "IoBaseAddress") != nullptr, !is51);
}

INSTANTIATE_TEST_SUITE_P(Builds, BothBuilds,
                         testing::Values(DriverBuild::Ndis50, DriverBuild::Ndis51),
                         [](const auto& info) {
                             // Puts the build's name into the test's name, in place of a bare
                             // index.
                             return info.param == DriverBuild::Ndis50 ? "Ndis50" : "Ndis51";
                         });

TEST(DriverParameterTable, TheNdis50BuildTradesRtmAndPowerModeForInterruptAndIoBase) {
    std::vector<std::string> expected = names(DriverBuild::Ndis51);
    std::erase(expected, "RTM");
    std::erase(expected, "PowerMode");
    // Position 3 is counted after the two names are erased: the new pair follows the first three
    // names that remain. Erasing later could shift the place.
    expected.insert(expected.begin() + 3, {"InterruptNumber", "IoBaseAddress"});
    EXPECT_EQ(names(DriverBuild::Ndis50), expected);
    EXPECT_EQ(names(DriverBuild::Ndis51).front(), "BusNumber");
    EXPECT_EQ(names(DriverBuild::Ndis51).back(), "PCI_WOLAS");
}

}  // namespace

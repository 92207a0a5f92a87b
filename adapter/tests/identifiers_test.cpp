/*
 * Checks the constants that identify the supported adapters and the link test: the device id list
 * with its order and end, the marks found at fixed places in the USB identifiers, and the address
 * bits of the link-test values.
 */
#include "adapter/shared/identifiers.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/win32/ansi_case.h"

namespace {

// The locator's test: a mark at a position, whatever its case.
bool marked(const char* id, size_t at, std::string_view mark) {
    const std::string_view s(id);
    // Has to come before substr, which throws when the position lies past the end of the string.
    if (s.size() < at + mark.size()) return false;
    return win32::equalsIgnoreCaseAnsi(s.substr(at, mark.size()), mark);
}

}  // namespace

TEST(Identifiers, DeviceIdListHoldsTheFourAdaptersInOrder) {
    ASSERT_EQ(kDeviceIdCount, 4u);
    EXPECT_STREQ(DeviceIdList[0], "norvex-wireless_PC_card_RQ480-82CC");
    EXPECT_STREQ(DeviceIdList[1], "Vid_E2A7&Pid_0082");
    EXPECT_STREQ(DeviceIdList[2], "Brenlow-Brenlow_RQ480_PC_Card-E648");
    EXPECT_STREQ(DeviceIdList[3], "Vid_E2A7&Pid_001F");
    // The null after the fourth entry lets a loop stop without knowing kDeviceIdCount.
    EXPECT_EQ(DeviceIdList[4], nullptr);
}

TEST(Identifiers, UsbIdentifiersCarryTheMarksTheLocatorLooksFor) {
    for (const char* id : {DeviceIdList[1], DeviceIdList[3]}) {
        EXPECT_TRUE(marked(id, 0, "VID_")) << id;
        // "Vid_" takes 4 characters, the vendor number 4 and "&" 1, so the product mark starts at
        // 9.
        EXPECT_TRUE(marked(id, 9, "PID_")) << id;
    }
    for (const char* id : {DeviceIdList[0], DeviceIdList[2]})
        EXPECT_FALSE(marked(id, 0, "VID_") || marked(id, 0, "VEN_")) << id;
}

TEST(Identifiers, LinkTestValuesAreLocallyAdministered) {
    // In the first octet of a MAC address, bit 0x02 means locally administered and bit 0x01 means
    // group.
    EXPECT_TRUE(kLinkTestOrganization[0] & 0x02);
    EXPECT_TRUE(kLinkTestGroupAddress[0] & 0x02);
    EXPECT_TRUE(kLinkTestGroupAddress[0] & 0x01);  // a group address
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(kLinkTestSnapHeader.data()), 3),
              "\xAA\xAA\x03");
}

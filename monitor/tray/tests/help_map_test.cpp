// The help file's map of context ids to compiled-help topics.
#include <gtest/gtest.h>

#include <string>

#include "monitor/tray/help.h"

namespace monitor {
namespace {

TEST(HelpMap, TakesDecimalPairsSkipsTheRestAndStopsAt199) {
    std::string text =
        "100, 7\n//// 1,2\nno comma\n0x10,3\n 5 , 9 \r\n" + std::string(120, '1') + ",2\n";
    for (int i = 0; i < 300; ++i) text += std::to_string(1000 + i) + "," + std::to_string(i) + "\n";
    const auto map = ReadHelpMap(text);
    ASSERT_EQ(map.size(), 199u);
    EXPECT_EQ(map[0], (std::pair<long, long>{100, 7}));
    EXPECT_EQ(map[1], (std::pair<long, long>{5, 9}));
    EXPECT_EQ(MapHelpContext(map, 100), 7);
}

}  // namespace
}  // namespace monitor

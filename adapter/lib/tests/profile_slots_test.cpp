// The slot walk over stored names: a missing name and an empty one alike
// leave a slot free, and a full store has no free slot.
#include "adapter/lib/profile_slots.h"

#include <gtest/gtest.h>

#include <map>

#include "adapter/lib/registry_layout.h"

namespace {

using Names = std::map<uint32_t, std::string>;

// The reader owns its names, so it may be built from a temporary. It keeps a missing name
// (nothing) apart from an empty one (empty text).
ProfileNameReader readerOf(Names names) {
    return [names = std::move(names)](uint32_t n) -> std::optional<std::string> {
        const auto it = names.find(n);
        if (it == names.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ProfileSlots, AnEmptyOrMissingNameIsAFreeSlotAndNoSlotInUse) {
    // Slot 2 has an empty name, slot 3 has none, and slot 5 repeats the name of slot 1.
    const Names names = {{1, "Heim"}, {2, ""}, {4, "Office"}, {5, "Heim"}};
    const auto nameOf = readerOf(names);
    EXPECT_EQ(firstFreeSlot(nameOf), 2u);
    EXPECT_EQ(nextUsedSlot(0, nameOf), 1u);
    // The search starts after the given slot and passes over 2 and 3.
    EXPECT_EQ(nextUsedSlot(1, nameOf), 4u);
    EXPECT_EQ(nextUsedSlot(5, nameOf), std::nullopt);
    // One past UINT32_MAX wraps to 0; names at 0 and 1 would expose a walk that started over.
    EXPECT_EQ(nextUsedSlot(UINT32_MAX, readerOf({{0, "none"}, {1, "a"}})), std::nullopt);
    // Of two equal names the lower slot wins.
    EXPECT_EQ(slotNamed("Heim", nameOf), 1u);
    EXPECT_EQ(slotNamed("heim", nameOf), std::nullopt);
    // An empty name must not find the free slot 2.
    EXPECT_EQ(slotNamed("", nameOf), std::nullopt);

    const Names onlyFirstMissing = {{2, "a"}};
    EXPECT_EQ(firstFreeSlot(readerOf(onlyFirstMissing)), 1u);
}

TEST(ProfileSlots, AFullStoreHasNoFreeSlotAndTheLastIsFoundWhenFree) {
    Names names;
    for (uint32_t n = 1; n <= kMaxProfiles; ++n) names[n] = "p";
    EXPECT_EQ(firstFreeSlot(readerOf(names)), std::nullopt);
    names[kMaxProfiles] = "";
    EXPECT_EQ(firstFreeSlot(readerOf(names)), kMaxProfiles);
}

}  // namespace

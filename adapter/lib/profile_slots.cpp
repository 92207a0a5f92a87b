/*
 * Walks the slots from 1 to kMaxProfiles through the caller's name reader, a missing and an empty
 * name both counting as free.
 */
#include "adapter/lib/profile_slots.h"

#include "adapter/lib/registry_layout.h"

namespace {

bool inUse(const std::optional<std::string>& name) {
    return name && !name->empty();
}

}  // namespace

std::optional<uint32_t> nextUsedSlot(uint32_t after, const ProfileNameReader& nameOf) {
    if (after >= kMaxProfiles) return std::nullopt;  // and no wrap to slot 0
    // An after of 0 starts at slot 1, so passing back each result visits every used slot.
    for (uint32_t n = after + 1; n <= kMaxProfiles; ++n)
        if (inUse(nameOf(n))) return n;
    return std::nullopt;
}

std::optional<uint32_t> slotNamed(std::string_view name, const ProfileNameReader& nameOf) {
    for (uint32_t n = 1; n <= kMaxProfiles; ++n) {
        const auto stored = nameOf(n);
        // With the inUse test, an empty name matches no slot.
        if (inUse(stored) && *stored == name) return n;
    }
    return std::nullopt;
}

std::optional<uint32_t> firstFreeSlot(const ProfileNameReader& nameOf) {
    for (uint32_t n = 1; n <= kMaxProfiles; ++n)
        if (!inUse(nameOf(n))) return n;
    return std::nullopt;
}

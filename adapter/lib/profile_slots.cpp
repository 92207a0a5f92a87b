#include "adapter/lib/profile_slots.h"

#include "adapter/lib/registry_layout.h"

std::optional<uint32_t> nextUsedSlot(uint32_t after, const ProfileNameReader& nameOf) {
    for (uint32_t n = after + 1; n <= kMaxProfiles; ++n) {
        const auto name = nameOf(n);
        if (name && !name->empty()) return n;
    }
    return std::nullopt;
}

std::optional<uint32_t> slotNamed(std::string_view name, const ProfileNameReader& nameOf) {
    for (uint32_t n = 1; n <= kMaxProfiles; ++n) {
        const auto stored = nameOf(n);
        if (stored && !stored->empty() && *stored == name) return n;
    }
    return std::nullopt;
}

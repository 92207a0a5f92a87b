// The slot walk of the profile store: profiles 1 to 99 in order, a slot in
// use when its name is not empty. Each tool reads a slot's name its own way
// (the value types it takes, how long a name may be).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Profile n's stored name; nothing when it has none.
using ProfileNameReader = std::function<std::optional<std::string>(uint32_t n)>;

// The first slot after `after` whose name is not empty.
std::optional<uint32_t> nextUsedSlot(uint32_t after, const ProfileNameReader& nameOf);
// The first slot in use whose name is exactly name (case included).
std::optional<uint32_t> slotNamed(std::string_view name, const ProfileNameReader& nameOf);
// The first slot whose name is missing or empty; nothing when all 99 are in
// use.
std::optional<uint32_t> firstFreeSlot(const ProfileNameReader& nameOf);

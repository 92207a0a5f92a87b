// The library's current profile, recTarnetInfo: the profile store's record
// of the values one profile (or the active configuration) has in the
// registry, loaded and stored field by field through the ProfileFieldTable.
#pragma once

#include <string_view>

#include "adapter/lib/profile_record.h"

using TarnetInfo = ProfileValues;

// The text of a field, up to its first zero.
std::string_view textOf(const ProfileText& field);
// Sets a field to at most 255 bytes of text (up to its first zero) and
// zero-fills the rest.
void setText(ProfileText& field, std::string_view text);

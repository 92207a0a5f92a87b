// The library's current profile, recTarnetInfo: the profile store's record
// of the values one profile (or the active configuration) has in the
// registry, loaded and stored field by field through the ProfileFieldTable.
#pragma once

#include "adapter/lib/profile_record.h"

using TarnetInfo = ProfileValues;

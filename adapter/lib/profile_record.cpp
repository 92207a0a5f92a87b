/*
 * Moves texts in and out of fixed fields, zero-filling the rest.
 */
#include "adapter/lib/profile_record.h"

#include <algorithm>
#include <cstring>

std::string_view textOf(const ProfileText& field) {
    return {field.data(), strnlen(field.data(), field.size())};
}

void setText(ProfileText& field, std::string_view text) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    field.fill('\0');
    // Copying at most 255 bytes leaves the final zero from the fill.
    std::copy_n(text.data(), std::min(text.size(), field.size() - 1), field.data());
}

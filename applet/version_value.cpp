/*
 * Formats the running build's variant and version numbers and stores the text in the machine-wide
 * registry key.
 */
#include "applet/version_value.h"

#include <cstdio>

#include "adapter/lib/registry_helpers.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "applet/variant.h"
#include "platform/win32/registry.h"

namespace applet {

void WriteVersionValue() {
    char text[32];
    // Variant 2 passes 2, 7, 64, in that order.
    std::snprintf(text, sizeof text, kVersionFormat, static_cast<int>(appletVariant()),
                  static_cast<int>(kAppletMajor), static_cast<int>(kAppletMinor));
    WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, kVersionValue, text);
}

}  // namespace applet

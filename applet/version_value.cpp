#include "applet/version_value.h"

#include <cstdio>

#include "applet/registry_values.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "applet/variant.h"

namespace applet {

void WriteVersionValue() {
    char text[32];
    std::snprintf(text, sizeof text, kVersionFormat, static_cast<int>(appletVariant()),
                  static_cast<int>(kAppletMajor), static_cast<int>(kAppletMinor));
    writeText(kProfileStoreKey, kVersionValue, text);
}

}  // namespace applet

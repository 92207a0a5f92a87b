#pragma once

namespace applet {

// "version" = variant.major.minor in the store's key: what the last run of
// the applet was.
void WriteVersionValue();

}  // namespace applet

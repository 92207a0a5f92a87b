#include "applet/seams.h"

namespace applet {

// The renewal is not built into this module yet: nothing is renewed.
int RenewIpAddress(AdapterRecord*) {
    return 0;
}

}  // namespace applet

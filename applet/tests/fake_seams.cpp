#include "applet/tests/fake_seams.h"

#include "applet/seams.h"

namespace applettest {

SeamLog& seamLog() {
    static SeamLog log;
    return log;
}

}  // namespace applettest

namespace applet {

int RenewIpAddress(AdapterRecord* adapter) {
    applettest::seamLog().renewals.emplace_back(adapter ? adapter->driverKeyPath() : "");
    return 1;
}

}  // namespace applet

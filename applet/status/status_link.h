// What the status objects need of the rest of the applet: the current
// adapter's connection and driver key, read anew at every call.
#pragma once

#include <string>

#include "adapter/lib/driver_connection.h"

namespace status {

// The current adapter record as the device object sees it: its connection
// slot (null when there is no current adapter) and its driver key path.
struct CurrentAdapterView {
    DriverConnection** connection = nullptr;
    std::string driverKey;
};

CurrentAdapterView currentAdapterView();

}  // namespace status

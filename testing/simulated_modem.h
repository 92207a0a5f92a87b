// The simulated gateway modem as the tools' tests reach it: the one place
// through which a test answers the status monitor over UDP.
#pragma once

#include "sim/hb4100/hb4100.h"

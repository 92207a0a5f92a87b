// The simulated hardware as the subsystems' tests reach it: the one place
// through which a test of the driver, the libraries or the tools uses the
// simulated RQ630 (its options, faults, record store and test modes), its air and
// scenarios, and the small host that speaks its protocol directly.
#pragma once

#include "sim/air/air.h"
#include "sim/air/delay_queue.h"
#include "sim/air/scenario.h"
#include "sim/rq630/adapter.h"
#include "sim/rq630/records.h"
#include "sim/rq630/test_modes.h"
#include "sim/tests/test_host.h"

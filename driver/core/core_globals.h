// What the core keeps for the whole driver.
#pragma once

// Set by every core initialization: the driver registered as NDIS 5.1. The
// power-management rule of "PowerMode" applies only then.
extern bool QLRegisteredNdis51;

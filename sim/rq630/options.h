// How one simulated adapter is built: its USB identity, what its boot loader
// keeps, its addresses and the identities its components report. Fixtures for
// odd or incompatible adapters change these.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "firmware/images.h"
#include "platform/sched/scheduler.h"
#include "sim/rq630/ids.h"

namespace sim::rq630 {

// The board records a compatible adapter carries.
std::map<uint16_t, std::vector<uint16_t>> defaultBoardRecords();

struct AdapterOptions {
    uint16_t vendorId = kVendorId;
    uint16_t productId = kProductId;
    uint16_t deviceRelease = 0x0100;
    std::string manufacturer = "Tarnet";
    std::string product = "RQ630 Wireless LAN USB Adapter";
    std::string serial = "TN0630000001";
    bool interruptEndpoint = true;

    // The boot loader keeps the bridge firmware's resident region, and says so
    // in descriptor 0x41; without it every load must be full.
    bool residentRegion = true;
    uint16_t residentStart = 256;
    uint16_t residentSize = 512;

    std::array<uint8_t, 6> mac = fw::kDefaultMac;

    // Records of the board-information descriptor 0x42 (0x0880 to 0x0884),
    // each an LTV in words; empty means the record is not there.
    std::map<uint16_t, std::vector<uint16_t>> boardRecords = defaultBoardRecords();
    // Records of the MAC controller that replace the built-in ones (words
    // after the type, natural length = size + 1), e.g. an older primary range.
    std::map<uint16_t, std::vector<uint16_t>> recordOverrides;

    sched::Nanos answerLatency = sched::ms(2);  // a record request until its answer
    sched::Nanos joinDelay = sched::ms(60);     // port enable until the link is up
    sched::Nanos scanDelay = sched::ms(120);    // scan inquire until its results
    sched::Nanos selfTestDelay = sched::ms(300);
    sched::Nanos searchRetry = sched::seconds(1);
    sched::Nanos beaconLoss = sched::seconds(8);  // out of range until the link is dropped
    uint64_t faultSeed = 1;
};

}  // namespace sim::rq630

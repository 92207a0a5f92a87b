/*
 * Decides which messages suffer a fault, from a table with one entry for each direction and fault.
 * An entry holds a probability and a count of forced hits, and the forced ones go first. The
 * random numbers come from one seeded state shared by all entries, so equal seeds repeat only if
 * the calls come in the same order.
 */
#include "sim/rq630/faults.h"

namespace sim::rq630 {

void Faults::reseed(uint64_t seed) {
    state_ = seed ? seed : 0x9E3779B97F4A7C15ull;
}

uint64_t Faults::next64() {
    // splitmix64: small, and the same sequence on every platform.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Faults::draw(uint32_t bound) {
    // A zero bound gives 0 without a draw and avoids dividing by zero.
    return bound ? static_cast<uint32_t>(next64() % bound) : 0;
}

void Faults::set(MessageFault f, Direction d, double probability) {
    table_[static_cast<size_t>(d)][static_cast<size_t>(f)].probability = probability;
}

void Faults::next(MessageFault f, Direction d, uint32_t n) {
    // Counts add up: asking for 2 and then 3 forces five hits.
    table_[static_cast<size_t>(d)][static_cast<size_t>(f)].forced += n;
}

bool Faults::set(std::string_view fault, std::string_view direction, double probability) {
    auto f = parseMessageFault(fault);
    auto d = parseDirection(direction);
    if (!f || !d || probability < 0 || probability > 1) return false;
    set(*f, *d, probability);
    return true;
}

void Faults::apply(const air::FaultPlan& plan) {
    if (plan.seed) reseed(*plan.seed);
    for (const air::FaultRate& r : plan.rates) set(r.fault, r.direction, r.probability);
    if (plan.delayBy) delayBy = *plan.delayBy;
}

void Faults::clearMessages() {
    for (auto& dir : table_)
        for (auto& e : dir) e = Entry{};
}

bool Faults::roll(MessageFault f, Direction d) {
    Entry& e = table_[static_cast<size_t>(d)][static_cast<size_t>(f)];
    if (e.forced) {
        --e.forced;
        return true;
    }
    if (e.probability <= 0) return false;
    // The top 53 bits over 2^53 give a value from 0 to just below 1, so probability 1 always hits.
    // Forced hits and zero rates return earlier and use no draw.
    return static_cast<double>(next64() >> 11) / 9007199254740992.0 < e.probability;
}

}  // namespace sim::rq630

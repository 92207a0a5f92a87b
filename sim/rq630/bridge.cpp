/*
 * Carries messages between the host's transfers and the MAC. Bytes from the host pass the fault
 * rolls in received() and the checks in handle(), then reach mac_ as requests or frames; what goes
 * back is queued in out_ by enqueue(), and pump() pairs each message with a posted read. expect_
 * is the reliable number wanted next from the host, and each message sent carries it as the
 * acknowledgement. With power save on, the idle timer gives the reads back, and later output first
 * has to wake the host over the interrupt pipe. stop() keeps the posted transfers, so failAll() or
 * forgetAll() must follow it.
 */
#include "sim/rq630/bridge.h"

#include <algorithm>

#include "adapter/shared/record_types.h"

namespace sim::rq630 {

using kern::usb::Handshake;

namespace {
// 0 is not part of the cycle: 127 is followed by 1, and so is 0 itself.
uint8_t nextNumber(uint8_t s) {
    return s >= 127 ? 1 : static_cast<uint8_t>(s + 1);
}
// How far s lies before e on the cycle 1..127.
unsigned behind(uint8_t e, uint8_t s) {
    // Adding 127 keeps the difference from going negative. With 3 expected, 125 lies 3 + 127 - 125
    // = 5 back; a number one ahead comes out as 126.
    return (static_cast<unsigned>(e) + 127 - s) % 127;
}
}  // namespace

Bridge::Bridge(Faults& faults, Violations& violations, Stats& stats)
    : faults_(faults), violations_(violations), stats_(stats) {}

void Bridge::start() {
    running_ = true;
    // 0 means no number is agreed yet, so the first reliable message is accepted whatever its
    // number.
    expect_ = 0;
    restartAsked_ = false;
    out_.clear();
    heldForReorder_.reset();
    heldInbound_.reset();
    retired_ = false;
    wakePending_ = false;
}

void Bridge::stop() {
    running_ = false;
    idleTimer_.cancel();
    pumpTimer_.cancel();
    delayed_.clear();
    out_.clear();
}

void Bridge::forgetAll() {
    reads_.clear();
    interrupts_.clear();
}

void Bridge::failAll(Handshake h) {
    // Moved out before completing, since a completion may post a new transfer, which then lands in
    // the emptied list and is not failed with the old ones.
    auto reads = std::move(reads_);
    auto ints = std::move(interrupts_);
    reads_.clear();
    interrupts_.clear();
    for (auto* t : reads) t->complete(h);
    for (auto* t : ints) t->complete(h);
}

bool Bridge::cancel(kern::usb::Transfer& t) {
    for (auto* list : {&reads_, &interrupts_}) {
        auto it = std::find(list->begin(), list->end(), &t);
        if (it != list->end()) {
            list->erase(it);
            t.complete(Handshake::Cancelled);
            return true;
        }
    }
    return false;
}

void Bridge::setIdleTime(uint16_t ms) {
    idle_ = sched::ms(ms);
    armIdle();
}

void Bridge::setPowerSave(bool on) {
    powerSave_ = on;
    // A retired host has no reads posted and waits for a signal, so it must be woken when the mode
    // ends.
    if (!on && retired_) wake();
    armIdle();
}

// ---- Host to adapter

void Bridge::received(std::vector<uint8_t> msg) {
    if (!running_) return;
    if (faults_.roll(MessageFault::Drop, Direction::Out)) return;
    if (faults_.roll(MessageFault::Corrupt, Direction::Out) && msg.size() > 8)
        msg[8 + faults_.draw(2)] ^= 0x40;
    // This is the extra copy; the message itself still goes on through the rolls below.
    if (faults_.roll(MessageFault::Duplicate, Direction::Out)) handle(msg);
    if (faults_.roll(MessageFault::Delay, Direction::Out)) {
        delayed_.after(faults_.delayBy, [this, msg] {
            if (running_) handle(msg);
        });
        return;
    }
    // One message at a time is held back and handled after the next one that gets through, so A, B
    // arrives as B, A. With no further message it stays held until start() drops it.
    if (faults_.roll(MessageFault::Reorder, Direction::Out) && !heldInbound_) {
        heldInbound_ = std::move(msg);
        return;
    }
    handle(msg);
    if (heldInbound_) {
        auto held = std::move(*heldInbound_);
        heldInbound_.reset();
        handle(held);
    }
}

void Bridge::handle(std::span<const uint8_t> wire) {
    const Parsed p = parseMessage(wire);
    switch (p.error) {
        case ParseError::None:
            break;
        case ParseError::TooShort:
        // A message that does not parse is counted and dropped without an answer, and does not
        // restart the idle time.
        case ParseError::BadLength:
            violations_.add(Violation::BadLength);
            return;
        case ParseError::BadMagic:
            violations_.add(Violation::BadMagic);
            return;
        case ParseError::BadChecksum:
            violations_.add(Violation::BadChecksum);
            return;
    }
    ++stats_.messagesIn;
    // These two are counted, but the message is still processed.
    if (p.header.ack != 0) violations_.add(Violation::NonZeroAck);
    if (p.header.reserved != 0) violations_.add(Violation::NonZeroReserved);
    armIdle();
    switch (p.header.kind) {
        case kKindHeaderOnly:
            headerOnly(p);
            return;
        case kKindReliable:
            reliable(p);
            return;
        case kKindData: {
            auto ltv = decodeLtvExact(p.payload);
            if (!ltv) {
                violations_.add(Violation::BadRecord);
                return;
            }
            if (ltv->type != RID_FRAME_OUT) {
                violations_.add(Violation::DataNotFrame);
                return;
            }
            if (mac_) mac_->frame(*ltv);
            return;
        }
        default:
            violations_.add(Violation::UnknownKind);
            return;
    }
}

void Bridge::headerOnly(const Parsed& p) {
    ++stats_.keepAlives;
    if (!p.payload.empty()) violations_.add(Violation::HeaderOnlyWithPayload);
    const uint8_t n = p.header.sequence & kSeqMask;
    // The header carries the number the host will use next: another one than
    // ours means reliable messages were lost on the way.
    const bool lost = expect_ != 0 && n != 0 && n != expect_;
    sendAck(lost);
}

void Bridge::reliable(const Parsed& p) {
    auto ltv = decodeLtvExact(p.payload);
    if (!ltv) {
        violations_.add(Violation::BadRecord);
        return;
    }
    const uint8_t s = p.header.sequence & kSeqMask;
    // A 0 from the host starts the numbering over: whatever was expected before, 1 comes next.
    if (s == 0 || expect_ == 0 || s == expect_) {
        expect_ = nextNumber(s);
        restartAsked_ = false;
        if (mac_) mac_->request(*ltv);
        // A silent MAC sends no answer; the bridge still acknowledges.
        if (faults_.silent) sendAck(false);
        return;
    }
    const unsigned back = behind(expect_, s);
    // Up to 50 back is taken for a repeat: it is acknowledged again, in case the host missed that,
    // but not given to the MAC twice. With 10 expected, 8 is 2 back and a repeat, while 12 comes
    // out as 125 and is a gap.
    if (back >= 1 && back <= 50) {
        ++stats_.duplicates;
        sendAck(false);
        return;
    }
    violations_.add(Violation::SequenceGap);
    // Asked once per gap: the messages that follow it are also out of order and would each ask
    // again. The next accepted message clears the flag.
    if (!restartAsked_) {
        restartAsked_ = true;
        sendAck(true);
    }
}

// ---- Adapter to host

void Bridge::sendRecord(std::vector<uint8_t> ltv) {
    if (!running_) return;
    Outgoing m;
    m.payload = std::move(ltv);
    enqueue(std::move(m));
}

void Bridge::sendAck(bool restart) {
    Outgoing m;
    m.kind = kKindHeaderOnly;
    m.restart = restart;
    if (restart) ++stats_.restartRequests;
    enqueue(std::move(m));
}

void Bridge::enqueue(Outgoing m) {
    if (faults_.roll(MessageFault::Drop, Direction::In)) return;
    // Only a mark here; pump() flips the bit after the message is built, so that its checksum is
    // not computed over the damaged bytes.
    m.corrupt = faults_.roll(MessageFault::Corrupt, Direction::In);
    if (faults_.roll(MessageFault::Delay, Direction::In)) {
        // A delayed message goes straight to out_ when its time comes, without a second round of
        // rolls.
        delayed_.after(faults_.delayBy, [this, m] {
            if (!running_) return;
            out_.push_back(m);
            schedulePump();
        });
        return;
    }
    const bool dup = faults_.roll(MessageFault::Duplicate, Direction::In);
    if (faults_.roll(MessageFault::Reorder, Direction::In) && !heldForReorder_) {
        heldForReorder_ = std::move(m);
        return;
    }
    if (dup) out_.push_back(m);
    out_.push_back(std::move(m));
    // The message held back earlier follows the one that overtook it.
    if (heldForReorder_) {
        out_.push_back(std::move(*heldForReorder_));
        heldForReorder_.reset();
    }
    schedulePump();
}

void Bridge::postRead(kern::usb::Transfer& t) {
    reads_.push_back(&t);
    if (retired_) {
        // The host read on: it did not take the retire; count idle anew.
        retired_ = false;
    }
    armIdle();
    schedulePump();
}

void Bridge::postInterrupt(kern::usb::Transfer& t) {
    interrupts_.push_back(&t);
    // A wake that found no interrupt transfer is made up for as soon as one is posted.
    if (wakePending_) wake();
}

void Bridge::schedulePump() {
    // Calls made before the timer fires share one run. Running from a timer also keeps pump() out
    // of the caller's stack, so a read posted from a completion does not re-enter it.
    if (!pumpTimer_.pending())
        pumpTimer_.set(
            0, [this] { pump(); }, sched::Level::Dispatch, 0, "bridge-pump");
}

void Bridge::pump() {
    if (!running_ || faults_.notResponding) return;
    // The output stays queued; it goes out once the woken host posts reads again.
    if (retired_ && !out_.empty()) {
        wake();
        return;
    }
    while (!out_.empty() && !reads_.empty()) {
        Outgoing m = std::move(out_.front());
        out_.pop_front();
        kern::usb::Transfer* t = reads_.front();
        // Both are off their queues before the transfer completes, because the completion may post
        // the next read.
        reads_.pop_front();
        Header h;
        // Numbered on sending and not on queueing, so the numbers follow the order on the wire and
        // a message that waited still carries the latest expect_.
        h.sequence = txSequence_++;
        h.ack = static_cast<uint8_t>(expect_ | (m.restart ? kAckRestart : 0));
        h.kind = m.kind;
        auto wire = buildMessage(h, m.payload);
        if (m.corrupt) wire[9] ^= 0x01;
        ++stats_.messagesOut;
        // A message too large for the read is lost, and the read is used up with it.
        if (wire.size() > t->inCapacity()) {
            ++stats_.overruns;
            t->complete(Handshake::Overrun);
        } else {
            t->complete(Handshake::Ack, wire);
        }
    }
    armIdle();
}

void Bridge::armIdle() {
    if (!running_ || !powerSave_ || retired_) {
        idleTimer_.cancel();
        return;
    }
    idleTimer_.set(
        idle_, [this] { retire(); }, sched::Level::Dispatch, 0, "bridge-idle");
}

void Bridge::retire() {
    // Checked again when the timer fires. The notice travels in the posted reads, so without any
    // there is nothing to retire with, and queued output means the bridge is not idle.
    if (!running_ || !powerSave_ || retired_ || !out_.empty() || reads_.empty()) return;
    // Set before completing, so that a host which posts a read from its completion clears it again
    // through postRead().
    retired_ = true;
    auto reads = std::move(reads_);
    reads_.clear();
    // Every posted read gets its own notice, which leaves the host with none outstanding.
    for (auto* t : reads) {
        Header h;
        h.sequence = txSequence_++;
        h.ack = expect_;
        h.kind = static_cast<uint8_t>(kKindHeaderOnly | kKindRetire);
        ++stats_.retires;
        t->complete(Handshake::Ack, buildMessage(h, {}));
    }
}

void Bridge::wake() {
    if (interrupts_.empty()) {
        // Without an interrupt transfer there is no way to signal, so the wake is remembered and
        // retired_ stays set until postInterrupt() brings one.
        wakePending_ = true;
        return;
    }
    wakePending_ = false;
    retired_ = false;
    kern::usb::Transfer* t = interrupts_.front();
    interrupts_.pop_front();
    const uint8_t signal[1] = {0x01};
    ++stats_.wakes;
    t->complete(Handshake::Ack, signal);
    schedulePump();
}

}  // namespace sim::rq630

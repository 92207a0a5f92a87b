// NDIS: the wrapper, registration, adapters and their serialization, the
// miniport's calls (memory, locks, timers, work items, indications and
// completions) and the protocol stand-in.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "platform/kernel/ndis_host.h"
#include "platform/kernel/ndis_oids.h"

namespace kern {

namespace {
// Plays NDIS for a miniport driver: it loads the driver, takes its table of handlers, starts,
// halts and powers its adapters, and stands in for the protocol above them. Requests, sends and
// resets are queued on the adapter, and pump() hands them to the miniport from a scheduler task at
// dispatch level; results come back through the completion calls at the end, which clear the
// pending state and pump again. The protocol object records what it is told for later inspection.
// The order is loadDriver, in which the driver opens its wrapper and registers, then startAdapter,
// then traffic, then haltAdapter. The miniport's calls carry just a handle, so they find the
// booted instance through the gNdis pointer.
Ndis* gNdis = nullptr;

// Runs fn at dispatch level in the current task.
template <class F>
auto atDispatch(F&& fn) {
    KIRQL old;
    KeRaiseIrql(DISPATCH_LEVEL, &old);
    struct Lower {
        KIRQL old;
        ~Lower() { KeLowerIrql(old); }
    } lower{old};
    return fn();
}

bool passive() {
    return KeGetCurrentIrql() == PASSIVE_LEVEL;
}
}  // namespace

// ---- Ndis

Ndis::Ndis(Kernel& kernel) : kernel_(kernel) {
    // The newest instance becomes the current one, which the driver's free functions reach through
    // current().
    gNdis = this;
}

Ndis::~Ndis() {
    // The adapters go while gNdis still points here. The pointer is cleared only if it is this
    // instance's, so that one built later stays current.
    adapters_.clear();
    if (gNdis == this) gNdis = nullptr;
}

Ndis& Ndis::current() {
    if (!gNdis) {
        std::fprintf(stderr, "ndis: not booted\n");
        std::abort();
    }
    return *gNdis;
}

Ndis* Ndis::currentOrNull() {
    return gNdis;
}

void Ndis::refuseVersion(UCHAR major, UCHAR minor) {
    refused_.insert({major, minor});
}

bool Ndis::offers(UCHAR major, UCHAR minor) const {
    if (refused_.count({major, minor})) return false;
    if (allowed_.count({major, minor})) return true;
    if (major != 5) return false;
    switch (kernel_.edition()) {
        case win32::Edition::Win98:
        case win32::Edition::WinME:
        case win32::Edition::Win2000:
            return minor == 0;
        case win32::Edition::WinXP:
            return minor == 0 || minor == 1;
        default:
            return false;  // 95 and NT 4 have no NDIS 5
    }
}

// Handles are the objects' own addresses. They are compared against the list and not dereferenced,
// so a stale or made-up handle gives null.
NdisDriver* Ndis::driverOf(NDIS_HANDLE wrapper) {
    for (auto& d : drivers_)
        if (d.get() == wrapper) return d.get();
    return nullptr;
}

// Same scheme as driverOf: the handle is compared by address with the adapters kept here, and null
// means it is none of them. Halted and failed adapters are still found, so callers check the state
// themselves.
NdisAdapter* Ndis::adapterOf(NDIS_HANDLE miniport) {
    for (auto& a : adapters_)
        if (a.get() == miniport) return a.get();
    return nullptr;
}

std::vector<NdisAdapter*> Ndis::adapters() {
    std::vector<NdisAdapter*> out;
    for (auto& a : adapters_) out.push_back(a.get());
    return out;
}

namespace {
// Changes only a to z and ignores the locale; other bytes pass through, which suits ids made of
// hex digits and punctuation.
char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
}  // namespace

NdisAdapter* Ndis::adapterByInstanceId(const std::string& id) {
    for (auto& a : adapters_) {
        const std::string& mine = a->setup().netCfgInstanceId;
        // The sizes must agree before std::equal below, which takes no end for the second string
        // and would read past a shorter id.
        if (mine.size() != id.size()) continue;
        // Tools send the id as the registry gave it: the same bytes, as a rule.
        const bool same =
            mine == id || std::equal(mine.begin(), mine.end(), id.begin(),
                                     [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
        // An adapter that is not started is passed over and the search goes on, so a halted one
        // does not hide a running one with the same id.
        if (same && a->started()) return a.get();
    }
    return nullptr;
}

namespace {
struct PendingEntry {
    DRIVER_OBJECT* object;
    std::string name;
};
// Set only while a DriverEntry runs. It points at a local of loadDriver, and
// NdisMInitializeWrapper uses it to tell whether it was called from DriverEntry and for which
// driver object.
std::vector<PendingEntry>* gEntering = nullptr;
}  // namespace

// Runs DriverEntry with a fresh driver object and a registry path built from the name. The object
// and the name are kept in members whatever the entry returns, because the driver may hold on to
// the object and DriverName points into the kept string.
NTSTATUS Ndis::loadDriver(PDRIVER_INITIALIZE entry, const std::string& name) {
    if (!passive()) {
        kernel_.fault("DriverEntry run above passive level");
        return STATUS_UNSUCCESSFUL;
    }
    driverNames_.push_back(name);
    auto obj = std::make_unique<DRIVER_OBJECT>();
    obj->DriverName = driverNames_.back().c_str();
    DRIVER_OBJECT* raw = obj.get();
    driverObjects_.push_back(std::move(obj));
    std::u16string path = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\";
    // Going through uint8_t stops sign extension: the byte 0xE9 becomes 0x00E9, where a signed
    // char would give 0xFFE9.
    for (char c : name) path.push_back(char16_t(uint8_t(c)));
    // The string points into the local path, so it is valid only until entry returns; a driver
    // that needs it later must copy it.
    UNICODE_STRING registryPath;
    RtlInitUnicodeString(&registryPath, path.c_str());
    std::vector<PendingEntry> entering{{raw, name}};
    gEntering = &entering;
    const NTSTATUS status = entry(raw, &registryPath);
    gEntering = nullptr;
    return status;
}

// Returns the adapter even when Initialize failed; the caller reads the outcome from its state.
// The adapter sits behind a unique_ptr, so its address can serve as the miniport's handle for as
// long as it is kept.
NdisAdapter* Ndis::startAdapter(NdisDriver& driver, AdapterSetup setup) {
    adapters_.push_back(std::make_unique<NdisAdapter>(*this, driver, std::move(setup)));
    NdisAdapter* a = adapters_.back().get();
    initialize(*a);
    return a;
}

// Runs the miniport's Initialize, for a first start and again for an adapter halted over a sleep.
// What an earlier run left (context, attributes, shutdown handler, timers) is cleared first, since
// the miniport sets it up anew. The adapter ends up Running or Failed.
void Ndis::initialize(NdisAdapter& adapter) {
    NdisAdapter* a = &adapter;
    NdisDriver& driver = *a->driver_;
    // Requests are accepted from this state on, but pump() holds them until the state becomes
    // Running.
    a->state_ = NdisAdapter::State::Initializing;
    a->initStatus_ = NDIS_STATUS_PENDING;
    a->context_ = nullptr;
    a->contextSet_ = false;
    a->attributes_ = 0;
    a->shutdownHandler_ = nullptr;
    a->shutdownContext_ = nullptr;
    a->timers_.clear();
    if (!passive()) {
        kernel_.fault("adapter started above passive level");
        a->state_ = NdisAdapter::State::Failed;
        return;
    }
    if (!driver.registered || !driver.wrapperOpen || !driver.chars.InitializeHandler) {
        a->state_ = NdisAdapter::State::Failed;
        a->initStatus_ = NDIS_STATUS_FAILURE;
        return;
    }
    // Paired with the set() below and with the same pair in haltAdapter, so that one adapter's
    // Initialize or Halt does not overlap another's. Each path past this wait has to reach the
    // set().
    initHaltLock_.wait();
    std::vector<NDIS_MEDIUM> media = a->setup_.media;
    // Starts one past the last valid index, so a miniport that reports success without choosing a
    // medium fails the range check below. With one medium in the array, selected is 1 and only 0
    // passes.
    UINT selected = UINT(media.size());
    NDIS_STATUS openError = 0;
    // The adapter is passed twice, as the miniport's handle and as the handle for its
    // configuration calls. The array is a copy, so the setup stays as it was for a later start.
    const NDIS_STATUS s = driver.chars.InitializeHandler(&openError, &selected, media.data(),
                                                         UINT(media.size()), a, a);
    // Counts the configuration handles the miniport left open before they are closed on its
    // behalf; the count stays on the adapter.
    a->unclosedConfigs_ = int(a->configs_.size());
    for (void* c : a->configs_) NdisCloseConfiguration(c);
    a->configs_.clear();
    a->initStatus_ = s;
    bool ok = s == NDIS_STATUS_SUCCESS;
    if (ok && (selected >= media.size() || media[selected] != NdisMedium802_3)) {
        kernel_.fault("Initialize succeeded without selecting a medium of the array");
        ok = false;
    }
    if (ok && !a->contextSet_) {
        kernel_.fault("Initialize succeeded without NdisMSetAttributesEx");
        ok = false;
    }
    // The state is set before the lock is given back, so the next holder sees the final outcome.
    a->state_ = ok ? NdisAdapter::State::Running : NdisAdapter::State::Failed;
    initHaltLock_.set();
    // Starts whatever was queued while Initialize was running.
    if (ok) a->pump();
}

// Stops a running adapter in order: refuse new work, wait for what the miniport already holds,
// call Halt, then check its timers. In any other state it does nothing, so a second halt is
// harmless. It waits, hence the demand for passive level.
void Ndis::haltAdapter(NdisAdapter& a) {
    if (a.state_ != NdisAdapter::State::Running) return;
    if (!passive()) {
        kernel_.fault("adapter halted above passive level");
        return;
    }
    // Nothing new starts; what is outstanding finishes first.
    a.state_ = NdisAdapter::State::Halting;
    // In the Halting state this round fails the requests and sends that were not started and drops
    // a queued reset.
    a.pump();
    // The miniport must give back its pending request, reset and sends before Halt. The event is
    // only a hint to look again, since requestComplete also sets it while sends may still be
    // pending, so the condition is tested anew after each wake.
    while (a.outstanding_ || a.resetPending_ || !a.sendsPending_.empty()) {
        a.idle_.reset();
        a.idle_.wait();
    }
    initHaltLock_.wait();
    // Halt is skipped once the driver has terminated its wrapper.
    if (a.driver_->wrapperOpen && a.driver_->chars.HaltHandler)
        a.driver_->chars.HaltHandler(a.context_);
    a.state_ = NdisAdapter::State::Halted;
    initHaltLock_.set();
    for (NDIS_MINIPORT_TIMER* t : a.timers_) {
        // busyAt looks the timer up by address alone and does not read the timer's memory, which
        // the miniport may have released in Halt. A timer still set is reported and then
        // cancelled, so that it does not fire later.
        const std::string why = kernel_.busyAt(&t->Timer);
        if (!why.empty()) {
            kernel_.fault("miniport timer still set after Halt");
            KeCancelTimer(&t->Timer);
        }
    }
    // Catches sends queued while Halt ran: queueSend takes packets in any state, and this round
    // fails them.
    a.pump();
}

// Surprise removal: the miniport hears of it first, while still running, and is then halted in the
// ordinary way. The removed_ mark keeps wake() from initializing the adapter again.
void Ndis::removeAdapter(NdisAdapter& a) {
    if (a.state_ != NdisAdapter::State::Running) return;
    a.removed_ = true;
    W_PNP_EVENT_NOTIFY_HANDLER pnp =
        a.driver_->minor >= 1 ? a.driver_->chars.PnPEventNotifyHandler : nullptr;
    if (pnp) pnp(a.context_, NdisDevicePnPEventSurpriseRemoved, nullptr, 0);
    haltAdapter(a);
}

void Ndis::powerProfile(bool acOnline) {
    for (auto& a : adapters_) {
        if (!a->started()) continue;
        W_PNP_EVENT_NOTIFY_HANDLER pnp =
            a->driver_->minor >= 1 ? a->driver_->chars.PnPEventNotifyHandler : nullptr;
        ULONG profile = acOnline ? NdisPowerProfileAcOnline : NdisPowerProfileBattery;
        if (pnp) pnp(a->context_, NdisDevicePnPEventPowerProfileChanged, &profile, sizeof profile);
    }
}

// Puts each running adapter to sleep in one of two ways, chosen by its answer to
// OID_PNP_CAPABILITIES. One that answers is sent to D3 and stays initialized; one that fails the
// query is halted and has to be initialized again. The way chosen is kept in sleep_ for wake().
void Ndis::sleep() {
    for (auto& a : adapters_) {
        if (!a->started() || a->sleep_ != NdisAdapter::Sleep::Awake) continue;
        uint8_t capabilities[64] = {};
        ULONG done = 0, needed = 0;
        if (a->request(true, OID_PNP_CAPABILITIES, capabilities, sizeof capabilities, &done,
                       &needed) != NDIS_STATUS_SUCCESS) {
            // Up during this halt only: a miniport that terminates its wrapper from its last Halt
            // reads as sleeping, not unloading, in NdisTerminateWrapper.
            haltingForSleep_ = true;
            haltAdapter(*a);
            haltingForSleep_ = false;
            a->sleep_ = NdisAdapter::Sleep::Halted;
            continue;
        }
        uint32_t d3 = NdisDeviceStateD3;
        // The answer to the power query is not looked at; the set to D3 follows either way.
        a->request(true, OID_PNP_QUERY_POWER, &d3, sizeof d3, &done, &needed);
        a->request(false, OID_PNP_SET_POWER, &d3, sizeof d3, &done, &needed);
        a->sleep_ = NdisAdapter::Sleep::PoweredDown;
    }
}

void Ndis::wake() {
    // The Initialize below opens the driver's use of its wrapper again.
    for (auto& d : drivers_) d->terminateInSleep = false;
    for (auto& a : adapters_) {
        // Reads how the adapter slept and marks it awake in one step, so a second wake() finds
        // nothing to do.
        const NdisAdapter::Sleep was = std::exchange(a->sleep_, NdisAdapter::Sleep::Awake);
        if (was == NdisAdapter::Sleep::PoweredDown) {
            uint32_t d0 = NdisDeviceStateD0;
            ULONG done = 0, needed = 0;
            a->request(false, OID_PNP_SET_POWER, &d0, sizeof d0, &done, &needed);
        } else if (was == NdisAdapter::Sleep::Halted && !a->removed_) {
            initialize(*a);
            if (a->started()) {
                // A new Initialize starts the miniport without the protocol's filter, multicast
                // list and lookahead, so they are sent again.
                a->reissueAddressing();
                a->pump();
            }
        }
    }
}

// Ends a sleep without starting the halted adapters again. A wrapper termination that was put off
// during the sleep now takes effect and closes the wrapper; adapters in PoweredDown are left as
// they are.
void Ndis::endSleep() {
    for (auto& a : adapters_)
        if (a->sleep_ == NdisAdapter::Sleep::Halted) a->sleep_ = NdisAdapter::Sleep::Awake;
    for (auto& d : drivers_)
        if (std::exchange(d->terminateInSleep, false)) d->wrapperOpen = false;
}

// Calls one shutdown handler per running adapter. The one in the 5.1 table comes first; the one
// registered at run time is used only when the table has none or the driver is 5.0. The adapters
// are not halted and their state does not change.
void Ndis::shutdown() {
    for (auto& a : adapters_) {
        if (!a->started()) continue;
        if (a->driver_->minor >= 1 && a->driver_->chars.AdapterShutdownHandler)
            a->driver_->chars.AdapterShutdownHandler(a->context_);
        else if (a->shutdownHandler_)
            a->shutdownHandler_(a->shutdownContext_);
    }
}

// ---- Adapter

NdisAdapter::NdisAdapter(Ndis& ndis, NdisDriver& driver, AdapterSetup setup)
    : ndis_(ndis), driver_(&driver), setup_(std::move(setup)) {
    pdoName_ = "\\Device\\" + setup_.name + "-PDO";
    // The functional device is named after the instance id, or after the adapter's plain name when
    // the id is empty.
    fdoName_ =
        "\\Device\\" + (setup_.netCfgInstanceId.empty() ? setup_.name : setup_.netCfgInstanceId);
    // The device objects point into these strings, so the names must not change while the adapter
    // exists.
    pdo_.name = pdoName_.c_str();
    fdo_.name = fdoName_.c_str();
    protocol_ = std::make_unique<NdisProtocol>(*this);
}

NdisAdapter::~NdisAdapter() = default;

// Queues a request and waits until it completes. The event and the output pointers live on this
// stack, which holds because the function does not return before the completion has run. If the
// adapter is not up, queueRequest completes on the spot; the manual event then stays set and the
// wait returns at once with NDIS_STATUS_CLOSING.
NDIS_STATUS NdisAdapter::request(bool query, NDIS_OID oid, void* buffer, ULONG length,
                                 ULONG* bytesDone, ULONG* bytesNeeded) {
    // The completion reaches all it writes through one pointer, which the
    // request's callable holds without an allocation.
    struct Waiting {
        sched::Event done{sched::Event::Kind::Manual};
        NDIS_STATUS result = NDIS_STATUS_PENDING;
        ULONG* bytesDone;
        ULONG* bytesNeeded;
    } w{.bytesDone = bytesDone, .bytesNeeded = bytesNeeded};
    queueRequest({query, oid, buffer, length, 0, 0, [&w](NDIS_STATUS s, ULONG d, ULONG n) {
                      w.result = s;
                      if (w.bytesDone) *w.bytesDone = d;
                      if (w.bytesNeeded) *w.bytesNeeded = n;
                      w.done.set();
                  }});
    w.done.wait();
    return w.result;
}

// Takes a request when running or initializing; in any other state it is completed within this
// call with NDIS_STATUS_CLOSING. A caller must therefore be ready for its completion to run before
// queueRequest returns.
void NdisAdapter::queueRequest(Request r) {
    if (state_ != State::Running && state_ != State::Initializing) {
        r.complete(NDIS_STATUS_CLOSING, 0, 0);
        return;
    }
    requests_.push_back(std::move(r));
    idle_.reset();
    pump();
}

// Takes the packet in any state. When the adapter is not up, pump() hands it back as failed, so
// each packet still gets its send-done.
void NdisAdapter::queueSend(NDIS_PACKET* packet) {
    sends_.push_back(packet);
    pump();
}

// A flag, not a count: resets asked for before the pump starts one merge into a single call of the
// reset handler.
void NdisAdapter::queueReset() {
    resetQueued_ = true;
    idle_.reset();
    pump();
}

// Schedules one round of work in a task of its own, so the miniport's handlers are not entered
// from inside the call that queued the work. Calls made while a round is waiting to run fold into
// it. Within a round a reset comes first, then one request, then the sends.
void NdisAdapter::pump() {
    if (pumpScheduled_) return;
    pumpScheduled_ = true;
    ndis_.kernel().scheduler().spawn(
        [this] {
            // Cleared before the handlers run, so that anything they queue or complete schedules
            // another round.
            pumpScheduled_ = false;
            if (state_ == State::Initializing) {
                // Held until Initialize has succeeded.
            } else if (state_ != State::Running) {
                // Halting or gone: what never started fails.
                while (!requests_.empty()) {
                    // Taken off the queue before it is completed, since the completion may queue
                    // more.
                    Request r = std::move(requests_.front());
                    requests_.pop_front();
                    r.complete(NDIS_STATUS_CLOSING, 0, 0);
                }
                while (!sends_.empty()) {
                    NDIS_PACKET* p = sends_.front();
                    sends_.pop_front();
                    protocol_->onSendDone(p, NDIS_STATUS_FAILURE);
                }
                resetQueued_ = false;
            } else if (!resetPending_) {
                // A reset waits for the request in the miniport's hands but goes ahead of those
                // still queued. Pending sends do not hold it back.
                if (resetQueued_ && !outstanding_) {
                    resetQueued_ = false;
                    BOOLEAN addressing = FALSE;
                    const NDIS_STATUS s = driver_->chars.ResetHandler(&addressing, context_);
                    resetPending_ = true;
                    // A reset finished at once takes the same path as one finished later through
                    // NdisMResetComplete.
                    if (s != NDIS_STATUS_PENDING) resetComplete(s, addressing);
                }
                // The miniport sees one request at a time. It is moved into outstanding_ before
                // the call, because the handler writes its byte counts there and a completion
                // looks for it there.
                if (!resetPending_ && !outstanding_ && !requests_.empty()) {
                    outstanding_ = std::move(requests_.front());
                    requests_.pop_front();
                    Request& r = *outstanding_;
                    const NDIS_STATUS s =
                        r.query ? driver_->chars.QueryInformationHandler(
                                      context_, r.oid, r.buffer, r.length, &r.done, &r.needed)
                                : driver_->chars.SetInformationHandler(
                                      context_, r.oid, r.buffer, r.length, &r.done, &r.needed);
                    if (s != NDIS_STATUS_PENDING) requestComplete(r.query, s);
                }
                // Sends do not wait for requests. The conditions are tested again for each packet,
                // because the handler may have changed the state.
                while (!resetPending_ && !sendHeld_ && !sends_.empty() &&
                       state_ == State::Running) {
                    NDIS_PACKET* p = sends_.front();
                    const NDIS_STATUS s = driver_->chars.SendHandler(context_, p, 0);
                    // No room in the miniport: the packet stays at the head of the queue, which
                    // keeps the order, and sending stops until resourcesAvailable() lifts the
                    // hold.
                    if (s == NDIS_STATUS_RESOURCES) {
                        sendHeld_ = true;
                        break;
                    }
                    sends_.pop_front();
                    if (s == NDIS_STATUS_PENDING)
                        sendsPending_.insert(p);
                    else
                        protocol_->onSendDone(p, s);
                }
            }
            // Wakes haltAdapter once the miniport holds nothing and no request or reset waits.
            // Queued sends are not counted, as a halting round has already failed them.
            if (!outstanding_ && !resetPending_ && sendsPending_.empty() && requests_.empty() &&
                !resetQueued_)
                idle_.set();
            // Goes another round while something could start. With a pending request, waiting
            // requests do not count, and with sends held, waiting packets do not, so the pump does
            // not spin on work that is blocked.
            if (state_ == State::Running && !resetPending_ &&
                ((!outstanding_ && !requests_.empty()) || (!sendHeld_ && !sends_.empty())))
                pump();
        },
        {"ndis", sched::Level::Dispatch});
}

// Finishes the outstanding request, from pump() when the handler returned a final status or from
// the miniport's completion call. The kind must match: a set completion while a query is pending
// is a fault and leaves the query pending.
void NdisAdapter::requestComplete(bool query, NDIS_STATUS status) {
    if (!outstanding_ || outstanding_->query != query) {
        ndis_.kernel().fault(query ? "NdisMQueryInformationComplete with no query pending"
                                   : "NdisMSetInformationComplete with no set pending");
        return;
    }
    if (status == NDIS_STATUS_PENDING)
        ndis_.kernel().fault("request completed with NDIS_STATUS_PENDING");
    // Moved out and cleared before the callback runs, so that the callback finds the slot free.
    Request r = std::move(*outstanding_);
    outstanding_.reset();
    r.complete(status, r.done, r.needed);
    if (!resetPending_) idle_.set();
    pump();
}

void NdisAdapter::sendComplete(NDIS_PACKET* packet, NDIS_STATUS status) {
    // erase gives 0 for a packet that is not pending, which catches a second completion and a
    // packet that was never handed over.
    if (!sendsPending_.erase(packet)) {
        ndis_.kernel().fault("NdisMSendComplete of a packet that is not pending");
        return;
    }
    protocol_->onSendDone(packet, status);
    pump();
}

// Lifts the hold set by NDIS_STATUS_RESOURCES; the next round offers the refused packet again,
// before any queued after it.
void NdisAdapter::resourcesAvailable() {
    protocol_->onResources();
    sendHeld_ = false;
    pump();
}

void NdisAdapter::resetComplete(NDIS_STATUS status, BOOLEAN addressing) {
    if (!resetPending_) {
        ndis_.kernel().fault("NdisMResetComplete with no reset pending");
        return;
    }
    // Cleared before the addressing is reissued and the pump scheduled, as no request or send
    // starts while a reset is pending.
    resetPending_ = false;
    protocol_->resetsDone.push_back({status, addressing});
    protocol_->events.push_back("reset-done");
    // The protocol's addressing comes back: filter, multicast list, lookahead.
    if (addressing) reissueAddressing();
    pump();
}

// Puts the last values the protocol set back at the head of the queue, ahead of waiting requests.
// Each goes to the front, so they reach the miniport in reverse order of the calls below: packet
// filter, multicast list, lookahead. A value that was not set is skipped, and no result is
// recorded.
void NdisAdapter::reissueAddressing() {
    auto reissue = [this](NDIS_OID oid, const std::optional<std::vector<uint8_t>>& value) {
        if (!value) return;
        // The request carries a bare pointer, so the otherwise empty completion captures the
        // shared copy to keep the bytes alive until the miniport is done with them.
        auto data = std::make_shared<std::vector<uint8_t>>(*value);
        requests_.push_front({false, oid, data->data(), ULONG(data->size()), 0, 0,
                              [data](NDIS_STATUS, ULONG, ULONG) {}});
    };
    reissue(OID_GEN_CURRENT_LOOKAHEAD, protocol_->lookahead);
    reissue(OID_802_3_MULTICAST_LIST, protocol_->multicastList);
    reissue(OID_GEN_CURRENT_PACKET_FILTER, protocol_->packetFilter);
}

NDIS_STATUS NdisAdapter::transferData(NDIS_HANDLE receiveContext, UINT offset, UINT count,
                                      NDIS_PACKET* packet, UINT* transferred) {
    *transferred = 0;
    // Without the handler the caller gets zero bytes and a plain refusal.
    if (!driver_->chars.TransferDataHandler) return NDIS_STATUS_NOT_SUPPORTED;
    return driver_->chars.TransferDataHandler(packet, transferred, context_, receiveContext, offset,
                                              count);
}

// ---- Protocol

NdisProtocol::~NdisProtocol() = default;

// Builds a packet whose buffer chain has one buffer per piece, queues it and returns its id, which
// turns up again in sendsDone. The packet owns the bytes and is kept in packets_, so the
// miniport's pointers stay good while the send is pending.
int NdisProtocol::send(std::vector<Piece> pieces) {
    auto p = std::make_unique<OwnedPacket>();
    p->id = nextId_++;
    p->storage.reserve(pieces.size());
    // Sized once up front, because the chain links the elements by address and a later growth
    // would break the links.
    p->buffers.resize(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        p->storage.push_back(std::move(pieces[i].bytes));
        NDIS_BUFFER& b = p->buffers[i];
        b.VirtualAddress = p->storage.back().data();
        b.Length = UINT(p->storage.back().size());
        b.mappable = pieces[i].mappable;
        if (i > 0) p->buffers[i - 1].Next = &b;
    }
    if (!p->buffers.empty()) {
        p->packet.Head = &p->buffers.front();
        p->packet.Tail = &p->buffers.back();
    }
    // The way back from the bare packet to its owner, which onSendDone uses to find the id.
    p->packet.ProtocolReserved = p.get();
    NDIS_PACKET* raw = &p->packet;
    const int id = p->id;
    packets_.push_back(std::move(p));
    adapter_.queueSend(raw);
    return id;
}

// Asks without waiting; the result lands in requestsDone. The completion shares ownership of the
// buffer, so it outlives this call for a miniport that answers later.
void NdisProtocol::query(NDIS_OID oid, ULONG length) {
    auto buffer = std::make_shared<std::vector<uint8_t>>(length, 0);
    adapter_.queueRequest({true, oid, buffer->data(), length, 0, 0,
                           [this, oid, buffer](NDIS_STATUS s, ULONG d, ULONG n) {
                               RequestDone r{true, oid, s, d, n, {}};
                               // Data is kept only on success and cut to the buffer: with a length
                               // of 4 and a miniport that claims 10 bytes, 4 are copied.
                               if (s == NDIS_STATUS_SUCCESS)
                                   r.data.assign(
                                       buffer->begin(),
                                       buffer->begin() + std::min<size_t>(d, buffer->size()));
                               requestsDone.push_back(std::move(r));
                               events.push_back("request-done");
                           }});
}

void NdisProtocol::set(NDIS_OID oid, std::vector<uint8_t> value) {
    // These three are remembered for reissueAddressing when they are set, before the miniport has
    // accepted them. The copies have to come before value is moved into the buffer below.
    if (oid == OID_GEN_CURRENT_PACKET_FILTER) packetFilter = value;
    if (oid == OID_802_3_MULTICAST_LIST) multicastList = value;
    if (oid == OID_GEN_CURRENT_LOOKAHEAD) lookahead = value;
    auto buffer = std::make_shared<std::vector<uint8_t>>(std::move(value));
    adapter_.queueRequest({false, oid, buffer->data(), ULONG(buffer->size()), 0, 0,
                           [this, oid, buffer](NDIS_STATUS s, ULONG d, ULONG n) {
                               requestsDone.push_back({false, oid, s, d, n, {}});
                               events.push_back("request-done");
                           }});
}

void NdisProtocol::reset() {
    adapter_.queueReset();
}

// Records one indicated packet and, when a plan is set, fetches the data with a transfer from
// inside the indication, while the miniport's receive context is in use. Header and lookahead are
// copied because the pointers belong to the miniport.
void NdisProtocol::onReceive(NDIS_HANDLE receiveContext, const uint8_t* header, UINT headerSize,
                             const uint8_t* lookahead, UINT lookaheadSize, UINT packetSize) {
    Receive r;
    r.header.assign(header, header + headerSize);
    r.lookahead.assign(lookahead, lookahead + lookaheadSize);
    r.packetSize = packetSize;
    if (plan_) {
        // The destination chain, cut as the plan says.
        std::vector<UINT> cuts =
            plan_->pieces.empty() ? std::vector<UINT>{plan_->count} : plan_->pieces;
        std::vector<std::vector<uint8_t>> storage;
        std::vector<NDIS_BUFFER> buffers(cuts.size());
        storage.reserve(cuts.size());
        for (size_t i = 0; i < cuts.size(); ++i) {
            // The filler makes bytes that the miniport counted but did not write stand out in the
            // recorded data.
            storage.emplace_back(cuts[i], 0xEE);
            buffers[i].VirtualAddress = storage.back().data();
            buffers[i].Length = cuts[i];
            // Only the last piece of the chain can be made unmappable; NdisQueryBufferSafe then
            // gives a null address for it.
            buffers[i].mappable = !(plan_->unmappable && i == cuts.size() - 1);
            if (i) buffers[i - 1].Next = &buffers[i];
        }
        NDIS_PACKET packet;
        if (!buffers.empty()) {
            packet.Head = &buffers.front();
            packet.Tail = &buffers.back();
        }
        UINT got = 0;
        r.transferred = true;
        r.transferStatus =
            adapter_.transferData(receiveContext, plan_->offset, plan_->count, &packet, &got);
        r.transferredBytes = got;
        // Joins the pieces and cuts them to the count the miniport reported. Pieces of 14 and 100
        // with 60 transferred leave 60 bytes; a count above 114 leaves 114, as the data is not
        // grown.
        for (auto& s : storage) r.data.insert(r.data.end(), s.begin(), s.end());
        r.data.resize(std::min<size_t>(r.data.size(), got));
    }
    receives.push_back(std::move(r));
    events.push_back("receive");
}

void NdisProtocol::onReceiveComplete() {
    ++receiveCompletes;
    events.push_back("receive-complete");
}

void NdisProtocol::onStatus(NDIS_STATUS status) {
    statuses.push_back(status);
    events.push_back("status");
}

void NdisProtocol::onStatusComplete() {
    ++statusCompletes;
    events.push_back("status-complete");
}

void NdisProtocol::onSendDone(NDIS_PACKET* packet, NDIS_STATUS status) {
    auto* owned = static_cast<OwnedPacket*>(packet->ProtocolReserved);
    // A packet without an owner is recorded with id 0.
    sendsDone.push_back({owned ? owned->id : 0, status});
    events.push_back("send-done");
}

void NdisProtocol::onResources() {
    ++resourcesAvailable;
    events.push_back("resources");
}

// ---- The miniport's calls

namespace {
// Turns a handle into its adapter and reports a fault naming the call when it is none. Callers
// must still handle null, since they go on after the fault is reported.
NdisAdapter* adapterFor(NDIS_HANDLE handle, const char* call) {
    Ndis& n = Ndis::current();
    NdisAdapter* a = n.adapterOf(handle);
    if (!a) n.kernel().fault(std::string(call) + " with a handle that is no adapter");
    return a;
}
}  // namespace

void NdisMInitializeWrapper(PNDIS_HANDLE wrapperHandle, PVOID driverObject, PVOID, PVOID) {
    *wrapperHandle = nullptr;
    Ndis& n = Ndis::current();
    // A wrapper can be opened only while loadDriver runs the entry, and only for the driver object
    // passed to it. For another object the handle stays null.
    if (!gEntering) {
        n.kernel().fault("NdisMInitializeWrapper outside DriverEntry");
        return;
    }
    for (PendingEntry& e : *gEntering)
        if (e.object == driverObject) {
            auto driver = std::make_unique<NdisDriver>();
            driver->object = e.object;
            driver->name = e.name;
            driver->wrapperOpen = true;
            *wrapperHandle = n.addDriver(std::move(driver));
            return;
        }
}

void NdisTerminateWrapper(NDIS_HANDLE wrapperHandle, PVOID) {
    Ndis& n = Ndis::current();
    NdisDriver* d = n.driverOf(wrapperHandle);
    if (!d) {
        n.kernel().fault("NdisTerminateWrapper of an unknown wrapper");
        return;
    }
    // Counted in both cases, also when the close is put off because of a sleep.
    ++d->terminateCount;
    // The miniport's last Halt before a sleep does not unload it.
    if (n.haltingForSleep())
        d->terminateInSleep = true;
    else
        d->wrapperOpen = false;
}

// Checks the table in a fixed order: version, length, then handlers. Each refusal past the first
// check is recorded with its version, so a driver that tries 5.1 and falls back to 5.0 leaves two
// attempts. The driver's table is stored only when everything passed.
NDIS_STATUS NdisMRegisterMiniport(NDIS_HANDLE wrapperHandle,
                                  const NDIS50_MINIPORT_CHARACTERISTICS* c, UINT length) {
    Ndis& n = Ndis::current();
    NdisDriver* d = n.driverOf(wrapperHandle);
    if (!d || !d->wrapperOpen || !c) return NDIS_STATUS_FAILURE;
    auto attempt = [d](UCHAR ma, UCHAR mi, NDIS_STATUS s) {
        d->attempts.push_back({ma, mi, s});
        return s;
    };
    const UCHAR ma = c->MajorNdisVersion, mi = c->MinorNdisVersion;
    // The minor version decides the size: any minor from 1 up must bring the longer 5.1 table.
    const size_t need =
        mi >= 1 ? sizeof(NDIS51_MINIPORT_CHARACTERISTICS) : sizeof(NDIS50_MINIPORT_CHARACTERISTICS);
    if (!n.offers(ma, mi)) return attempt(ma, mi, NDIS_STATUS_BAD_VERSION);
    if (length < need) return attempt(ma, mi, NDIS_STATUS_BAD_CHARACTERISTICS);
    // The first six handlers are required; the others must be null, as nothing here would call
    // them.
    if (!c->InitializeHandler || !c->HaltHandler || !c->QueryInformationHandler ||
        !c->SetInformationHandler || !c->ResetHandler || !c->SendHandler ||
        c->CheckForHangHandler || c->DisableInterruptHandler || c->EnableInterruptHandler ||
        c->HandleInterruptHandler || c->ISRHandler || c->ReconfigureHandler ||
        c->ReturnPacketHandler || c->SendPacketsHandler || c->AllocateCompleteHandler ||
        c->CoCreateVcHandler || c->CoDeleteVcHandler || c->CoActivateVcHandler ||
        c->CoDeactivateVcHandler || c->CoSendPacketsHandler || c->CoRequestHandler)
        return attempt(ma, mi, NDIS_STATUS_BAD_CHARACTERISTICS);
    NDIS51_MINIPORT_CHARACTERISTICS all;
    // Copies the 5.0 part, so the driver may drop its own table after the call. The 5.1 handlers
    // are taken over below only for a minor version of 1 or more.
    static_cast<NDIS50_MINIPORT_CHARACTERISTICS&>(all) = *c;
    if (mi >= 1) {
        // The cast relies on the length check above, which has made sure the caller claims a full
        // 5.1 table.
        const auto* c51 = static_cast<const NDIS51_MINIPORT_CHARACTERISTICS*>(c);
        if (c51->CancelSendPacketsHandler) return attempt(ma, mi, NDIS_STATUS_BAD_CHARACTERISTICS);
        all.PnPEventNotifyHandler = c51->PnPEventNotifyHandler;
        all.AdapterShutdownHandler = c51->AdapterShutdownHandler;
    }
    d->chars = all;
    d->major = ma;
    d->minor = mi;
    d->registered = true;
    return attempt(ma, mi, NDIS_STATUS_SUCCESS);
}

// Stores the context that is passed to the miniport's handlers from then on. It has to be called
// during Initialize; when it is refused, contextSet_ stays false and initialize() fails the
// adapter even if the miniport reports success.
void NdisMSetAttributesEx(NDIS_HANDLE handle, NDIS_HANDLE context, UINT checkForHang, ULONG flags,
                          NDIS_INTERFACE_TYPE) {
    NdisAdapter* a = adapterFor(handle, "NdisMSetAttributesEx");
    if (!a) return;
    if (a->state_ != NdisAdapter::State::Initializing) {
        Ndis::current().kernel().fault("NdisMSetAttributesEx outside Initialize");
        return;
    }
    if (flags & NDIS_ATTRIBUTE_DESERIALIZE) {
        Ndis::current().kernel().fault("deserialized miniports are not served");
        return;
    }
    (void)checkForHang;
    a->context_ = context;
    a->contextSet_ = true;
    a->attributes_ = flags;
}

// Each output is optional. An unknown handle gives null devices after the fault, and the two
// resource lists are null for every adapter.
void NdisMGetDeviceProperty(NDIS_HANDLE handle, PDEVICE_OBJECT* pdo, PDEVICE_OBJECT* fdo,
                            PDEVICE_OBJECT* next, void** allocated, void** translated) {
    NdisAdapter* a = adapterFor(handle, "NdisMGetDeviceProperty");
    if (pdo) *pdo = a ? &a->pdo_ : nullptr;
    if (fdo) *fdo = a ? &a->fdo_ : nullptr;
    if (next) *next = a ? a->setup_.lowerDevice : nullptr;
    if (allocated) *allocated = nullptr;
    if (translated) *translated = nullptr;
}

void NdisMRegisterAdapterShutdownHandler(NDIS_HANDLE handle, PVOID context,
                                         ADAPTER_SHUTDOWN_HANDLER handler) {
    if (NdisAdapter* a = adapterFor(handle, "NdisMRegisterAdapterShutdownHandler")) {
        a->shutdownHandler_ = handler;
        a->shutdownContext_ = context;
    }
}

void NdisMDeregisterAdapterShutdownHandler(NDIS_HANDLE handle) {
    if (NdisAdapter* a = adapterFor(handle, "NdisMDeregisterAdapterShutdownHandler")) {
        a->shutdownHandler_ = nullptr;
        a->shutdownContext_ = nullptr;
    }
}

void NdisWriteErrorLogEntry(NDIS_HANDLE handle, NDIS_ERROR_CODE code, ULONG count, ...) {
    Ndis& n = Ndis::current();
    // Looked up without a fault: an entry with an unknown handle is still logged, under an empty
    // adapter name.
    NdisAdapter* a = n.adapterOf(handle);
    ErrorLogEntry e;
    e.adapter = a ? a->name() : "";
    e.code = code;
    va_list ap;
    va_start(ap, count);
    // The caller must pass each value as a ULONG. At most 64 are read, so a larger count is cut
    // off.
    for (ULONG i = 0; i < count && i < 64; ++i) e.values.push_back(va_arg(ap, ULONG));
    va_end(ap);
    n.log(std::move(e));
}

// ---- Memory

NDIS_STATUS NdisAllocateMemoryWithTag(PVOID* va, UINT length, ULONG tag) {
    *va = Kernel::current().allocate(NonPagedPool, length, tag);
    return *va ? NDIS_STATUS_SUCCESS : NDIS_STATUS_FAILURE;
}

void NdisFreeMemory(PVOID va, UINT, UINT) {
    // The caller gives no tag, so the check of the tag is turned off; the length and flags are not
    // used.
    Kernel::current().free(va, 0, false);
}
void NdisZeroMemory(PVOID d, ULONG n) {
    std::memset(d, 0, n);
}
void NdisMoveMemory(PVOID d, const void* s, ULONG n) {
    std::memmove(d, s, n);
}

// ---- Spin locks and lists

void NdisAllocateSpinLock(PNDIS_SPIN_LOCK lock) {
    KeInitializeSpinLock(&lock->SpinLock);
}
void NdisFreeSpinLock(PNDIS_SPIN_LOCK lock) {
    // Drops the object the kernel keeps for this address, so that the memory can be used for
    // something else.
    Kernel::current().forgetRange(&lock->SpinLock, sizeof(KSPIN_LOCK));
}
void NdisAcquireSpinLock(PNDIS_SPIN_LOCK lock) {
    // The old level is kept in the lock itself, and the release reads it from there, so the two
    // calls must be paired on the same lock.
    KeAcquireSpinLock(&lock->SpinLock, &lock->OldIrql);
}
void NdisReleaseSpinLock(PNDIS_SPIN_LOCK lock) {
    KeReleaseSpinLock(&lock->SpinLock, lock->OldIrql);
}
void NdisDprAcquireSpinLock(PNDIS_SPIN_LOCK lock) {
    // The Dpr pair leaves the level and OldIrql alone. It is for callers already at dispatch level
    // and must not be mixed with the plain pair.
    KeAcquireSpinLockAtDpcLevel(&lock->SpinLock);
}
void NdisDprReleaseSpinLock(PNDIS_SPIN_LOCK lock) {
    KeReleaseSpinLockFromDpcLevel(&lock->SpinLock);
}

LIST_ENTRY* NdisInterlockedInsertHeadList(LIST_ENTRY* head, LIST_ENTRY* entry,
                                          PNDIS_SPIN_LOCK lock) {
    return ExInterlockedInsertHeadList(head, entry, &lock->SpinLock);
}
LIST_ENTRY* NdisInterlockedInsertTailList(LIST_ENTRY* head, LIST_ENTRY* entry,
                                          PNDIS_SPIN_LOCK lock) {
    return ExInterlockedInsertTailList(head, entry, &lock->SpinLock);
}
LIST_ENTRY* NdisInterlockedRemoveHeadList(LIST_ENTRY* head, PNDIS_SPIN_LOCK lock) {
    return ExInterlockedRemoveHeadList(head, &lock->SpinLock);
}
LONG NdisInterlockedIncrement(volatile LONG* v) {
    return InterlockedIncrement(v);
}
LONG NdisInterlockedDecrement(volatile LONG* v) {
    return InterlockedDecrement(v);
}

// ---- Packets

void NdisQueryPacket(PNDIS_PACKET packet, UINT* physical, UINT* count, PNDIS_BUFFER* first,
                     UINT* total) {
    // Walks the chain, counting each buffer as one physical piece. Buffers of 14 and 100 bytes
    // give 2 pieces, 2 buffers and 114 bytes; an empty chain gives zeros and a null first buffer.
    UINT n = 0, bytes = 0;
    for (NDIS_BUFFER* b = packet->Head; b; b = b->Next) {
        ++n;
        bytes += b->Length;
    }
    if (physical) *physical = n;
    if (count) *count = n;
    if (first) *first = packet->Head;
    if (total) *total = bytes;
}

void NdisQueryBufferSafe(PNDIS_BUFFER buffer, PVOID* va, UINT* length, MM_PAGE_PRIORITY) {
    // The length is reported even when the address is null, so callers have to test the address.
    if (va) *va = buffer->mappable ? buffer->VirtualAddress : nullptr;
    if (length) *length = buffer->Length;
}

void NdisGetNextBuffer(PNDIS_BUFFER buffer, PNDIS_BUFFER* next) {
    *next = buffer ? buffer->Next : nullptr;
}

void NdisInitUnicodeString(NDIS_STRING* dest, const WCHAR* source) {
    RtlInitUnicodeString(dest, source);
}

// ---- Timers

namespace {
// Runs when a miniport timer expires and passes on to the miniport's function with its own
// context. The adapter is looked up again by handle, so a timer that outlived its adapter is
// reported and its function is not called.
void ndisTimerDpc(KDPC*, PVOID context, PVOID, PVOID) {
    auto* t = static_cast<NDIS_MINIPORT_TIMER*>(context);
    Ndis& n = Ndis::current();
    NdisAdapter* a = n.adapterOf(t->Miniport);
    if (!a || a->state() == NdisAdapter::State::Halted) {
        n.kernel().fault("miniport timer fired after its adapter halted");
        return;
    }
    if (t->MiniportTimerFunction)
        t->MiniportTimerFunction(nullptr, t->MiniportTimerContext, nullptr, nullptr);
}
}  // namespace

void NdisMInitializeTimer(PNDIS_MINIPORT_TIMER timer, NDIS_HANDLE handle, PNDIS_TIMER_FUNCTION fn,
                          PVOID context) {
    NdisAdapter* a = adapterFor(handle, "NdisMInitializeTimer");
    timer->MiniportTimerFunction = fn;
    timer->MiniportTimerContext = context;
    timer->Miniport = handle;
    KeInitializeTimer(&timer->Timer);
    KeInitializeDpc(&timer->Dpc, ndisTimerDpc, timer);
    // Remembered so that haltAdapter can check for timers still set; initialize() empties the
    // list.
    if (a) a->timers_.push_back(timer);
}

void NdisMSetTimer(PNDIS_MINIPORT_TIMER timer, UINT ms) {
    LARGE_INTEGER due;
    // A negative due time is relative, in units of 100 ns: 25 ms gives -250000.
    due.QuadPart = -LONGLONG(ms) * 10000;
    KeSetTimer(&timer->Timer, due, &timer->Dpc);
}

void NdisMCancelTimer(PNDIS_MINIPORT_TIMER timer, BOOLEAN* cancelled) {
    BOOLEAN c = KeCancelTimer(&timer->Timer);
    // The timer may already have expired with its DPC still queued. Removing that DPC also keeps
    // the function from running, so it counts as cancelled too.
    if (KeRemoveQueueDpc(&timer->Dpc)) c = TRUE;
    if (cancelled) *cancelled = c;
}

// ---- Work items

namespace {
// Bridges the system's routine, which takes one parameter, to the NDIS form, which takes the item
// and its context.
void ndisWorkRoutine(PVOID parameter) {
    auto* item = static_cast<NDIS_WORK_ITEM*>(parameter);
    item->Routine(item, item->Context);
}
}  // namespace

void NdisInitializeWorkItem(PNDIS_WORK_ITEM item, NDIS_PROC routine, PVOID context) {
    item->Routine = routine;
    item->Context = context;
    ExInitializeWorkItem(&item->system, ndisWorkRoutine, item);
}

// The miniport has to handle failure: when the system refuses the item, its routine will not run
// for this call.
NDIS_STATUS NdisScheduleWorkItem(PNDIS_WORK_ITEM item) {
    return ExQueueWorkItem(&item->system, DelayedWorkQueue) ? NDIS_STATUS_SUCCESS
                                                            : NDIS_STATUS_FAILURE;
}

// ---- Indications and completions

namespace {
// Like adapterFor, but also refuses an adapter that has halted or failed. Halting is let through
// because the miniport finishes its outstanding work in that state, and Initializing because it
// may indicate before Initialize returns.
NdisAdapter* indicatingAdapter(NDIS_HANDLE handle, const char* call) {
    NdisAdapter* a = adapterFor(handle, call);
    if (a && a->state() != NdisAdapter::State::Running &&
        a->state() != NdisAdapter::State::Halting &&
        a->state() != NdisAdapter::State::Initializing) {
        Ndis::current().kernel().fault(std::string(call) + " after the adapter halted");
        return nullptr;
    }
    return a;
}
}  // namespace

void NdisMEthIndicateReceive(NDIS_HANDLE handle, NDIS_HANDLE receiveContext, PVOID header,
                             UINT headerSize, PVOID lookahead, UINT lookaheadSize,
                             UINT packetSize) {
    // The protocol, and any transfer it makes back into the miniport, runs at dispatch level
    // whatever level the caller was at.
    if (NdisAdapter* a = indicatingAdapter(handle, "NdisMEthIndicateReceive"))
        atDispatch([&] {
            a->protocol().onReceive(receiveContext, static_cast<const uint8_t*>(header), headerSize,
                                    static_cast<const uint8_t*>(lookahead), lookaheadSize,
                                    packetSize);
            return 0;
        });
}

void NdisMEthIndicateReceiveComplete(NDIS_HANDLE handle) {
    if (NdisAdapter* a = indicatingAdapter(handle, "NdisMEthIndicateReceiveComplete"))
        a->protocol().onReceiveComplete();
}

void NdisMSendComplete(NDIS_HANDLE handle, PNDIS_PACKET packet, NDIS_STATUS status) {
    // The adapter's state is not checked here: sendComplete decides by whether the packet is
    // pending, and haltAdapter depends on these completions to finish.
    if (NdisAdapter* a = adapterFor(handle, "NdisMSendComplete")) a->sendComplete(packet, status);
}

void NdisMSendResourcesAvailable(NDIS_HANDLE handle) {
    if (NdisAdapter* a = indicatingAdapter(handle, "NdisMSendResourcesAvailable"))
        a->resourcesAvailable();
}

void NdisMIndicateStatus(NDIS_HANDLE handle, NDIS_STATUS status, PVOID, UINT) {
    if (NdisAdapter* a = indicatingAdapter(handle, "NdisMIndicateStatus"))
        a->protocol().onStatus(status);
}

void NdisMIndicateStatusComplete(NDIS_HANDLE handle) {
    if (NdisAdapter* a = indicatingAdapter(handle, "NdisMIndicateStatusComplete"))
        a->protocol().onStatusComplete();
}

void NdisMQueryInformationComplete(NDIS_HANDLE handle, NDIS_STATUS status) {
    if (NdisAdapter* a = adapterFor(handle, "NdisMQueryInformationComplete"))
        a->requestComplete(true, status);
}

void NdisMSetInformationComplete(NDIS_HANDLE handle, NDIS_STATUS status) {
    if (NdisAdapter* a = adapterFor(handle, "NdisMSetInformationComplete"))
        a->requestComplete(false, status);
}

void NdisMResetComplete(NDIS_HANDLE handle, NDIS_STATUS status, BOOLEAN addressing) {
    // The addressing flag says whether the reset lost the filter, multicast list and lookahead,
    // which are then sent to the miniport again.
    if (NdisAdapter* a = adapterFor(handle, "NdisMResetComplete"))
        a->resetComplete(status, addressing);
}

}  // namespace kern

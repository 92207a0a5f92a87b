// The machine's side of NDIS: loading a miniport driver, starting, halting
// and removing its adapters, power and shutdown events, the error log, and
// the protocol stand-in above each adapter, which sends packets, queries,
// sets and resets and records everything the miniport indicates.
//
// All calls are made from tasks of the kernel's scheduler. The blocking
// ones (start, halt, remove, request) wait and so need a passive task.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/ndis.h"

namespace kern {

class NdisAdapter;
class NdisDriver;

// A value of the adapter's driver key, as the registry holds it.
struct ConfigValue {
    ULONG type = 0;  // REG_SZ 1, REG_DWORD 4, REG_BINARY 3, REG_MULTI_SZ 7
    std::vector<uint8_t> data;
};

// Where NdisReadConfiguration looks: the adapter's driver key.
class ConfigSource {
  public:
    virtual ~ConfigSource() = default;
    virtual std::optional<ConfigValue> read(const std::string& name) = 0;
};

// For tests: values held in memory.
class MapConfigSource : public ConfigSource {
  public:
    void setDword(const std::string& name, uint32_t v);
    void setString(const std::string& name, const std::string& text);  // REG_SZ, 8-bit text
    void erase(const std::string& name);
    std::optional<ConfigValue> read(const std::string& name) override;

  private:
    std::vector<std::pair<std::string, ConfigValue>> values_;
};

struct ErrorLogEntry {
    std::string adapter;
    NDIS_ERROR_CODE code = 0;
    std::vector<ULONG> values;
};

struct AdapterSetup {
    std::string name = "adapter";  // for logs
    std::shared_ptr<ConfigSource> config;
    DEVICE_OBJECT* lowerDevice = nullptr;  // the USB port's object, or none
    std::vector<NDIS_MEDIUM> media{NdisMedium802_3};
    std::string netCfgInstanceId;  // names NDIS's device object on 2000/XP
};

class NdisProtocol;

class Ndis {
  public:
    explicit Ndis(Kernel& kernel);
    ~Ndis();
    Ndis(const Ndis&) = delete;
    Ndis& operator=(const Ndis&) = delete;
    static Ndis& current();
    static Ndis* currentOrNull();
    Kernel& kernel() { return kernel_; }

    // The versions the machine accepts: by edition (5.0 everywhere NDIS 5
    // runs, 5.1 on XP), less what a test refuses.
    void refuseVersion(UCHAR major, UCHAR minor);
    // For tests of editions without NDIS 5 (NT 4): a test miniport may register.
    void allowVersion(UCHAR major, UCHAR minor) { allowed_.insert({major, minor}); }
    bool offers(UCHAR major, UCHAR minor) const;

    // Runs the driver's entry at passive level. Returns its status; the
    // driver is kept either way (driver() is null when none registered).
    NTSTATUS loadDriver(PDRIVER_INITIALIZE entry, const std::string& name);
    NdisDriver* driver() { return drivers_.empty() ? nullptr : drivers_.back().get(); }

    // Starts an adapter of the driver: Initialize at passive level, driver-
    // wide serialized with every other Initialize and Halt. Blocks (passive
    // task) until Initialize returned. The adapter is kept (check started()).
    NdisAdapter* startAdapter(NdisDriver& driver, AdapterSetup setup);
    // Halts it once no request, reset or pended send is outstanding. Blocks.
    void haltAdapter(NdisAdapter& adapter);
    // Surprise removal: the PnP event (5.1 characteristics with a handler),
    // then the halt. Blocks.
    void removeAdapter(NdisAdapter& adapter);
    // Power profile change (battery or AC) to every running adapter whose
    // driver has a PnP handler. Blocks.
    void powerProfile(bool acOnline);
    // System shutdown: every running adapter's shutdown handler. Blocks.
    void shutdown();
    // System sleep, as NDIS powers its miniports down: a running adapter
    // whose miniport answers OID_PNP_CAPABILITIES is asked OID_PNP_QUERY_POWER
    // and set OID_PNP_SET_POWER to D3; one that takes no part in power
    // management is halted; the driver stays loaded through the sleep, so a
    // wrapper that Halt terminates stays open. wake() brings back what
    // sleep() put down: D0, or
    // Initialize again with the same setup, after which the protocol sets its
    // filter, multicast list and lookahead again. Each blocks (passive task).
    void sleep();
    void wake();
    // The machine stops while asleep: what sleep() halted stays halted and
    // is no longer asleep, and a wrapper that such a Halt terminated is
    // closed, as when the driver is unloaded.
    void endSleep();

    const std::vector<ErrorLogEntry>& errorLog() const { return errorLog_; }
    std::vector<NdisAdapter*> adapters();
    NdisAdapter* adapterByInstanceId(const std::string& id);

    // Internal: the objects behind handles.
    NdisDriver* driverOf(NDIS_HANDLE wrapper);
    NdisAdapter* adapterOf(NDIS_HANDLE miniport);
    void log(ErrorLogEntry entry) { errorLog_.push_back(std::move(entry)); }
    NdisDriver* addDriver(std::unique_ptr<NdisDriver> d) {
        drivers_.push_back(std::move(d));
        return drivers_.back().get();
    }
    sched::Event& initHaltLock() { return initHaltLock_; }
    bool haltingForSleep() const { return haltingForSleep_; }

  private:
    // Initialize of an adapter made or halted before: its state follows.
    void initialize(NdisAdapter& a);

    Kernel& kernel_;
    std::set<std::pair<UCHAR, UCHAR>> refused_, allowed_;
    std::vector<std::unique_ptr<NdisDriver>> drivers_;
    std::vector<std::unique_ptr<NdisAdapter>> adapters_;
    std::vector<ErrorLogEntry> errorLog_;
    sched::Event initHaltLock_{sched::Event::Kind::AutoReset, true};
    bool haltingForSleep_ = false;
    std::vector<std::unique_ptr<DRIVER_OBJECT>> driverObjects_;
    std::vector<std::string> driverNames_;
};

class NdisDriver {
  public:
    DRIVER_OBJECT* object = nullptr;
    std::string name;
    bool wrapperOpen = false;
    int terminateCount = 0;
    bool terminateInSleep = false;  // terminated by a Halt for the sleep: closed by endSleep()
    bool registered = false;
    UCHAR major = 0, minor = 0;
    NDIS51_MINIPORT_CHARACTERISTICS chars;  // 5.1 members null for a 5.0 registration
    // Registration attempts, in order: {major, minor, status}.
    struct Attempt {
        UCHAR major, minor;
        NDIS_STATUS status;
    };
    std::vector<Attempt> attempts;
};

// One adapter of a driver, with NDIS's serialization around it.
class NdisAdapter {
  public:
    enum class State { Initializing, Running, Halting, Halted, Failed };
    // How the last sleep() left it: awake, powered down to D3, or halted.
    enum class Sleep { Awake, PoweredDown, Halted };
    State state() const { return state_; }
    Sleep sleeping() const { return sleep_; }
    bool started() const { return state_ == State::Running; }
    NDIS_STATUS initializeStatus() const { return initStatus_; }
    const std::string& name() const { return setup_.name; }
    const AdapterSetup& setup() const { return setup_; }
    NdisDriver& driver() { return *driver_; }
    NdisProtocol& protocol() { return *protocol_; }
    bool removed() const { return removed_; }
    // Configuration handles the miniport left open at the end of Initialize.
    int unclosedConfigurations() const { return unclosedConfigs_; }
    NDIS_HANDLE context() const { return context_; }

    // A query or set through NDIS's own queue, from a passive task: waits
    // for its completion (pended or not). The result is the miniport's
    // status; NDIS_STATUS_CLOSING when the adapter is not running.
    NDIS_STATUS request(bool query, NDIS_OID oid, void* buffer, ULONG length, ULONG* bytesDone,
                        ULONG* bytesNeeded);

    // ---- internal (the NDIS calls reach these)
    NdisAdapter(Ndis& ndis, NdisDriver& driver, AdapterSetup setup);
    ~NdisAdapter();
    struct Request {
        bool query;
        NDIS_OID oid;
        void* buffer;
        ULONG length;
        ULONG done = 0, needed = 0;
        std::function<void(NDIS_STATUS, ULONG, ULONG)> complete;
    };
    void queueRequest(Request r);
    void queueSend(NDIS_PACKET* packet);
    void queueReset();
    void requestComplete(bool query, NDIS_STATUS status);
    void sendComplete(NDIS_PACKET* packet, NDIS_STATUS status);
    void resourcesAvailable();
    void resetComplete(NDIS_STATUS status, BOOLEAN addressing);
    NDIS_STATUS transferData(NDIS_HANDLE receiveContext, UINT offset, UINT count,
                             NDIS_PACKET* packet, UINT* transferred);
    bool handlersAllowed() const { return state_ == State::Running; }
    void pump();
    // The protocol's addressing, set again first of what is queued.
    void reissueAddressing();

    Ndis& ndis_;
    NdisDriver* driver_;
    AdapterSetup setup_;
    State state_ = State::Initializing;
    Sleep sleep_ = Sleep::Awake;
    NDIS_STATUS initStatus_ = NDIS_STATUS_PENDING;
    NDIS_HANDLE context_ = nullptr;
    bool contextSet_ = false;
    ULONG attributes_ = 0;
    bool removed_ = false;
    int unclosedConfigs_ = 0;
    std::vector<void*> configs_;  // open configuration handles
    ADAPTER_SHUTDOWN_HANDLER shutdownHandler_ = nullptr;
    PVOID shutdownContext_ = nullptr;
    DEVICE_OBJECT pdo_, fdo_;
    std::string pdoName_, fdoName_;
    std::unique_ptr<NdisProtocol> protocol_;
    std::deque<Request> requests_;
    std::optional<Request> outstanding_;
    std::deque<NDIS_PACKET*> sends_;
    bool sendHeld_ = false;  // the head packet waits for resources
    std::set<NDIS_PACKET*> sendsPending_;
    bool resetQueued_ = false, resetPending_ = false;
    bool pumpScheduled_ = false;
    sched::Event idle_{sched::Event::Kind::Manual, true};
    std::vector<NDIS_MINIPORT_TIMER*> timers_;
};

// The protocol bound above one adapter. It records what NDIS hands up.
class NdisProtocol {
  public:
    explicit NdisProtocol(NdisAdapter& adapter) : adapter_(adapter) {}
    ~NdisProtocol();

    // A packet of these buffers (each a piece of the frame; pieces marked
    // unmappable cannot be mapped by the miniport). Returns its id.
    struct Piece {
        std::vector<uint8_t> bytes;
        bool mappable = true;
    };
    int send(std::vector<Piece> pieces);
    int send(const std::vector<uint8_t>& frame) { return send(std::vector<Piece>{{frame, true}}); }
    // Asynchronous query, set and reset; completions land in the records.
    void query(NDIS_OID oid, ULONG length);
    void set(NDIS_OID oid, std::vector<uint8_t> value);
    void reset();

    // Inside each receive indication, ask the miniport for these bytes of the
    // data after the header with TransferData (offset, count, and how the
    // destination chain is cut into buffers; 0 pieces: one buffer).
    struct TransferPlan {
        UINT offset = 0;
        UINT count = 0;
        std::vector<UINT> pieces;
        bool unmappable = false;
    };
    void transferOnReceive(std::optional<TransferPlan> plan) { plan_ = std::move(plan); }

    struct Receive {
        std::vector<uint8_t> header, lookahead;
        UINT packetSize = 0;
        bool transferred = false;
        NDIS_STATUS transferStatus = 0;
        UINT transferredBytes = 0;
        std::vector<uint8_t> data;
    };
    struct SendDone {
        int id;
        NDIS_STATUS status;
    };
    struct RequestDone {
        bool query;
        NDIS_OID oid;
        NDIS_STATUS status;
        ULONG done, needed;
        std::vector<uint8_t> data;
    };
    struct ResetDone {
        NDIS_STATUS status;
        BOOLEAN addressing;
    };
    std::vector<Receive> receives;
    int receiveCompletes = 0;
    std::vector<NDIS_STATUS> statuses;
    int statusCompletes = 0;
    std::vector<SendDone> sendsDone;
    int resourcesAvailable = 0;
    std::vector<RequestDone> requestsDone;
    std::vector<ResetDone> resetsDone;
    // Every event in order: "receive", "receive-complete", "status",
    // "status-complete", "send-done", "resources", "request-done", "reset-done".
    std::vector<std::string> events;

    // The last values the protocol set, re-issued after an addressing reset.
    std::optional<std::vector<uint8_t>> packetFilter, multicastList, lookahead;

    // ---- from NDIS
    void onReceive(NDIS_HANDLE receiveContext, const uint8_t* header, UINT headerSize,
                   const uint8_t* lookahead, UINT lookaheadSize, UINT packetSize);
    void onReceiveComplete();
    void onStatus(NDIS_STATUS status);
    void onStatusComplete();
    void onSendDone(NDIS_PACKET* packet, NDIS_STATUS status);
    void onResources();

  private:
    struct OwnedPacket {
        NDIS_PACKET packet;
        std::vector<NDIS_BUFFER> buffers;
        std::vector<std::vector<uint8_t>> storage;
        int id;
    };
    NdisAdapter& adapter_;
    std::vector<std::unique_ptr<OwnedPacket>> packets_;
    std::optional<TransferPlan> plan_;
    int nextId_ = 1;
};

}  // namespace kern

// The machine's side of the kernel stand-in: one Kernel per booted machine,
// on one scheduler. It holds what the driver's calls of wdm.h act on (pool,
// objects, the C: drive, the edition) and the knobs tests turn (allocation
// failures, refused work items).
//
// One kernel is booted per process at a time; the driver's free functions
// find it through Kernel::current(). Everything runs on the scheduler's
// tasks; the kernel is not touched from other threads.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/kernel/wdm.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/machine_env.h"

namespace kern {

struct KernelConfig {
    win32::Edition edition = win32::Edition::WinXP;
    int cpus = 1;
    // The folder that stands for drive C: (trace files).
    std::filesystem::path cDrive;
};

class Kernel {
  public:
    Kernel(sched::Scheduler& scheduler, KernelConfig config);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // The booted kernel; a missing one is a fatal error.
    static Kernel& current();
    static Kernel* currentOrNull();

    sched::Scheduler& scheduler() { return sched_; }
    const KernelConfig& config() const { return config_; }
    win32::Edition edition() const { return config_.edition; }
    bool ntFamily() const { return win32::isNtFamily(config_.edition); }

    // Reports a driver fault (the bug check Windows would show) through the
    // scheduler's fault handler.
    void fault(const std::string& what);

    // ---- Pool
    struct PoolStats {
        uint64_t allocations = 0;  // outstanding blocks
        uint64_t bytes = 0;
    };
    PoolStats poolInUse(ULONG tag = 0) const;  // tag 0: all
    // The next allocations fail: after `skip` more successful ones, `count`
    // allocations with that tag (0: any tag) return null.
    void failAllocations(ULONG tag, int count, int skip = 0);
    uint64_t failedAllocations() const { return failedAllocations_; }
    void* allocate(POOL_TYPE type, size_t bytes, ULONG tag);
    void free(void* p, ULONG tag, bool checkTag);
    bool isPool(const void* p) const;

    // ---- System work items: the next `count` queueings are refused.
    void refuseWorkItems(int count) { refuseWorkItems_ = count; }
    bool takeWorkItemRefusal();

    // Objects kept by address (spin locks, events, timers, DPCs). Each is
    // looked up as the very type it was made as, told by a tag, since the
    // lookup sits on every spin lock, timer and DPC call.
    struct Object {
        virtual ~Object() = default;
        // Why the object may not be forgotten now, or empty.
        virtual std::string busy() const { return {}; }
        const void* type = nullptr;
    };
    template <class T>
    static const void* objectType() {
        static const char tag = 0;
        return &tag;
    }
    template <class T>
    T* object(const void* address) {
        Object* o = findObject(reinterpret_cast<uintptr_t>(address));
        return o && o->type == objectType<T>() ? static_cast<T*>(o) : nullptr;
    }
    template <class T, class... Args>
    T* makeObject(const void* address, Args&&... args) {
        auto obj = std::make_unique<T>(std::forward<Args>(args)...);
        obj->type = objectType<T>();
        T* raw = obj.get();
        forgetRange(address, 1);
        objects_[reinterpret_cast<uintptr_t>(address)] = std::move(obj);
        recent_[recentSlot(reinterpret_cast<uintptr_t>(address))] = {
            reinterpret_cast<uintptr_t>(address), raw};
        return raw;
    }
    // Why the object at that address may not be forgotten (a set timer, a
    // queued DPC ...), or empty, also when there is none.
    std::string busyAt(const void* address) const {
        auto it = objects_.find(reinterpret_cast<uintptr_t>(address));
        return it == objects_.end() ? std::string() : it->second->busy();
    }
    // Forgets the objects in [address, address + bytes).
    void forgetRange(const void* address, size_t bytes);
    // A serial number that grows with every object made, so that a routine
    // queued for one object never runs for a later one at the same address.
    uint64_t nextSerial() { return ++serial_; }

    // Milliseconds since boot.
    uint64_t uptimeMs() const;

  private:
    struct Block {
        size_t bytes;
        ULONG tag;
    };
    sched::Scheduler& sched_;
    KernelConfig config_;
    std::map<uintptr_t, Block> pool_;
    std::map<uintptr_t, std::unique_ptr<Object>> objects_;
    // The objects used lately, by address bits: a driver takes the same few
    // locks and timers over and over.
    struct Recent {
        uintptr_t address = 0;
        Object* object = nullptr;
    };
    // The slot from all the address bits: a device's locks and timers lie a
    // few hundred bytes apart, and the low bits alone had them collide.
    // A driver keeps a few dozen objects in use, and at 256 slots two of
    // them shared one often enough to go through the map on every request.
    static constexpr size_t kRecent = 1024;
    static size_t recentSlot(uintptr_t a) {
        return size_t((uint64_t(a) * 0x9E3779B97F4A7C15ULL) >> 54);
    }
    // The recent one inline, the rest out of line, so that a hit costs its
    // callers no frame.
    Object* findObject(uintptr_t address) {
        const Recent& r = recent_[recentSlot(address)];
        return r.object && r.address == address ? r.object : findObjectKept(address);
    }
    Object* findObjectKept(uintptr_t address);
    std::array<Recent, kRecent> recent_{};
    ULONG failTag_ = 0;
    int failCount_ = 0;
    int failSkip_ = 0;
    uint64_t failedAllocations_ = 0;
    int refuseWorkItems_ = 0;
    uint64_t serial_ = 0;
    sched::Nanos bootTime_ = 0;
};

}  // namespace kern

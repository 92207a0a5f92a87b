#include "platform/sched/fiber_stacks.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARNET_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNET_FIBER_ASAN 1
#endif
#endif

#ifdef TARNET_FIBER_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace sched {

namespace {
// A Win32 thread's default stack; the sanitizer's frames are several times
// larger. Pages never touched cost nothing.
#ifdef TARNET_FIBER_ASAN
constexpr size_t kStackBytes = size_t(8) << 20;
#else
constexpr size_t kStackBytes = size_t(1) << 20;
#endif
// Enough for the tasks of a busy machine; beyond that stacks go back.
constexpr size_t kKeptStacks = 64;

// What a task left poisoned on a stack is no business of the next user of
// that memory: the next task, or whatever is mapped there once the stack
// went back (a module loaded later would read its own globals as a stack).
void unpoison(const boost::context::stack_context& s) {
#ifdef TARNET_FIBER_ASAN
    __asan_unpoison_memory_region(static_cast<char*>(s.sp) - s.size, s.size);
#else
    (void)s;
#endif
}
}  // namespace

FiberStacks::FiberStacks() : alloc_(kStackBytes) {}

FiberStacks::~FiberStacks() {
    for (auto& s : kept_) release(s);
}

boost::context::stack_context FiberStacks::take() {
    if (kept_.empty()) return alloc_.allocate();
    boost::context::stack_context s = kept_.back();
    kept_.pop_back();
    unpoison(s);
    return s;
}

void FiberStacks::give(boost::context::stack_context& s) {
    if (kept_.size() < kKeptStacks)
        kept_.push_back(s);
    else
        release(s);
}

void FiberStacks::release(boost::context::stack_context& s) {
    unpoison(s);
    alloc_.deallocate(s);
}

boost::context::stack_context PooledStack::allocate() {
    boost::context::stack_context s = pool->take();
    noted->bottom = static_cast<const char*>(s.sp) - s.size;
    noted->size = s.size;
    return s;
}

void fiberSwitchBegin(void** fake, const FiberStack& to) {
#ifdef TARNET_FIBER_ASAN
    __sanitizer_start_switch_fiber(fake, to.bottom, to.size);
#else
    (void)fake;
    (void)to;
#endif
}

void fiberSwitchEnd(void* fake, FiberStack* from) {
#ifdef TARNET_FIBER_ASAN
    const void* bottom = nullptr;
    size_t size = 0;
    __sanitizer_finish_switch_fiber(fake, &bottom, &size);
    if (from) *from = {bottom, size};
#else
    (void)fake;
    (void)from;
#endif
}

}  // namespace sched

// Stacks for the scheduler's fibers: guarded, kept for the next task so that
// a short task costs no system call, and told to the address sanitizer at
// each switch so that it follows the fibers.
#pragma once

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>
#include <cstddef>
#include <vector>

namespace sched {

struct FiberStack {
    const void* bottom = nullptr;
    size_t size = 0;
};

class FiberStacks {
  public:
    FiberStacks();
    ~FiberStacks();
    FiberStacks(const FiberStacks&) = delete;
    FiberStacks& operator=(const FiberStacks&) = delete;

    boost::context::stack_context take();
    void give(boost::context::stack_context& s);

  private:
    void release(boost::context::stack_context& s);

    boost::context::protected_fixedsize_stack alloc_;
    std::vector<boost::context::stack_context> kept_;
};

// The allocator a fiber keeps: it takes from and gives back to the pool and
// notes where the stack lies.
struct PooledStack {
    FiberStacks* pool;
    FiberStack* noted;
    boost::context::stack_context allocate();
    void deallocate(boost::context::stack_context& s) noexcept { pool->give(s); }
};

// Around each switch: fake receives what the sanitizer keeps of the stack
// left (null when that fiber ends); from receives the stack switched from.
void fiberSwitchBegin(void** fake, const FiberStack& to);
void fiberSwitchEnd(void* fake, FiberStack* from);

}  // namespace sched

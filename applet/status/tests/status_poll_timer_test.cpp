// The poll timer on a desktop of the simulated clock: ticks every 1500 ms
// through its hidden window, one further tick after a slow one, and nothing
// left behind at Stop.
#include "applet/status/status_poll_timer.h"

#include <gtest/gtest.h>

#include "applet/status/status_dispatcher.h"
#include "applet/status/tests/status_fakes.h"
#include "platform/ui/tests/ui_fixture.h"

namespace statustest {
namespace {

using sched::ms;

IAdapterDevice* noDevice() {
    return nullptr;
}

// Counts ticks by their time; the first one may take long.
class TickSink final : public TypeStateSink {
  public:
    explicit TickSink(sched::Scheduler& cpu) : cpu_(cpu) {}
    std::vector<int64_t> times;
    sched::Nanos firstTickTakes = 0;

  private:
    void seen(int32_t type, int32_t state) override {
        EXPECT_EQ(type, kItemTimerTick);
        EXPECT_EQ(state, kStateAvailable);
        times.push_back(cpu_.now() / ms(1));
        if (times.size() == 1 && firstTickTakes) sched::Scheduler::sleep(firstTickTakes);
    }
    sched::Scheduler& cpu_;
};

class PollTimerTest : public uitest::UiTest {
  protected:
    // The window's message loop, on the user-interface task.
    void pumpUntil(sched::Nanos end) {
        win32::MSG msg;
        while (cpu.now() < end) {
            if (win32::PeekMessage(&msg, nullptr, 0, 0, win32::PM_REMOVE))
                win32::DispatchMessage(&msg);
            else
                sched::Scheduler::sleep(ms(10));
        }
    }
    // Runs a dispatcher with the timer and the sink for `runMs` of the clock.
    void pump(TickSink& sink, int64_t runMs, win32::HWND* window = nullptr) {
        runUi([&, runMs, window] {
            Ref<CStatusDispatcher> d(new CStatusDispatcher(noDevice));
            Ref<CPollTimer> timer(new CPollTimer);
            d->AddProvider(timer.get());
            d->Subscribe(&sink, kItemTimerTick);
            d->Start();
            if (window) *window = timer->window();
            const sched::Nanos end = cpu.now() + ms(runMs);
            pumpUntil(end);
            d->Stop();
            d->Clear();
        });
        settle(ms(runMs + 100));
    }
};

TEST_F(PollTimerTest, TicksEveryIntervalAndLeavesNoWindow) {
    TickSink sink(cpu);
    sink.AddRef();
    win32::HWND window = nullptr;
    pump(sink, 4600, &window);
    // Subscribed before Start: no item at Start, then the window's ticks.
    EXPECT_EQ(sink.times, (std::vector<int64_t>{1500, 3000, 4500}));
    EXPECT_FALSE(win32::IsWindow(window));
}

TEST_F(PollTimerTest, SlowTickYieldsOneFurtherTickNotABurst) {
    TickSink slow(cpu);
    slow.AddRef();
    runUi([&] {
        Ref<CStatusDispatcher> d(new CStatusDispatcher(noDevice));
        Ref<CPollTimer> timer(new CPollTimer);
        d->AddProvider(timer.get());
        d->Start();
        d->Subscribe(&slow, kItemTimerTick);  // enumerates once at once
        slow.times.clear();
        slow.firstTickTakes = ms(5000);  // the tick at 1500 runs until 6500
        const sched::Nanos start = cpu.now(), end = start + ms(8000);
        pumpUntil(end);
        for (auto& t : slow.times) t -= start / ms(1);
        d->Stop();
        d->Clear();
    });
    settle(ms(9000));
    // The expiries at 3000, 4500 and 6000 came due during the slow tick and
    // were dropped with it; the next one is at 7500.
    EXPECT_EQ(slow.times, (std::vector<int64_t>{1500, 7500}));
}

}  // namespace
}  // namespace statustest

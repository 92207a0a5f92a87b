// The poll timer: a provider whose hidden window publishes a tick item on
// every WM_TIMER, and drops the timer messages that queued up meanwhile, so
// that a slow tick yields one further tick instead of a burst.
#pragma once

#include <memory>

#include "applet/status/status_object.h"
#include "platform/ui/framework.h"

namespace status {

// Ticks carry type 0 unless a creator sets another.
class CTimerTickItem final : public StatusItem {
  public:
    explicit CTimerTickItem(int32_t type) : StatusItem(type) {}
};

class CPollTimer;

// Never shown: no parent, WS_BORDER alone, an empty rectangle, the
// framework's default class. Its timer owns it.
class CPollTimerWnd final : public ui::Wnd {
  public:
    explicit CPollTimerWnd(CPollTimer* timer) : timer_(timer) {}
    bool create();

  protected:
    win32::LRESULT windowProc(win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) override;

  private:
    CPollTimer* timer_;  // not counted
};

inline constexpr win32::UINT_PTR kPollTimerId = 1;
inline constexpr uint32_t kPollIntervalMs = 1500;

class CPollTimer final : public StatusObject<IStatusProvider> {
  public:
    CPollTimer() = default;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT Enumerate(IItemSink* sink) override;
    HRESULT Start(IStatusDispatcher* dispatcher) override;
    HRESULT Stop() override;
    HRESULT Supports(int32_t type, int32_t* out) override;

    void setInterval(uint32_t ms) { interval_ = ms; }
    void setItemType(int32_t type) { itemType_ = type; }
    win32::HWND window() const { return window_ ? window_->hwnd() : nullptr; }

    // The tick, from the window.
    void tick();

  private:
    ~CPollTimer() override;

    Ref<IStatusDispatcher> dispatcher_;
    Ref<CTimerTickItem> tickItem_;
    std::unique_ptr<CPollTimerWnd> window_;
    uint32_t interval_ = kPollIntervalMs;
    int32_t itemType_ = kItemTimerTick;
};

}  // namespace status

/*
 * Turns WM_TIMER on a hidden window into published tick items. Start makes the item and the window
 * and sets the timer, the window procedure calls tick, and tick publishes through the dispatcher
 * given to Start. Stop undoes all this and leaves the object ready for another Start.
 */
#include "applet/status/status_poll_timer.h"

namespace status {

using namespace win32;

bool CPollTimerWnd::create() {
    return ui::Wnd::create(nullptr, "", WS_BORDER, 0, 0, 0, 0, nullptr);
}

LRESULT CPollTimerWnd::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) return ui::Wnd::windowProc(message, wParam, lParam);
    // Copied because a sink may stop the timer during tick, which destroys this window object; no
    // member may be touched after that call.
    HWND self = hwnd_;
    timer_->tick();
    // The subscribers may have taken longer than the interval: one further
    // tick is enough, not one per expiry.
    MSG msg;
    while (IsWindow(self) && PeekMessage(&msg, self, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    return 0;
}

CPollTimer::~CPollTimer() {
    Stop();
}

HRESULT CPollTimer::QueryInterface(const GUID& iid, void** out) {
    IStatusProvider* self = this;
    const InterfaceEntry map[] = {{&IID_IStatusProvider, self, self}, {nullptr, nullptr, nullptr}};
    return queryFromMap(map, iid, out);
}

HRESULT CPollTimer::Enumerate(IItemSink* sink) {
    if (sink && tickItem_) sink->OnItem(tickItem_.get());
    return S_OK;
}

HRESULT CPollTimer::Start(IStatusDispatcher* dispatcher) {
    dispatcher_.reset(dispatcher);
    Ref<CTimerTickItem> item(new CTimerTickItem(itemType_));
    item->SetState(kStateAvailable);
    tickItem_ = item;
    if (!window_) {
        window_ = std::make_unique<CPollTimerWnd>(this);
        if (!window_->create()) window_.reset();
    }
    // The dispatcher calls Start twice; with the same window and id, SetTimer replaces the running
    // timer, so ticks do not double.
    if (window_) SetTimer(window_->hwnd(), kPollTimerId, interval_, nullptr);
    return S_OK;
}

HRESULT CPollTimer::Stop() {
    // The held dispatcher marks a started timer, so a repeated Stop, from Clear or the destructor,
    // does nothing.
    if (!dispatcher_) return S_OK;
    if (window_) {
        if (HWND h = window_->hwnd(); h && IsWindow(h)) {
            KillTimer(h, kPollTimerId);
            DestroyWindow(h);
        }
        window_.reset();
    }
    tickItem_.reset();
    dispatcher_.reset();
    return S_OK;
}

HRESULT CPollTimer::Supports(int32_t type, int32_t* out) {
    if (out) *out = type == itemType_ ? 1 : 0;
    return S_OK;
}

void CPollTimer::tick() {
    // Held for the dispatch: a sink may stop the timer from OnItem.
    Ref<IStatusDispatcher> d = dispatcher_;
    Ref<CTimerTickItem> item = tickItem_;
    if (d && item) d->Publish(item.get());
}

}  // namespace status

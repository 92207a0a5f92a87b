#include "relay/relay_registration.h"

using namespace kern;

namespace {

struct RelayState {
    KSPIN_LOCK lock;
    // Set whenever a call ends; a deregistration waits on it.
    KEVENT callEnded;
    LIST_ENTRY calls;
    RelayQueryFunction query;
    NDIS_HANDLE context;
    uint8_t registered;
};

RelayState state;

bool callsInto(NDIS_HANDLE context) {
    KIRQL old;
    KeAcquireSpinLock(&state.lock, &old);
    bool found = false;
    for (LIST_ENTRY* e = state.calls.Flink; e != &state.calls && !found; e = e->Flink)
        found = CONTAINING_RECORD(e, RelayCall, link)->context == context;
    KeReleaseSpinLock(&state.lock, old);
    return found;
}

}  // namespace

void relayInitialize() {
    KeInitializeSpinLock(&state.lock);
    KeInitializeEvent(&state.callEnded, NotificationEvent, FALSE);
    InitializeListHead(&state.calls);
    state.query = nullptr;
    state.context = nullptr;
    state.registered = 0;
}

bool relayBeginCall(RelayCall& call) {
    KIRQL old;
    KeAcquireSpinLock(&state.lock, &old);
    const bool registered = state.registered != 0;
    if (registered) {
        call.query = state.query;
        call.context = state.context;
        InsertTailList(&state.calls, &call.link);
    }
    KeReleaseSpinLock(&state.lock, old);
    return registered;
}

void relayEndCall(RelayCall& call) {
    KIRQL old;
    KeAcquireSpinLock(&state.lock, &old);
    RemoveEntryList(&call.link);
    KeReleaseSpinLock(&state.lock, old);
    KeSetEvent(&state.callEnded, 0, FALSE);
}

bool relayRegister(RelayQueryFunction query, NDIS_HANDLE context) {
    if (!query) return false;
    KIRQL old;
    KeAcquireSpinLock(&state.lock, &old);
    state.query = query;
    state.context = context;
    state.registered = 1;
    KeReleaseSpinLock(&state.lock, old);
    return true;
}

void relayDeregister(NDIS_HANDLE context) {
    KIRQL old;
    KeAcquireSpinLock(&state.lock, &old);
    // Another adapter that registered since keeps the relay.
    if (state.registered && state.context == context) {
        state.registered = 0;
        state.query = nullptr;
        state.context = nullptr;
    }
    KeReleaseSpinLock(&state.lock, old);
    // The driver frees the context when this returns: no call may still run in it.
    // Clearing before looking means a call that ends in between still wakes us.
    for (;;) {
        KeClearEvent(&state.callEnded);
        if (!callsInto(context)) return;
        KeWaitForSingleObject(&state.callEnded, Executive, KernelMode, FALSE, nullptr);
    }
}

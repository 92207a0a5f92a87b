/*
 * Keeps the links between an adapter's layer contexts in a fixed array and answers each lookup by
 * a linear scan. An entry is claimed first with its miniport and upper contexts, and the later
 * setters find it by a key stored earlier: the core by miniport, the control block by core, the
 * USB device by upper. The table holds bare pointers and frees nothing.
 */
#include "driver/instance_table.h"

InstanceEntry InstanceTable[kInstanceEntries];

namespace {

bool valid(int index) {
    return index >= 0 && index < kInstanceEntries;
}

// The first entry whose key field holds key, or null.
template <class Key>
InstanceEntry* find(std::atomic<Key*> InstanceEntry::*field, const Key* key) {
    // Unused fields are null, so a null key would otherwise match an entry that has nothing there.
    if (!key) return nullptr;
    for (InstanceEntry& e : InstanceTable)
        if ((e.*field).load() == key) return &e;
    return nullptr;
}

// The value is read separately after the key has matched, so a link cleared in between comes back
// as null and callers must expect that.
template <class Key, class Value>
Value* lookup(std::atomic<Key*> InstanceEntry::*keyField, const Key* key,
              std::atomic<Value*> InstanceEntry::*valueField) {
    const InstanceEntry* e = find(keyField, key);
    return e ? (e->*valueField).load() : nullptr;
}

}  // namespace

int InstanceClaim(kern::NDIS_HANDLE wrapper, kern::NDIS_HANDLE miniport, UNAdapter* upper,
                  QLUpperEdge* edge) {
    for (int i = 0; i < kInstanceEntries; ++i) {
        InstanceEntry& e = InstanceTable[i];
        if (e.wrapper.load()) continue;
        e.miniport = miniport;
        e.upper = upper;
        e.edge = edge;
        e.core = nullptr;
        e.ifb = nullptr;
        e.usb = nullptr;
        // Stored last, as the wrapper is what marks the entry as used; a null wrapper passed in
        // would leave it free for the next claim.
        e.wrapper = wrapper;
        return i;
    }
    return -1;
}

void InstanceSetCore(QLAdapter* core, kern::NDIS_HANDLE miniport) {
    if (InstanceEntry* e = find<void>(&InstanceEntry::miniport, miniport)) e->core = core;
}

// Works only after InstanceSetCore, because the core is the key; before that the call changes
// nothing.
void InstanceSetIfb(IFB* ifb, QLAdapter* core) {
    if (InstanceEntry* e = find(&InstanceEntry::core, core)) e->ifb = ifb;
}

void InstanceSetUsb(USBDevice* usb, UNAdapter* upper) {
    if (InstanceEntry* e = find(&InstanceEntry::upper, upper)) e->usb = usb;
}

void InstanceRelease(int index) {
    // The -1 of a failed claim is out of range, so it can be passed here without effect.
    if (!valid(index)) return;
    InstanceEntry& e = InstanceTable[index];
    e.wrapper = nullptr;
    e.miniport = nullptr;
    e.core = nullptr;
    e.ifb = nullptr;
    e.upper = nullptr;
    e.edge = nullptr;
    e.usb = nullptr;
}

void InstanceClearIfb(int index) {
    if (valid(index)) InstanceTable[index].ifb = nullptr;
}

// From here on lookups by this core find nothing, while those by the other contexts still match
// the entry.
void InstanceClearCore(int index) {
    if (valid(index)) InstanceTable[index].core = nullptr;
}

void InstanceClearUsb(int index) {
    if (valid(index)) InstanceTable[index].usb = nullptr;
}

void InstanceReset() {
    for (int i = 0; i < kInstanceEntries; ++i) InstanceRelease(i);
}

UNAdapter* InstanceCoreToUpper(const QLAdapter* core) {
    return lookup(&InstanceEntry::core, core, &InstanceEntry::upper);
}

QLUpperEdge* InstanceCoreToEdge(const QLAdapter* core) {
    return lookup(&InstanceEntry::core, core, &InstanceEntry::edge);
}

QLAdapter* InstanceUpperToCore(const UNAdapter* upper) {
    return lookup(&InstanceEntry::upper, upper, &InstanceEntry::core);
}

USBDevice* InstanceIfbToUsb(const IFB* ifb) {
    return lookup(&InstanceEntry::ifb, ifb, &InstanceEntry::usb);
}

IFB* InstanceUsbToIfb(const USBDevice* usb) {
    return lookup(&InstanceEntry::usb, usb, &InstanceEntry::ifb);
}

QLAdapter* InstanceUsbToCore(const USBDevice* usb) {
    return lookup(&InstanceEntry::usb, usb, &InstanceEntry::core);
}

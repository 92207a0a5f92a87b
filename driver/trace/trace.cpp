/*
 * Keeps trace records in a circular byte buffer and moves them to a file in two stages. A write
 * builds a record header, drops the oldest records until there is room and copies the new one in,
 * then asks the owner for a flush. A flush empties the ring into a second buffer under the spin
 * lock and writes the file after releasing it, since file calls need passive level. The lock
 * guards the buffer pointers, head and tail; the switch and the last-used ring are atomics shared
 * by all rings. TraceInit has to run on a ring before anything else uses it.
 */
#include "driver/trace/trace.h"

#include <atomic>
#include <cstring>

#include "base/bytes.h"

using namespace kern;

namespace {

constexpr ULONG kTraceTag = poolTag('Q', 'L', 'T', 'R');

std::atomic<bool> gSwitch{false};
// Borrowed, not owned: TraceClose and TraceRelease clear it so that a write without a ring does
// not reach one that is going away.
std::atomic<TraceRing*> gLastRing{nullptr};

// System time counts 100-ns units, 10000 to the millisecond; cut to 32 bits, the result wraps
// about every 49.7 days.
uint32_t nowMs() {
    LARGE_INTEGER t;
    KeQuerySystemTime(&t);
    return static_cast<uint32_t>(static_cast<uint64_t>(t.QuadPart / 10000));
}

uint32_t usedBytes(const TraceRing* r) {
    // Adding size covers a head that has wrapped: head 10 and tail 16380 in a ring of 16384 give
    // 14 bytes used.
    return (r->head - r->tail + r->size) % r->size;
}
uint32_t freeBytes(const TraceRing* r) {
    // One byte always stays unused, so that head == tail can only mean empty; an empty ring of
    // 16384 bytes has 16383 free.
    return (r->tail - r->head + r->size - 1) % r->size;
}

uint8_t byteAt(const TraceRing* r, uint32_t pos) {
    return r->buffer[pos % r->size];
}

// Does not check for room: the caller holds the lock and has made space, or head would overrun
// tail. The mask is compared with offset + i, the position within the data, and SIZE_MAX masks
// nothing.
void putBytes(TraceRing* r, const uint8_t* src, size_t n, size_t maskFrom, size_t offset) {
    for (size_t i = 0; i < n; ++i) {
        r->buffer[r->head] = (offset + i) >= maskFrom ? 0 : src[i];
        r->head = (r->head + 1) % r->size;
    }
}

// Drops the oldest record; false when the ring's bookkeeping does not hold a
// whole record there (then it is emptied).
bool dropOldest(TraceRing* r) {
    const uint32_t used = usedBytes(r);
    if (used < 2) {
        r->tail = r->head;
        return false;
    }
    // The length field itself may straddle the ring's end, which byteAt's modulo handles. It
    // leaves out its own two bytes, so a length of 12 moves tail on by 14.
    const uint32_t len = uint32_t(byteAt(r, r->tail)) | uint32_t(byteAt(r, r->tail + 1)) << 8;
    if (len + 2 > used) {
        r->tail = r->head;
        return false;
    }
    r->tail = (r->tail + 2 + len) % r->size;
    return true;
}

// Allocates the ring's buffers outside its lock and installs them under it.
bool ensureBuffers(TraceRing* r) {
    KIRQL old;
    KeAcquireSpinLock(&r->lock, &old);
    const bool have = r->buffer != nullptr;
    KeReleaseSpinLock(&r->lock, old);
    if (have) return true;
    // Nonpaged, because the buffers are touched while a spin lock holds the processor at dispatch
    // level.
    auto* buffer =
        static_cast<uint8_t*>(ExAllocatePoolWithTag(NonPagedPool, kTraceRingSize, kTraceTag));
    auto* flush =
        static_cast<uint8_t*>(ExAllocatePoolWithTag(NonPagedPool, kTraceRingSize, kTraceTag));
    if (!buffer || !flush) {
        if (buffer) ExFreePool(buffer);
        if (flush) ExFreePool(flush);
        return false;
    }
    KeAcquireSpinLock(&r->lock, &old);
    // Another caller may have installed its buffers while the lock was free; then this pair stays
    // in the locals and is freed below.
    if (!r->buffer) {
        r->buffer = buffer;
        r->flushBuffer = flush;
        r->head = r->tail = 0;
        r->size = kTraceRingSize;
        buffer = flush = nullptr;
    }
    KeReleaseSpinLock(&r->lock, old);
    if (buffer) ExFreePool(buffer);
    if (flush) ExFreePool(flush);
    return true;
}

void freeBuffers(TraceRing* r) {
    KIRQL old;
    KeAcquireSpinLock(&r->lock, &old);
    uint8_t* buffer = r->buffer;
    uint8_t* flush = r->flushBuffer;
    // The pointers are cleared under the lock, so a writer that takes it later finds no buffer and
    // skips its copy.
    r->buffer = r->flushBuffer = nullptr;
    r->head = r->tail = 0;
    KeReleaseSpinLock(&r->lock, old);
    if (buffer) ExFreePool(buffer);
    if (flush) ExFreePool(flush);
}

bool openFile(TraceRing* r) {
    if (r->file) return true;
    std::u16string name = TraceFileName(r->channel, r->digit);
    UNICODE_STRING u;
    RtlInitUnicodeString(&u, name.c_str());
    IO_STATUS_BLOCK iosb;
    HANDLE file = nullptr;
    // The stand-in's create makes the file owner-only and never follows a
    // link at the name.
    if (!NT_SUCCESS(ZwCreateFile(&file, GENERIC_WRITE, &u, &iosb, FILE_OVERWRITE_IF))) return false;
    r->file = file;
    // This is also the offset of the next write, so it starts at 0 with the newly replaced file.
    r->written = 0;
    return true;
}

}  // namespace

void TraceInit(TraceRing* ring, char channel, uint16_t instance, void (*scheduleFlush)(void*),
               void* context) {
    // Buffers or a file the ring already owned would be lost here, as the fields are overwritten
    // without being released.
    KeInitializeSpinLock(&ring->lock);
    ring->buffer = ring->flushBuffer = nullptr;
    ring->head = ring->tail = 0;
    ring->size = kTraceRingSize;
    ring->file = nullptr;
    ring->written = 0;
    ring->channel = channel;
    ring->digit = static_cast<uint8_t>(instance % 10);
    ring->scheduleFlush = scheduleFlush;
    ring->context = context;
}

void TraceSetSwitch(bool on) {
    gSwitch.store(on);
}
bool TraceSwitchOn() {
    return gSwitch.load(std::memory_order_relaxed);
}

void TraceWrite(TraceRing* ring, uint8_t kind, const void* data, size_t length, size_t maskFrom) {
    if (!gSwitch.load(std::memory_order_relaxed)) return;
    if (!ring) ring = gLastRing.load();
    if (!ring) return;
    if (kind == kTraceText && length == 0 && data)
        length = std::strlen(static_cast<const char*>(data));
    const size_t recordLength = 5 + length;  // kind, time, data
    // Refuses what would not fit even an empty ring: at most 16381 bytes after the length field,
    // so 16376 of data. This also keeps the length within its 16 bits.
    if (recordLength + 2 > kTraceRingSize - 1) return;
    bool fresh = false;
    {
        KIRQL old;
        KeAcquireSpinLock(&ring->lock, &old);
        fresh = ring->buffer == nullptr;
        KeReleaseSpinLock(&ring->lock, old);
    }
    if (fresh && !ensureBuffers(ring)) return;
    gLastRing.store(ring);

    uint8_t head[kTraceRecordHeader];
    bytes::Writer w(head);
    w.u16(static_cast<uint16_t>(recordLength));
    w.u8(static_cast<uint8_t>(kind | 0x80));
    w.u32(nowMs());

    KIRQL old;
    KeAcquireSpinLock(&ring->lock, &old);
    // Tested again because a close may have freed the buffer since the lock was last held.
    if (ring->buffer) {
        // 100 bytes of data need 107 free. When dropOldest fails it has emptied the ring, which is
        // room enough after the size check above.
        while (freeBytes(ring) < recordLength + 2)
            if (!dropOldest(ring)) break;
        // The header goes in unmasked, so maskFrom counts from the first data byte.
        putBytes(ring, head, sizeof head, SIZE_MAX, 0);
        putBytes(ring, static_cast<const uint8_t*>(data), length, maskFrom, 0);
    }
    KeReleaseSpinLock(&ring->lock, old);
    if (ring->scheduleFlush) ring->scheduleFlush(ring->context);
}

void TraceText(TraceRing* ring, std::string_view text) {
    TraceWrite(ring, kTraceText, text.data(), text.size());
}

void TraceFlush(TraceRing* ring) {
    if (!ensureBuffers(ring)) return;
    // Opened before the ring is drained, so a failed open leaves the records for a later flush.
    if (!openFile(ring)) return;
    KIRQL old;
    KeAcquireSpinLock(&ring->lock, &old);
    uint32_t n = 0;
    if (ring->buffer) {
        while (ring->tail != ring->head) {
            // Unrolls the ring into one straight run; at most 16383 bytes can be waiting, so they
            // fit the flush buffer.
            ring->flushBuffer[n++] = ring->buffer[ring->tail];
            ring->tail = (ring->tail + 1) % ring->size;
        }
    }
    KeReleaseSpinLock(&ring->lock, old);
    if (n == 0) return;
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(ring->written);
    IO_STATUS_BLOCK iosb;
    // The bytes have already left the ring, so a failed write loses them, and the next flush
    // reuses the same offset.
    if (NT_SUCCESS(ZwWriteFile(ring->file, &iosb, ring->flushBuffer, n, &offset)))
        ring->written += n;
}

void TraceClose(TraceRing* ring) {
    // Switched off before the buffers go, so that later writes return at their first test instead
    // of allocating them again.
    gSwitch.store(false);
    gLastRing.store(nullptr);
    if (!ring) return;
    freeBuffers(ring);
    if (ring->file && KeGetCurrentIrql() == PASSIVE_LEVEL) {
        ZwClose(ring->file);
        ring->file = nullptr;
    }
}

bool TraceFileOpen(const TraceRing* ring) {
    return ring && ring->file != nullptr;
}

void TraceFlushService(TraceRing* ring) {
    if (TraceSwitchOn())
        TraceFlush(ring);
    else if (TraceFileOpen(ring))
        TraceClose(ring);
}

void TraceRelease(TraceRing* ring) {
    // A copy, since a failed exchange overwrites it; if another ring has traced since, that one
    // stays remembered.
    TraceRing* expected = ring;
    gLastRing.compare_exchange_strong(expected, nullptr);
    freeBuffers(ring);
    if (ring->file) {
        ZwClose(ring->file);
        ring->file = nullptr;
    }
}

std::u16string TraceFileName(char channel, uint8_t digit) {
    std::u16string name = u"\\DOSDEVICES\\C:\\CLTrace.";
    // Going through unsigned char keeps a channel above 0x7F from being sign-extended.
    name.push_back(static_cast<char16_t>(static_cast<unsigned char>(channel)));
    name.push_back(static_cast<char16_t>(u'0' + digit % 10));
    return name;
}

std::optional<std::vector<TraceRecord>> TraceParse(std::span<const uint8_t> data) {
    std::vector<TraceRecord> out;
    bytes::Reader r(data);
    while (r.ok() && r.remaining() > 0) {
        const uint16_t length = r.u16();
        // Kind and time take 5 bytes, so a length of 8 leaves 3 of data; a shorter length or one
        // past the end rejects the whole input.
        if (!r.ok() || length < 5 || !r.need(length)) return std::nullopt;
        bytes::Reader rec = r.sub(length);
        TraceRecord t;
        const uint8_t kind = rec.u8();
        if (!(kind & 0x80)) return std::nullopt;
        t.kind = static_cast<uint8_t>(kind & 0x7F);
        t.timeMs = rec.u32();
        const auto rest = rec.rest();
        t.data.assign(rest.begin(), rest.end());
        out.push_back(std::move(t));
    }
    if (!r.ok()) return std::nullopt;
    return out;
}

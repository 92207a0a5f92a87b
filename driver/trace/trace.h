// Trace rings and trace files: the USB transport records the messages it
// writes and reads and the events of its restart and retire protocols in a
// ring in memory, which the passive-level worker writes to a trace file on
// drive C:. Off, an event costs one flag test.
//
// Record in the ring and the file (little-endian, wrapping at the ring's end):
//   u16 length = 5 + n, u8 kind | 0x80, u32 milliseconds of system time, n bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/kernel/wdm.h"

inline constexpr uint32_t kTraceRingSize = 16384;
inline constexpr size_t kTraceRecordHeader = 7;  // length field, kind, time

enum TraceKind : uint8_t {
    kTraceSent = 0,      // a message as written: header, payload and padding byte
    kTraceReceived = 1,  // a message as read: header and payload
    kTraceText = 2,      // an event text, without its terminating 0
};

// One ring per USB device. Writers come from the DPC worker, completion
// routines and the tick; the file is written only at passive level.
struct TraceRing {
    kern::KSPIN_LOCK lock;
    uint8_t* buffer;       // kTraceRingSize bytes, allocated at the first event
    uint8_t* flushBuffer;  // the bytes a flush takes out of the ring
    uint32_t head;         // where the next record goes
    uint32_t tail;         // the oldest record
    uint32_t size;
    kern::HANDLE file;
    uint64_t written;  // bytes written to the file
    char channel;
    uint8_t digit;  // last decimal digit of the adapter's instance number
    // Asks the owner to run the flush service at passive level.
    void (*scheduleFlush)(void* context);
    void* context;
};

// Prepares a zeroed ring; nothing is allocated until the first event.
void TraceInit(TraceRing* ring, char channel, uint16_t instance, void (*scheduleFlush)(void*),
               void* context);

// The driver-wide switch (set at initialization when the registry asks).
void TraceSetSwitch(bool on);
bool TraceSwitchOn();

// Records one event. Without a ring, the ring that last traced is used.
// Bytes at and after maskFrom are recorded as 0 (secrets keep their length).
// For kTraceText a length of 0 means the text's own length. Any level up to
// dispatch; nothing when the switch is off; a record that cannot be made is
// lost silently.
void TraceWrite(TraceRing* ring, uint8_t kind, const void* data, size_t length,
                size_t maskFrom = SIZE_MAX);
void TraceText(TraceRing* ring, std::string_view text);

// Writes what the ring holds to the trace file, opening (and replacing) it at
// the first flush. Passive level.
void TraceFlush(TraceRing* ring);
// Switches the trace off for the whole driver, forgets the last tracing ring
// and frees the ring; at passive level also closes the file (at dispatch
// level the file stays open for the next passive close).
void TraceClose(TraceRing* ring);
bool TraceFileOpen(const TraceRing* ring);
// The flush service of the passive worker: on, flush; off with the file
// still open, close.
void TraceFlushService(TraceRing* ring);
// Closes the file and frees the ring without touching the switch, before
// the ring's memory goes. Passive level.
void TraceRelease(TraceRing* ring);

// The file's kernel name: "\DOSDEVICES\C:\CLTrace." + channel + digit.
std::u16string TraceFileName(char channel, uint8_t digit);

// One record read back from a trace file or a ring's bytes.
struct TraceRecord {
    uint8_t kind = 0;  // without the 0x80 bit
    uint32_t timeMs = 0;
    std::vector<uint8_t> data;
};
// Reads records back to back; nullopt when the bytes do not end on a whole
// record or a record's fields are malformed.
std::optional<std::vector<TraceRecord>> TraceParse(std::span<const uint8_t> bytes);

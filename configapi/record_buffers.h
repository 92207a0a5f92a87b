// The typed-buffer getters' common shape: the export checks the buffer, an
// internal step under its own log name reads the record and fills the
// buffer, and the export ends with the step's result. A failed read, or an
// answer shorter than the record's form, leaves the buffer untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "configapi/typed_buffer.h"

struct RecordForm {
    uint16_t type;
    uint16_t length;     // asked for, in words with the type word
    uint16_t minLength;  // the shortest answer that is usable
};

// Writes the buffer from the record's data words (those that came back)
// and its length word as the answer gave it; returns the step's result.
using BufferFill = std::function<uint32_t(uint16_t length, std::span<const uint16_t> data)>;

uint32_t recordBufferStep(const char* stepName, const RecordForm& form, const BufferFill& fill);

// An export of that shape.
uint32_t recordBufferExport(const char* exportName, void* Val, const BufferKind& kind,
                            const char* stepName, const RecordForm& form,
                            const std::function<uint32_t(std::span<uint8_t> buffer, uint16_t length,
                                                         std::span<const uint16_t> data)>& fill);

// Data words 0 to n - 1, zero-extended, at 8, 12, ... of the buffer.
uint32_t fillWords(std::span<uint8_t> buffer, std::span<const uint16_t> data, size_t n);

// The words of a record that came back into ltv: its length word and as
// many as both the length word and the room asked for hold (the access
// library copies no more, whatever length the answer claims).
std::span<const uint16_t> presentRecord(std::span<const uint16_t> ltv);

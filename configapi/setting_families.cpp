/*
 * Carries out the reads and writes behind the setting exports, one function for each kind of
 * value, steered by the SettingRow it is given. The row supplies log names, record numbers, limits
 * and the errors for a bad size. A getter checks its arguments, sends a request record through
 * RecordGet and unpacks the answer; a setter checks the value before it builds a record for
 * RecordPut. In each record the length word counts the type word and the data but not itself, so
 * the arrays are one word longer than their length.
 */
#include "configapi/setting_families.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "adapter/shared/wep_code.h"
#include "base/words.h"
#include "configapi/frame.h"
#include "configapi/ql_api.h"
#include "configapi/setting_exports.h"
#include "platform/win32/time.h"

namespace {

constexpr size_t kAddressBytes = 6;
constexpr size_t kStringBytes = 32;
constexpr uint16_t kValueLength = 2;
constexpr uint16_t kAddressLength = 4;
// The type word, a byte count and 16 words for 32 characters.
constexpr uint16_t kStringLength = 18;
constexpr uint16_t kDriverInfoLength = 15;
constexpr size_t kDriverStatusWord = 10;   // the control layer's status word in 0x0825
constexpr uint16_t kRadioOnBits = 0xC000;  // adapter present, port on

uint32_t endGet(const Call& call, const SettingRow& row, uint32_t result) {
    if (row.portStatusAfter && MACPortStatusGet() == QL_DATA_NOT_AVAILABLE)
        return call.fail(qltext::kPortStatusNotAvailable, QL_SUCCESS);
    return call.end(result);
}

// A zero-filled record of words for a byte list; null when there is no
// memory for it.
std::unique_ptr<uint16_t[]> workRecord(size_t words) {
    return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[words]());
}

// Sends a byte list as one record, two bytes to a word. Both callers have checked the pointer and
// the size by then.
uint32_t putBytes(const Call& call, uint16_t record, const uint8_t* bytes, uint32_t size,
                  bool secret) {
    const size_t words = 2 + size / 2;
    auto ltv = workRecord(words);
    if (!ltv) return call.end(QL_NO_MEMORY);
    // For a secret only the size is handed to the log, not the bytes.
    if (secret)
        LogSecret(size);
    else
        LogText(bytes, size);
    // Sizes 102 and 103 both give 51 data words and a length of 52.
    ltv[0] = static_cast<uint16_t>(size / 2 + 1);
    ltv[1] = record;
    // An odd last byte lies outside the record's length and is not sent.
    bytes::packWords({bytes, 2 * (size / 2)}, {&ltv[2], words - 2});
    return call.end(RecordPut({ltv.get(), words}));
}

}  // namespace

// No port state counts as unavailable here, so it reports success always.
uint32_t MACPortStatusGet() {
    Call call("MACPortStatusGet");
    uint32_t status = 0;
    QLPortStatusGet(&status);
    return call.end(QL_SUCCESS);
}

// Answers 1 or 0, not a QL result code; an empty string counts as printable.
uint32_t QLIsPrintString(const char* Val, uint32_t Size) {
    Call call("QLIsPrintString");
    for (uint32_t i = 0; i < Size; ++i)
        if (!isPrintableByte(static_cast<uint8_t>(Val[i]))) return call.end(0);
    return call.end(1);
}

// Val is written only after a successful read, so on failure the caller's value stays as it was.
uint32_t valueGet(const SettingRow& row, uint32_t* Val) {
    Call call(row.getLogName ? row.getLogName : row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    std::array<uint16_t, 1 + kValueLength> ltv{kValueLength, row.record};
    const uint32_t result = RecordGet(ltv);
    if (result == QL_SUCCESS) {
        *Val = ltv[2];
        LogInt(*Val);
    }
    return endGet(call, row, result);
}

// Both limits are inclusive, and a value outside them is refused before the adapter is touched.
uint32_t valueSet(const SettingRow& row, uint32_t Val) {
    Call call(row.setName);
    if (Val < row.minimum || Val > row.maximum)
        return call.fail(row.rangeText, QL_INVALID_PARAMETER);
    // The row names the record to write separately from the one to read. The record has one data
    // word, so just the low 16 bits are sent.
    std::array<uint16_t, 1 + kValueLength> ltv{kValueLength, row.setRecord,
                                               static_cast<uint16_t>(Val & 0xFFFF)};
    LogInt(Val);
    return call.end(RecordPut(ltv));
}

uint32_t addressGet(const SettingRow& row, uint8_t* Val) {
    Call call(row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    std::array<uint16_t, 1 + kAddressLength> ltv{kAddressLength, row.record};
    uint32_t result = RecordGet(ltv);
    // A shorter answer lacks part of the address, so it is refused before Val is written.
    if (result == QL_SUCCESS && ltv[0] < kAddressLength) result = QL_DATA_NOT_AVAILABLE;
    if (result == QL_SUCCESS) {
        bytes::unpackWords(std::span(ltv).subspan(2), {Val, kAddressBytes});
        LogMac(Val);
    }
    return endGet(call, row, result);
}

uint32_t addressSet(const SettingRow& row, const uint8_t* Val) {
    Call call(row.setName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    // The lowest bit of the first byte marks a group address: 0x01 and 0xFF are refused, 0x02
    // passes. Rows with groupAddress set skip the test.
    if (!row.groupAddress && (Val[0] & 1) == 1)
        return call.fail(qltext::kGroupAddress, QL_INVALID_PARAMETER);
    LogMac(Val);
    std::array<uint16_t, 1 + kAddressLength> ltv{kAddressLength, row.setRecord};
    bytes::packWords({Val, kAddressBytes}, std::span(ltv).subspan(2));
    return call.end(RecordPut(ltv));
}

// Reads a counted text. A failed read still writes to the caller: Size becomes 0 and, if there is
// room, Val becomes an empty string.
uint32_t stringGet(const SettingRow& row, char* Val, uint32_t* Size) {
    Call call(row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (!Size) return call.fail(qltext::kSizeNull, QL_INVALID_PARAMETER);
    if (*Size < row.getMinSize) return call.fail(row.getSizeText, row.getSizeResult);
    // Kept because Size is overwritten before the copy that needs the room.
    const uint32_t room = *Size;
    std::array<uint16_t, 1 + kStringLength> ltv{kStringLength, row.record};
    const uint32_t result = RecordGet(ltv);
    uint8_t text[kStringBytes] = {};
    size_t n = 0;
    if (result == QL_SUCCESS) {
        // No more than the record's text field, and no more than came back.
        const size_t returned = 2u * (std::min<uint16_t>(ltv[0], kStringLength) - 2u);
        // The adapter's count is not relied on alone: a count of 40 in a full record of length 18
        // is cut to 32, and with a length of 6 to 8.
        n = std::min<size_t>({ltv[2], kStringBytes, returned});
        // Returns before Val or Size is changed.
        if (n > room) return endGet(call, row, QL_INPUT_BUFFER_INSUFFICIENT);
        bytes::unpackWords(std::span(ltv).subspan(3), {text, n});
        if (n) LogText(text, n);
    }
    *Size = static_cast<uint32_t>(n);
    // The copy ends at the first zero inside the text, if there is one.
    const size_t length = strnlen(reinterpret_cast<const char*>(text), n);
    const size_t copied = std::min<size_t>(length, room);
    std::memcpy(Val, text, copied);
    if (copied < room) Val[copied] = '\0';
    return endGet(call, row, result);
}

uint32_t stringSet(const SettingRow& row, const char* Val, uint32_t Size) {
    Call call(row.setName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (Size > row.setMaxSize) return call.fail(row.setSizeText, row.setSizeResult);
    if (row.printable && QLIsPrintString(Val, Size) != 1)
        return call.fail(qltext::kNotPrintable, QL_INVALID_PARAMETER);
    uint8_t text[kStringBytes] = {};
    // Copying stops at the first zero, and the rest of the field stays zero. The count word still
    // carries Size: "ab", a zero and "c" with Size 4 go out as a, b, 0, 0 and a count of 4.
    std::memcpy(text, Val, strnlen(Val, Size));
    LogText(text, Size);
    std::array<uint16_t, 1 + kStringLength> ltv{kStringLength, row.setRecord,
                                                static_cast<uint16_t>(Size)};
    bytes::packWords(text, std::span(ltv).subspan(3));
    return call.end(RecordPut(ltv));
}

// Reads a list of bytes whose length follows from the record's length word, with no count inside
// the data.
uint32_t byteListGet(const SettingRow& row, uint8_t* Val, uint32_t* Size) {
    Call call(row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (!Size) return call.fail(qltext::kSizeNull, QL_INVALID_PARAMETER);
    if (*Size < row.getMinSize) return call.fail(row.getSizeText, row.getSizeResult);
    // A larger buffer than a record can fill asks for no more than that.
    const uint32_t wanted = std::min(*Size, kMaxRecordBytes);
    // An odd size is rounded down: 7 bytes ask for 3 data words, a length of 4.
    const size_t words = 2 + wanted / 2;
    auto ltv = workRecord(words);
    if (!ltv) return call.end(QL_NO_MEMORY);
    ltv[0] = static_cast<uint16_t>(wanted / 2 + 1);
    ltv[1] = row.record;
    const uint32_t result = RecordGet({ltv.get(), words});
    if (result != QL_SUCCESS) {
        // After a failed read the caller sees an empty list.
        Val[0] = 0;
        *Size = 0;
        return call.end(result);
    }
    const size_t n = 2u * (ltv[0] - 1u);
    // The answer may claim more than was asked for, so this must come before the unpacking. As n
    // is even, an n that passes with 7 wanted is at most 6 and fits the 3 words held.
    if (n > wanted) return call.end(QL_INPUT_BUFFER_INSUFFICIENT);
    bytes::unpackWords({&ltv[2], words - 2}, {Val, n});
    // The zero is a courtesy where room is left and is not counted in Size.
    if (n < *Size) Val[n] = 0;
    *Size = static_cast<uint32_t>(n);
    LogText(Val, n);
    return call.end(result);
}

uint32_t byteListSet(const SettingRow& row, const uint8_t* Val, uint32_t Size) {
    Call call(row.setName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (Size > kMaxRecordBytes) return call.fail(qltext::kSizeOver8192, QL_INVALID_PARAMETER);
    // The row can set a tighter limit than the general one above.
    if (Size > row.setMaxSize) return call.fail(row.setSizeText, row.setSizeResult);
    return putBytes(call, row.setRecord, Val, Size, false);
}

// The size tests come first, so the text is examined only when Size is 102 or 103.
uint32_t encryptionSet(const SettingRow& row, const char* Val, uint32_t Size) {
    Call call(row.setName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (Size > kMaxRecordBytes) return call.fail(qltext::kSizeOver8192, QL_INVALID_PARAMETER);
    if (Size == 0) return call.fail(qltext::kSizeZero, QL_INVALID_PARAMETER);
    // The driver takes the 102 characters (with or without their zero) and
    // disables the card at its next start for anything else.
    if (Size != kEncryptionTextChars && Size != kEncryptionTextChars + 1)
        return call.fail(qltext::kEncryptionSize, QL_INVALID_PARAMETER);
    // With Size 103 and a closing zero, the same 102 characters are checked as with Size 102; an
    // earlier zero makes the text shorter.
    if (!IsEncryptionText({Val, strnlen(Val, Size)}))
        return call.fail(qltext::kEncryptionText, QL_INVALID_PARAMETER);
    return putBytes(call, row.setRecord, reinterpret_cast<const uint8_t*>(Val), Size, true);
}

uint32_t radioStatusGet(const SettingRow& row, uint32_t* Val) {
    Call call(row.getName);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    std::array<uint16_t, 1 + kDriverInfoLength> ltv{kDriverInfoLength, row.record};
    uint32_t result = RecordGet(ltv);
    // The status word is word 12 of the record, so a length below 12 means it did not come.
    if (result == QL_SUCCESS && ltv[0] < 2 + kDriverStatusWord) result = QL_DATA_NOT_AVAILABLE;
    if (result == QL_SUCCESS) {
        *Val = (ltv[2 + kDriverStatusWord] & kRadioOnBits) == kRadioOnBits ? 1 : 0;
        LogInt(*Val);
    }
    return call.end(result);
}

// Blocks its caller for the settling time, except when the value is out of range.
uint32_t radioStatusSet(const SettingRow& row, uint32_t Val) {
    Call call(row.setName);
    if (Val < row.minimum || Val > row.maximum)
        return call.fail(row.rangeText, QL_INVALID_PARAMETER);
    std::array<uint16_t, 1 + kValueLength> ltv{kValueLength, row.setRecord,
                                               static_cast<uint16_t>(Val)};
    LogInt(Val);
    const uint32_t result = RecordPut(ltv);
    // The wait follows a failed write as well; the result returned is still the write's.
    win32::Sleep(kRadioSettleMs);
    return call.end(result);
}

// The requests an area may send the driver through the monitor's one
// session; each result becomes the card state as the session maps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace monitor {

class SessionView {
  public:
    virtual ~SessionView() = default;
    virtual void OpenSession() = 0;
    virtual void CloseSession() = 0;
    virtual void AbortSession() = 0;
    virtual uint32_t Action(uint16_t code) = 0;
    // bytes is the whole record asked for, as the session's GetInfo takes it.
    virtual uint32_t GetInfo(uint16_t rid, std::span<uint16_t> buffer, size_t bytes) = 0;
    virtual uint32_t PutInfo(std::span<const uint16_t> record) = 0;
    virtual uint32_t SendDiagMsg(std::span<const uint8_t> frame) = 0;

    // 0 closed, 1 only the 98/ME relay open, 2 attached to the driver (each
    // nested open one more).
    virtual int level() const = 0;
    // The driver serves another program: the monitor keeps its hands off.
    virtual bool driverInUse() const = 0;
    // Whether a block was sent that no unblock has lifted yet.
    virtual bool blockSent() const = 0;
    // The record put straight through to an attached driver, its result not
    // looked at: the card state stays as it is.
    virtual void PutInfoUnmapped(std::span<const uint16_t> record) = 0;

    template <size_t N>
    uint32_t GetInfo(uint16_t rid, std::array<uint16_t, N>& record) {
        return GetInfo(rid, record, N * 2);
    }
};

}  // namespace monitor

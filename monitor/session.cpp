// The session with the driver: opened and closed around each poll, with the
// request wrappers and their retry rules.
#include "monitor/session.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "adapter/lib/os_type.h"
#include "adapter/shared/uil_codes.h"
#include "base/words.h"
#include "monitor/card_state.h"
#include "monitor/resources.h"
#include "monitor/texts.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

constexpr win32::DWORD kBusyRetryMs = 500;
// A refusal costs the driver no time, so the retries pause between tries.
constexpr win32::DWORD kBusyPauseMs = 10;

bool relaySystem(Monitor& m) {
    return m.seam().usesRelay(m.session.osType);
}

// Fills the codes to try, in order, and the store key ids at matching positions. With a valid
// second code "ABC" and a first code "WXYZ" the list becomes "ABC", "WXYZ", "", and the empty
// entry ends the search in OpenSession.
void buildProductCodes(Monitor& m) {
    Session& s = m.session;
    s.productCodes = {LoadText(m, sid::ProductCode).substr(0, 4), ""};
    s.driverKeyIds = {sid::ProfileStoreKey};
    const std::string second = LoadText(m, sid::SecondProductCode);
    const std::string secondKey = LoadText(m, sid::SecondStoreKey);
    // The second code counts only with exactly three characters and when neither text is still its
    // $ placeholder.
    if (second != "$oem2$" && second.size() == 3 && secondKey != "$REG_NAME_OEM_DRIVER2$") {
        s.productCodes.insert(s.productCodes.begin(), second);
        s.driverKeyIds = {sid::SecondStoreKey, sid::ProfileStoreKey};
    }
    s.codesBuilt = true;
}

// Success gives level 2. A driver in use leaves level 1, so the next OpenSession skips the relay
// and only attaches again. Anything else goes back to level 0 and a new search.
void attach(Monitor& m, uint32_t connectResult) {
    Session& s = m.session;
    const uint32_t r = MapRequestResult(m, connectResult, text::Attach);
    if (r == UIL_SUCCESS) {
        s.sessionLevel = 2;
        s.driverInUse = false;
    } else if (r == UIL_ERR_IN_USE) {
        s.sessionLevel = 1;
        s.driverInUse = true;
    } else {
        s.sessionLevel = 0;
        s.driverInUse = false;
    }
}

void relayDisconnect(Monitor& m) {
    if (m.seam().globalDisconnect() != UIL_SUCCESS) m.seam().globalDisconnect();
}

// The unblock must go out first, while the driver can still be reached.
void fullClose(Monitor& m) {
    if (m.session.blockSent) Action(m, UIL_ACT_UNBLOCK);
    if (relaySystem(m)) {
        relayDisconnect(m);
        m.seam().globalClose();
    } else {
        m.seam().disconnect();
    }
}

// Repeats while the answer is one of the busy codes and 500 ms have not passed.
template <typename Send>
uint32_t retryWhileBusy(Send send, uint32_t busyA, uint32_t busyB) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    const win32::DWORD start = win32::GetTickCount();
    for (;;) {
        const uint32_t r = send();
        if (r != busyA && r != busyB) return r;
        if (win32::GetTickCount() - start >= kBusyRetryMs) return r;
        win32::Sleep(kBusyPauseMs);
    }
}

}  // namespace

// The level is 0 when closed, 1 when the relay is open but not attached, 2 when attached, and
// higher for nested opens. A nested open takes 2 to 3, and its CloseSession brings it back to 2
// without touching the driver. Failure is not returned: callers see it in sessionLevel and
// driverInUse.
void OpenSession(Monitor& m) {
    Session& s = m.session;
    // Must come first, since relaySystem decides by osType.
    if (!s.codesBuilt) {
        s.osType = GetOSType();
        buildProductCodes(m);
    }
    if (s.sessionLevel >= 2) {
        ++s.sessionLevel;
        s.driverInUse = false;
        return;
    }
    if (s.sessionLevel == 0) {
        s.currentCode = 0;
        for (;;) {
            const std::string& code = s.productCodes[s.currentCode];
            uint32_t r;
            if (relaySystem(m)) {
                r = MapRequestResult(m, m.seam().connectTest(code), text::CreateFile);
                if (r == UIL_SUCCESS) {
                    s.sessionLevel = 1;
                    s.driverInUse = false;
                    break;
                }
            } else {
                r = MapRequestResult(m, m.seam().connect(code, m.deviceIds()), text::Connect);
                if (r == UIL_SUCCESS) {
                    s.sessionLevel = 2;
                    s.driverInUse = false;
                    return;
                }
            }
            // A driver in use ends the search, and the remaining codes are not tried.
            if (r == UIL_ERR_IN_USE) {
                s.sessionLevel = 0;
                s.driverInUse = true;
                return;
            }
            s.sessionLevel = 0;
            s.driverInUse = false;
            ++s.currentCode;
            if (s.currentCode >= s.productCodes.size() || s.productCodes[s.currentCode].empty()) {
                // Back to the first code, so that currentCode stays a valid index after a failed
                // search.
                s.currentCode = 0;
                return;
            }
        }
    }
    // Level 1: the relay is open; attach to the driver.
    attach(m, m.seam().globalConnect());
}

void CloseSession(Monitor& m) {
    Session& s = m.session;
    if (s.sessionLevel > 2) {
        --s.sessionLevel;
        return;
    }
    if (s.sessionLevel == 2) {
        // With the relay only the driver is detached; the relay stays open at level 1 for the next
        // OpenSession to attach through.
        if (relaySystem(m)) {
            relayDisconnect(m);
            s.sessionLevel = 1;
            return;
        }
        // Set before fullClose: if the unblock fails with a closing result, AbortSession then
        // finds level 0 and returns instead of closing again.
        s.sessionLevel = 0;
        fullClose(m);
        return;
    }
    if (s.sessionLevel == 1) {
        // Another user holds the driver, so nothing is attached and the relay is kept for the next
        // try.
        if (s.driverInUse) return;
        s.sessionLevel = 0;
    }
    fullClose(m);
}

// Ends the session at once, however many opens are nested. Level 0 makes CloseSession skip its
// counting and go straight to fullClose, and it also stops a second abort from within that close.
void AbortSession(Monitor& m) {
    if (m.session.sessionLevel <= 0) return;
    m.session.sessionLevel = 0;
    CloseSession(m);
}

uint32_t Action(Monitor& m, uint16_t code) {
    const uint32_t r = retryWhileBusy([&] { return m.seam().action(code); }, UIL_ERR_PIF_CONFLICT,
                                      UIL_ERR_PIF_CONFLICT);
    // Cleared before the result is mapped: a mapped close runs the unblock,
    // which must not run again.
    if (code == UIL_ACT_BLOCK) m.session.blockSent = true;
    if (code == UIL_ACT_UNBLOCK) m.session.blockSent = false;
    return MapRequestResult(m, r, text::Action);
}

uint32_t GetInfo(Monitor& m, uint16_t rid, std::span<uint16_t> buffer, size_t bytes) {
    const Session& s = m.session;
    // These refusals are returned without being mapped, so the card state stays as it was.
    if (s.driverInUse) return UIL_ERR_IN_USE;
    if (s.sessionLevel < 2) return UIL_ERR_NO_DRV;
    if (bytes < 4 || bytes > read_size::WorkRecord || bytes % 2 || bytes > buffer.size_bytes())
        return UIL_FAILURE;
    // Zeroed every time: a refused get can come back with the record as sent.
    std::array<uint16_t, read_size::WorkRecord / 2> work{};
    const uint16_t lengthAsked = static_cast<uint16_t>(bytes / 2 - 1);
    work[0] = lengthAsked;
    work[1] = rid;
    const uint32_t r = m.seam().getInfo(work);
    // The request's name goes only into what a failed answer shows.
    char name[32] = "";
    if (r != UIL_SUCCESS) std::snprintf(name, sizeof name, text::GetInfo, rid);
    // UIL_ERR_LEN comes back as success here, so a reply of another length is still copied, cut to
    // the size asked for.
    const uint32_t mapped = MapRequestResult(m, r, name);
    if (mapped != UIL_SUCCESS) return mapped;
    std::copy_n(work.begin(), bytes / 2, buffer.begin());
    // The length word comes back as the driver's; no reader may count past
    // what was asked for.
    buffer[0] = std::min(buffer[0], lengthAsked);
    return mapped;
}

uint32_t PutInfo(Monitor& m, std::span<const uint16_t> record) {
    // The seam takes a writable span, so the caller's constant record is copied.
    std::vector<uint16_t> copy(record.begin(), record.end());
    return MapRequestResult(m, m.seam().putInfo(copy), text::PutInfo);
}

void PutInfoUnmapped(Monitor& m, std::span<const uint16_t> record) {
    if (m.session.sessionLevel < 2) return;
    std::vector<uint16_t> copy(record.begin(), record.end());
    m.seam().putInfo(copy);
}

uint32_t SendDiagMsg(Monitor& m, std::span<const uint8_t> frame) {
    const Session& s = m.session;
    // Without an attached driver the frame is dropped and success reported, so success does not
    // prove that it was sent.
    if (s.driverInUse || s.sessionLevel < 2) return UIL_SUCCESS;
    // Unlike Action, this also retries on UIL_ERR_BUSY.
    const uint32_t r = retryWhileBusy([&] { return m.seam().sendDiagMsg(frame, 0); },
                                      UIL_ERR_PIF_CONFLICT, UIL_ERR_BUSY);
    return MapRequestResult(m, r, text::SendDiagMsg);
}

// Goes to the seam directly: the result is neither mapped nor retried, the session level is not
// checked, and the card state does not change. On any failure block keeps its old content.
uint32_t ReadHWStatus(Monitor& m, std::array<uint8_t, read_size::HwStatusBytes>& block) {
    std::array<uint16_t, read_size::WorkRecord / 2> work{};
    work[0] = read_size::HwStatusLength;
    work[1] = rid::HWStatus;
    work[2] = 2;
    const uint32_t r = m.seam().getInfo(work);
    if (r != UIL_SUCCESS) return r;
    // Only a reply of exactly the expected length is unpacked.
    if (work[0] != read_size::HwStatusLength) return UIL_ERR_LEN;
    bytes::unpackWords(std::span(work).subspan(2), block);
    return UIL_SUCCESS;
}

}  // namespace monitor

// The library's hold on the driver connection and the record-access core.
#include <algorithm>
#include <cstring>

#include "adapter/lib/driver_connection.h"
#include "adapter/lib/os_type.h"
#include "adapter/shared/record_types.h"
#include "configapi/frame.h"
#include "configapi/library_state.h"
#include "configapi/ql_api.h"

namespace {

uint32_t& Connected() {
    return libraryState().Connected;
}

// Opens the connection for one request when the caller holds none; says
// whether it did, so that the request's end closes it again.
class AutoConnection {
  public:
    AutoConnection() : opened_(!Connected()) {
        if (opened_) ok_ = QLConnect() == QL_SUCCESS;
    }
    ~AutoConnection() {
        // A failed connect left nothing open: this disconnect only writes
        // its "!Connected" line.
        if (opened_) QLDisconnect();
    }
    AutoConnection(const AutoConnection&) = delete;
    AutoConnection& operator=(const AutoConnection&) = delete;
    bool ok() const { return ok_; }

  private:
    bool opened_;
    bool ok_ = true;
};

uint32_t copyText(const Call& call, const std::string& text, char* Val, uint32_t* Size,
                  const char* sizeText) {
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (!Size) return call.fail(qltext::kSizeNull, QL_INVALID_PARAMETER);
    if (*Size < text.size() + 1) return call.fail(sizeText, QL_INPUT_BUFFER_INSUFFICIENT);
    std::memcpy(Val, text.c_str(), text.size() + 1);
    *Size = static_cast<uint32_t>(text.size());
    return call.end(QL_SUCCESS);
}

// The record a caller's length word describes.
std::span<uint16_t> callerRecord(uint16_t* Val) {
    return {Val, size_t{Val[0]} + 1};
}

}  // namespace

bool appliesAfterPut(uint16_t type) {
    return (type >= RID_PORT_TYPE && type <= 0xFC7F && type != RID_DESIRED_SSID) ||
           type == RID_AP_MODE || type == RID_DRIVER_ENABLE;
}

uint32_t RecordGet(std::span<uint16_t> ltv) {
    uint32_t result;
    {
        AutoConnection connection;
        if (!connection.ok()) return QL_DATA_NOT_AVAILABLE;
        result = UILGetInfo(ltv);
    }
    // The driver answers a record it does not have with no value ({1, type}).
    if (result != QL_SUCCESS || ltv[0] <= 1) return QL_DATA_NOT_AVAILABLE;
    return QL_SUCCESS;
}

uint32_t RecordPut(std::span<uint16_t> ltv) {
    if (ltv.size() < 2) return QL_INVALID_PARAMETER;
    AutoConnection connection;
    if (!connection.ok()) return QL_DATA_NOT_WRITEABLE;
    const uint16_t type = ltv[1];
    const uint32_t put = UILPutInfo(ltv);
    uint32_t apply = QL_SUCCESS;
    if (appliesAfterPut(type)) apply = UILAction(UIL_ACT_APPLY);
    // A put that failed stays failed, whatever the apply after it gave.
    return put != QL_SUCCESS || apply != QL_SUCCESS ? QL_DATA_NOT_WRITEABLE : QL_SUCCESS;
}

uint32_t QLConnect(void) {
    Call call("QLConnect");
    if (Connected()) return call.end(QL_SUCCESS);
    if (GetOSType(nullptr) == OS_UNKNOWN)
        return call.fail(qltext::kOsUnknown, QL_DATA_NOT_AVAILABLE);
    const uint32_t result = UILConnect(kProductCode);
    Connected() = result == QL_SUCCESS ? 1 : 0;
    return call.end(result);
}

uint32_t QLDisconnect(void) {
    Call call("QLDisconnect");
    if (!Connected()) return call.fail(qltext::kNotConnected, QL_NOT_CONNECTED);
    const uint32_t result = UILDisconnect();
    if (result == QL_SUCCESS) Connected() = 0;
    return call.end(result);
}

uint32_t QLApply(void) {
    Call call("QLApply");
    const bool opened = !Connected();
    if (opened && QLConnect() != QL_SUCCESS) {
        QLDisconnect();
        return call.end(QL_GENERAL_ERROR);
    }
    const uint32_t result = UILAction(UIL_ACT_APPLY);
    if (opened) QLDisconnect();
    return call.end(result);
}

uint32_t QLGenericGet(uint16_t* Val) {
    Call call("QLGenericGet");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    return call.end(RecordGet(callerRecord(Val)));
}

uint32_t QLGenericSet(uint16_t* Val) {
    Call call("QLGenericSet");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    return call.end(RecordPut(callerRecord(Val)));
}

uint32_t QLGenericAction(uint32_t Action) {
    Call call("QLGenericAction");
    if (!Connected()) return call.fail(qltext::kNotConnected, QL_NOT_CONNECTED);
    // The action travels in a 16-bit word; a code that does not fit is no
    // action the driver knows.
    if (Action > 0xFFFF) return call.end(UILAction(0xFFFF));
    return call.end(UILAction(static_cast<uint16_t>(Action)));
}

uint32_t QLGenericSendDiagMsg(const void* Val, uint32_t Size) {
    Call call("QLGenericSendDiagMsg");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (!Connected()) return call.fail(qltext::kNotConnected, QL_NOT_CONNECTED);
    // More than a request carries is refused before a byte of it is read.
    if (Size > kUilDataBytes) return call.fail(qltext::kSizeOver8192, QL_INVALID_PARAMETER);
    return call.end(UILSendDiagMsg({static_cast<const uint8_t*>(Val), Size}));
}

uint32_t QLGeneralErrorStringGet(char* Val, uint32_t* Size) {
    Call call("QLGeneralErrorStringGet");
    return copyText(call, libraryState().GeneralErrorString, Val, Size, qltext::kGeneralErrorSize);
}

uint32_t QLReturnStringGet(char* Val, uint32_t* Size) {
    Call call("QLReturnStringGet");
    // The exit line of the call before this one: copied before this call's
    // own exit line replaces it.
    const std::string previous = libraryState().ReturnString;
    return copyText(call, previous, Val, Size, qltext::kReturnStringSize);
}

void QLTestResetState(void) {
    resetLibraryState();
}

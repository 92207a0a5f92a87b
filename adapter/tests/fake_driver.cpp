/*
 * Settles connects, disconnects and wrong handles for a fake, so that the fake only answers
 * requests made on a live connection.
 */
#include "adapter/tests/fake_driver.h"

#include "adapter/shared/uil_codes.h"

namespace fakedriver {

bool serveConnection(UilRequest& r, bool& connected, uint32_t handle, bool refused) {
    if (r.function == UIL_FUNC_CONNECT) {
        if (connected || refused) {
            r.status = UIL_ERR_IN_USE;
            return false;
        }
        // A zero handle leaves the status alone but opens no connection, so later requests fail
        // the handle check.
        connected = handle != 0;
        r.handle = handle;
        return false;
    }
    if (r.function > UIL_FUNC_PUT_INFO) return false;  // unknown functions do nothing
    if (r.handle != handle || handle == 0) {
        r.status = UIL_ERR_WRONG_IFB;
        return false;
    }
    if (r.function == UIL_FUNC_DISCONNECT) {
        r.handle = 0;
        connected = false;
        return false;
    }
    return true;
}

}  // namespace fakedriver

/*
 * Releases and then renews DHCP leases and reports the outcome as one posted message. The thread
 * procedure picks the path by whether the job holds adapter records and turns that path's result
 * into the message's flag. Both paths block for seconds in sleeps or waits, so calling them on the
 * dialog's own thread would freeze it.
 */
#include "applet/renewal/renewal_worker.h"

#include "platform/ui/shell.h"
#include "platform/ui/user32.h"
#include "platform/win32/handles.h"
#include "platform/win32/processes.h"
#include "platform/win32/time.h"
#include "platform/win32/waits.h"

namespace applet {

namespace {

using namespace win32;

constexpr DWORD kProgramWaitMs = 7000;
constexpr DWORD kAfterFailedReleaseWaitMs = 3000;
constexpr int kReleaseTries = 6;
constexpr DWORD kFirstRetrySleepMs = 3000;
constexpr DWORD kLaterRetrySleepMs = 600;
constexpr DWORD kStillActive = 259;

// Starts the program hidden and waits for it; false when nothing started,
// or when it ended within the wait with a non-zero exit code (a failed
// renewal must not read as success). A time-out counts as done.
bool runHidden(const RenewalJob& job, const std::string& arguments, DWORD waitMs) {
    SHELLEXECUTEINFOA info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = job.program.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteEx(&info) || !info.hProcess) return false;
    bool ok = true;
    if (WaitForSingleObject(info.hProcess, waitMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(info.hProcess, &code) && code != 0 && code != kStillActive)
            ok = false;
    }
    CloseHandle(info.hProcess);
    return ok;
}

bool runTools(const RenewalJob& job) {
    const bool released = runHidden(job, job.releaseArgs, kProgramWaitMs);
    // The renewal is tried even after a failed release, with 3 s instead of 7 s, but the result is
    // then false whatever it does.
    const bool renewed =
        runHidden(job, job.renewArgs, released ? kProgramWaitMs : kAfterFailedReleaseWaitMs);
    return released && renewed;
}

bool runIpHelper(const RenewalJob& job) {
    // One interface that succeeds or has no DHCP is enough for true; a later failure does not take
    // it back.
    bool success = false;
    for (const iphelper::AdapterInfo& record : job.records) {
        if (!iphelper::dhcpEnabled(record)) {
            success = true;  // nothing to renew there
            continue;
        }
        int r = iphelper::kRetry;
        // With a retry answer each time, the calls fall at 0, 3000, 3600, 4200, 4800 and 5400 ms;
        // a last 600 ms sleep follows and the renewal is skipped.
        for (int call = 1; r == iphelper::kRetry && call <= kReleaseTries; ++call) {
            r = iphelper::ReleaseRenewInterface(record, false);
            if (r == iphelper::kRetry) Sleep(call == 1 ? kFirstRetrySleepMs : kLaterRetrySleepMs);
        }
        if (r == iphelper::kDone &&
            iphelper::ReleaseRenewInterface(record, true) == iphelper::kDone)
            success = true;
    }
    return success;
}

}  // namespace

RenewalJob& renewalJob() {
    static RenewalJob job;
    return job;
}

DWORD IpRenewWorker(void* parameter) {
    const RenewalJob& job = *static_cast<const RenewalJob*>(parameter);
    const bool success = job.records.empty() ? runTools(job) : runIpHelper(job);
    // Posting returns at once and lets this thread end; a sent message would deadlock, since its
    // receiver waits for the thread.
    PostMessage(job.window, kRenewProgressMessage, kRenewDone, success ? 1 : 0);
    return 0;
}

}  // namespace applet

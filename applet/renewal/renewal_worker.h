// The IP renewal's worker thread and the job it reads: filled before the
// progress dialog runs and not changed while the worker runs. The worker
// releases and renews the lease (through IP Helper when the job carries
// adapter records, else by running the system's IP configuration program
// hidden), then posts the done message to the job's window.
#pragma once

#include <string>
#include <vector>

#include "adapter/lib/ip_helper.h"
#include "platform/ui/types.h"

namespace applet {

// Posted by the worker: wParam kRenewDone, lParam the success flag.
inline constexpr win32::UINT kRenewProgressMessage = 2324;
inline constexpr win32::WPARAM kRenewDone = 5;

struct RenewalJob {
    win32::HWND window = nullptr;                // set when the worker starts
    std::vector<iphelper::AdapterInfo> records;  // empty: the tool path
    std::string program;                         // at most 260 characters
    std::string releaseArgs;                     // at most 32 each
    std::string renewArgs;
};

// The one job of the process.
RenewalJob& renewalJob();

// The thread procedure; parameter is the job.
win32::DWORD IpRenewWorker(void* job);

}  // namespace applet

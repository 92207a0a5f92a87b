// Serves the tools over the host's socket (platform/win32/host_protocol.h)
// from the machine's scheduler itself: its driving thread waits on the
// listener and every connection beside its next deadline, reads a frame as
// its bytes come, and serves the whole request in one passive task that
// also writes the reply. A connection has one request served at a time and
// is not read meanwhile (a tool sends one at a time).
//
// A peer of another user is turned away at once. A connection with no
// request for the idle time is let go, and so is the longest idle one when
// a connection comes beyond the bound; only when every connection is being
// served is the new one refused, told that the host is busy. A tool's side
// connects again for its next request (platform/win32/host_devices.h), so
// that no stuck or leaking process holds the adapter from the others. A
// malformed frame, a frame that stalls or a request out of order drops its
// connection only; a connection that ends closes the device it had open, as
// a process that exits closes its handles.
//
// A stop request runs the stop handler outside the CPU (it may block until
// the machine has halted); its text is the reply, and the stopped handler
// runs once the reply is written. A power request runs the power handler
// in its passive task; without one it is answered ERROR_NOT_SUPPORTED.
//
// serve() and close() are for the scheduler's driving thread or its tasks;
// the counters may be read from anywhere.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "machine/host/device_control.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/host_socket.h"

namespace machine {

struct DeviceServerLimits {
    // Tools connected at once; each holds one connection.
    size_t connections = 256;
    // From a frame's first byte to its last, and for a reply to go out.
    sched::Nanos frameStall = sched::seconds(5);
    // From a connection's start or its last reply to its next request.
    sched::Nanos idle = sched::seconds(30);
};

class DeviceServer {
  public:
    struct Handlers {
        std::function<std::string()> stop;  // halts the machine; the report for the caller
        std::function<void()> stopped;
        // Takes the machine to its sleep (true) or out of it; the report.
        std::function<std::string(bool sleep)> power;
    };
    DeviceServer(sched::Scheduler& scheduler, DeviceControl& control,
                 DeviceServerLimits limits = {});
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // Starts accepting on the listener's socket.
    void serve(win32::host::Listener listener, Handlers handlers);
    // Stops accepting and ends every connection; requests not yet run are
    // dropped unanswered. The socket file goes.
    void close();

    // Connections turned away, or dropped for a malformed or stalled frame or
    // a request out of order.
    uint64_t dropped() const;
    // Connections refused because the bound was reached and every
    // connection was being served.
    uint64_t refused() const;
    // Connections let go for being idle, or to make room for a new one.
    uint64_t letGo() const;
    uint64_t served() const;
    // Connections open now.
    size_t connections() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace machine

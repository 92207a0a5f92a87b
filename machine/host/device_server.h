// Serves the tools over the host's socket (platform/win32/host_protocol.h):
// one thread per connection reads its frames and queues them; one passive
// task of the machine's scheduler at a time serves a connection's queue in
// order against DeviceControl and writes each reply itself. A peer of
// another user is turned away at once; a malformed frame or a request out of
// order drops its connection only, and a connection that ends closes the
// device it had open, as a process that exits closes its handles.
//
// Stop requests go to the stop handler on the connection's thread (it may
// block until the machine has halted); its text is the reply, and the
// stopped handler runs once the reply is written.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/host/device_control.h"
#include "platform/sched/scheduler.h"
#include "platform/win32/host_socket.h"

namespace machine {

class DeviceServer {
  public:
    struct Handlers {
        std::function<std::string()> stop;  // halts the machine; the report for the caller
        std::function<void()> stopped;
    };
    DeviceServer(sched::Scheduler& scheduler, DeviceControl& control);
    ~DeviceServer();
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // Starts accepting on the listener's socket, from a thread of its own.
    void serve(win32::host::Listener listener, Handlers handlers);
    // Stops accepting and ends every connection; requests not yet run are
    // dropped unanswered. The socket file goes.
    void close();

    // Connections turned away or dropped for a malformed frame or request.
    uint64_t dropped() const;
    uint64_t served() const;

  private:
    struct Shared;
    struct Connection;
    struct Queued;
    void acceptLoop();
    void connectionLoop(std::shared_ptr<Connection> c);
    bool enqueue(const std::shared_ptr<Connection>& c, Queued item);
    static void serveQueue(Shared& s, Connection& c);
    void reap(bool all);

    sched::Scheduler& sched_;
    std::shared_ptr<Shared> shared_;
    win32::host::Listener listener_;
    Handlers handlers_;
    win32::host::Fd wake_;  // an eventfd that ends the accept loop
    std::thread acceptThread_;
    std::mutex connectionsMutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
    bool closed_ = false;
};

}  // namespace machine

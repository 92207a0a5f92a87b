#include "machine/host/host_process.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "machine/host/device_server.h"
#include "platform/win32/host_socket.h"
#include "platform/win32/services.h"

namespace machine {

namespace {

// Halting happens once, whoever asks first; everyone who asked waits for it.
class Stopper {
  public:
    Stopper(sched::Scheduler& s, Host& h) : sched_(s), host_(h) {}

    std::string stopAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!asked_) {
            asked_ = true;
            sched_.post(
                [this] {
                    const std::string text = host_.stop().text();
                    std::lock_guard<std::mutex> l(mutex_);
                    report_ = text;
                    halted_ = true;
                    cv_.notify_all();
                },
                {"host stop", sched::Level::Passive});
        }
        cv_.wait(lock, [&] { return halted_; });
        return report_;
    }

  private:
    sched::Scheduler& sched_;
    Host& host_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool asked_ = false, halted_ = false;
    std::string report_;
};

void sayLines(const HostProcess& p, const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (p.say) p.say(l);
}

}  // namespace

int runHostProcess(const HostProcess& p) {
    // Every thread made from here on leaves these signals to the watcher.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &signals, &previous);

    std::string error;
    auto listener = win32::host::listenHost(p.machineDir, error);
    if (!listener) {
        if (p.say) p.say(error);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return 1;
    }
    const auto socketPath = listener->path;
    // Held to the very end, so that whoever waits for the host to be gone
    // sees it only when it is.
    const win32::host::Fd lock = std::move(listener->lock);

    sched::Scheduler sched(sched::Scheduler::Clock::Real);
    std::atomic<uint64_t> faults{0};
    // A driver fault is what Windows would have stopped on; the host logs
    // it and goes on, so that the rest of the machine can still be examined.
    sched.setFaultHandler([&](const std::string& what) {
        ++faults;
        std::fprintf(stderr, "fault: %s\n", what.c_str());
        std::fflush(stderr);
    });
    Host host(sched, p.config);
    HostReport started;
    sched.runTask([&] {
        started = host.start();
        win32::services::startAutomaticServices();
    });
    sayLines(p, started.lines);

    Stopper stopper(sched, host);
    DeviceServer server(sched, host.devices());
    server.serve(std::move(*listener),
                 {[&] { return stopper.stopAndWait(); }, [&] { sched.stop(); },
                  [&](bool sleep) { return (sleep ? host.suspend() : host.resume()).text(); }});
    if (p.say) p.say("serving the tools on " + socketPath.string());
    if (p.ready) p.ready(started.ok);

    std::atomic<bool> quit{false};
    std::thread watcher([&] {
        const timespec tick{0, 200'000'000};
        while (!quit) {
            if (sigtimedwait(&signals, nullptr, &tick) > 0) {
                stopper.stopAndWait();
                sched.stop();
                return;
            }
        }
    });
    sched.run();
    server.close();
    quit = true;
    watcher.join();
    const std::string halted = stopper.stopAndWait();
    if (p.say) {
        for (size_t at = 0; at < halted.size();) {
            const size_t end = halted.find('\n', at);
            p.say(halted.substr(at, end - at));
            at = end == std::string::npos ? halted.size() : end + 1;
        }
        if (faults)
            p.say(std::to_string(faults.load()) +
                  " kernel faults (where Windows would have stopped), see the host's log");
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return 0;
}

}  // namespace machine

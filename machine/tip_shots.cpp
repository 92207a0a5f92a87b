/*
 * Runs shotCommand on a worker thread, one tip at a time. take queues a number and wakes run,
 * which collects the command's output and errors as lines that report hands over once. The mutex
 * guards the queue, the lines and the ending flag, but is released during a shot, so callers do
 * not wait for one.
 */
#include "machine/tip_shots.h"

#include <sstream>
#include <utility>

#include "machine/tool_support.h"

namespace machine {

// thread_ is declared last, so the mutex, queue and flag exist before run starts.
TipShots::TipShots(std::filesystem::path folder)
    : folder_(std::move(folder)), thread_([this] { run(); }) {}

TipShots::~TipShots() {
    finish();
}

void TipShots::take(int number) {
    {
        std::lock_guard lock(mu_);
        pending_.push_back(number);
    }
    wake_.notify_one();
}

std::vector<std::string> TipShots::report() {
    std::lock_guard lock(mu_);
    return std::exchange(report_, {});
}

void TipShots::finish() {
    {
        std::lock_guard lock(mu_);
        ending_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void TipShots::run() {
    for (;;) {
        int number = 0;
        {
            std::unique_lock lock(mu_);
            wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
            // Reached with an empty queue only when ending, so finish lets queued shots complete
            // first.
            if (pending_.empty()) return;
            number = pending_.front();
            pending_.pop_front();
        }
        const std::string dir = (folder_ / ("tip-" + std::to_string(number))).string();
        std::ostringstream out, err;
        shotCommand({"shot", dir}, out, err);
        std::vector<std::string> lines;
        std::istringstream files(out.str()), problems(err.str());
        for (std::string line; std::getline(files, line);) lines.push_back("shot: " + line);
        for (std::string line; std::getline(problems, line);) lines.push_back(line);
        std::lock_guard lock(mu_);
        report_.insert(report_.end(), lines.begin(), lines.end());
    }
}

}  // namespace machine

// Pictures of the GUI programs at each tip of the demo, taken one after the
// other on a thread of their own: a shot waits for the programs' answers,
// and the demo's loop must keep reading SMKIV's output meanwhile.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace machine {

class TipShots {
  public:
    // Each tip's pictures go into folder/tip-N.
    explicit TipShots(std::filesystem::path folder);
    ~TipShots();
    TipShots(const TipShots&) = delete;
    TipShots& operator=(const TipShots&) = delete;

    // Asks for the pictures of tip `number`; returns at once.
    void take(int number);
    // The lines of the shots finished since the last call: "shot: <file>",
    // or what went wrong.
    std::vector<std::string> report();
    // Waits for the shots asked for.
    void finish();

  private:
    void run();

    std::filesystem::path folder_;
    std::mutex mu_;
    std::condition_variable wake_;
    std::deque<int> pending_;
    std::vector<std::string> report_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace machine

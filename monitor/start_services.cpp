// Named mutexes within the process: enough for one monitor and a second
// start beside it in the same process.
#include <map>
#include <mutex>

#include "monitor/app.h"

namespace monitor {

namespace {

class ProcessStartServices final : public StartServices {
  public:
    win32::HANDLE CreateMutex(const std::string& name, bool& existed) override {
        std::lock_guard lock(table().guard);
        auto& owners = table().owners;
        existed = owners.count(name) > 0;
        ++owners[name];
        return reinterpret_cast<win32::HANDLE>(new std::string(name));
    }
    void ReleaseMutex(win32::HANDLE) override {}
    void CloseMutex(win32::HANDLE mutex) override {
        if (!mutex) return;
        auto* name = reinterpret_cast<std::string*>(mutex);
        {
            std::lock_guard lock(table().guard);
            auto& owners = table().owners;
            if (auto it = owners.find(*name); it != owners.end() && --it->second == 0)
                owners.erase(it);
        }
        delete name;
    }
    int WSAStartup() override { return 0; }

  private:
    struct Table {
        std::mutex guard;
        std::map<std::string, int> owners;
    };
    static Table& table() {
        static Table t;
        return t;
    }
};

}  // namespace

std::unique_ptr<StartServices> makeProcessStartServices() {
    return std::make_unique<ProcessStartServices>();
}

}  // namespace monitor

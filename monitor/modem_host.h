// What the gateway modem's area needs of the monitor: its texts, its main
// window, its folder, and the warning that a modem not answering leaves.
#pragma once

#include <cstdint>
#include <string>

namespace monitor {

class MainWindow;
class Monitor;

class ModemHost {
  public:
    virtual ~ModemHost() = default;
    virtual std::string Text(unsigned id) const = 0;
    // The main window while it exists, else null.
    virtual MainWindow* mainWindow() const = 0;
    virtual const std::string& programFolder() const = 0;
    // The card's monitor warning set and the access point's note given.
    virtual void Warn(uint16_t warning, const std::string& note) = 0;
};

// The host that a monitor is to its modem area.
class MonitorModemHost final : public ModemHost {
  public:
    explicit MonitorModemHost(Monitor& m) : m_(m) {}
    std::string Text(unsigned id) const override;
    MainWindow* mainWindow() const override;
    const std::string& programFolder() const override;
    void Warn(uint16_t warning, const std::string& note) override;

  private:
    Monitor& m_;
};

}  // namespace monitor

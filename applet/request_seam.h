// Every request the applet sends to a driver goes through this one seam:
// opening and closing an adapter's connection, and the connected requests
// on it. By default it is the access library's; a test puts its own in to
// record the requests and answer them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "adapter/lib/driver_connection.h"

class AppletRequestSeam {
  public:
    virtual uint32_t open(std::string_view instanceKeyPath, std::string_view productCode,
                          DriverConnection** connection) = 0;
    virtual uint32_t connect(DriverConnection* connection) = 0;
    virtual uint32_t disconnect(DriverConnection* connection) = 0;
    virtual uint32_t action(DriverConnection* connection, uint16_t action) = 0;
    virtual uint32_t getInfo(DriverConnection* connection, std::span<uint16_t> ltv) = 0;
    virtual uint32_t putInfo(DriverConnection* connection, std::span<uint16_t> ltv) = 0;
    virtual uint32_t sendDiagMsg(DriverConnection* connection, std::span<const uint8_t> message,
                                 uint16_t messageType) = 0;
    virtual void close(DriverConnection** connection) = 0;

  protected:
    ~AppletRequestSeam() = default;
};

// Over the access library's connections; a test may derive to watch them.
class LibraryRequestSeam : public AppletRequestSeam {
  public:
    uint32_t open(std::string_view instanceKeyPath, std::string_view productCode,
                  DriverConnection** connection) override;
    uint32_t connect(DriverConnection* connection) override;
    uint32_t disconnect(DriverConnection* connection) override;
    uint32_t action(DriverConnection* connection, uint16_t action) override;
    uint32_t getInfo(DriverConnection* connection, std::span<uint16_t> ltv) override;
    uint32_t putInfo(DriverConnection* connection, std::span<uint16_t> ltv) override;
    uint32_t sendDiagMsg(DriverConnection* connection, std::span<const uint8_t> message,
                         uint16_t messageType) override;
    void close(DriverConnection** connection) override;

  protected:
    ~LibraryRequestSeam() = default;
};

// The seam in use; the applet's state is per process, and only the thread
// that calls its entries sends requests.
AppletRequestSeam& appletRequests();

// Puts a seam in place while it lives, then the one before it again.
class ScopedRequestSeam {
  public:
    explicit ScopedRequestSeam(AppletRequestSeam& seam);
    ~ScopedRequestSeam();
    ScopedRequestSeam(const ScopedRequestSeam&) = delete;
    ScopedRequestSeam& operator=(const ScopedRequestSeam&) = delete;

  private:
    AppletRequestSeam* previous_;
};

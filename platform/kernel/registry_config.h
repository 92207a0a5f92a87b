// NDIS configuration from the machine's registry: the adapter's driver key
// under HKEY_LOCAL_MACHINE, read through platform/win32/registry.h.
#pragma once

#include <string>

#include "platform/kernel/ndis_host.h"

namespace kern {

class RegistryConfigSource : public ConfigSource {
  public:
    // keyPath: below HKEY_LOCAL_MACHINE, e.g. the adapter's class key.
    explicit RegistryConfigSource(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    std::optional<ConfigValue> read(const std::string& name) override;

  private:
    std::string keyPath_;
};

}  // namespace kern

// The registry of a fuzz target's machine as it was, put back before each
// input in one step: whatever an input wrote, the next one starts from the
// same registry.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/win32/regedit.h"
#include "platform/win32/registry_testing.h"

class RegistrySnapshot {
  public:
    // Takes the registry as it is now.
    RegistrySnapshot() : text_(current()) {}

    // Whether the registry is as it was taken.
    bool unchanged() const { return current() == text_; }
    void restore() const {
        if (copy_.restore() != win32::ERROR_SUCCESS) std::abort();
    }

  private:
    static std::string current() {
        std::string text;
        if (!win32::regeditExport("", text).ok()) std::abort();
        return text;
    }

    std::string text_;
    win32::regtest::RegistryCopy copy_;
};

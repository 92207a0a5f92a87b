// What tests (and the machine tool) may do to the registry that no program
// of the system can: deny writes to a key, and let go of the database.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/win32/registry.h"

struct sqlite3;

namespace win32::regtest {

// From now on every write to the key and to everything below it fails with
// ERROR_ACCESS_DENIED, in every process of the machine, as if its access
// rights had been taken away (a missing key is created first, which takes
// the right to create it). Reads stay
// allowed. Only a predefined root is accepted as root.
LONG protectKey(HKEY root, std::string_view path);
LONG unprotectKey(HKEY root, std::string_view path);

// Creates the keys of path at any depth, past the limit RegCreateKeyEx
// keeps: the tree a registry written before that limit may hold.
LONG createBeyondDepthLimit(HKEY root, std::string_view path);

// The whole registry of the machine, copied in memory when made, and put
// back by restore() in one step, whatever was written since: for a test or
// fuzz target that starts every case from the same registry.
class RegistryCopy {
  public:
    RegistryCopy();
    LONG restore() const;

  private:
    std::shared_ptr<sqlite3> copy_;
};

// Closes this process's connection to the database; the next call reopens
// it. For a test that forks, or replaces the database file.
void closeRegistry();

// The registry's work so far in this process, in steps of its database: a
// test compares the cost of two calls with it, not their time.
uint64_t registryWork();

}  // namespace win32::regtest

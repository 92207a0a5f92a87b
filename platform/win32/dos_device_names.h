// The DOS device name space: every name holds a stack of targets, the latest
// definition current, as DefineDosDevice and QueryDosDevice keep them. The
// machine's host keeps the one table every process sees; a tool process
// keeps one of its own while no host runs.
//
// Rules the callers may rely on:
// - Names compare ignoring case (Windows-1252) and keep their case. A name
//   is 1 to 259 bytes without '\' or a control character; a target 1 to
//   1024 bytes. Else ERROR_INVALID_PARAMETER (87).
// - A definition without DDD_RAW_TARGET_PATH names a DOS path, kept as
//   "\??\" + target, as Windows shows it.
// - DDD_REMOVE_DEFINITION removes the current definition when no target is
//   given, else the newest one equal to the target (DDD_EXACT_MATCH_ON_REMOVE)
//   or starting with it; the name goes with its last target. Nothing to
//   remove: ERROR_FILE_NOT_FOUND (2).
// - query: a name's targets, the current first, or with no name every name
//   that has a target, in the order they were first defined; an unknown name
//   is ERROR_FILE_NOT_FOUND.
// - Not locked: the owner serializes its calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace win32 {

class DosDeviceNames {
  public:
    LONG define(DWORD flags, const std::string& name, const std::optional<std::string>& target);
    LONG query(const std::optional<std::string>& name, std::vector<std::string>& out) const;
    // The current target of a name.
    std::optional<std::string> current(const std::string& name) const;
    bool empty() const { return names_.empty(); }

  private:
    struct Name {
        std::string key;                   // upper case
        std::string name;                  // as first defined
        std::vector<std::string> targets;  // oldest first
    };
    Name* find(const std::string& name);
    const Name* find(const std::string& name) const;
    std::vector<Name> names_;
};

}  // namespace win32

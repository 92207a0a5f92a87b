// What this process's registry reads found, kept while the store stays as
// it was: a program that reads the same keys again and again (the monitor,
// once a second) then finds them without asking the database. Part of the
// store (registry_store.cpp), guarded by its mutex.
//
// Rules:
// - follow() at the start of every transaction with the store's data
//   version (SQLite's, which moves when another connection commits) drops
//   everything kept under another version.
// - This process's own writes go through its one connection, which that
//   version does not count: each change forgets what it makes untrue as it
//   is made (deleting a key, everything), and a write that is rolled back
//   after changing anything drops everything (what it read meanwhile saw
//   its changes).
// - Bounded: past kKeptBytes everything is dropped and kept anew; a value
//   larger than kLargestKept is read from the store each time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/win32/registry_store.h"

namespace win32::regstore {

// What a walk up from a key learns: its root, and whether it or a key above
// it is protected.
struct KeyAccess {
    KeyId root = 0;
    bool held = false;
};

class KeptReads {
  public:
    // Roughly what the maps may hold, names and data counted.
    static constexpr size_t kKeptBytes = size_t{1} << 20;
    static constexpr size_t kLargestKept = kKeptBytes / 16;

    void follow(int64_t dataVersion);
    void clear();

    // Null when nothing is kept; otherwise whether the key exists.
    const bool* exists(KeyId key) const;
    void keepExists(KeyId key, bool found);
    // Null when nothing is kept; otherwise the subkey's id, 0 for a missing one.
    const KeyId* child(KeyId parent, std::string_view fold) const;
    void keepChild(KeyId parent, std::string_view fold, KeyId id);
    // Null when nothing is kept; otherwise the subkey at the index, or none
    // past the end.
    const std::optional<Child>* childAt(KeyId parent, DWORD index) const;
    void keepChildAt(KeyId parent, DWORD index, const std::optional<Child>& child);
    // Null when nothing is kept; otherwise the value, or none when missing.
    const std::optional<Value>* value(KeyId key, std::string_view fold) const;
    void keepValue(KeyId key, std::string_view fold, const std::optional<Value>& value);
    // Null when nothing is kept.
    const KeyAccess* access(KeyId key) const;
    void keepAccess(KeyId key, const KeyAccess& access);

    // A value set or removed.
    void forgetValue(KeyId key, std::string_view fold);
    // A subkey added: its lookup and the parent's subkeys by index.
    void forgetChild(KeyId parent, std::string_view fold);
    // A key protected or no longer: what was learnt of every key's access.
    void forgetAccess();

  private:
    // Names looked up by their folded text without building a key of it.
    using NameKey = std::pair<KeyId, std::string>;
    struct NameHash {
        using is_transparent = void;
        template <class Name>
        size_t operator()(const std::pair<KeyId, Name>& k) const {
            return std::hash<std::string_view>{}(k.second) ^
                   std::hash<KeyId>{}(k.first) * 0x9E3779B97F4A7C15u;
        }
    };
    struct SameName {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return a.first == b.first && std::string_view(a.second) == std::string_view(b.second);
        }
    };
    template <class T>
    using ByName = std::unordered_map<NameKey, T, NameHash, SameName>;

    // False when an entry of this size is not kept at all.
    bool spend(size_t bytes);

    std::optional<int64_t> version_;
    size_t bytes_ = 0;
    std::unordered_map<KeyId, bool> exists_;
    ByName<KeyId> children_;
    // Ordered, so that one parent's subkeys by index go together.
    std::map<std::pair<KeyId, DWORD>, std::optional<Child>> childAt_;
    ByName<std::optional<Value>> values_;
    std::unordered_map<KeyId, KeyAccess> access_;
};

}  // namespace win32::regstore

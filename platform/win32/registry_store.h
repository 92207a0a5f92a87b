// The registry's SQLite store, below the Win32 calls: keys and values by
// id, inside one transaction at a time. Used by registry.cpp, the path
// helpers and the text import and export, so that each of them is one
// transaction however many keys it touches.
//
// Rules:
// - One connection per process and machine, reopened when the process
//   switches machine (MachineEnv::use) or was forked. Guarded by a mutex:
//   transact() may be called from any thread or task; it never waits on the
//   scheduler, only (in real time, up to the busy time-out) on another
//   process that holds the write lock.
// - Every function of Tx returns ERROR_SUCCESS or a Win32 error code; a
//   failure of the database itself is ERROR_BADDB (corrupt or not ours),
//   ERROR_CANTOPEN, ERROR_CANTREAD or ERROR_CANTWRITE, and ends the
//   transaction without effect.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace win32::regstore {

using KeyId = int64_t;

// The four roots have these ids in every database; every other key's id is
// larger and never reused, so a deleted key's id stays dead.
inline constexpr KeyId kClassesRoot = 1;
inline constexpr KeyId kCurrentUser = 2;
inline constexpr KeyId kLocalMachine = 3;
inline constexpr KeyId kUsers = 4;
inline constexpr KeyId kLastRoot = 4;

// The root id of a predefined handle, 0 for any other handle.
KeyId rootOf(HKEY predefined);
HKEY rootHandle(KeyId root);
// "HKEY_LOCAL_MACHINE" ...; empty for a key that is not a root.
std::string_view rootName(KeyId root);
// Case-insensitive; 0 when the text names no root.
KeyId rootByName(std::string_view name);
// "HKEY_LOCAL_MACHINE\a\b" into its root and "a\b"; false when it names no root.
bool splitFullPath(std::string_view full, KeyId& root, std::string_view& rest);

// The form in which names compare: ASCII and Windows-1252 letters upper-cased.
std::string foldName(std::string_view name);

// Windows' limits: a key name of 255 bytes, a value name of 16383.
inline constexpr size_t kMaxKeyName = 255;
inline constexpr size_t kMaxValueName = 16383;
// No key lies more than this many levels below its root: creating one is
// refused with ERROR_INVALID_PARAMETER.
inline constexpr size_t kMaxDepth = 512;

struct Child {
    KeyId id = 0;
    std::string name;
};

struct Value {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Connection;
struct KeyAccess;

class Tx {
  public:
    // The machine switch count the connection was opened under.
    uint64_t generation() const { return generation_; }

    // ERROR_SUCCESS when the key exists, ERROR_BADKEY when it was deleted.
    LONG exists(KeyId key);
    // The parent (0 for a root) and the name of a key.
    LONG describe(KeyId key, KeyId& parent, std::string& name);
    // The key's path below its root, as created ("Software\\x").
    LONG pathOf(KeyId key, KeyId& root, std::string& path);

    // A subkey by name: ERROR_FILE_NOT_FOUND when missing.
    LONG child(KeyId parent, std::string_view name, KeyId& out);
    // Creates the subkey (which must not exist) with the name as given.
    LONG addChild(KeyId parent, std::string_view name, KeyId& out);
    // The index-th subkey in creation order: ERROR_NO_MORE_ITEMS past the end.
    LONG childAt(KeyId parent, DWORD index, Child& out);
    LONG children(KeyId parent, std::vector<Child>& out);

    // Walks a backslash path below base. open: ERROR_FILE_NOT_FOUND when a
    // key on the way is missing. create: makes the missing ones (each needs
    // write access to its parent) and tells whether it made any; a path
    // that ends deeper than kMaxDepth is refused before anything is made.
    LONG open(KeyId base, std::string_view path, KeyId& out);
    LONG create(KeyId base, std::string_view path, KeyId& out, bool& created);
    // How many levels the key lies below its root (more than kMaxDepth
    // only in a damaged database, which is not walked further).
    LONG depthOf(KeyId key, size_t& depth);

    LONG value(KeyId key, std::string_view name, Value& out);  // ERROR_FILE_NOT_FOUND
    LONG valueAt(KeyId key, DWORD index, Value& out);          // ERROR_NO_MORE_ITEMS
    LONG values(KeyId key, std::vector<Value>& out);
    // Replaces the data of an existing value in place (it keeps its name
    // and position) or appends a new one.
    LONG setValue(KeyId key, std::string_view name, DWORD type, std::span<const BYTE> data);
    LONG removeValue(KeyId key, std::string_view name);  // ERROR_FILE_NOT_FOUND

    // A key without subkeys, with its values: ERROR_ACCESS_DENIED for a
    // root or a key that has subkeys.
    LONG removeKey(KeyId key);
    // The key and everything below it (not a root).
    LONG removeTree(KeyId key);

    // ERROR_ACCESS_DENIED when this process may not change the key: the
    // machine's user is no administrator (every root but
    // HKEY_CURRENT_USER), or the key or one above it is protected. With
    // subtree, a protected key below it denies too.
    LONG mayWrite(KeyId key, bool subtree = false);
    LONG setProtected(KeyId key, bool on);

  private:
    friend class Statement;
    // The key and every key below it, parents before their subkeys.
    LONG subtreeOf(KeyId key, std::vector<KeyId>& tree);
    // The key's root, and whether it or a key above it is protected.
    LONG accessOf(KeyId key, KeyAccess& out);
    friend LONG transact(bool write, const std::function<LONG(Tx&)>& body);
    Tx(Connection& c, bool write) : conn_(c), write_(write) {}
    LONG fail(int sqliteCode);
    sqlite3_stmt* prepare(const char* sql);

    Connection& conn_;
    bool write_;
    uint64_t generation_ = 0;
    LONG failed_ = ERROR_SUCCESS;
};

// Runs body in one transaction of the current machine's store (BEGIN
// IMMEDIATE when write). A write commits only when body returns
// ERROR_SUCCESS; anything else rolls it back. Returns body's result or the
// store's own error. body must not call transact.
LONG transact(bool write, const std::function<LONG(Tx&)>& body);
inline LONG readTx(const std::function<LONG(Tx&)>& body) {
    return transact(false, body);
}
inline LONG writeTx(const std::function<LONG(Tx&)>& body) {
    return transact(true, body);
}

// Between enterReadScope and its leaveReadScope, this process's read
// transactions are one: the reads of a walk over many keys see one state of
// the store and pay for one transaction. A write, from anywhere in the
// process, ends it first, so that it sees and makes changes as always; a
// read after it begins anew. Once the last scope is left, the next read sees
// every change made meanwhile. Scopes nest; any thread or task may enter one.
void enterReadScope();
void leaveReadScope();

// The whole store of the current machine copied into a database in memory,
// and such a copy put back in one step (for the test hooks).
LONG copyStore(std::shared_ptr<sqlite3>& copy);
LONG restoreStore(sqlite3* copy);

// Drops this process's connection (the next call reopens it).
void closeStore();
// The work the store's statements have done in this process (SQLite's
// virtual-machine steps): a measure of cost that does not depend on timing.
uint64_t workDone();

}  // namespace win32::regstore

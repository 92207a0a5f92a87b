/*
 * Reads and writes registry values by root and path, without handles. Each function turns the root
 * into a key id, then walks the path and does its work inside one transaction, so the key cannot
 * change between the two steps. The typed readers and writers only convert data around read() and
 * write(). Reads fold every failure into an empty result or false, while writes and deletions
 * return the error code.
 */
#include "platform/win32/registry_path.h"

#include "base/bytes.h"
#include "platform/win32/registry_store.h"

namespace win32::reg {

namespace {

using regstore::KeyId;
using regstore::Tx;

// A missing key, a missing value and a database error all come back as nullopt; the caller cannot
// tell them apart.
std::optional<regstore::Value> read(HKEY root, std::string_view path, std::string_view name) {
    const KeyId base = regstore::rootOf(root);
    if (!base) return std::nullopt;
    regstore::Value v;
    const LONG rc = regstore::readTx([&](Tx& tx) {
        KeyId key = 0;
        LONG rc = tx.open(base, path, key);
        return rc ? rc : tx.value(key, name, v);
    });
    if (rc) return std::nullopt;
    return v;
}

LONG write(HKEY root, std::string_view path, std::string_view name, DWORD type,
           std::span<const BYTE> data) {
    const KeyId base = regstore::rootOf(root);
    if (!base) return ERROR_INVALID_HANDLE;
    return regstore::writeTx([&](Tx& tx) {
        KeyId key = 0;
        bool created = false;
        if (LONG rc = tx.create(base, path, key, created)) return rc;
        // create() checks access only where it adds a key, so a key that already existed is
        // checked here. An error from here on rolls back the keys just created.
        if (LONG rc = tx.mayWrite(key)) return rc;
        return tx.setValue(key, name, type, data);
    });
}

}  // namespace

std::optional<DWORD> readDword(HKEY root, std::string_view path, std::string_view name) {
    auto v = read(root, path, name);
    DWORD value = 0;
    // The size is checked as well as the type, because a REG_DWORD is stored with whatever length
    // its writer gave.
    if (!v || v->type != REG_DWORD || v->data.size() != 4 || !bytes::load32(v->data, 0, value))
        return std::nullopt;
    return value;
}

std::optional<std::string> readString(HKEY root, std::string_view path, std::string_view name) {
    auto v = read(root, path, name);
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
    std::string s(v->data.begin(), v->data.end());
    // Drops one zero only: "ab" is stored as three bytes and read back as two. An empty string is
    // stored as a single zero and gives "", not nullopt.
    if (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

std::optional<std::vector<BYTE>> readBinary(HKEY root, std::string_view path,
                                            std::string_view name) {
    auto v = read(root, path, name);
    if (!v) return std::nullopt;
    return std::move(v->data);
}

// An empty path names the root itself.
bool keyExists(HKEY root, std::string_view path) {
    const KeyId base = regstore::rootOf(root);
    if (!base) return false;
    return regstore::readTx([&](Tx& tx) {
               KeyId key = 0;
               return tx.open(base, path, key);
           }) == ERROR_SUCCESS;
}

LONG writeDword(HKEY root, std::string_view path, std::string_view name, DWORD value) {
    bytes::Builder b;
    b.u32(value);
    return write(root, path, name, REG_DWORD, b.data());
}

LONG writeString(HKEY root, std::string_view path, std::string_view name, std::string_view value) {
    bytes::Builder b;
    b.text(value);
    // setValue() cuts text at its first zero, so a value with a zero inside is stored only up to
    // there.
    b.u8(0);
    return write(root, path, name, REG_SZ, b.data());
}

LONG writeBinary(HKEY root, std::string_view path, std::string_view name,
                 std::span<const BYTE> data, DWORD type) {
    return write(root, path, name, type, data);
}

LONG deleteValue(HKEY root, std::string_view path, std::string_view name) {
    const KeyId base = regstore::rootOf(root);
    if (!base) return ERROR_INVALID_HANDLE;
    return regstore::writeTx([&](Tx& tx) {
        KeyId key = 0;
        // Opened, not created: deleting from a missing key gives 2 and leaves no new key behind.
        if (LONG rc = tx.open(base, path, key)) return rc;
        if (LONG rc = tx.mayWrite(key)) return rc;
        return tx.removeValue(key, name);
    });
}

LONG deleteTree(HKEY root, std::string_view path) {
    const KeyId base = regstore::rootOf(root);
    if (!base) return ERROR_INVALID_HANDLE;
    return regstore::writeTx([&](Tx& tx) {
        KeyId key = 0;
        if (LONG rc = tx.open(base, path, key)) return rc;
        // An empty path opens the root itself, for example id 3 for HKEY_LOCAL_MACHINE, and is
        // refused here.
        if (key <= regstore::kLastRoot) return ERROR_ACCESS_DENIED;
        // With true, a protected key anywhere below also refuses the call, before anything is
        // removed.
        if (LONG rc = tx.mayWrite(key, true)) return rc;
        return tx.removeTree(key);
    });
}

}  // namespace win32::reg

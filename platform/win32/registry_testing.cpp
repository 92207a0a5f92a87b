/*
 * Gives tests direct access to the registry store: key changes resolve a predefined root, then run
 * in one write transaction, while copying, restoring and closing go straight to the store.
 */
#include "platform/win32/registry_testing.h"

#include "platform/win32/registry_store.h"

namespace win32::regtest {

namespace {

LONG mark(HKEY root, std::string_view path, bool on) {
    const regstore::KeyId base = regstore::rootOf(root);
    if (!base) return ERROR_INVALID_HANDLE;
    return regstore::writeTx([&](regstore::Tx& tx) {
        regstore::KeyId key = 0;
        bool created = false;
        // Protecting creates a missing path, but unprotecting only opens it, so there a missing
        // key returns the open's error.
        LONG rc = on ? tx.create(base, path, key, created) : tx.open(base, path, key);
        return rc ? rc : tx.setProtected(key, on);
    });
}

}  // namespace

LONG protectKey(HKEY root, std::string_view path) {
    return mark(root, path, true);
}
LONG unprotectKey(HKEY root, std::string_view path) {
    return mark(root, path, false);
}
LONG createBeyondDepthLimit(HKEY root, std::string_view path) {
    const regstore::KeyId base = regstore::rootOf(root);
    if (!base) return ERROR_INVALID_HANDLE;
    return regstore::writeTx([&](regstore::Tx& tx) {
        regstore::KeyId at = base;
        while (!path.empty()) {
            // Each round takes one name: "A\B" yields "A", then "B". Without a backslash, cut is
            // npos, so name takes the rest and path becomes empty, ending the loop.
            const size_t cut = path.find('\\');
            const std::string_view name = path.substr(0, cut);
            path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
            LONG rc = tx.child(at, name, at);
            if (rc == ERROR_FILE_NOT_FOUND) rc = tx.addChild(at, name, at);
            if (rc) return rc;
        }
        return ERROR_SUCCESS;
    });
}

RegistryCopy::RegistryCopy() {
    // A failed copy leaves the pointer null, which restore() reports as ERROR_BADDB.
    if (regstore::copyStore(copy_) != ERROR_SUCCESS) copy_.reset();
}

LONG RegistryCopy::restore() const {
    return copy_ ? regstore::restoreStore(copy_.get()) : ERROR_BADDB;
}

void closeRegistry() {
    regstore::closeStore();
}

uint64_t registryWork() {
    return regstore::workDone();
}

}  // namespace win32::regtest

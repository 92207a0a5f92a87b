// The Win32 registry calls over the store: handles, access and the size rules.
#include "platform/win32/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/win32/machine_env.h"
#include "platform/win32/registry_store.h"

namespace win32 {

namespace {

using regstore::KeyId;
using regstore::Tx;

// Gives callers the Win32 registry functions by turning a handle into a key id and running one
// store transaction on it. A handle is a predefined root or a number from the process-wide
// HandleTable; resolve tells them apart and usable checks, inside the transaction, that the handle
// still fits the machine and the key. Most calls pass through onKey, which does both before the
// call's own work, while opening and creating do it themselves because they end by issuing a new
// handle. Results are copied into the caller's buffers after the transaction.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr REGSAM kAllRights = KEY_ALL_ACCESS | WRITE_DAC | WRITE_OWNER;

struct OpenKey {
    KeyId id = 0;
    REGSAM access = 0;
    uint64_t generation = 0;  // of the machine it was opened on
    bool predefined = false;
};

// Handle tokens of this process. They are small numbers, never pointers,
// and stay clear of the predefined roots' range.
class HandleTable {
  public:
    HKEY add(const OpenKey& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        do {
            // Tokens go up by 4, the first being 0x14, and start over before 0x80000000, where the
            // predefined roots begin. The loop passes over tokens still open, and since next_
            // moves on, a closed token does not come back at once.
            next_ = next_ + 4 >= 0x80000000u ? 0x10 : next_ + 4;
        } while (keys_.count(next_));
        keys_.emplace(next_, key);
        return reinterpret_cast<HKEY>(static_cast<uintptr_t>(next_));
    }
    bool find(HKEY h, OpenKey& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = keys_.find(token(h));
        if (it == keys_.end()) return false;
        // The caller gets a copy, so the lock is not held while the key is used. If another thread
        // closes the handle meanwhile, the call under way is not disturbed.
        out = it->second;
        return true;
    }
    bool remove(HKEY h) {
        std::lock_guard<std::mutex> lock(mutex_);
        return keys_.erase(token(h)) > 0;
    }

  private:
    static uint32_t token(HKEY h) {
        const auto v = reinterpret_cast<uintptr_t>(h);
        // A value too large for a token becomes 0, which add never issues, so it is simply not
        // found.
        return v > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(v);
    }
    std::mutex mutex_;
    std::unordered_map<uint32_t, OpenKey> keys_;
    uint32_t next_ = 0x10;
};

HandleTable& handles() {
    // Built on first use, so registry calls made while static objects are being constructed find
    // it ready.
    static HandleTable table;
    return table;
}

bool checksAccess() {
    return isNtFamily(MachineEnv::current().settings().edition);
}

REGSAM grantedAccess(REGSAM sam) {
    // The generic bits are not kept in the handle; they are replaced by the registry rights they
    // stand for, because usable compares only those.
    REGSAM granted = sam & kAllRights;
    if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) granted |= kAllRights;
    if (sam & GENERIC_READ) granted |= KEY_READ;
    if (sam & GENERIC_WRITE) granted |= KEY_WRITE;
    return granted;
}

LONG resolve(HKEY h, OpenKey& out) {
    if (KeyId root = regstore::rootOf(h)) {
        // A root is not in the table. It gets every right and the present generation, so it does
        // not go stale as an opened handle does when the machine changes.
        out = {root, kAllRights, MachineEnv::generation(), true};
        return ERROR_SUCCESS;
    }
    return handles().find(h, out) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The handle is of this machine, its key still exists, and (on the NT
// family) it was opened with the right.
LONG usable(Tx& tx, const OpenKey& key, REGSAM right) {
    // Must come before the key is looked up: on another machine the same id may belong to a
    // different key.
    if (key.generation != tx.generation()) return ERROR_INVALID_HANDLE;
    if (LONG rc = tx.exists(key.id)) return rc;
    // A right of 0 asks for nothing and passes on any handle.
    if (right && checksAccess() && !(key.access & right)) return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Runs body on the handle's key in one transaction, once the handle has
// been found usable.
template <class Body>
LONG onKey(HKEY h, REGSAM right, bool write, Body&& body) {
    // What body returns becomes the result of the transaction, so a body that fails after a change
    // must return its error.
    OpenKey k;
    if (LONG rc = resolve(h, k)) return rc;
    return regstore::transact(write, [&](Tx& tx) {
        if (LONG rc = usable(tx, k, right)) return rc;
        return body(tx, k.id);
    });
}

std::string_view text(const char* s) {
    // A null name is treated as an empty one: the default value for value calls, the key itself
    // when opening.
    return s ? std::string_view(s) : std::string_view();
}

// The name part of RegEnumKeyEx and RegEnumValue.
LONG putName(const std::string& name, char* out, DWORD* size) {
    // On entry the size counts room for the final zero; on success it is set to the length without
    // it. For "abc" a size of 3 fails and becomes 4, and a size of 4 succeeds and becomes 3.
    if (*size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, name.data(), name.size());
    out[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The data part of RegQueryValueEx and RegEnumValue.
LONG putData(const regstore::Value& v, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    // The type is given even if the data then turns out not to fit. With data null and size set,
    // the call succeeds and only reports the size needed.
    if (type) *type = v.type;
    if (!size) return ERROR_SUCCESS;
    const auto needed = static_cast<DWORD>(v.data.size());
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty value may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (data && needed) std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM sam, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (LONG rc = resolve(key, base)) return rc;
    // A root opened without a subkey is returned as it is: no token is issued and no transaction
    // runs.
    if (base.predefined && text(subKey).empty()) {
        *result = key;
        return ERROR_SUCCESS;
    }
    OpenKey opened{0, grantedAccess(sam), 0, false};
    const LONG rc = regstore::readTx([&](Tx& tx) {
        if (LONG rc = usable(tx, base, 0)) return rc;
        if (LONG rc = tx.open(base.id, text(subKey), opened.id)) return rc;
        // On the NT family a request for write rights is refused at once when the key may not be
        // changed, rather than at the first write.
        if (checksAccess() && (opened.access & kWriteRights))
            if (LONG rc = tx.mayWrite(opened.id)) return rc;
        // Taken from the transaction that found the key, so that id and generation belong to the
        // same machine.
        opened.generation = tx.generation();
        return ERROR_SUCCESS;
    });
    // A token is issued only after success, so a failed call leaves nothing to close.
    if (rc == ERROR_SUCCESS) *result = handles().add(opened);
    return rc;
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* cls, DWORD options,
                    REGSAM sam, void* security, HKEY* result, DWORD* disposition) {
    if (!result || !subKey) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (LONG rc = resolve(key, base)) return rc;
    OpenKey opened{0, grantedAccess(sam), 0, false};
    bool created = false;
    const LONG rc = regstore::writeTx([&](Tx& tx) {
        if (LONG rc = usable(tx, base, 0)) return rc;
        if (LONG rc = tx.create(base.id, subKey, opened.id, created)) return rc;
        // Whether the key is new is known only after create. A base handle without
        // KEY_CREATE_SUB_KEY may still open an existing key this way; for a new one the error
        // makes the transaction drop it again.
        if (created && checksAccess() && !(base.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        if (checksAccess() && (opened.access & kWriteRights))
            if (LONG rc = tx.mayWrite(opened.id)) return rc;
        opened.generation = tx.generation();
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    *result = handles().add(opened);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    // Closing a root succeeds and changes nothing, so callers need not tell roots from opened
    // handles.
    if (regstore::rootOf(key)) return ERROR_SUCCESS;
    return handles().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size) {
    if (reserved) return ERROR_INVALID_PARAMETER;
    regstore::Value v;
    const LONG rc = onKey(key, KEY_QUERY_VALUE, false,
                          [&](Tx& tx, KeyId id) { return tx.value(id, text(name), v); });
    return rc ? rc : putData(v, type, data, size);
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size) {
    // Null data with a size of 0 is allowed and stores an empty value.
    if (!data && size) return ERROR_INVALID_PARAMETER;
    return onKey(key, KEY_SET_VALUE, true, [&](Tx& tx, KeyId id) {
        // A second test besides the handle's own right: the store must also permit changes to this
        // key.
        if (LONG rc = tx.mayWrite(id)) return rc;
        return tx.setValue(id, text(name), type, {data, size});
    });
}

LONG RegDeleteValue(HKEY key, const char* name) {
    return onKey(key, KEY_SET_VALUE, true, [&](Tx& tx, KeyId id) {
        if (LONG rc = tx.mayWrite(id)) return rc;
        // A missing value is reported to the caller here, whereas the import counts it as success.
        return tx.removeValue(id, text(name));
    });
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
    if (!subKey) return ERROR_INVALID_PARAMETER;
    // No right is asked of the handle; what counts is whether the target may be changed.
    return onKey(key, 0, true, [&](Tx& tx, KeyId id) {
        KeyId target = 0;
        if (LONG rc = tx.open(id, subKey, target)) return rc;
        // Ids up to kLastRoot are the roots, reached for instance by an empty subKey on a root
        // handle.
        if (target <= regstore::kLastRoot) return ERROR_ACCESS_DENIED;
        if (LONG rc = tx.mayWrite(target)) return rc;
        return tx.removeKey(target);
    });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* cls,
                  DWORD* clsSize, void* lastWrite) {
    if (!name || !nameSize || reserved) return ERROR_INVALID_PARAMETER;
    regstore::Child c;
    const LONG rc = onKey(key, KEY_ENUMERATE_SUB_KEYS, false,
                          [&](Tx& tx, KeyId id) { return tx.childAt(id, index, c); });
    if (rc) return rc;
    if (LONG r = putName(c.name, name, nameSize)) return r;
    if (clsSize) {
        // The class is reported as empty; the zero is written only when there is room for it.
        if (cls && *clsSize) cls[0] = 0;
        *clsSize = 0;
    }
    return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* dataSize) {
    if (!name || !nameSize || reserved) return ERROR_INVALID_PARAMETER;
    regstore::Value v;
    const LONG rc = onKey(key, KEY_QUERY_VALUE, false,
                          [&](Tx& tx, KeyId id) { return tx.valueAt(id, index, v); });
    if (rc) return rc;
    // If the name does not fit, the type and data are left untouched. If only the data does not
    // fit, the name is already written and *nameSize holds its length without the zero, so a
    // caller must set it again before retrying.
    if (LONG r = putName(v.name, name, nameSize)) return r;
    return putData(v, type, data, dataSize);
}

RegistryReadScope::RegistryReadScope() {
    // Entered here and left in the destructor, so the two stay paired when a function returns
    // early or throws.
    regstore::enterReadScope();
}

RegistryReadScope::~RegistryReadScope() {
    regstore::leaveReadScope();
}

}  // namespace win32

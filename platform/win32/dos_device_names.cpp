/*
 * Keeps the DOS names as a list of entries, each with its stack of targets. define pushes to or
 * erases from a stack; query and current read it from the newest end. find compares upper-case
 * keys and hands out pointers into names_, which hold only until an entry is added or erased. No
 * entry stays with an empty stack, and both removal and current rely on that.
 */
#include "platform/win32/dos_device_names.h"

#include "platform/win32/ansi_case.h"
#include "platform/win32/devices.h"
#include "platform/win32/errors.h"

namespace win32 {

namespace {

constexpr size_t kMaxName = 259;
constexpr size_t kMaxTarget = 1024;

bool validName(const std::string& name) {
    if (name.empty() || name.size() > kMaxName) return false;
    // The cast keeps bytes from 0x80 up, such as accented letters, from counting as negative where
    // char is signed, and so as control characters.
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

DosDeviceNames::Name* DosDeviceNames::find(const std::string& name) {
    const std::string key = upperAnsi(name);
    for (Name& n : names_)
        if (n.key == key) return &n;
    return nullptr;
}

const DosDeviceNames::Name* DosDeviceNames::find(const std::string& name) const {
    return const_cast<DosDeviceNames*>(this)->find(name);
}

LONG DosDeviceNames::define(DWORD flags, const std::string& name,
                            const std::optional<std::string>& target) {
    if (!validName(name) || (target && target->size() > kMaxTarget)) return ERROR_INVALID_PARAMETER;
    Name* n = find(name);
    if (flags & DDD_REMOVE_DEFINITION) {
        if (!n) return ERROR_FILE_NOT_FOUND;
        auto& t = n->targets;
        auto victim = t.end();
        if (!target || target->empty()) {
            victim = t.end() - 1;
        } else {
            const std::string want = upperAnsi(*target);
            for (auto i = t.rbegin(); i != t.rend(); ++i) {
                const std::string have = upperAnsi(*i);
                const bool match =
                    (flags & DDD_EXACT_MATCH_ON_REMOVE) ? have == want : have.starts_with(want);
                if (match) {
                    // A reverse iterator's base() is one element further on, so step first: for
                    // the last of three targets next(i).base() is index 2, the match itself.
                    victim = std::next(i).base();
                    break;
                }
            }
        }
        if (victim == t.end()) return ERROR_FILE_NOT_FOUND;
        t.erase(victim);
        if (t.empty()) std::erase_if(names_, [&](const Name& x) { return x.key == n->key; });
        return ERROR_SUCCESS;
    }
    if (!target || target->empty()) return ERROR_INVALID_PARAMETER;
    const std::string stored = (flags & DDD_RAW_TARGET_PATH) ? *target : "\\??\\" + *target;
    // Checked again since the prefix adds 4 bytes: a target of 1020 just fits, while 1021 passes
    // the first check and fails here.
    if (stored.size() > kMaxTarget) return ERROR_INVALID_PARAMETER;
    if (!n) {
        names_.push_back(Name{upperAnsi(name), name, {}});
        // push_back may move the entries, so n is taken afresh.
        n = &names_.back();
    }
    n->targets.push_back(stored);
    return ERROR_SUCCESS;
}

LONG DosDeviceNames::query(const std::optional<std::string>& name,
                           std::vector<std::string>& out) const {
    out.clear();
    if (!name) {
        for (const Name& n : names_) out.push_back(n.name);
        return ERROR_SUCCESS;
    }
    const Name* n = find(*name);
    if (!n) return ERROR_FILE_NOT_FOUND;
    out.assign(n->targets.rbegin(), n->targets.rend());
    return ERROR_SUCCESS;
}

std::optional<std::string> DosDeviceNames::current(const std::string& name) const {
    const Name* n = find(name);
    if (!n) return std::nullopt;
    return n->targets.back();
}

}  // namespace win32

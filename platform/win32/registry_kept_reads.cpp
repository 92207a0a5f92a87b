/*
 * Keeps the answers of earlier registry reads in maps, missing keys and values included, so that a
 * repeated read needs no query. A read looks here first; on null it asks the database and hands
 * the answer to the matching keep method, which charges it to a shared byte budget. follow() must
 * run before the lookups of a transaction, and writes call the forget methods.
 */
#include "platform/win32/registry_kept_reads.h"

namespace win32::regstore {

namespace {

// What one kept entry holds beyond its names and data: the map's node.
constexpr size_t kEntryBytes = 64;

// The pointer leads into the map, so copy what it shows before the next keep or clear, which may
// drop the entry.
template <class Map, class Key>
const typename Map::mapped_type* find(const Map& map, const Key& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// version_ starts empty and so differs from any number: the first call also clears.
void KeptReads::follow(int64_t dataVersion) {
    if (version_ != dataVersion) clear();
    version_ = dataVersion;
}

void KeptReads::clear() {
    exists_.clear();
    children_.clear();
    childAt_.clear();
    values_.clear();
    access_.clear();
    bytes_ = 0;
}

// Called before the insert, since the clear here would drop the new entry too. Forgetting or
// replacing an entry gives no bytes back, so bytes_ can only overstate what is held.
bool KeptReads::spend(size_t bytes) {
    if (bytes > kLargestKept) return false;
    if (bytes_ + bytes > kKeptBytes) clear();
    bytes_ += bytes;
    return true;
}

const bool* KeptReads::exists(KeyId key) const {
    return find(exists_, key);
}

void KeptReads::keepExists(KeyId key, bool found) {
    if (spend(kEntryBytes)) exists_.insert_or_assign(key, found);
}

const KeyId* KeptReads::child(KeyId parent, std::string_view fold) const {
    return find(children_, std::pair{parent, fold});
}

void KeptReads::keepChild(KeyId parent, std::string_view fold, KeyId id) {
    if (spend(kEntryBytes + fold.size())) children_.insert_or_assign(NameKey{parent, fold}, id);
}

const std::optional<Child>* KeptReads::childAt(KeyId parent, DWORD index) const {
    return find(childAt_, std::pair{parent, index});
}

void KeptReads::keepChildAt(KeyId parent, DWORD index, const std::optional<Child>& child) {
    if (spend(kEntryBytes + (child ? child->name.size() : 0)))
        childAt_.insert_or_assign({parent, index}, child);
}

const std::optional<Value>* KeptReads::value(KeyId key, std::string_view fold) const {
    return find(values_, std::pair{key, fold});
}

// With a 4-byte name, 65464 bytes of data cost 64 + 4 + 4 + 65464 = 65536, the largest entry kept.
void KeptReads::keepValue(KeyId key, std::string_view fold, const std::optional<Value>& value) {
    if (spend(kEntryBytes + fold.size() + (value ? value->name.size() + value->data.size() : 0)))
        values_.insert_or_assign(NameKey{key, fold}, value);
}

const KeyAccess* KeptReads::access(KeyId key) const {
    return find(access_, key);
}

void KeptReads::keepAccess(KeyId key, const KeyAccess& access) {
    if (spend(kEntryBytes)) access_.insert_or_assign(key, access);
}

void KeptReads::forgetAccess() {
    access_.clear();
}

void KeptReads::forgetValue(KeyId key, std::string_view fold) {
    if (const auto it = values_.find(std::pair{key, fold}); it != values_.end()) values_.erase(it);
}

void KeptReads::forgetChild(KeyId parent, std::string_view fold) {
    if (const auto it = children_.find(std::pair{parent, fold}); it != children_.end())
        children_.erase(it);
    // For parent 7 this erases {7, 0} up to but not including {8, 0}. A kept "none" past the end
    // would otherwise hide the new subkey.
    childAt_.erase(childAt_.lower_bound({parent, 0}), childAt_.lower_bound({parent + 1, 0}));
}

}  // namespace win32::regstore

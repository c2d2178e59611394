/*
 * Keeps names by object address in two separate tables. A mutex guards each map, and an atomic
 * count, stored after each change, lets lookups and removals skip the lock while the table is
 * empty.
 */
#include "meshlayers/AIconNames.h"

namespace {

const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}

}  // namespace

AIconNames& AIconNames::Nodes() {
    // Never destroyed: objects may still end while statics end.
    static AIconNames* table = new AIconNames();
    return *table;
}

AIconNames& AIconNames::Elements() {
    static AIconNames* table = new AIconNames();
    return *table;
}

const std::string& AIconNames::Get(const void* owner) const {
    if (Count() == 0) return EmptyName();
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = names_.find(owner);
    // The reference outlives the lock: an unordered_map leaves its entries in place when others
    // come or go.
    return found == names_.end() ? EmptyName() : found->second;
}

bool AIconNames::Set(const void* owner, const std::string& name) {
    if (name.empty()) {
        Forget(owner);
        return false;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    names_[owner] = name;
    count_.store(names_.size(), std::memory_order_relaxed);
    return true;
}

void AIconNames::Forget(const void* owner) {
    if (Count() == 0) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    names_.erase(owner);
    count_.store(names_.size(), std::memory_order_relaxed);
}

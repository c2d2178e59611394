// The icon names of mesh nodes and elements.  Almost every object of a large
// mesh has none, so the names are kept aside, by object, in one table for
// the nodes and one for the elements: an object pays nothing for the name it
// does not have.  Safe to use from several threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class AIconNames {
public:
    static AIconNames& Nodes();
    static AIconNames& Elements();

    // The name of `owner`, empty when it has none.  The text stays until
    // the owner's name is set again or forgotten.
    const std::string& Get(const void* owner) const;
    // Keeps a non-empty name, forgets the name for an empty one; answers
    // whether `owner` has a name now.
    bool Set(const void* owner, const std::string& name);
    // The owner ends: its name goes.
    void Forget(const void* owner);
    std::size_t Count() const { return count_.load(std::memory_order_relaxed); }

private:
    AIconNames() = default;

    mutable std::mutex mutex_;
    std::unordered_map<const void*, std::string> names_;
    // The table's size, read without the lock by those that find it empty.
    std::atomic<std::size_t> count_{0};
};

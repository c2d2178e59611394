// The registry of dependents: maps an object to the ordered list of objects
// that depend on it, so that objects without dependents carry nothing.
#pragma once

#include <unordered_map>
#include <vector>

#include "framework/base/AObject.h"

class ADependencyManager : public AObject {
public:
    ADependencyManager();
    ~ADependencyManager() override;
    ADependencyManager(const ADependencyManager&) = delete;
    ADependencyManager& operator=(const ADependencyManager&) = delete;

    // The manager keeps no dependents of its own.
    ADependencyManager* DependencyManager() const override { return nullptr; }

    // The object's own (one-argument) forms stay in reach.
    using AObject::AddDependent;
    using AObject::RemoveDependent;
    // Appends the dependent unless it is registered already.
    virtual void AddDependent(AObject* object, AObject* dependent);
    // Removes the dependent when it is registered; otherwise does nothing.
    virtual void RemoveDependent(AObject* object, AObject* dependent);
    // Calls Update (what, object, data) on every object reachable from the
    // object through dependents, each once, breadth first, never the object
    // itself.  The list is fixed when the notification starts, except that an
    // object destroyed meanwhile is no longer called.
    virtual void Notify(AObject* object, std::int32_t what, AChangeData data);
    // Drops the object's own list and removes it from every other list.
    virtual void Forget(AObject* object);

    // The dependents of an object in the order they were added (empty when
    // it has none).
    std::vector<AObject*> DependentsOf(const AObject* object) const;
    // Whether the object has a dependents list, even an empty one.
    bool HasEntry(const AObject* object) const;

private:
    struct Notification;

    // object -> its dependents, in the order they were added
    std::unordered_map<const AObject*, std::vector<AObject*>> fDependents;
    // dependent -> the objects it depends on, so that destroying an object
    // cleans the lists it is in without walking the whole map
    std::unordered_map<const AObject*, std::vector<AObject*>> fModels;
    // notifications in progress, innermost last
    std::vector<Notification*> fActive;
};

// The one dependency manager of the program, made before main() runs and
// never deleted.
extern ADependencyManager* gDependencyManager;

// Makes the global manager when it does not exist yet and answers it.
ADependencyManager* CreateDependencyManager();

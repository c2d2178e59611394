#include "framework/base/ADependencyManager.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace {

// A list holds each object once.  It is searched from its end: what was
// added last usually goes first (a family's contours leave their tables in
// reverse), and an entry at the end goes without moving the others, so that
// taking apart a list of many objects stays linear.
void EraseOne(std::vector<AObject*>& list, const AObject* item) {
    auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

// One notification in progress.  Entries of objects destroyed while it runs
// are cleared, and when the sender itself goes, the rest is dropped.
struct ADependencyManager::Notification {
    const AObject* sender = nullptr;
    std::vector<AObject*> work;
    bool senderGone = false;
};

ADependencyManager* gDependencyManager = nullptr;

ADependencyManager* CreateDependencyManager() {
    if (gDependencyManager == nullptr) gDependencyManager = new ADependencyManager;
    return gDependencyManager;
}

namespace {
// Made during static initialisation, so that objects built then can already
// have dependents.
[[maybe_unused]] ADependencyManager* const gMadeAtStart = CreateDependencyManager();
}  // namespace

ADependencyManager::ADependencyManager() { fFlags |= kNoDependents; }

ADependencyManager::~ADependencyManager() = default;

void ADependencyManager::AddDependent(AObject* object, AObject* dependent) {
    if (object == nullptr || dependent == nullptr) return;
    std::vector<AObject*>& list = fDependents[object];
    if (std::find(list.begin(), list.end(), dependent) != list.end()) return;
    list.push_back(dependent);
    fModels[dependent].push_back(object);
}

void ADependencyManager::RemoveDependent(AObject* object, AObject* dependent) {
    auto entry = fDependents.find(object);
    if (entry == fDependents.end()) return;
    std::vector<AObject*>& list = entry->second;
    auto it = std::find(list.begin(), list.end(), dependent);
    if (it == list.end()) return;
    list.erase(it);
    // The object's list stays in the map even when it becomes empty.
    auto models = fModels.find(dependent);
    if (models != fModels.end()) {
        EraseOne(models->second, object);
        if (models->second.empty()) fModels.erase(models);
    }
}

void ADependencyManager::Notify(AObject* object, std::int32_t what, AChangeData data) {
    auto entry = fDependents.find(object);
    if (entry == fDependents.end()) return;

    Notification note;
    note.sender = object;
    note.work = entry->second;
    std::unordered_set<const AObject*> seen(note.work.begin(), note.work.end());
    seen.insert(object);  // an object is never told about its own change
    for (std::size_t i = 0; i < note.work.size(); ++i) {
        auto next = fDependents.find(note.work[i]);
        if (next == fDependents.end()) continue;
        for (AObject* dependent : next->second) {
            if (seen.insert(dependent).second) note.work.push_back(dependent);
        }
    }
    note.work.erase(std::remove(note.work.begin(), note.work.end(), object), note.work.end());

    fActive.push_back(&note);
    struct Pop {
        std::vector<Notification*>& active;
        ~Pop() { active.pop_back(); }
    } pop{fActive};
    for (std::size_t i = 0; i < note.work.size() && !note.senderGone; ++i) {
        if (AObject* dependent = note.work[i]) dependent->Update(what, object, data);
    }
}

void ADependencyManager::Forget(AObject* object) {
    for (Notification* note : fActive) {
        if (note->sender == object) note->senderGone = true;
        std::replace(note->work.begin(), note->work.end(), object, static_cast<AObject*>(nullptr));
    }

    auto own = fDependents.find(object);
    if (own != fDependents.end()) {
        for (AObject* dependent : own->second) {
            auto models = fModels.find(dependent);
            if (models == fModels.end()) continue;
            EraseOne(models->second, object);
            if (models->second.empty()) fModels.erase(models);
        }
        fDependents.erase(own);
    }

    auto models = fModels.find(object);
    if (models != fModels.end()) {
        for (AObject* model : models->second) {
            auto list = fDependents.find(model);
            if (list != fDependents.end()) EraseOne(list->second, object);
        }
        fModels.erase(models);
    }
}

std::vector<AObject*> ADependencyManager::DependentsOf(const AObject* object) const {
    auto entry = fDependents.find(object);
    return entry == fDependents.end() ? std::vector<AObject*>{} : entry->second;
}

bool ADependencyManager::HasEntry(const AObject* object) const {
    return fDependents.find(object) != fDependents.end();
}

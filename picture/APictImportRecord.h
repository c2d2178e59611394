// What an import or a paste into a "Maps" layer added, for undo and redo:
// the objects in the order they were added.  While the import is undone
// the record owns them (and deletes them with itself); while it is done
// the layer does.
#pragma once

#include <vector>

#include "framework/base/AObject.h"

class APictLayer;
class APictObject;

class APictImportRecord : public AObject {
public:
    explicit APictImportRecord(std::vector<APictObject*> objects) : fObjects(std::move(objects)) {}
    ~APictImportRecord() override;
    APictImportRecord(const APictImportRecord&) = delete;
    APictImportRecord& operator=(const APictImportRecord&) = delete;

    const std::vector<APictObject*>& Objects() const { return fObjects; }
    bool OwnsObjects() const { return fOwned; }

    // Takes the objects out of the layer (the caller restores the
    // selection from before).
    void Undo(APictLayer& layer);
    // Puts them back on top, selected.
    void Redo(APictLayer& layer);

private:
    std::vector<APictObject*> fObjects;
    bool fOwned = false;
};

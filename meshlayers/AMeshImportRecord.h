// The record of a mesh text import, which Undo and Redo hand back and
// forth: the elements that the import added.  While the import is undone,
// those elements and the nodes that left the mesh with them belong to the
// record, which frees each of them once when it goes.
#pragma once

#include <vector>

#include "framework/base/AObject.h"

class AGraphicElement;
class AGraphicNode;
class AMeshLayer;

class AMeshImportRecord : public AObject {
public:
    explicit AMeshImportRecord(std::vector<AGraphicElement*> elements) : elements_(std::move(elements)) {}
    ~AMeshImportRecord() override;
    AMeshImportRecord(const AMeshImportRecord&) = delete;
    AMeshImportRecord& operator=(const AMeshImportRecord&) = delete;

    // Takes the imported elements out of the layer's mesh, with every node
    // that no other element keeps.
    void Undo(AMeshLayer& layer);
    // Puts them back, in their places by number.
    void Redo(AMeshLayer& layer);
    bool IsUndone() const { return undone_; }

private:
    std::vector<AGraphicElement*> elements_;
    // The nodes that left the mesh with the elements.
    std::vector<AGraphicNode*> nodes_;
    bool undone_ = false;
};

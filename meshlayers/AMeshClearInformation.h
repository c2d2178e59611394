// The record of one clear in a drawable mesh: the selected elements and
// nodes.  The clear takes the elements out of the mesh (with the nodes that
// no element keeps) and puts them back on undo; while the clear is in force
// the removed objects belong to the record, which frees each of them once
// when the clear becomes final.
#pragma once

#include <vector>

#include "meshlayers/AMeshSelectionInformation.h"

class ALayer;

class AMeshClearInformation : public AMeshSelectionInformation {
public:
    // The layer's change flags of a clear and of its undo.
    static constexpr std::int32_t kObjectsRemoved = 8;
    static constexpr std::int32_t kObjectsAdded = 4;

    AMeshClearInformation() = default;
    ~AMeshClearInformation() override;

    void DoClear(ALayer* layer, AGraphicMesh& mesh);
    void UndoClear(ALayer* layer, AGraphicMesh& mesh);
    bool IsDone() const { return IsActive(); }

    // The removed elements, then the removed nodes that no element holds.
    void DeleteAllIfActive() override;

private:
    // The nodes that left the mesh with the elements.
    std::vector<AGraphicNode*> orphans_;
};

// The selection of a drawable mesh at one moment: the selected element
// handles and the selected nodes, each in mesh order.  It brings the
// selection back on undo; the clear and drag records of the mesh build on
// it.  It owns none of the objects.
#pragma once

#include <vector>

#include "document/layers/ADragSelectInfo.h"

class AGraphicElement;
class AGraphicMesh;
class AGraphicNode;

class AMeshSelectionInformation : public ADragSelectInfo {
public:
    AMeshSelectionInformation() = default;

    // Appends every selected element, then every selected node.
    virtual void Collect(AGraphicMesh& mesh);
    // Deselects everything, then selects the recorded elements (with their
    // nodes) and nodes.
    virtual void Restore(AView* layer, AGraphicMesh& mesh);

    const std::vector<AGraphicElement*>& GetElements() const { return elements_; }
    const std::vector<AGraphicNode*>& GetNodes() const { return nodes_; }

    // A selection moves nothing.
    int Accepts(AView*, ALocalPoint) override { return 0; }
    void MoveObjects(AView*, ALocalPoint, const ARealPoint&, int) override {}

protected:
    std::vector<AGraphicElement*> elements_;
    std::vector<AGraphicNode*> nodes_;
};

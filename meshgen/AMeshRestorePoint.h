// What Generate Mesh must be able to give back while it runs: the mesh
// layer as it was when the command began.  The elements the command
// removes (those inside a domain, or all of them) leave the mesh but are
// kept, with the nodes only they held, until the command has done; should
// it fail or be broken off, every element and node it added goes and the
// removed ones come back whole: the same objects, so their numbers,
// positions, selection and override values with them.
#pragma once

#include <cstdint>
#include <vector>

class AGraphicElement;
class AGraphicMesh;
class AGraphicNode;
class ALayer;

class AMeshRestorePoint {
public:
    // Notes the elements and nodes the mesh holds now.
    AMeshRestorePoint(AGraphicMesh& mesh, ALayer* layer);
    // What was removed goes for good, unless the mesh was restored.
    ~AMeshRestorePoint();
    AMeshRestorePoint(const AMeshRestorePoint&) = delete;
    AMeshRestorePoint& operator=(const AMeshRestorePoint&) = delete;

    // Takes the elements out of the mesh, keeping them.
    void Remove(const std::vector<AGraphicElement*>& elements);
    void RemoveAll();
    // The mesh as it was when the point was made.
    void Restore();
    // Drops the values kept of every element but those the mesh held when
    // the point was made and holds now: the command's own were worked out
    // while they stood in the generator's space, and a removed one's place
    // may be taken by a new element.
    void DropChangedValues();

    std::size_t RemovedCount() const { return removed_.size(); }
    // How many triangles the mesh holds that it did not hold when the point
    // was made.
    std::int32_t AddedTriangles() const;

private:
    AGraphicMesh& mesh_;
    ALayer* layer_;
    std::vector<AGraphicElement*> elements_;  // held when the point was made, by address
    std::vector<AGraphicNode*> nodes_;
    bool optimized_ = false;
    // Removed since, with the nodes that left the mesh with them.
    std::vector<AGraphicElement*> removed_;
    std::vector<AGraphicNode*> orphans_;
};

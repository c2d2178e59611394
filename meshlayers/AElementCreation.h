// What the two element creation trackers share: the element they made and
// own until it is in the mesh, adding it with its new nodes (numbered after
// the last ones), taking it out again with the nodes only it used, and the
// selection as it was before.
#pragma once

#include <cstdint>
#include <vector>

class AGraphicElement;
class AGraphicNode;
class AMeshLayer;
class AObject;

class AElementCreation {
public:
    AElementCreation() = default;
    // Releases the element while it is not in the mesh.
    ~AElementCreation();
    AElementCreation(const AElementCreation&) = delete;
    AElementCreation& operator=(const AElementCreation&) = delete;

    // Takes the element over (attached to its nodes, not in the mesh).
    void Keep(AGraphicElement* element) { element_ = element; }
    AGraphicElement* GetElement() const { return element_; }
    // Detaches the element from its nodes, deletes the nodes that are in no
    // mesh and no other element, and deletes the element.
    static void Release(AGraphicElement* element);

    // Adds the element to the layer and selects it alone; the first time
    // the selection before is kept, on a redo the element is attached to its
    // nodes again.
    void Add(AMeshLayer& layer);
    // Takes it out of the mesh (with the nodes only it used; lone nodes
    // that it took over stay), detaches it and puts the former selection
    // back.
    void Remove(AMeshLayer& layer);

private:
    AGraphicElement* element_ = nullptr;
    AObject* snapshot_ = nullptr;
    bool inMesh_ = false;
    bool addedBefore_ = false;
    // Its nodes that were in the mesh before it.
    std::vector<AGraphicNode*> meshNodes_;
};

/*
 * Takes elements out of a mesh without destroying them, then either deletes them in the destructor
 * or puts the same objects back in Restore. Removed handles wait in removed_, and nodes left with
 * neither mesh nor element wait in orphans_; Restore empties both lists, so the destructor then
 * finds nothing to delete. Old is told from new by comparing pointers with the copies the
 * constructor took.
 */
#include "meshgen/AMeshRestorePoint.h"

#include <algorithm>
#include <unordered_set>

#include "document/layers/ALayer.h"
#include "geometry/AElement.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"

namespace {

// Deletes a node that no mesh and no element holds any more.
void DeleteIfLoose(AGraphicNode* node) {
    if (node != nullptr && !node->InMesh() && node->ElementCount() == 0) delete node;
}

}  // namespace

AMeshRestorePoint::AMeshRestorePoint(AGraphicMesh& mesh, ALayer* layer)
    : mesh_(mesh), layer_(layer), elements_(mesh.Elements()), nodes_(mesh.Nodes()), optimized_(mesh.IsOptimized()) {}

AMeshRestorePoint::~AMeshRestorePoint() {
    for (AGraphicElement* handle : removed_) {
        // Already off its nodes: it must not reach them as it goes.
        handle->GetElement()->ClearNodes();
        handle->DeleteElement();
    }
    // An orphan that the mesh or an element has taken up again since is not loose and stays.
    for (AGraphicNode* node : orphans_) DeleteIfLoose(node);
}

void AMeshRestorePoint::Remove(const std::vector<AGraphicElement*>& elements) {
    for (AGraphicElement* handle : elements) {
        handle->InvalidateBounds(layer_);
        mesh_.RemoveElement(handle);
        // The element leaves its nodes but must keep its own node list: the loop below and
        // AttachToNodes in Restore still read it.
        handle->GetElement()->DetachFromNodes();
        removed_.push_back(handle);
    }
    // Node counts are read only once all the elements are detached, so a node shared by several of
    // them shows its final count. It is then pushed once for each of them.
    for (AGraphicElement* handle : elements) {
        for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
            AGraphicNode* node = handle->GetGraphicNode(i);
            if (node != nullptr && !node->InMesh() && node->ElementCount() == 0) orphans_.push_back(node);
        }
    }
    std::sort(orphans_.begin(), orphans_.end());
    // A node left in the list twice would be deleted twice by the destructor.
    orphans_.erase(std::unique(orphans_.begin(), orphans_.end()), orphans_.end());
}

void AMeshRestorePoint::RemoveAll() {
    // Works on a copy, since Remove changes the mesh's own list as it goes.
    Remove(std::vector<AGraphicElement*>(mesh_.Elements()));
    // Nodes of no element go too, as when the whole mesh is emptied.
    const std::vector<AGraphicNode*> free(mesh_.Nodes());
    for (AGraphicNode* node : free) {
        mesh_.RemoveNode(node);
        orphans_.push_back(node);
    }
}

// Counts new triangles, not the net change: with 10 triangles before, 4 of them removed and 7
// made, the answer is 7 and not 3.
std::int32_t AMeshRestorePoint::AddedTriangles() const {
    std::vector<const AGraphicElement*> before;
    for (const AGraphicElement* handle : elements_) {
        if (handle->GetElement()->NodeCount() == 3) before.push_back(handle);
    }
    std::sort(before.begin(), before.end());
    std::int32_t added = 0;
    for (const AGraphicElement* handle : mesh_.Elements()) {
        const bool triangle = handle->GetElement()->NodeCount() == 3;
        if (triangle && !std::binary_search(before.begin(), before.end(), handle)) ++added;
    }
    return added;
}

// Works in a fixed order: new elements out, new unused nodes out, removed elements back, their
// nodes back, and the loose nodes deleted last, when no remaining step needs them.
void AMeshRestorePoint::Restore() {
    const std::unordered_set<const AGraphicElement*> before(elements_.begin(), elements_.end());
    const std::unordered_set<const AGraphicNode*> beforeNodes(nodes_.begin(), nodes_.end());
    const auto isNew = [&beforeNodes](const AGraphicNode* node) { return beforeNodes.count(node) == 0; };
    // What the command added goes, with the nodes it made.
    std::vector<AGraphicElement*> added;
    // Gathered first, because taking elements out changes the list being walked.
    for (AGraphicElement* handle : mesh_.Elements()) {
        if (before.count(handle) == 0) added.push_back(handle);
    }
    std::vector<AGraphicNode*> loose;
    for (AGraphicElement* handle : added) {
        handle->InvalidateBounds(layer_);
        mesh_.RemoveElement(handle);
        // The nodes are noted before the handle is deleted, as it cannot be asked afterwards.
        for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) loose.push_back(handle->GetGraphicNode(i));
        handle->DeleteElement();
    }
    const std::vector<AGraphicNode*> present(mesh_.Nodes());
    for (AGraphicNode* node : present) {
        // Catches new nodes that no added element led to; one that an element still uses stays in
        // the mesh.
        if (isNew(node) && node->ElementCount() == 0) {
            mesh_.RemoveNode(node);
            loose.push_back(node);
        }
    }
    // What it removed comes back; what it removed of its own making goes.
    for (AGraphicElement* handle : removed_) {
        // An element the command both made and removed is in removed_ but not in the snapshot, so
        // it is deleted here rather than brought back.
        if (before.count(handle) != 0) {
            handle->GetElement()->AttachToNodes();
            mesh_.AddElement(handle);
            handle->InvalidateBounds(layer_);
        } else {
            for (std::int16_t i = 0; i < handle->GetElement()->NodeCount(); ++i) {
                loose.push_back(handle->GetGraphicNode(i));
            }
            handle->GetElement()->ClearNodes();
            handle->DeleteElement();
        }
    }
    removed_.clear();
    for (AGraphicNode* node : orphans_) {
        // Covers the nodes RemoveAll took out on their own, too. Those already back in the mesh
        // are skipped so that none is added twice.
        if (!isNew(node) && !node->InMesh()) mesh_.AddNode(node);
    }
    loose.insert(loose.end(), orphans_.begin(), orphans_.end());
    orphans_.clear();
    std::sort(loose.begin(), loose.end());
    loose.erase(std::unique(loose.begin(), loose.end()), loose.end());
    for (AGraphicNode* node : loose) {
        // The list also holds old nodes that added elements had used; these are kept whatever
        // their counts.
        if (isNew(node)) DeleteIfLoose(node);
    }
    mesh_.SetOptimized(optimized_);
}

// Keeps the values of elements found both in the snapshot and in the mesh now. If the mesh held A,
// B and C, then lost B and gained D, the values of A and C stay.
void AMeshRestorePoint::DropChangedValues() {
    AElemOverrideValues& values = mesh_.GetElementOverrides();
    if (values.IsCaching() == 0) return;
    const std::unordered_set<const AGraphicElement*> before(elements_.begin(), elements_.end());
    std::unordered_set<std::int64_t> kept;
    for (const AGraphicElement* handle : mesh_.Elements()) {
        if (before.count(handle) != 0) kept.insert(AElemOverrideValues::KeyOf(handle));
    }
    values.KeepCachedValues([&kept](const AValueKey& key) { return kept.count(key.word1) != 0; });
}

// Refines the selected triangles of a mesh layer, undoably ("Refine"): the
// menu's command 610 and the action of the refine button.  Every selected
// triangle is split into four at the midpoints of its edges; a triangle
// touching two split ones is split into four as well, and a triangle that
// touches one is bisected, so that no midpoint hangs on another element's
// edge.  The whole refined region ends selected.
//
// While the command is done the mesh owns the new triangles and midpoint
// nodes; while it is undone the command does, and deletes them with itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/commands/ASelectionCommand.h"
#include "meshlayers/ARefinementRecord.h"

class AGraphicElement;
class AGraphicMesh;
class AGraphicNode;
class AMeshLayer;

class ADoRefineCommand : public ASelectionCommand {
public:
    static constexpr std::int32_t kNumber = 610;

    // The menu passes 610, the tool 0; the layer's next handler (its
    // document) is the context and hears of the change.
    ADoRefineCommand(std::int32_t number, AMeshLayer* layer, AGraphicMesh* mesh);
    ~ADoRefineCommand() override;

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    // The triangles that kept their identity and the triangles made.
    const ARefinementRecord::List<AGraphicElement*>& ChangedElements() const { return record_.reshaped; }
    const std::vector<AGraphicElement*>& NewElements() const { return newElements_; }
    bool IsUndone() const { return undone_; }

private:
    // Creates the midpoint node of every recorded edge.
    void CreateMidpoints();
    // Puts the new (or the old) nodes into the changed triangles; clears
    // the nodes' caches when asked.
    void ReshapeChanged(bool refined, bool invalidate = true);
    // A new triangle on the nodes, attached to them without clearing their
    // caches, at the end of the new elements.
    void AddTriangle(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c);
    // Clears the element caches of every node in the lists.
    void InvalidateNodes(std::initializer_list<const ARefinementRecord::List<AGraphicNode*>*> lists);
    void AddNewElements(bool attach);
    void RemoveNewElements();
    void Redraw();

    AMeshLayer* layer_ = nullptr;
    AGraphicMesh* mesh_ = nullptr;
    bool started_ = false;
    bool undone_ = false;
    ARefinementRecord record_;
    ARefinementRecord::List<AGraphicNode*> midpoints_;
    std::vector<AGraphicElement*> newElements_;
};

// Smooths the selected nodes of a mesh layer once, undoably ("Smooth"):
// the menu's command 612 and the action of the smooth button.  It keeps
// every node it smoothed with the position that node had, and undo and redo
// exchange the kept and the current positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/commands/ASelectionCommand.h"
#include "geometry/ARealPoint.h"

class ACommandHandler;
class AGraphicMesh;
class AGraphicNode;
class ALayer;

class ADoSmoothCommand : public ASelectionCommand {
public:
    static constexpr std::int32_t kNumber = 612;

    // The menu passes 612, the tool 0; the handler (the layer's next
    // handler, its document) is the context and hears of the change.
    ADoSmoothCommand(std::int32_t number, ALayer* layer, ACommandHandler* handler, AGraphicMesh* mesh);

    void DoIt() override;
    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    // The nodes smoothed and the positions kept for them, in node order.
    const std::vector<AGraphicNode*>& SmoothedNodes() const { return nodes_; }
    const std::vector<ARealPoint>& KeptPositions() const { return positions_; }

private:
    // The kept and the current positions change places.
    void ExchangePositions();
    void InvalidateElementsOf(AGraphicNode* node);

    AGraphicMesh* mesh_ = nullptr;
    ALayer* layer_ = nullptr;
    ALayer* redrawLayer_ = nullptr;
    bool stored_ = false;
    std::vector<ARealPoint> positions_;
    std::vector<AGraphicNode*> nodes_;
};

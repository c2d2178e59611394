// The record of one drag in a drawable mesh: of a single node, which may be
// dropped onto another node and merge into it, or of every selected node.
// It keeps the rubber lines of the feedback (segments between two moving
// nodes, and from a moving node to a fixed one), checks the elements that
// the move reshapes before anything is kept, and takes trial moves back by
// restoring the saved positions, so that nodes come back bit for bit.
#pragma once

#include <utility>
#include <vector>

#include "geometry/ARealPoint.h"
#include "meshlayers/AMeshSelectionInformation.h"

class ALayer;
class AMeshLayer;
class XGraphicObject;

class AMeshDragInformation : public AMeshSelectionInformation {
public:
    // Drag kinds: a single node; anything else moves the selected nodes.
    static constexpr std::int32_t kSingleNode = 1;

    AMeshDragInformation(XGraphicObject* object, std::int32_t kind);
    // A node merged by a drag that stays done leaves the mesh for good.
    ~AMeshDragInformation() override;

    // Remembers the mesh and the layer and builds the rubber lines.
    void BuildFeedback(ALayer* layer, AGraphicMesh& mesh);
    // The rubber lines moved by the offset.
    void DrawDrag(ALayer* layer, ALocalPoint offset);
    // The pixels of the dragged node or of the selected nodes; the extent is
    // the span plus 1.
    ALocalRect GetDragBounds(ALayer* layer);
    // Moves (or, back, restores) with the redraws around it.
    void PerformDrag(ALayer* layer, ALocalPoint pixelOffset, const ARealPoint& realOffset, int noMerge);
    // Tries the move: 1 when every reshaped element may stand; otherwise the
    // pending error is raised.  Nothing stays moved either way.
    int ValidateDrag(ALayer* layer, ALocalPoint pixelOffset);
    // The mesh learns which elements moved.
    void FinishDrag();
    // Moves a single node (merging it onto a node under the new place
    // unless noMerge) or the selected nodes; a move with noMerge after a
    // move restores the positions saved by that move.
    void MoveBy(ALayer* layer, ALocalPoint pixelOffset, const ARealPoint& realOffset, int noMerge);

    int Accepts(AView* view, ALocalPoint offset) override;
    void MoveObjects(AView* view, ALocalPoint pixelOffset, const ARealPoint& realOffset, int undoing) override;

    bool IsSingleNode() const { return kind_ == kSingleNode; }
    AGraphicNode* GetDraggedNode() const { return node_; }
    AGraphicNode* GetMergeTarget() const { return target_; }
    const std::vector<ALocalPoint>& GetMovingEnds() const { return movingEnds_; }
    const std::vector<ALocalPoint>& GetFixedEnds() const { return fixedEnds_; }
    const std::vector<ALocalPoint>& GetPairStarts() const { return pairStarts_; }

private:
    struct Sorted {
        std::vector<AGraphicElement*> untouched;
        std::vector<AGraphicElement*> moved;
        std::vector<AGraphicElement*> partlyMoved;
        std::vector<AGraphicElement*> movedAtBorder;
        bool border = false;
    };
    // The elements as the validation sees them.
    Sorted SortElements() const;
    // The moved and partly moved elements as the mesh learns them.
    Sorted SortForFinish() const;
    // The elements of the selected nodes, each once.
    std::vector<AGraphicElement*> ElementsOfSelectedNodes() const;
    void InvalidateMoving(ALayer* layer);

    XGraphicObject* object_;
    std::int32_t kind_;
    AGraphicMesh* mesh_ = nullptr;
    ALayer* layer_ = nullptr;
    AGraphicNode* node_ = nullptr;
    AGraphicNode* target_ = nullptr;
    std::vector<AGraphicElement*> merged_;
    std::int32_t targetWasSelected_ = 0;
    std::int32_t mergeRefused_ = 0;
    std::vector<ALocalPoint> pairStarts_;
    std::vector<ALocalPoint> pairEnds_;
    std::vector<ALocalPoint> movingEnds_;
    std::vector<ALocalPoint> fixedEnds_;
    // The positions before the last move, to restore.
    std::vector<std::pair<AGraphicNode*, ARealPoint>> saved_;
};

// Moves selected objects through the selection protocol of their owner: the
// owner draws them at the pointer while they are dragged and moves them by
// the pixel and real offsets at the end.  The move is the undoable "Edit".
// The dragged objects never leave the layer's visible rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "document/layers/XSelectionHandler.h"
#include "framework/ATracker.h"

class ADragSelectInfo;
class ALayerBase;

class ADragTracker : public ATracker {
public:
    ADragTracker() = default;
    ~ADragTracker() override;
    ADragTracker(const ADragTracker&) = delete;
    ADragTracker& operator=(const ADragTracker&) = delete;

    // The handler makes the drag record for the part under the press.
    virtual void InitForDrag(std::int32_t number, ACommandHandler* context, ALayerBase* layer, ALocalPoint startPoint,
                             XSelectionHandler* handler, ASelectionPart hitPart, int hitKind, int noUndo);

    void ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                        ALocalPoint& current, int changed) override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;
    int AllowsSnapping() override;
    void DoIt() override;
    void UndoIt() override;
    void GetName(std::string& name, bool done) const override;

    ALocalPoint GetOffset() const { return fOffset; }
    ADragSelectInfo* GetDragInfo() const { return fDragInfo; }

private:
    ALayerBase* fLayer = nullptr;
    XSelectionHandler* fHandler = nullptr;
    ASelectionPart fHitPart = 0;
    std::int32_t fHitKind = 0;
    ADragSelectInfo* fDragInfo = nullptr;
    ALocalPoint fOffset;
    std::int32_t fBoundsKnown = 0;
    ALocalRect fDragBounds;
};

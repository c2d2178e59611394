// The layer kind "Group": a layer that holds other layers as its sub-layers
// and has no objects of its own.  Its command table hides, disables and
// unchecks the display items that the other kinds offer.  Saved under
// "grpl": the layer's body and the group flag.
#pragma once

#include "document/layers/ALayer.h"


class AGroupLayer : public ALayer {
public:
    AGroupLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
                ALayerManager* manager);
    // An empty group that Read fills.
    AGroupLayer();

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;
    // Nothing of a group is hit: the group itself, no part, kind 0.
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;

    // A group has no objects of its own: its menu flags stay as they are.
    void UpdateMenuState() override {}

private:
    void ClearCapabilities();
};


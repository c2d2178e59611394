// The layer kind "Group": a layer that holds other layers as its sub-layers
// and has no objects of its own.  Its command table hides, disables and
// unchecks the 21 layer commands that the other kinds offer.  Saved under
// "grpl": the layer's body and the group flag.
#pragma once

#include "document/layers/ALayer.h"

struct AMenuCommandInfo;

class AGroupLayer : public ALayer {
public:
    // The rows of the group's command table.
    static constexpr int kCommandCount = 21;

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

// The command table of "Group", ended by a null row.
AMenuCommandInfo* const* GroupCommandTable();

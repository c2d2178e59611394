// What the grid tools ask of the grid layer: the delete-line tool's cursor,
// the magic wand's generation and the palette that follows the grid's lock.
#include "framework/ACursorTool.h"
#include "framework/AToolManager.h"
#include "grid/AAGGCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"
#include "framework/AOIResource.h"
#include "infolayers/AGraphicContour.h"

const char* AGridLayer::DeleteLineCursorName(const ALocalPoint& point) {
    if (!fGrid) return gridres::kDeleteDimmedCursor;
    ALocalRect bounds;
    fGrid->GetBounds(this, bounds);
    const bool inside = point.x >= bounds.x && point.y >= bounds.y && point.x < bounds.x + bounds.width &&
                        point.y < bounds.y + bounds.height;
    if (!inside || fGrid->IsMarked() != 0) return gridres::kDeleteDimmedCursor;
    return AGraphicGrid::IsLineCode(fGrid->HitTest(this, point)) ? gridres::kDeleteActiveCursor
                                                                 : gridres::kDeleteInactiveCursor;
}

void AGridLayer::UpdateDeleteLineCursor(const ALocalPoint& point) {
    const ACursor cursor(gridres::kModule, DeleteLineCursorName(point));
    SetCursor(cursor.Get());
}

std::int32_t AGridLayer::CanGenerateOverDomainContour() { return fGrid && fGrid->IsMarked() != 0 ? 0 : 1; }

std::int32_t AGridLayer::GenerateOverDomainContour(AContour* contour) {
    auto* outline = dynamic_cast<AGraphicContour*>(contour);
    if (outline == nullptr || CanGenerateOverDomainContour() == 0) return 0;
    PostCommand(new AAGGCommand(0, this, outline));
    return 1;
}

void AGridLayer::UpdateToolButtons() {
    AToolManager* tools = GetToolManager();
    if (tools == nullptr) return;
    tools->UpdateButtons();
    // A tool that the grid no longer allows (a line tool once the frame is
    // locked) gives way to the default tool rather than staying in use.
    ACursorTool* current = tools->FindTool(tools->GetCurrentTool());
    if (current != nullptr && current->IsUsable() == 0 && !tools->GetDefaultTool().empty()) {
        tools->SelectTool(tools->GetDefaultTool());
    }
}

/*
 * Turns a finished line drag into a two-vertex polygon on the picture layer, with undo and redo
 * left to the creation helper.
 */
#include "picture/ACreatePictLineCommand.h"

#include <cstdlib>

#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"

ACreatePictLineCommand::ACreatePictLineCommand(APictLayer* layer, ALocalPoint start) : fCreation(layer) {
    InitForLayer(layer, start, true, true);
}

void ACreatePictLineCommand::DoIt() { CreateBetween(GetAnchor(), GetCurrent()); }

void ACreatePictLineCommand::CreateBetween(ALocalPoint press, ALocalPoint release) {
    // Both distances must be short to refuse the drag: 4 across and 4 down makes nothing, 0 across
    // and 5 down makes a line.
    if (std::abs(release.x - press.x) < kLeastPixels && std::abs(release.y - press.y) < kLeastPixels) {
        // Nothing was added, so the command must neither offer an undo nor count as a change.
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    APictLayer* layer = fCreation.GetLayer();
    ARealPoint from, to;
    layer->ScreenToReal(press, from);
    layer->ScreenToReal(release, to);
    fCreation.Add(new APictPolygon(APolygon({from, to})));
}

void ACreatePictLineCommand::GetName(std::string& name, bool) const { name = "Create Line"; }

/*
 * Turns the collected vertices into one APictPolygon and hands it to fCreation, whose Undo and
 * Redo the command later calls.
 */
#include "picture/ACreatePictPolyCommand.h"

#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"

ACreatePictPolyCommand::ACreatePictPolyCommand(APictLayer* layer, ALocalPoint start, bool closed)
    : AStretchPolygon(layer, start, closed, false, true, true), fCreation(layer) {}

void ACreatePictPolyCommand::DoIt() { CreateFrom(fPolygon, fCancelled != 0); }

void ACreatePictPolyCommand::CreateFrom(const APolygon& vertices, bool cancelled) {
    if (cancelled || vertices.VertexCount() == 0) {
        // Both flags go off because nothing was added, so undo would have nothing to take out.
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    // Works on a copy, so the collected vertices stay as they are; closed A, B, C becomes A, B, C,
    // A.
    APolygon polygon = vertices;
    const int last = polygon.VertexCount() - 1;
    // A closed polygon repeats its first vertex at its end.
    if (fClosed != 0 && last > 0 && !(polygon.GetVertex(last) == polygon.GetVertex(0))) {
        polygon.AppendVertex(polygon.GetVertex(0));
    }
    fCreation.Add(new APictPolygon(polygon));
}

void ACreatePictPolyCommand::GetName(std::string& name, bool) const { name = "Create Polygon"; }

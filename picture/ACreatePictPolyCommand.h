// The create command of the picture polygon tool: the polygon clicked
// vertex by vertex (closed for the tool's closed variant, else an open
// polyline) becomes a picture polygon on the "Maps" layer, the only
// selection, undoable.  A polygon the user cancels creates nothing and
// leaves no undo.
#pragma once

#include <string>

#include "document/tools/AStretchPolygon.h"
#include "picture/APictCreation.h"

class APictLayer;
class APictObject;

class ACreatePictPolyCommand : public AStretchPolygon {
public:
    ACreatePictPolyCommand(APictLayer* layer, ALocalPoint start, bool closed);

    void DoIt() override;
    void UndoIt() override { fCreation.Undo(); }
    void RedoIt() override { fCreation.Redo(); }
    void GetName(std::string& name, bool done) const override;
    // The polygon of the collected vertices (closed when asked), or nothing
    // for a cancelled one.
    void CreateFrom(const APolygon& vertices, bool cancelled);

    APictObject* GetObject() const { return fCreation.GetObject(); }

private:
    APictCreation fCreation;
};

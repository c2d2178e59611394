// The create command of the picture line tool: the rubber-band line from
// the press becomes an open two-vertex polygon on the "Maps" layer, the
// only selection, undoable.  A drag less than 5 pixels both across and
// down creates nothing and leaves no undo.
#pragma once

#include <string>

#include "framework/AStretchLine.h"
#include "picture/APictCreation.h"

class APictLayer;
class APictObject;

class ACreatePictLineCommand : public AStretchLine {
public:
    static constexpr std::int32_t kLeastPixels = 5;

    ACreatePictLineCommand(APictLayer* layer, ALocalPoint start);

    void DoIt() override;
    void UndoIt() override { fCreation.Undo(); }
    void RedoIt() override { fCreation.Redo(); }
    void GetName(std::string& name, bool done) const override;
    // The line between two pixels of the layer.
    void CreateBetween(ALocalPoint press, ALocalPoint release);

    APictObject* GetObject() const { return fCreation.GetObject(); }

private:
    APictCreation fCreation;
};

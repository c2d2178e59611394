// A change of the drawing order of a picture container's objects as an
// undoable command: the order before is copied when it is made, the order
// after when it is done; undo and redo put one or the other back.
// ABringForwardCommand ("Bring Forward") moves the selected objects up past
// the one unselected object lying directly above the topmost of them.
#pragma once

#include "framework/ACommand.h"

#include <string>
#include <vector>

class ALayer;
class APictContainer;
class APictObject;

class AChangePictObjectsOrderCommand : public ACommand {
public:
    AChangePictObjectsOrderCommand(ALayer* layer, APictContainer* container, const std::string& name);

    void UndoIt() override;
    void RedoIt() override;
    void GetName(std::string& name, bool done) const override;

    const std::vector<APictObject*>& GetBeforeOrder() const { return fBefore; }
    const std::vector<APictObject*>& GetAfterOrder() const { return fAfter; }

protected:
    void Install(const std::vector<APictObject*>& order);

    std::vector<APictObject*> fBefore;
    std::vector<APictObject*> fAfter;
    std::string fName;
    APictContainer* fContainer;
    ALayer* fLayer;
};

class ABringForwardCommand : public AChangePictObjectsOrderCommand {
public:
    ABringForwardCommand(ALayer* layer, APictContainer* container);

    void DoIt() override;

    // The order after bringing the selected objects of the order forward.
    static std::vector<APictObject*> BroughtForward(const std::vector<APictObject*>& order);
};

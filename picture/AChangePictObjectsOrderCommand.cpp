/*
 * Changes the drawing order of a container's objects by swapping whole lists of pointers. The
 * constructor saves the present order, DoIt of the derived command works out the new one, and undo
 * and redo both go through Install. The lists hold bare pointers that Install dereferences, so the
 * objects must still exist whenever a change is undone or redone.
 */
#include "picture/AChangePictObjectsOrderCommand.h"

#include "document/layers/ALayer.h"
#include "picture/APictContainer.h"

AChangePictObjectsOrderCommand::AChangePictObjectsOrderCommand(ALayer* layer, APictContainer* container,
                                                               const std::string& name)
    : fName(name), fContainer(container), fLayer(layer) {
    if (fContainer != nullptr) fBefore = fContainer->Objects();
    ACommandHandler* next = layer != nullptr ? layer->GetNextHandler() : nullptr;
    InitCommand(0, next, true, true, next);
}

void AChangePictObjectsOrderCommand::Install(const std::vector<APictObject*>& order) {
    if (fContainer == nullptr) return;
    fContainer->SetOrder(order);
    for (APictObject* object : order) {
        // Just the selected objects are invalidated, because unselected ones keep their order
        // among themselves.
        if (object->IsSelected() != 0) object->InvalidateBounds(fLayer);
    }
}

void AChangePictObjectsOrderCommand::UndoIt() { Install(fBefore); }

void AChangePictObjectsOrderCommand::RedoIt() { Install(fAfter); }

void AChangePictObjectsOrderCommand::GetName(std::string& name, bool) const { name = fName; }

ABringForwardCommand::ABringForwardCommand(ALayer* layer, APictContainer* container)
    : AChangePictObjectsOrderCommand(layer, container, "Bring Forward") {}

std::vector<APictObject*> ABringForwardCommand::BroughtForward(const std::vector<APictObject*>& order) {
    // t: the topmost selected object (0 without any).
    std::size_t top = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i]->IsSelected() != 0) top = i;
    }
    std::vector<APictObject*> after;
    after.reserve(order.size());
    // For A, b, C, d, E, F with b and d selected, top is 3: this pass takes A, C, E, the next adds
    // b, d, and the last adds F. Without a selection the passes give back the order unchanged.
    for (std::size_t i = 0; i < order.size() && i <= top + 1; ++i) {
        if (order[i]->IsSelected() == 0) after.push_back(order[i]);
    }
    for (APictObject* object : order) {
        if (object->IsSelected() != 0) after.push_back(object);
    }
    for (std::size_t i = top + 2; i < order.size(); ++i) {
        if (order[i]->IsSelected() == 0) after.push_back(order[i]);
    }
    return after;
}

void ABringForwardCommand::DoIt() {
    // The new order must be in place before RedoIt, which installs it.
    fAfter = BroughtForward(fBefore);
    RedoIt();
}

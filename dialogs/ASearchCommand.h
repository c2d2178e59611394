// The search of one layer's objects: the search dialog edits a copy of the
// layer's last request; on OK the command checks it, stores it back in the
// layer, walks every object under a progress display, and replaces, adds to
// or removes from the layer's selection.  When something was found the
// layer's find-next shows the first selected object.  The kinds walk mesh
// elements or nodes, grid blocks and contours.
#pragma once

#include "document/commands/ASelectionCommand.h"
#include "document/layers/ASearchRequest.h"

#include <cstdint>
#include <functional>
#include <string>

class AEvaluateContext;
class AExpression;
class ALayer;
class ASearchDialog;
class GeneralValue;
class XProgress;

class ASearchCommand : public ASelectionCommand {
public:
    // The menu command number is not kept: the command is a selection
    // command (10004).  The request starts as a copy of the layer's last one.
    ASearchCommand(std::int32_t menuCommand, ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind);
    ~ASearchCommand() override;

    // A new dialog of the kind bound to the layer and to the request.
    virtual ASearchDialog* CreateSearchDialog(ALayer* layer) = 0;
    // Walks the objects, applies the selection; 1 when something matched.
    virtual std::int32_t Search() = 0;
    void DoIt() override;

    ASearchRequest& GetRequest() { return fRequest; }
    const ASearchRequest& GetRequest() const { return fRequest; }
    ALayer* GetSearchedLayer() const { return fLayer; }
    std::int32_t GetLayerKind() const { return fLayerKind; }

protected:
    // The layer's find-next starts again from its first object.
    virtual void RestartFindNext() = 0;

    // The common frame of a search inside an error frame: a progress
    // display from minimum to maximum, the walk, then (also after a break)
    // the selection change.  The walk answers how many objects it
    // collected; a failure anywhere closes the display and answers 0.
    std::int32_t RunSearch(double minimum, double maximum, const std::function<std::size_t(XProgress*)>& walk,
                           const std::function<void()>& apply);
    // Whether the user asked to break off the search.
    static bool BreakRequested(XProgress* progress);

    // The criteria's handlers from the layer's parameters, their bounds
    // parsed, and their expressions: ready for PassesCriteria.
    void PrepareCriteria();
    // Criteria 1 to 3 in the context placed on the object.
    bool PassesCriteria(AEvaluateContext& context);
    // The tests of the request on one object's fields; each passes when
    // its test is off.  The boundary and the icon are asked of the object
    // (`onBoundary()`, `icon()`) only when their test is on.
    template <class OnBoundary>
    bool PassesBoundary(OnBoundary onBoundary) const {
        return fRequest.boundary == 0 || static_cast<bool>(onBoundary()) == (fRequest.areBoundary != 0);
    }
    template <class Icon>
    bool PassesIcon(Icon icon) const {
        return fRequest.icon == 0 || (static_cast<std::int16_t>(icon()) == fRequest.iconNumber) == (fRequest.iconIs != 0);
    }
    bool PassesName(const std::string& name) const;
    bool PassesNumber(std::int32_t number) const;
    bool PassesNumber2(std::int32_t number) const;

private:
    ALayer* fLayer;
    std::int32_t fLayerKind;
    ASearchRequest fRequest;
    AExpression* fExpressions[3] = {nullptr, nullptr, nullptr};
};

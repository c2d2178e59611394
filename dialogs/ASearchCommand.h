// The search of one layer's objects: the search dialog edits a copy of the
// layer's last request; on OK the command checks it, stores it back in the
// layer, walks every object under a progress display, and replaces, adds to
// or removes from the layer's selection.  When something was found the
// layer's find-next shows the first selected object.  The objects are those
// of the layer's object-context role: mesh elements or nodes, grid blocks,
// contours, as the search class of the layer's kind chooses them.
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
struct AObjectFacts;

class ASearchCommand : public ASelectionCommand {
public:
    // The search classes of the kinds' records: which dialog asks, and
    // which objects are searched.
    static constexpr std::int32_t kSearchMeshObjects = 1;
    static constexpr std::int32_t kSearchBlocks = 2;
    static constexpr std::int32_t kSearchContours = 3;
    // The request's searchFor that chooses a mesh's nodes (elements
    // otherwise).
    static constexpr std::int32_t kSearchForNodes = 1;

    // The menu command number is not kept: the command is a selection
    // command (10004).  The request starts as a copy of the layer's last one.
    ASearchCommand(std::int32_t menuCommand, ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind);
    ~ASearchCommand() override;

    // A new dialog of the search class bound to the layer and to the
    // request.
    virtual ASearchDialog* CreateSearchDialog(ALayer* layer);
    // Walks the objects, applies the selection; 1 when something matched.
    virtual std::int32_t Search();
    void DoIt() override;

    ASearchRequest& GetRequest() { return fRequest; }
    const ASearchRequest& GetRequest() const { return fRequest; }
    ALayer* GetSearchedLayer() const { return fLayer; }
    std::int32_t GetLayerKind() const { return fLayerKind; }

protected:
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
    // The request's tests of an object's own fields that its kind answers;
    // each passes when it is off.
    bool PassesFields(const AObjectFacts& facts) const;
    bool PassesName(const std::string& name) const;
    bool PassesNumber(std::int32_t number) const;
    bool PassesNumber2(std::int32_t number) const;

private:
    // The plug-in object kind of the objects searched.
    std::int32_t SearchedObjectKind() const;

    ALayer* fLayer;
    std::int32_t fLayerKind;
    ASearchRequest fRequest;
    AExpression* fExpressions[3] = {nullptr, nullptr, nullptr};
};

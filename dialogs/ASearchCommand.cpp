/*
 * Carries a search from the dialog to the selection. DoIt repeats the dialog until the request is
 * usable or cancelled, stores the request in the layer and calls Search, whose answer decides
 * whether find-next runs or an alert appears. Search gathers the matching object indices first and
 * changes the selection only afterwards. RunSearch puts both steps inside the progress display and
 * error frame, and calls PrepareCriteria before the walk because PassesCriteria reads the
 * expressions it looks up.
 */
#include "dialogs/ASearchCommand.h"

#include "dialogs/ASearchDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterRequest.h"
#include "document/layers/LayerCommands.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XObjectContext.h"
#include "expression/AEvaluateContext.h"
#include "framework/Alerts.h"
#include "framework/base/XProgress.h"
#include "kit/core/err.h"
#include "meshlayers/AMeshLayer.h"

#include <cassert>
#include <vector>

namespace {

constexpr int kOK = 1;
constexpr std::int32_t kFindMeshObjects = 120;

// Find of the mesh layers' menu comes through the layers' own command
// makers, which enable the item once a maker is in.
ACommand* MakeMeshSearch(AMeshLayer& layer, std::int32_t commandNumber) {
    return new ASearchCommand(commandNumber, &layer, &layer.GetGraphicMesh(), ASearchCommand::kSearchMeshObjects);
}

// The flag's value is not read; initializing it is what installs the maker when the program's
// statics are set up.
[[maybe_unused]] const bool gMakerInstalled = [] {
    AMeshLayer::SetCommandMaker(kFindMeshObjects, &MakeMeshSearch);
    return true;
}();
constexpr std::int16_t kRemoveFromSelection = 2;

}  // namespace

ASearchCommand::ASearchCommand(std::int32_t, ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind)
    : ASelectionCommand(layer, owner), fLayer(layer), fLayerKind(layerKind) {
    assert(fLayer != nullptr);
    if (const ASearchRequest* last = fLayer->GetLayerInfoConst().GetSearchRequest()) fRequest = *last;
}

ASearchCommand::~ASearchCommand() = default;

// The dialogs get a pointer to fRequest, not a copy, so their edits land in the command directly.
// A mesh search hands over the request's own searchFor and so opens on elements or nodes as the
// last search left it.
ASearchDialog* ASearchCommand::CreateSearchDialog(ALayer* layer) {
    switch (fLayerKind) {
        case kSearchBlocks: return new ASearchGridDialog("DialogMod", "dSearchDBox", layer, kSearchBlocks, &fRequest);
        case kSearchContours:
            return new ASearchContourDialog("DialogMod", "dSearchDBox", layer, kSearchContours, &fRequest);
        default: return new ASearchMeshDialog("DialogMod", "dSearchDBox", layer, fRequest.searchFor, &fRequest);
    }
}

// A mesh dialog may change searchFor, so the kind is worked out when the search starts. With
// searchFor 1 the answer is kPlugInNodes, with 0 it is kPlugInElements.
std::int32_t ASearchCommand::SearchedObjectKind() const {
    switch (fLayerKind) {
        case kSearchBlocks: return ALayer::kPlugInCells;
        case kSearchContours: return ALayer::kPlugInContours;
        default: return fRequest.searchFor == kSearchForNodes ? ALayer::kPlugInNodes : ALayer::kPlugInElements;
    }
}

std::int32_t ASearchCommand::Search() {
    XObjectContext* objects = ObjectContextOf(fLayer);
    if (objects == nullptr) return 0;
    const std::int32_t kind = SearchedObjectKind();
    const std::int32_t count = objects->CountContextObjects(kind);
    AEvaluateContext context(fLayer->GetEvaluateContext());
    std::vector<std::int32_t> found;
    // The tests of the object's own fields first, then the criteria at its
    // place.
    const auto walk = [&](XProgress* progress) {
        for (std::int32_t i = 0; i < count; ++i) {
            if (BreakRequested(progress)) break;
            if (progress != nullptr) progress->SetValue(i, 0);
            if (!PassesFields(objects->ContextObjectFacts(kind, i))) continue;
            // The context must stand on object i before PassesCriteria evaluates in it; an object
            // rejected by its fields skips both steps.
            objects->PlaceContextOn(context, kind, i);
            if (PassesCriteria(context)) found.push_back(i);
        }
        return found.size();
    };
    // This also runs with an empty list, so SelectContextObjects still receives the mode when
    // nothing matched.
    const auto apply = [&] { objects->SelectContextObjects(kind, found, fRequest.selectionMode); };
    return RunSearch(0, count - 1, walk, apply);
}

// A test counts only when the object's kind answers it and the request has it switched on. The
// comparison is then set against the is or is-not choice: with iconNumber 5 and iconIs 0, an
// object with icon 5 gives true != false and is rejected, while one with icon 4 passes.
bool ASearchCommand::PassesFields(const AObjectFacts& facts) const {
    const auto tested = [&facts](std::int32_t test) { return (facts.tests & test) != 0; };
    if (tested(AObjectFacts::kBoundaryTest) && fRequest.boundary != 0 &&
        facts.onBoundary != (fRequest.areBoundary != 0)) {
        return false;
    }
    if (tested(AObjectFacts::kNameTest) && !PassesName(facts.name)) return false;
    if (tested(AObjectFacts::kIconTest) && fRequest.icon != 0 &&
        (static_cast<std::int16_t>(facts.icon) == fRequest.iconNumber) != (fRequest.iconIs != 0)) {
        return false;
    }
    if (tested(AObjectFacts::kNumberTest) && !PassesNumber(facts.number)) return false;
    if (tested(AObjectFacts::kNumber2Test) && !PassesNumber2(facts.number2)) return false;
    if (tested(AObjectFacts::kShapeTest) && fRequest.contour != 0 &&
        (facts.shape == fRequest.contourType) != (fRequest.isContour != 0)) {
        return false;
    }
    return true;
}

void ASearchCommand::DoIt() {
    ASearchDialog* dialog = CreateSearchDialog(fLayer);
    dialog->OpenWindow();
    int answer = 0;
    for (;;) {
        answer = dialog->RunModal();
        // A Cancel leaves its edits here too; the command drops them.
        dialog->StoreRequest();
        if (answer != kOK) break;
        bool valid = true;
        // Both checks run, so a request that fails both brings two alerts before the dialog
        // returns.
        if (!fRequest.HasCriteria()) {
            InfoAlert("Please select at least one selection criteria.");
            valid = false;
        }
        if (!fRequest.HasValidRanges()) {
            InfoAlert("Please specify a 'To' value that is greater than the 'From' value.");
            valid = false;
        }
        if (valid) break;
    }
    dialog->Close(0);
    if (answer != kOK) return;

    fLayer->GetLayerInfo().SetSearchRequest(fRequest);
    const std::int32_t found = Search();
    // The window hears of the new selection.
    ASelectionCommand::DoIt();
    if (found != 0) {
        fLayer->SetCommand121Enabled(1);
        // Removed objects are no longer selected, so there is no match to step to. In the other
        // modes the find-next position is reset first, so that stepping starts again from the
        // beginning.
        if (fRequest.selectionMode != kRemoveFromSelection) {
            if (XObjectContext* objects = ObjectContextOf(fLayer)) objects->RestartFindNext();
            fLayer->DoMenuCommand(cmd::kFindNext);
        }
        return;
    }
    InfoAlert("No objects were found matching the criteria!");
    fLayer->SetCommand121Enabled(0);
}

std::int32_t ASearchCommand::RunSearch(double minimum, double maximum,
                                       const std::function<std::size_t(XProgress*)>& walk,
                                       const std::function<void()>& apply) {
    // Declared outside the frame so that the error handler and the code after the frame can close
    // the display.
    XProgress* progress = nullptr;
    std::size_t found = 0;
    const bool ran = kit::CatchFrame(
        [&] {
            // Ctrl-C may break the search off: what was found so far is kept.
            progress = OpenProgress("Search in progress...", 1, 0);
            if (progress != nullptr) progress->SetRange(minimum, maximum, 100.0);
            PrepareCriteria();
            found = walk(progress);
            apply();
        },
        [&](const kit::ErrorRecord& error) {
            found = 0;
            if (!kit::IsOutOfMemory(error)) return kit::FrameEnd::Recover;
            // Memory that ran out is no search's answer ("nothing found"):
            // it passes on to the command's frames, which show its alert.
            if (progress != nullptr) progress->Close(0);
            fLayer->InvalidateAll();
            return kit::FrameEnd::Propagate;
        });
    if (progress != nullptr) progress->Close(0);
    fLayer->InvalidateAll();
    // The answer is a flag, not a count: 25 matches still give 1, and a recovered error gives 0
    // even if some objects had been collected.
    return ran && found > 0 ? 1 : 0;
}

bool ASearchCommand::BreakRequested(XProgress* progress) {
    return progress != nullptr && progress->AbortRequested();
}

void ASearchCommand::PrepareCriteria() {
    const ALayerInfo& info = fLayer->GetLayerInfoConst();
    for (std::size_t i = 0; i < 3; ++i) {
        AParameterRequest& criterion = fRequest.Criterion(i);
        // Cleared first, so that a criterion that is off holds no expression from an earlier run.
        fExpressions[i] = nullptr;
        if (criterion.enabled == 0) continue;
        if (ADataHandler* handler = info.GetParameterHandlerByName(fRequest.paramKinds, criterion.paramName)) {
            criterion.dataHandler = handler;
        }
        criterion.Prepare();
        fExpressions[i] = info.GetParameterExpressionByName(fRequest.paramKinds, criterion.paramName);
    }
}

// The enabled criteria must all match; the first failure ends the test, and with none enabled the
// object passes. A criterion whose parameter has no expression is compared as kNA rather than
// skipped.
bool ASearchCommand::PassesCriteria(AEvaluateContext& context) {
    for (std::size_t i = 0; i < 3; ++i) {
        const AParameterRequest& criterion = fRequest.Criterion(i);
        if (criterion.enabled == 0) continue;
        GeneralValue value = GeneralValue::Special(valuetype::kNA);
        if (fExpressions[i] != nullptr) context.Evaluate(value, fExpressions[i]);
        if (!criterion.Matches(value)) return false;
    }
    return true;
}

// The dialog stores the pattern in upper case, so the name is raised too and case does not count.
// With nameDoes 0 the result is turned round: a name that matches fails.
bool ASearchCommand::PassesName(const std::string& name) const {
    if (fRequest.name == 0) return true;
    const bool matches = ASearchRequest::TextMatches(ASearchRequest::UpperCased(name), fRequest.namePattern,
                                                     fRequest.nameMatch);
    return matches == (fRequest.nameDoes != 0);
}



// With isNumber 0 a number passes when it does not match: if 15 matches the range 10 to 20 it is
// rejected, and a non-matching 25 passes.
bool ASearchCommand::PassesNumber(std::int32_t number) const {
    if (fRequest.number == 0) return true;
    const bool matches =
        ASearchRequest::NumberMatches(number, fRequest.numRangeType, fRequest.numberFrom, fRequest.numberTo);
    return matches == (fRequest.isNumber != 0);
}

bool ASearchCommand::PassesNumber2(std::int32_t number) const {
    if (fRequest.number2 == 0) return true;
    const bool matches =
        ASearchRequest::NumberMatches(number, fRequest.numRangeType2, fRequest.number2From, fRequest.number2To);
    return matches == (fRequest.isNumber2 != 0);
}

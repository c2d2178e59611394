#include "dialogs/ASearchCommand.h"

#include "dialogs/ASearchDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterRequest.h"
#include "document/layers/LayerCommands.h"
#include "expression/AEvaluateContext.h"
#include "framework/Alerts.h"
#include "framework/base/XProgress.h"
#include "kit/core/err.h"

#include <cassert>

namespace {

constexpr int kOK = 1;
constexpr std::int16_t kRemoveFromSelection = 2;

}  // namespace

ASearchCommand::ASearchCommand(std::int32_t, ALayer* layer, XSelectionHandler* owner, std::int32_t layerKind)
    : ASelectionCommand(layer, owner), fLayer(layer), fLayerKind(layerKind) {
    assert(fLayer != nullptr);
    if (const ASearchRequest* last = fLayer->GetLayerInfoConst().GetSearchRequest()) fRequest = *last;
}

ASearchCommand::~ASearchCommand() = default;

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
        if (fRequest.selectionMode != kRemoveFromSelection) {
            RestartFindNext();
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
        [&] { found = 0; });
    if (progress != nullptr) progress->Close(0);
    fLayer->InvalidateAll();
    return ran && found > 0 ? 1 : 0;
}

bool ASearchCommand::BreakRequested(XProgress* progress) {
    return progress != nullptr && progress->AbortRequested();
}

void ASearchCommand::PrepareCriteria() {
    const ALayerInfo& info = fLayer->GetLayerInfoConst();
    for (std::size_t i = 0; i < 3; ++i) {
        AParameterRequest& criterion = fRequest.Criterion(i);
        fExpressions[i] = nullptr;
        if (criterion.enabled == 0) continue;
        if (ADataHandler* handler = info.GetParameterHandlerByName(fRequest.paramKinds, criterion.paramName)) {
            criterion.dataHandler = handler;
        }
        criterion.Prepare();
        fExpressions[i] = info.GetParameterExpressionByName(fRequest.paramKinds, criterion.paramName);
    }
}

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

bool ASearchCommand::PassesName(const std::string& name) const {
    if (fRequest.name == 0) return true;
    const bool matches = ASearchRequest::TextMatches(ASearchRequest::UpperCased(name), fRequest.namePattern,
                                                     fRequest.nameMatch);
    return matches == (fRequest.nameDoes != 0);
}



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

// What a LOOP does while the template runs: each kind's start, its passes
// and the object each pass points the evaluation context at.
#include "document/functions/ALayerParamHandler.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XGraphicGridAccess.h"
#include "document/layers/XObjectContext.h"
#include "export/AExportTemplate.h"
#include "export/ALoopExportItem.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"

#include <bit>
#include <cassert>
#include <cstdint>

namespace {

// The error of a loop over objects the exported layer does not have.
constexpr std::int32_t kLoopErrorCode = 2006;
constexpr std::int32_t kLoopErrorMessage = 2022;

// The parameter kind bits that a PARAMETERS kind adds to the enclosing
// structure's objects.
std::int32_t ParameterKindBits(LoopKind kind) {
    switch (kind) {
        case kLoopElementParameters: return 48;
        case kLoopNodeParameters: return 80;
        case kLoopBlockParameters: return 144;
        default: return 16;
    }
}

bool IsParameterLoop(LoopKind kind) {
    return kind == kLoopParameters || kind == kLoopElementParameters || kind == kLoopNodeParameters ||
           kind == kLoopBlockParameters;
}

// The object kind a loop over objects walks.
std::int32_t ObjectKindOf(LoopKind kind) {
    switch (kind) {
        case kLoopElements: return ALayer::kPlugInElements;
        case kLoopNodes: return ALayer::kPlugInNodes;
        default: return ALayer::kPlugInCells;
    }
}

// The objects of the exported layer, of a kind that holds the object kind.
XObjectContext* ObjectsOf(ALayer* layer, std::int32_t objectKind) {
    XObjectContext* objects = ObjectContextOf(layer);
    return objects != nullptr && (objects->ContextObjectKinds() & objectKind) != 0 ? objects : nullptr;
}

// The same, or the loop's error naming the word and the kind of layer the
// template should be exported from.
XObjectContext& ExportedObjects(AExportTemplate& exportTemplate, std::int32_t objectKind, const char* word) {
    XObjectContext* objects = ObjectsOf(exportTemplate.RootObject(), objectKind);
    if (objects == nullptr) {
        AErrorState::Raise(AErrorState::kCritical, kLoopErrorCode, kLoopErrorMessage, word,
                           objectKind == ALayer::kPlugInCells ? "Mesh" : "Grid");
    }
    return *objects;
}

// The columns and rows of the exported grid; 0 and 0 for another layer.
void GridTable(AExportTemplate& exportTemplate, std::int32_t& columns, std::int32_t& rows) {
    columns = 0;
    rows = 0;
    if (XObjectContext* blocks = ObjectsOf(exportTemplate.RootObject(), ALayer::kPlugInCells)) {
        blocks->ContextObjectTable(ALayer::kPlugInCells, columns, rows);
    }
}

std::int32_t GridRows(AExportTemplate& exportTemplate) {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    GridTable(exportTemplate, columns, rows);
    return rows;
}

std::int32_t GridColumns(AExportTemplate& exportTemplate) {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    GridTable(exportTemplate, columns, rows);
    return columns;
}

// The parameter of the layer that the loop's mask chooses at the index;
// null past the last (and for no layer).
AParameterInfo* ParameterAt(ALayer* layer, std::int32_t mask, std::int32_t index) {
    return layer != nullptr ? layer->GetLayerInfo().GetParameter(mask | AParameterInfo::kLayerKind, index) : nullptr;
}

}  // namespace

ALoopExportItem::ALoopExportItem() = default;

ALoopExportItem::~ALoopExportItem() = default;

void ALoopExportItem::Execute(AExportTemplate& exportTemplate) {
    // A loop over parameters changes no object: what its passes evaluate is
    // settled by the loop around it.
    if (!IsParameterLoop(fKind)) exportTemplate.NoteLoopStart();
    switch (fKind) {
        case kLoopElements:
        case kLoopNodes: {
            const bool elements = fKind == kLoopElements;
            fObjects = &ExportedObjects(exportTemplate, ObjectKindOf(fKind), elements ? "Elements" : "Nodes");
            exportTemplate.SetCurrentObject(exportTemplate.RootObject());
            exportTemplate.BeginScope(elements ? "$ELEMENT$" : "$NODE$", this);
            fCounter = -1;
            fPlaced = {};
            fObjectCount = fObjects->CountContextObjects(ObjectKindOf(fKind));
            break;
        }
        case kLoopRows:
        case kLoopColumns: {
            const bool rows = fKind == kLoopRows;
            ExportedObjects(exportTemplate, ALayer::kPlugInCells, rows ? "Rows" : "Columns");
            exportTemplate.SetCurrentObject(exportTemplate.RootObject());
            exportTemplate.BeginScope(rows ? "$ROW$" : "$COLUMN$", nullptr);
            fCounter = -1;
            break;
        }
        case kLoopBlocks: {
            ExportedObjects(exportTemplate, ALayer::kPlugInCells, "Cells");
            exportTemplate.SetCurrentObject(exportTemplate.RootObject());
            exportTemplate.BeginScope("$CELL$", this);
            fCounter = 0;
            break;
        }
        case kLoopLayers:
            exportTemplate.BeginScopeWithTags("$LAYER$", this);
            fCounter = -1;
            break;
        case kLoopParameters:
        case kLoopElementParameters:
        case kLoopNodeParameters:
        case kLoopBlockParameters: {
            // The mask is the enclosing structure's, taken before this loop
            // opens its own scope.
            const std::int32_t enclosing = exportTemplate.EnclosingObjectKindMask();
            fMask = enclosing | ParameterKindBits(fKind);
            if (PassesOverNoParameter(exportTemplate)) return;
            exportTemplate.BeginScopeWithTags("$PARAMETER$", this);
            fCounter = -1;
            break;
        }
        case kLoopObjects: StartObjects(exportTemplate); break;
        case kLoopVariable: StartVariable(exportTemplate); break;
    }
    exportTemplate.JumpTo(fEndIndex);
}

[[gnu::always_inline]] inline bool ALoopExportItem::PassesOverNoParameter(AExportTemplate& exportTemplate) {
    fFirstParameter = nullptr;
    // The END LOOP that would close the scope, linked to this loop.
    const std::int32_t index = exportTemplate.CurrentItemIndex();
    if (fEndIndex <= index || fEndIndex >= exportTemplate.CountItems()) return false;
    AExportItem* end = exportTemplate.ItemAt(fEndIndex);
    if (end->ItemKind() != kEndLoopExportItem || static_cast<AEndLoopExportItem*>(end)->LoopIndex() != index)
        return false;
    // The first condition, as the END LOOP would test it inside the scope
    // (whose current object is the one outside it); the parameter found is
    // the first pass's.
    fFirstParameter = ParameterAt(exportTemplate.CurrentObject(), fMask, 0);
    if (fFirstParameter != nullptr) return false;
    // No pass: what the scope's opening and closing leave, without them,
    // and the END LOOP's step.
    fCounter = 0;
    exportTemplate.PassOverScope();
    exportTemplate.JumpTo(fEndIndex + 1);
    exportTemplate.StepProgress();
    return true;
}

void ALoopExportItem::StartObjects(AExportTemplate& exportTemplate) {
    const std::int32_t enclosing = exportTemplate.EnclosingObjectKindMask();
    AEvaluateContext& context = exportTemplate.EvaluationContext();

    fTarget = nullptr;
    if (!fLayerText.GetText().empty()) {
        GeneralValue value;
        exportTemplate.EvaluateItemExpression(fLayerText, value, ALayerParamHandler::Instance());
        if ((value.TypeCode() & ~0xf) == valuetype::kLayerParam) fTarget = ALayerParamHandler::LayerOf(value);
    }
    fContours.clear();
    fMask = enclosing | 0x90;

    // The outline that chooses the contours: the current block, the current
    // element, or none (every contour).
    fOutline.reset();
    const std::int32_t outlineKind = (enclosing & AParameterInfo::kBlockKind) != 0     ? ALayer::kPlugInCells
                                     : (enclosing & AParameterInfo::kElementKind) != 0 ? ALayer::kPlugInElements
                                                                                        : 0;
    if (XObjectContext* enclosingObjects = outlineKind != 0 ? ObjectsOf(exportTemplate.RootObject(), outlineKind)
                                                            : nullptr) {
        auto outline = std::make_unique<APolygon>();
        if (enclosingObjects->ContextObjectOutline(context, outlineKind, *outline)) fOutline = std::move(outline);
    }

    exportTemplate.BeginScope("$OBJECT$", this);
    fCounter = -1;
    // A layer without contours (no information layer) gives none: the first
    // condition fails and the body is skipped.
    XObjectContext* contours = fTarget != nullptr && fTarget->GetLayerInfo().HasContourValues() != 0
                                   ? ObjectsOf(fTarget, ALayer::kPlugInContours)
                                   : nullptr;
    const std::int32_t count = contours != nullptr ? contours->CountContextObjects(ALayer::kPlugInContours) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const APolygon* shape = contours->ContextObjectShape(ALayer::kPlugInContours, i);
        if (shape == nullptr) continue;
        if (fOutline == nullptr || fOutline->RelationTo(*shape) != 0) fContours.push_back(i);
    }
    if (fTarget != nullptr) exportTemplate.SetCurrentObject(fTarget);
    context.fClipPolygon = fOutline.get();
}

void ALoopExportItem::EvaluateBound(AExportTemplate& exportTemplate, AItemExpression& expression, double& value) {
    const std::string expanded = exportTemplate.ExpandMacros(expression.GetText());
    if (expanded.empty()) return;
    GeneralValue result;
    exportTemplate.EvaluateExpanded(expression, expanded, result, expr::RealHandler());
    value = expr::PlainReal(result, nullptr);
}

void ALoopExportItem::StartVariable(AExportTemplate& exportTemplate) {
    const std::int32_t enclosing = exportTemplate.EnclosingObjectKindMask();
    exportTemplate.BeginScope("$LOOP$", this);
    fCounter = -1;
    fMask = enclosing | 16;
    fVariable = exportTemplate.FindVariable(fVariableName);
    if (fVariable == nullptr) {
        fVariableHandler = nullptr;
        fFromValue = 0.0;
        fToValue = 0.0;
        fStepValue = 1.0;
        fDirection = 1.0;
        exportTemplate.AppendError("Line " + std::to_string(exportTemplate.CurrentItemIndex() + 1) +
                                   ":\nUnknown variable referenced at loop: \"" + fVariableName + "\".\n");
        return;
    }
    fVariableHandler = expr::HandlerFor(exportTemplate.VariableType(fVariableName));
    EvaluateBound(exportTemplate, fFrom, fFromValue);
    EvaluateBound(exportTemplate, fTo, fToValue);
    EvaluateBound(exportTemplate, fStep, fStepValue);
    fDirection = fStepValue >= 0.0 ? 1.0 : -1.0;
    if ((fToValue - fFromValue) * fDirection < 0.0) fToValue = fFromValue;
    fToValue += 0.1 * fStepValue;
}

void ALoopExportItem::AdvanceBlock(AExportTemplate& exportTemplate) {
    std::int32_t column = blockkeys::HighHalf(fCounter);
    std::int32_t row = blockkeys::LowHalf(fCounter);
    if (column == 0) {
        column = 1;
        row = 1;
    } else if (++column > GridColumns(exportTemplate)) {
        column = 1;
        ++row;
    }
    fCounter = blockkeys::Pack(column, row);
}

[[gnu::always_inline]] inline bool ALoopExportItem::ObjectPass(AExportTemplate& exportTemplate) {
    const std::int32_t kind = ObjectKindOf(fKind);
    if (fObjects == nullptr || fCounter >= fObjectCount) return false;
    exportTemplate.SetMacroObjectNumber(*fObjects, kind, fCounter);
    return true;
}

[[gnu::always_inline]] inline bool ALoopExportItem::ParameterPass(AExportTemplate& exportTemplate) {
    // Nothing runs between the loop's start and its first condition.
    AParameterInfo* parameter = fCounter == 0 && fFirstParameter != nullptr
                                    ? fFirstParameter
                                    : ParameterAt(exportTemplate.CurrentObject(), fMask, fCounter);
    fFirstParameter = nullptr;
    if (parameter == nullptr) return false;
    exportTemplate.SetScopeParameter(parameter->GetName(), &parameter->TagNames(), &parameter->TagValues());
    return true;
}

bool ALoopExportItem::Condition(AExportTemplate& exportTemplate) {
    switch (fKind) {
        case kLoopElements:
        case kLoopNodes: return ObjectPass(exportTemplate);
        case kLoopRows:
        case kLoopColumns: {
            const std::int32_t count =
                fKind == kLoopRows ? GridRows(exportTemplate) : GridColumns(exportTemplate);
            if (fCounter >= count) return false;
            exportTemplate.SetMacroValue(std::to_string(fCounter));
            return true;
        }
        case kLoopBlocks: {
            const std::int32_t column = blockkeys::HighHalf(fCounter);
            const std::int32_t row = blockkeys::LowHalf(fCounter);
            if (row > GridRows(exportTemplate)) return false;
            exportTemplate.SetMacroValue(std::to_string(column + GridColumns(exportTemplate) * (row - 1)));
            return true;
        }
        case kLoopLayers: {
            ALayerManager* manager = exportTemplate.CurrentObject() != nullptr
                                         ? exportTemplate.CurrentObject()->GetLayerManager()
                                         : nullptr;
            if (manager == nullptr || fCounter >= manager->CountLayers()) return false;
            ALayer* layer = manager->GetLayer(fCounter);
            exportTemplate.SetCurrentObject(layer);
            const ALayerInfo& info = layer->GetLayerInfo();
            exportTemplate.SetScopeValues(layer->GetName(), &info.TagNames(), &info.TagValues(), nullptr, nullptr);
            return true;
        }
        case kLoopParameters:
        case kLoopElementParameters:
        case kLoopNodeParameters:
        case kLoopBlockParameters: return ParameterPass(exportTemplate);
        case kLoopObjects: {
            if (fCounter >= static_cast<std::int32_t>(fContours.size())) {
                DropOutline(exportTemplate);
                return false;
            }
            exportTemplate.SetMacroValue(std::to_string(fCounter));
            return true;
        }
        case kLoopVariable: {
            if (fVariable == nullptr) return false;
            // The body may have defined the variable again: its record is
            // looked up for every pass.
            fVariable = exportTemplate.FindVariable(fVariableName);
            if (fVariable == nullptr) return false;
            const double value = fCounter * fStepValue + fFromValue;
            if (fStepValue == 0.0) {
                // A step of 0 would give the first value for ever: one pass.
                if (fCounter > 0) return false;
            } else if (!(fToValue * fDirection > value * fDirection)) {
                return false;
            }
            exportTemplate.SetMacroValue(std::to_string(fCounter));
            GeneralValue converted;
            fVariableHandler->FromReal(value, converted, &exportTemplate.EvaluationContext());
            *fVariable = converted;
            return true;
        }
    }
    return false;
}

void ALoopExportItem::DropOutline(AExportTemplate& exportTemplate) {
    AEvaluateContext& context = exportTemplate.EvaluationContext();
    if (context.fClipPolygon == fOutline.get()) context.fClipPolygon = nullptr;
    fOutline.reset();
}

[[gnu::always_inline]] inline bool ALoopExportItem::StillPlaced(const AEvaluateContext& context) const {
    // The position is compared bit for bit: a zero of the other sign is
    // another position to a function that tells them apart.
    return fPlaced.counter == fCounter && fPlaced.overrides == context.fOverrides && fPlaced.key0 == context.fKey0 &&
           fPlaced.key1 == context.fKey1 && fPlaced.x == std::bit_cast<std::uint64_t>(context.fX) &&
           fPlaced.y == std::bit_cast<std::uint64_t>(context.fY);
}

[[gnu::always_inline]] inline void ALoopExportItem::NotePlaced(const AEvaluateContext& context) {
    fPlaced = {fCounter,
               context.fOverrides,
               context.fKey0,
               context.fKey1,
               std::bit_cast<std::uint64_t>(context.fX),
               std::bit_cast<std::uint64_t>(context.fY)};
}

[[gnu::always_inline]] inline void ALoopExportItem::PlaceOnPass(AEvaluateContext& context) {
    if (fCounter < 0 || fObjects == nullptr || StillPlaced(context)) return;
    if (fObjects->PlaceContextOn(context, ObjectKindOf(fKind), fCounter)) {
        NotePlaced(context);
    } else {
        fPlaced = {};
    }
}

void ALoopExportItem::PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) {
    switch (fKind) {
        case kLoopElements:
        case kLoopNodes: PlaceOnPass(context); return;
        case kLoopBlocks: {
            // The counter holds the user's column and row: the block's place
            // among the blocks, row by row.
            const std::int32_t columns = GridColumns(exportTemplate);
            const std::int32_t index =
                (blockkeys::LowHalf(fCounter) - 1) * columns + blockkeys::HighHalf(fCounter) - 1;
            if (XObjectContext* blocks = ObjectsOf(exportTemplate.RootObject(), ALayer::kPlugInCells))
                blocks->PlaceContextOn(context, ALayer::kPlugInCells, index);
            return;
        }
        case kLoopObjects: {
            if (fTarget == nullptr || fCounter < 0 || fCounter >= static_cast<std::int32_t>(fContours.size())) return;
            fTarget->SetEvaluateContext(&context, 1, 0);
            if (XObjectContext* contours = ObjectsOf(fTarget, ALayer::kPlugInContours)) {
                contours->PlaceContextOn(context, ALayer::kPlugInContours,
                                         fContours[static_cast<std::size_t>(fCounter)]);
            }
            context.fClipPolygon = fOutline.get();
            return;
        }
        default: return;
    }
}

void AEndLoopExportItem::Execute(AExportTemplate& exportTemplate) {
    ALoopExportItem* loop = nullptr;
    if (fLoopIndex >= 0 && exportTemplate.CurrentStructureIndex() == fLoopIndex) {
        // The loop this END LOOP was linked to (a LOOP is never replaced).
        loop = static_cast<ALoopExportItem*>(exportTemplate.ItemAt(fLoopIndex));
        assert(dynamic_cast<ALoopExportItem*>(exportTemplate.ItemAt(fLoopIndex)) == loop);
    } else {
        AExportItem* structure = exportTemplate.CurrentStructure();
        if (structure == nullptr || structure->ItemKind() != kLoopExportItem) return;
        loop = static_cast<ALoopExportItem*>(structure);
        assert(dynamic_cast<ALoopExportItem*>(structure) == loop);
    }
    const LoopKind kind = loop->Kind();
    bool holds = false;
    switch (kind) {
        case kLoopElements:
        case kLoopNodes:
            ++loop->fCounter;
            holds = loop->ObjectPass(exportTemplate);
            break;
        case kLoopParameters:
        case kLoopElementParameters:
        case kLoopNodeParameters:
        case kLoopBlockParameters:
            ++loop->fCounter;
            holds = loop->ParameterPass(exportTemplate);
            break;
        default:
            loop->Advance(exportTemplate);
            holds = loop->Condition(exportTemplate);
            break;
    }
    if (holds) {
        exportTemplate.JumpTo(fLoopIndex + 1);
        // RefreshContext, where the loop is the innermost context structure
        // without the call through the item: a loop over parameters points
        // the context at nothing of its own, one over nodes or elements at
        // the pass's object.
        if (exportTemplate.InnermostContextStructure() != loop) {
            exportTemplate.RefreshContext();
        } else if (kind == kLoopElements || kind == kLoopNodes) {
            loop->PlaceOnPass(exportTemplate.EvaluationContext());
        } else if (!IsParameterLoop(kind)) {
            loop->PrepareEvaluation(exportTemplate, exportTemplate.EvaluationContext());
        }
        return;
    }
    if (kind == kLoopLayers || IsParameterLoop(kind)) {
        exportTemplate.EndScopeWithTags();
    } else {
        exportTemplate.EndScope();
    }
    exportTemplate.RefreshContext();
}

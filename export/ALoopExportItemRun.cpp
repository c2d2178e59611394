// What a LOOP does while the template runs: each kind's start, its passes
// and the object each pass points the evaluation context at.
#include "document/functions/ALayerParamHandler.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "export/AExportTemplate.h"
#include "export/BlockEvaluation.h"
#include "export/ALoopExportItem.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "geometry/AContour.h"
#include "geometry/AElement.h"
#include "geometry/APolygon.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "meshlayers/AElemOverrideValues.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"
#include "meshlayers/ANodeOverrideValues.h"

#include <cassert>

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

AMeshLayer& ExportedMesh(AExportTemplate& exportTemplate, const char* word) {
    auto* layer = dynamic_cast<AMeshLayer*>(exportTemplate.RootObject());
    if (layer == nullptr) AErrorState::Raise(AErrorState::kCritical, kLoopErrorCode, kLoopErrorMessage, word, "Grid");
    return *layer;
}

AGridLayer& ExportedGrid(AExportTemplate& exportTemplate, const char* word) {
    auto* layer = dynamic_cast<AGridLayer*>(exportTemplate.RootObject());
    if (layer == nullptr) AErrorState::Raise(AErrorState::kCritical, kLoopErrorCode, kLoopErrorMessage, word, "Mesh");
    return *layer;
}

std::int32_t GridRows(AExportTemplate& exportTemplate) {
    auto* layer = dynamic_cast<AGridLayer*>(exportTemplate.RootObject());
    return layer != nullptr && layer->GetGraphicGrid() != nullptr ? layer->GetGraphicGrid()->NumRows() : 0;
}

std::int32_t GridColumns(AExportTemplate& exportTemplate) {
    auto* layer = dynamic_cast<AGridLayer*>(exportTemplate.RootObject());
    return layer != nullptr && layer->GetGraphicGrid() != nullptr ? layer->GetGraphicGrid()->NumColumns() : 0;
}

// The parameter of the layer that the loop's mask chooses at the index.
AParameterInfo* ParameterAt(ALayer* layer, std::int32_t mask, std::int32_t index) {
    return layer != nullptr ? layer->GetLayerInfo().GetParameter(mask | AParameterInfo::kLayerKind, index) : nullptr;
}

}  // namespace

ALoopExportItem::ALoopExportItem() = default;

ALoopExportItem::~ALoopExportItem() = default;

void ALoopExportItem::Execute(AExportTemplate& exportTemplate) {
    switch (fKind) {
        case kLoopElements:
        case kLoopNodes: {
            const bool elements = fKind == kLoopElements;
            AMeshLayer& mesh = ExportedMesh(exportTemplate, elements ? "Elements" : "Nodes");
            exportTemplate.SetCurrentObject(&mesh);
            exportTemplate.BeginScope(elements ? "$ELEMENT$" : "$NODE$", this);
            fCounter = -1;
            break;
        }
        case kLoopRows:
        case kLoopColumns: {
            const bool rows = fKind == kLoopRows;
            AGridLayer& grid = ExportedGrid(exportTemplate, rows ? "Rows" : "Columns");
            exportTemplate.SetCurrentObject(&grid);
            exportTemplate.BeginScope(rows ? "$ROW$" : "$COLUMN$", nullptr);
            fCounter = -1;
            break;
        }
        case kLoopBlocks: {
            AGridLayer& grid = ExportedGrid(exportTemplate, "Cells");
            exportTemplate.SetCurrentObject(&grid);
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
            exportTemplate.BeginScopeWithTags("$PARAMETER$", this);
            fCounter = -1;
            fMask = enclosing | ParameterKindBits(fKind);
            break;
        }
        case kLoopObjects: StartObjects(exportTemplate); break;
        case kLoopVariable: StartVariable(exportTemplate); break;
    }
    exportTemplate.JumpTo(fEndIndex);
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
    if ((enclosing & AParameterInfo::kBlockKind) != 0) {
        auto* grid = dynamic_cast<AGridLayer*>(exportTemplate.RootObject());
        if (grid != nullptr && grid->GetGraphicGrid() != nullptr) {
            fOutline = std::make_unique<APolygon>();
            const ABlockIdentifier block = ABlockIdentifier::FromWord(context.ObjectIndex());
            grid->GetGraphicGrid()->BuildBlockPolygon(ABlockKey(block), *fOutline);
        }
    } else if ((enclosing & AParameterInfo::kElementKind) != 0) {
        auto* handle = reinterpret_cast<AGraphicElement*>(static_cast<std::intptr_t>(context.fKey1));
        if (dynamic_cast<AMeshLayer*>(exportTemplate.RootObject()) != nullptr && handle != nullptr) {
            const AElement* element = handle->GetElement();
            fOutline = std::make_unique<APolygon>();
            for (std::int16_t i = 0; i < element->NodeCount(); ++i) fOutline->AppendVertex(element->CornerPosition(i));
            if (element->NodeCount() > 0) fOutline->AppendVertex(element->CornerPosition(0));
        }
    }

    auto* contours = dynamic_cast<AContourLayer*>(fTarget);
    exportTemplate.BeginScope("$OBJECT$", this);
    fCounter = -1;
    if (contours != nullptr && fTarget->GetLayerInfo().HasContourValues() != 0) {
        AGraphicContourFamily* family = contours->GetContourFamily();
        for (int i = 0; family != nullptr && i < family->ContourCount(); ++i) {
            AContour* contour = family->GetContour(i);
            if (contour == nullptr) continue;
            if (fOutline == nullptr || fOutline->RelationTo(contour->GetPolygon()) != 0) fContours.push_back(contour);
        }
    }
    // A layer that is no information layer gives no contours: the first
    // condition fails and the body is skipped.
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

void ALoopExportItem::Advance(AExportTemplate& exportTemplate) {
    if (fKind != kLoopBlocks) {
        ++fCounter;
        return;
    }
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

bool ALoopExportItem::Condition(AExportTemplate& exportTemplate) {
    switch (fKind) {
        case kLoopElements:
        case kLoopNodes: {
            auto* mesh = dynamic_cast<AMeshLayer*>(exportTemplate.RootObject());
            if (mesh == nullptr) return false;
            AGraphicMesh& graphic = mesh->GetGraphicMesh();
            if (fKind == kLoopElements) {
                if (fCounter >= graphic.ElementCount()) return false;
                exportTemplate.SetMacroValue(std::to_string(graphic.GetElement(fCounter)->GetNumber()));
            } else {
                if (fCounter >= graphic.NodeCount()) return false;
                exportTemplate.SetMacroValue(std::to_string(graphic.GetNode(fCounter)->GetNumber()));
            }
            return true;
        }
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
        case kLoopBlockParameters: {
            ALayer* layer = exportTemplate.CurrentObject();
            if (layer == nullptr || fCounter >= layer->GetLayerInfo().CountParameters(fMask | 16)) return false;
            AParameterInfo* parameter = ParameterAt(layer, fMask, fCounter);
            if (parameter == nullptr) return false;
            exportTemplate.SetScopeValues(parameter->GetName(), nullptr, nullptr, &parameter->TagNames(),
                                          &parameter->TagValues());
            return true;
        }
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

void ALoopExportItem::PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) {
    switch (fKind) {
        case kLoopElements:
        case kLoopNodes: {
            auto* mesh = dynamic_cast<AMeshLayer*>(exportTemplate.RootObject());
            if (mesh == nullptr || fCounter < 0) return;
            AGraphicMesh& graphic = mesh->GetGraphicMesh();
            context.fKey0 = 0;
            if (fKind == kLoopElements) {
                if (fCounter >= graphic.ElementCount()) return;
                AGraphicElement* handle = graphic.GetElementHandle(fCounter);
                context.fOverrides = &graphic.GetElementOverrides();
                context.fKey1 = AElemOverrideValues::KeyOf(handle);
                ARealPoint interior;
                handle->GetElement()->InteriorPoint(interior);
                context.fX = interior.x;
                context.fY = interior.y;
            } else {
                if (fCounter >= graphic.NodeCount()) return;
                AGraphicNode* node = graphic.GetGraphicNode(fCounter);
                context.fOverrides = &graphic.GetNodeOverrides();
                context.fKey1 = ANodeOverrideValues::KeyOf(node);
                context.fX = node->Position().x;
                context.fY = node->Position().y;
            }
            return;
        }
        case kLoopBlocks: {
            if (auto* layer = dynamic_cast<AGridLayer*>(exportTemplate.RootObject()))
                PointContextAtBlock(*layer, blockkeys::HighHalf(fCounter), blockkeys::LowHalf(fCounter), context);
            return;
        }
        case kLoopObjects: {
            if (fTarget == nullptr || fCounter < 0 || fCounter >= static_cast<std::int32_t>(fContours.size())) return;
            fTarget->SetEvaluateContext(&context, 1, 0);
            AContour* contour = fContours[static_cast<std::size_t>(fCounter)];
            context.fKey0 = 0;
            context.fKey1 = reinterpret_cast<std::intptr_t>(contour);
            const APolygon& polygon = contour->GetPolygon();
            if (polygon.VertexCount() > 0) {
                context.fX = polygon.GetVertex(0).x;
                context.fY = polygon.GetVertex(0).y;
            }
            context.fClipPolygon = fOutline.get();
            return;
        }
        default: return;
    }
}

void AEndLoopExportItem::Execute(AExportTemplate& exportTemplate) {
    auto* loop = dynamic_cast<ALoopExportItem*>(exportTemplate.CurrentStructure());
    if (loop == nullptr) return;
    loop->Advance(exportTemplate);
    if (loop->Condition(exportTemplate)) {
        exportTemplate.JumpTo(fLoopIndex + 1);
        exportTemplate.RefreshContext();
        return;
    }
    const LoopKind kind = loop->Kind();
    if (kind == kLoopLayers || IsParameterLoop(kind)) {
        exportTemplate.EndScopeWithTags();
    } else {
        exportTemplate.EndScope();
    }
    exportTemplate.RefreshContext();
}

/*
 * Redirects a block's output to a named file and brings the template back to its earlier state
 * when the block ends. The start item opens the layer scope if no structure encloses it, then
 * defines three base-name macros and opens the output. The end item undoes this in reverse.
 */
#include "export/AFileExportItem.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "export/AExportTemplate.h"
#include "export/ExportText.h"

void AFileExportItem::Execute(AExportTemplate& exportTemplate) {
    fOutermost = exportTemplate.IsInsideStructure() ? 0 : 1;
    if (fOutermost != 0) {
        exportTemplate.BeginScopeWithTags("$LAYER$", this);
        if (ALayer* layer = exportTemplate.CurrentObject()) {
            const ALayerInfo& info = layer->GetLayerInfo();
            exportTemplate.SetScopeValues(layer->GetName(), &info.TagNames(), &info.TagValues(), nullptr, nullptr);
        }
    }
    const std::string baseName = exportTemplate.ExportFileName();
    // The split is at the first point: "a.b.txt" gives "a" and ".b.txt", and a name without a
    // point is kept whole with an empty extension.
    const std::size_t point = baseName.find('.');
    exportTemplate.DefineMacro("$BASENAME$", baseName);
    exportTemplate.DefineMacro("$BASENAMENOEXT$", baseName.substr(0, point));
    exportTemplate.DefineMacro("$BASENAMEEXT$", point == std::string::npos ? std::string() : baseName.substr(point));
    exportTemplate.OpenOutput(fFileName);
}

void AFileExportItem::PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) {
    if (ALayer* layer = exportTemplate.CurrentObject()) layer->SetEvaluateContext(&context, 1, 0);
    context.fKey0 = 0;
    context.fKey1 = -1;
    context.fX = 0.0;
    context.fY = 0.0;
}

std::string AFileExportItem::GetFileName(const std::string* baseName) const {
    if (baseName == nullptr) return fFileName;
    static const std::string kMacro = "$BASENAME$";
    std::string name = fFileName;
    std::string upper = exporttext::UpperCased(name);
    std::size_t at = 0;
    while ((at = upper.find(kMacro, at)) != std::string::npos) {
        name.replace(at, kMacro.size(), *baseName);
        // Both strings get the same replacement so that offsets found in one stay right for the
        // other.
        upper.replace(at, kMacro.size(), *baseName);
        at += baseName->size();
    }
    return name;
}

void AEndFileExportItem::Execute(AExportTemplate& exportTemplate) {
    // Asked before the output closes, while the FILE is still the innermost structure.
    auto* file = dynamic_cast<AFileExportItem*>(exportTemplate.CurrentStructure());
    const bool outermost = file != nullptr && file->IsOutermost();
    exportTemplate.CloseOutput();
    // One pop for each base-name macro, before the scope beneath them ends.
    for (int i = 0; i < 3; ++i) exportTemplate.PopMacro();
    if (outermost) exportTemplate.EndScopeWithTags();
}

void AEndLineExportItem::Execute(AExportTemplate& exportTemplate) { exportTemplate.EndLine(); }

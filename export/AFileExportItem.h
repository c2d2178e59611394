// FILE: sends what its block writes to a file named by its argument (macros
// expanded, beside the export file).  The outermost FILE also opens the
// scope of the exported layer: "$LAYER$" and the layer's tags.
#pragma once

#include "export/AExportItem.h"

#include <cstdint>
#include <string>

class AFileExportItem : public AStructuredExportItem {
public:
    std::int32_t ItemKind() const override { return kFileExportItem; }
    void ParseArgument(const std::string& argument) override { fFileName = argument; }
    void Execute(AExportTemplate& exportTemplate) override;
    void PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) override;

    void SetFileName(std::string name) { fFileName = std::move(name); }
    // The name as written; with a replacement, "$BaseName$" in any letter
    // case becomes it (for the editor).
    std::string GetFileName(const std::string* baseName = nullptr) const;
    bool IsOutermost() const { return fOutermost != 0; }

    std::string OutlineText() const override { return "Redirect output to: " + fFileName; }
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;
    void SetEditorButtons(AExportDialog& dialog, std::int32_t row) override;

private:
    std::string fFileName;
    std::int32_t fOutermost = 0;
};

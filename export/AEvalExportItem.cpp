#include "export/AEvalExportItem.h"

#include "export/AExportTemplate.h"
#include "export/ExportText.h"
#include "framework/base/GeneralValue.h"

void AEvalExportItem::ParseArgument(const std::string& argument) {
    fExpression.SetText(exporttext::WithLineFeeds(argument));
}

void AEvalExportItem::Execute(AExportTemplate& exportTemplate) {
    GeneralValue value;
    exportTemplate.EvaluateItemExpression(fExpression, value);
}

#include "export/AEvalExportItem.h"

#include "export/AExportTemplate.h"
#include "export/ExportText.h"
#include "expression/ExpressionValues.h"
#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/GeneralValue.h"

namespace {

// The value as the handler of its type writes it without a format.
std::string PlainText(const GeneralValue& value, AExportTemplate& exportTemplate) {
    GeneralValue text;
    expr::HandlerFor(value.TypeCode())->Format(value, text, &exportTemplate.EvaluationContext(), nullptr);
    return expr::TextOf(text);
}

}  // namespace

void AEvalExportItem::ParseArgument(const std::string& argument) {
    fExpression.SetText(exporttext::WithLineFeeds(argument));
}

void AEvalExportItem::Execute(AExportTemplate& exportTemplate) {
    GeneralValue value;
    exportTemplate.EvaluateItemExpression(fExpression, value);
}

void AAlertExportItem::Execute(AExportTemplate& exportTemplate) {
    GeneralValue value;
    exportTemplate.EvaluateItemExpression(Expression(), value, expr::StringHandler());
    InfoAlert(PlainText(value, exportTemplate));
}

void AExecExportItem::Execute(AExportTemplate& exportTemplate) {
    GeneralValue value;
    exportTemplate.EvaluateItemExpression(Expression(), value);
    // A program that cannot start is named in the alert of
    // RunExternalProgram; the run goes on.
    if (exportTemplate.RunsPrograms()) RunExternalProgram(PlainText(value, exportTemplate));
}

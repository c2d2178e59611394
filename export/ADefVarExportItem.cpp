/*
 * Parses the arguments of DEFINE and SET and carries them out on the variables of the export
 * template. ParseArgument splits the text into a name and a type or expression, and Execute later
 * enters the variable or evaluates the expression for its type. Failures are appended to the
 * template's errors, with the item index counted from 1.
 */
#include "export/ADefVarExportItem.h"

#include "document/layers/Identifiers.h"
#include "export/AExportTemplate.h"
#include "export/ExportText.h"
#include "expression/ExpressionValues.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"

namespace {

constexpr std::int32_t kRealTypeCode = 48;

void MakeValid(std::string& name) {
    if (!name.empty()) MakeValidIdentifier(name);
}

}  // namespace

void ADefVarExportItem::ParseArgument(const std::string& argument) {
    const std::size_t open = argument.find('[');
    const std::size_t close = argument.find(']');
    // Set first, so a missing bracket pair or an unknown type name leaves Real in place. "width
    // [Integer]" gives the name "width" and looks up "Integer"; in "]x[" the brackets are
    // reversed, so the whole text is taken as the name.
    fTypeCode = kRealTypeCode;
    if (open == std::string::npos || close == std::string::npos || close < open) {
        fName = argument;
    } else {
        fName = argument.substr(0, open);
        while (!fName.empty() && fName.back() == ' ') fName.pop_back();
        if (ADataHandler* handler = ADataHandlerManager::FindByName(argument.substr(open + 1, close - open - 1)))
            fTypeCode = handler->GetTypeCode();
    }
    MakeValid(fName);
}

void ASetVarExportItem::ParseArgument(const std::string& argument) {
    const std::size_t assign = argument.find(":=");
    // Without ":=" both name and expression are emptied, so nothing from an earlier parse
    // survives.
    if (assign == std::string::npos) {
        fName.clear();
        fExpression.SetText({});
        return;
    }
    fName = argument.substr(0, assign);
    // Skips the two characters of ":=": "a := 2 * b" leaves " 2 * b", which is then trimmed to "2
    // * b".
    std::string text = argument.substr(assign + 2);
    exporttext::TrimLeadingBlanksAndTabs(text);
    fExpression.SetText(exporttext::WithLineFeeds(std::move(text)));
    MakeValid(fName);
}

void ADefVarExportItem::Execute(AExportTemplate& exportTemplate) {
    if (exportTemplate.DefineVariable(fName, fTypeCode) == 0)
        exportTemplate.AppendError("Line " + std::to_string(exportTemplate.CurrentItemIndex() + 1) +
                                   ":\nVariable already exist: \"" + fName + "\".\n\n");
}

void ASetVarExportItem::Execute(AExportTemplate& exportTemplate) {
    const std::string expanded = exportTemplate.ExpandMacros(fExpression.GetText());
    // The variable must be known before the evaluation, because its type selects the handler for
    // the value.
    if (expanded.empty() || exportTemplate.FindVariable(fName) == nullptr) return;
    GeneralValue value;
    exportTemplate.EvaluateExpanded(fExpression, expanded, value, expr::HandlerFor(exportTemplate.VariableType(fName)));
    if (exportTemplate.SetVariable(fName, value) == 0)
        exportTemplate.AppendError("Line " + std::to_string(exportTemplate.CurrentItemIndex() + 1) +
                                   ":\nVariable does not exist: \"" + fName + "\".\n\n");
}

/*
 * Runs the branching of conditionals by item index: a false condition jumps past the true branch,
 * the end of that branch jumps over the false one, and a negative index means no jump.
 */
#include "export/AIfExportItem.h"

#include "export/AExportTemplate.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/GeneralValue.h"

AIfExportItem::AIfExportItem() : fCondition(expr::IntegerHandler()) {}

void AIfExportItem::SetEndIndex(std::int32_t index) {
    fEndIndex = index;
    // Needs the ELSE index set first: after SetElseIndex(4) the target is 5 and stays.
    if (fFalseTarget == -1) fFalseTarget = index;
}

void AIfExportItem::Execute(AExportTemplate& exportTemplate) {
    GeneralValue value;
    exportTemplate.EvaluateItemExpression(fCondition, value);
    ADataHandler* handler = expr::HandlerFor(value.TypeCode());
    // A special value counts as false without asking the handler.
    const bool isTrue = !value.IsSpecial() && handler->IsTrue(value, &exportTemplate.EvaluationContext()) != 0;
    if (!isTrue && fFalseTarget >= 0) exportTemplate.JumpTo(fFalseTarget);
}

void AElseExportItem::Execute(AExportTemplate& exportTemplate) {
    if (fEndIndex >= 0) exportTemplate.JumpTo(fEndIndex);
}

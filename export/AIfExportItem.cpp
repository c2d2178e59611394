#include "export/AIfExportItem.h"

#include "expression/ExpressionValues.h"

AIfExportItem::AIfExportItem() : fCondition(expr::IntegerHandler()) {}

void AIfExportItem::SetEndIndex(std::int32_t index) {
    fEndIndex = index;
    if (fFalseTarget == -1) fFalseTarget = index;
}

#include "export/AFormattedExportItem.h"

#include "export/ExportText.h"
#include "expression/ExpressionValues.h"

AFormattedExportItem::AFormattedExportItem() { fFormat.decimals = 2; }

void AFormattedExportItem::SplitFormat(std::string& argument) {
    const std::size_t open = argument.rfind('[');
    if (open == std::string::npos) return;
    const std::size_t quote = argument.rfind('"');
    if (quote != std::string::npos && quote > open) return;
    const std::size_t close = argument.rfind(']');
    if (close == std::string::npos || close < open) return;
    fFormat.Parse(std::string_view(argument).substr(open + 1, close - open - 1));
    argument.erase(open);
    exporttext::TrimTrailingBlanksAndTabs(argument);
}

void AFormattedExportItem::SetFormat(std::int32_t kind, std::int32_t width, std::int32_t decimals,
                                     std::int32_t repeat) {
    fFormat.kind = kind;
    fFormat.digits = width;
    fFormat.decimals = decimals;
    fFormat.width = repeat;
}

void AFormattedExportItem::SetExpressionText(std::string text) {
    switch (fFormat.kind) {
        case ANumberFormat::kInteger: fExpression.SetDataHandler(expr::IntegerHandler()); break;
        case ANumberFormat::kFixed:
        case ANumberFormat::kExponent: fExpression.SetDataHandler(expr::RealHandler()); break;
        default: fExpression.SetDataHandler(nullptr); break;
    }
    fExpression.SetText(std::move(text));
}

void AExpressionExportItem::ParseArgument(const std::string& argument) {
    std::string text = argument;
    SplitFormat(text);
    SetExpressionText(exporttext::WithLineFeeds(std::move(text)));
}

void AMatrixExportItem::ParseArgument(const std::string& argument) {
    std::string text = argument;
    SplitFormat(text);
    SetExpressionText(std::move(text));
}

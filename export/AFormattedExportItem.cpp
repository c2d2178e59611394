#include "export/AFormattedExportItem.h"

#include "document/layers/ALayer.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XObjectContext.h"
#include "export/AExportTemplate.h"
#include "export/ExportText.h"
#include "expression/AEvaluateContext.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A MATRIX outside a grid layer fails as a loop over rows would.
constexpr std::int32_t kLoopErrorCode = 2006;
constexpr std::int32_t kLoopErrorMessage = 2022;

// The blocks of the layer when it holds blocks (a grid layer), else null.
XObjectContext* BlocksOf(ALayer* layer) {
    XObjectContext* objects = ObjectContextOf(layer);
    return objects != nullptr && (objects->ContextObjectKinds() & ALayer::kPlugInCells) != 0 ? objects : nullptr;
}

}  // namespace

AFormattedExportItem::AFormattedExportItem() { fFormat.decimals = 2; }

bool AFormattedExportItem::EndsWithFormat(const std::string& text) {
    const std::size_t open = text.rfind('[');
    if (open == std::string::npos) return false;
    const std::size_t quote = text.rfind('"');
    if (quote != std::string::npos && quote > open) return false;
    const std::size_t close = text.rfind(']');
    return close != std::string::npos && close >= open;
}

void AFormattedExportItem::SplitFormat(std::string& argument) {
    if (!EndsWithFormat(argument)) return;
    const std::size_t open = argument.rfind('[');
    const std::size_t close = argument.rfind(']');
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

namespace {

// PadField of a text made for the field: a text that fills the field
// exactly, as a number formatted with a field length comes, stays as it is
// without a copy.
std::string Padded(const ANumberFormat& format, std::string text) {
    if (format.FieldLength() == 0 || text.size() == static_cast<std::size_t>(format.FieldLength())) return text;
    return format.PadField(text);
}

}  // namespace

std::string AFormattedExportItem::FormatValue(const GeneralValue& value, AExportTemplate& exportTemplate) const {
    const std::int32_t code = value.TypeCode();
    // Plain numbers take the handlers' own rendering without the detour
    // through a string value.
    if (code == valuetype::kReal) return Padded(fFormat, FormatReal(value.RealValue(), &fFormat));
    if (code == valuetype::kInteger) return Padded(fFormat, FormatInteger(value.IntegerValue(), &fFormat));
    // A text is its own rendering (the string handler's copy into a value
    // of its own is left out).
    if ((code & ~0xf) == valuetype::kString && !value.IsSpecial()) return fFormat.PadField(expr::TextOf(value));
    GeneralValue text;
    expr::HandlerFor(code)->Format(value, text, &exportTemplate.EvaluationContext(), &fFormat);
    return fFormat.PadField(expr::TextOf(text));
}

[[gnu::always_inline]] inline bool AFormattedExportItem::FormatNumberInField(const GeneralValue& value,
                                                                            AFieldText& field) const {
    const std::int32_t code = value.TypeCode();
    if (code == valuetype::kReal) return field.MakeReal(value.RealValue(), fFormat);
    if (code == valuetype::kInteger) return field.MakeInteger(value.IntegerValue(), fFormat);
    return false;
}

[[gnu::always_inline]] inline const std::string* AFormattedExportItem::TextInNoField(const GeneralValue& value) const {
    if (fFormat.FieldLength() != 0 || (value.TypeCode() & ~0xf) != valuetype::kString || value.IsSpecial())
        return nullptr;
    return &expr::TextOf(value);
}

void AExpressionExportItem::Execute(AExportTemplate& exportTemplate) {
    AItemExpression& expression = Expression();
    // The text as written, or its expansion as the template keeps it, is
    // used in place; the delimiters around it are left out by a view.
    std::string_view text = expression.GetText();
    std::size_t first = expression.LeadingSemicolons();
    std::size_t last = text.size() - expression.TrailingSemicolons();
    if (expression.MayHoldMacros()) {
        text = exportTemplate.ExpandKept(expression);
        first = 0;
        while (first < text.size() && text[first] == ';') ++first;
        last = text.size();
        while (last > first && text[last - 1] == ';') --last;
    }
    const auto before = static_cast<std::int32_t>(first);
    const auto after = static_cast<std::int32_t>(text.size() - last);
    if (last == first) {
        exportTemplate.WriteText({}, before, after, 0);
        return;
    }
    GeneralValue value;
    double number = 0.0;
    const GeneralValue* written = &value;
    AFieldText field;
    // A number that a call gave goes into its field as it came; a value the
    // expression holds is read where it is.  A number in its field holds no
    // line feed.
    const AExpression::Written way =
        exportTemplate.EvaluateExpandedForWriting(expression, text.substr(first, last - first), value, number, written);
    switch (way) {
        case AExpression::Written::kInteger:
        case AExpression::Written::kReal: {
            const bool integer = way == AExpression::Written::kInteger;
            const std::int32_t whole = integer ? static_cast<std::int32_t>(number) : 0;
            if (integer ? field.MakeInteger(whole, Format()) : field.MakeReal(number, Format())) {
                exportTemplate.WriteText(field.Text(), before, after, RepeatWidth(), false);
                return;
            }
            // What FormatValue makes of a number that its field did not take.
            if (integer) {
                value.SetInteger(whole);
            } else {
                value.SetReal(number);
            }
            exportTemplate.WriteText(FormatValue(value, exportTemplate), before, after, RepeatWidth());
            return;
        }
        case AExpression::Written::kHeld:
            // A text the formula holds, as most held values are ("N"): a
            // number's field would not take it.
            if (const std::string* text = TextInNoField(*written)) {
                exportTemplate.WriteText(*text, before, after, RepeatWidth());
                return;
            }
            break;
        case AExpression::Written::kValue: break;
    }
    if (FormatNumberInField(*written, field)) {
        exportTemplate.WriteText(field.Text(), before, after, RepeatWidth(), false);
        return;
    }
    if (const std::string* text = TextInNoField(*written)) {
        exportTemplate.WriteText(*text, before, after, RepeatWidth());
        return;
    }
    exportTemplate.WriteText(FormatValue(*written, exportTemplate), before, after, RepeatWidth());
}

void AMatrixExportItem::Execute(AExportTemplate& exportTemplate) {
    XObjectContext* blocks = BlocksOf(exportTemplate.CurrentObject());
    if (blocks == nullptr) {
        AErrorState::Raise(AErrorState::kCritical, kLoopErrorCode, kLoopErrorMessage, "Rows", "Mesh");
    }
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    blocks->ContextObjectTable(ALayer::kPlugInCells, columns, rows);
    AItemExpression& expression = Expression();
    AEvaluateContext& context = exportTemplate.EvaluationContext();
    exportTemplate.BeginScope("$ROW$", this);
    for (std::int32_t row = 1; row <= rows; ++row) {
        exportTemplate.SetMacroValue(std::to_string(row));
        exportTemplate.BeginScope("$COLUMN$", this);
        for (std::int32_t column = 1; column <= columns; ++column) {
            exportTemplate.SetMacroValue(std::to_string(column));
            fRow = static_cast<std::int16_t>(row);
            fColumn = static_cast<std::int16_t>(column);
            PrepareEvaluation(exportTemplate, context);
            GeneralValue value;
            exportTemplate.EvaluateItemExpression(expression, value);
            const std::string text = FormatValue(value, exportTemplate);
            if (column > 1) exportTemplate.WriteText(exportTemplate.Delimiter(), 0, 0, 0);
            exportTemplate.WriteText(text, 0, 0, RepeatWidth());
            exportTemplate.StepProgress();
        }
        exportTemplate.EndScope();
        exportTemplate.WriteText("\n", 0, 0, 0);
    }
    exportTemplate.EndScope();
}

void AMatrixExportItem::PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) {
    XObjectContext* blocks = BlocksOf(exportTemplate.CurrentObject());
    if (blocks == nullptr || fRow < 1 || fColumn < 1) return;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    blocks->ContextObjectTable(ALayer::kPlugInCells, columns, rows);
    blocks->PlaceContextOn(context, ALayer::kPlugInCells, (fRow - 1) * columns + fColumn - 1);
}

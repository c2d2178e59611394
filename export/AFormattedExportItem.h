// EXPR and MATRIX: the items that write values in a number format.  The
// format is the "[...]" at the end of the argument ("[G8]", "[F12.4]",
// "[5F12.4]" with a repeat count); it also converts the value: kind I to an
// integer, F and E to a real.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"
#include "framework/base/ANumberFormat.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

class GeneralValue;

class AFormattedExportItem : public AFlatExportItem {
public:
    AFormattedExportItem();
    // Takes a trailing format off the argument and reads it.  A "[" inside
    // the last quoted string, or a "]" not after the last "[", is no format.
    void SplitFormat(std::string& argument);
    // Whether SplitFormat would take a format off the text.
    static bool EndsWithFormat(const std::string& text);
    void SetFormat(std::int32_t kind, std::int32_t width, std::int32_t decimals, std::int32_t repeat);
    // Reads a format's text form ("F10.3", "5G8"); the expression's value
    // type follows the new kind.
    void SetFormatSpec(std::string_view spec);
    std::string FormatSpec() const { return fFormat.ToSpec(); }
    std::string FormatSample() const { return fFormat.Sample(); }
    std::int32_t FormatKind() const { return fFormat.kind; }
    std::int32_t FormatRepeatCount() const { return fFormat.width; }
    std::int32_t FormatWidth() const { return fFormat.digits; }
    std::int32_t FormatDecimals() const { return fFormat.decimals; }
    const ANumberFormat& Format() const { return fFormat; }

    AItemExpression& Expression() { return fExpression; }
    const AItemExpression& Expression() const { return fExpression; }
    // Sets the expression text with the handler that the format asks for.
    void SetExpressionText(std::string text);
    void ForgetExpressions() override { fExpression.Forget(); }

protected:
    // The value in the item's format, fitted to the field width.
    std::string FormatValue(const GeneralValue& value, AExportTemplate& exportTemplate) const;
    // The same made in the field text, for a plain number whose format
    // needs no string; false (nothing made) for the others.
    bool FormatNumberInField(const GeneralValue& value, AFieldText& field) const;
    // A text value that FormatValue would copy unchanged (the format gives
    // it no field), for writing in place; null for every other value.
    const std::string* TextInNoField(const GeneralValue& value) const;
    // The wrap width of the repeat count: r values of the field width (a
    // width beyond the largest line is the largest line).
    std::int32_t RepeatWidth() const {
        // Most formats give no repeat count.
        if (fFormat.width == 0) return 0;
        const std::int64_t width = std::int64_t{fFormat.width} * fFormat.FieldLength();
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }

private:
    ANumberFormat fFormat;
    AItemExpression fExpression;
};

class AExpressionExportItem : public AFormattedExportItem {
public:
    std::int32_t ItemKind() const override { return kExprExportItem; }
    // The format, then the text with backslash-n made a line feed.
    void ParseArgument(const std::string& argument) override;
    // Writes the value with the delimiters its leading and trailing
    // semicolons ask for.
    void Execute(AExportTemplate& exportTemplate) override;

    std::string OutlineText() const override;
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;
};

class AMatrixExportItem : public AFormattedExportItem {
public:
    std::int32_t ItemKind() const override { return kMatrixExportItem; }
    std::int32_t ObjectKindMask() const override { return 128; }
    // The format, then the text as it is.
    void ParseArgument(const std::string& argument) override;
    // Writes one line per grid row, its blocks' values between delimiters.
    void Execute(AExportTemplate& exportTemplate) override;
    // Points the context at the block of the current row and column.
    void PrepareEvaluation(AExportTemplate& exportTemplate, AEvaluateContext& context) override;

    // Without the format when the text begins with a double quote, unless
    // the text would then read back with a part of it taken for a format.
    std::string OutlineText() const override;
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;

    std::int16_t fRow = 0;
    std::int16_t fColumn = 0;
};

#include "grid/GridText.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <string_view>

#include "document/layers/ALayer.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/XProgress.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/AGridLayerFunCx.h"

namespace gridtext {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The rows of a table are written a few hundred kilobytes at a time.
constexpr std::size_t kFlushSize = 1 << 18;

void AppendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

// A value of a table: a real with 15 digits, a special value by its name,
// anything else as its value type formats it.
void AppendValue(std::string& out, const GeneralValue& value, ADataHandler* handler) {
    if (value.IsSpecial()) {
        out += ADataHandler::SpecialValueText(value);
        return;
    }
    if (value.Type() == valuetype::kReal) {
        AppendReal(out, value.RealValue());
        return;
    }
    if (value.Type() == valuetype::kInteger) {
        AppendInteger(out, value.IntegerValue());
        return;
    }
    ADataHandler* own = handler != nullptr && handler->GetTypeCode() == value.Type()
                            ? handler
                            : ADataHandlerManager::FindByCode(value.Type());
    GeneralValue text;
    own->Format(value, text, nullptr, nullptr);
    out += expr::TextOf(text);
}

// The internal block of the user's (column, row).
ABlockKey InternalBlock(const AGridLayer& layer, std::int32_t column, std::int32_t row) {
    auto c = static_cast<std::int16_t>(column);
    auto r = static_cast<std::int16_t>(row);
    layer.ApplyNumberingDirection(c, r);
    return ABlockKey(c, r);
}

// The text of a table, one line per row with the values of the columns,
// in the user's numbering; false when the progress asked to break.
template <class Cell>
bool WriteTable(std::ostream& out, std::string& text, const AGridLayer& layer, std::int32_t rows,
                std::int32_t columns, const std::string& delimiter, XProgress* progress, Cell cell) {
    for (std::int32_t r = 1; r <= rows; ++r) {
        if (progress != nullptr && progress->AbortRequested()) return false;
        for (std::int32_t c = 1; c <= columns; ++c) {
            if (c > 1) text += delimiter;
            cell(text, InternalBlock(layer, c, r));
        }
        text += '\n';
        if (text.size() >= kFlushSize) {
            out << text;
            text.clear();
        }
    }
    return true;
}

}  // namespace

std::string DelimiterText(const std::string& setting) {
    return setting.size() == 2 && setting[0] == '^' && (setting[1] == 't' || setting[1] == 'T') ? std::string("\t")
                                                                                                   : setting;
}

void AppendReal(std::string& out, double value) {
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    out.append(buffer, end);
}

bool Write(std::ostream& out, AGridLayer& layer, const Options& options, XProgress* progress) {
    AGraphicGrid& grid = *layer.GetGraphicGrid();
    const std::string& d = options.delimiter;
    const std::int32_t mask = AGridLayerFunCx::kBlockAndLayerParameters;
    const std::int32_t parameters = layer.CountParameters(mask);
    const ARealRect extent = grid.GetExtent();
    const std::int32_t rows = grid.NumRows();
    const std::int32_t columns = grid.NumColumns();
    const std::int32_t rowLines = grid.CountRowLines();
    const std::int32_t columnLines = grid.CountColumnLines();
    const bool reverseX = layer.IsReverseX() != 0;
    const bool reverseY = layer.IsReverseY() != 0;
    if (progress != nullptr) progress->SetRange(0, 1, 10);

    std::string text;
    if (options.titles) text += "# Rows" + d + "Columns" + d + "Number of Sub Parameters" + d + "Rotation\n";
    AppendInteger(text, rows);
    text += d;
    AppendInteger(text, columns);
    text += d;
    AppendInteger(text, options.data ? parameters + 1 : 1);
    text += d;
    AppendReal(text, grid.GetAngle() * kDegreesPerRadian);
    text += '\n';

    // One value a line: the lines of an axis from the first or the last.
    auto writeAxis = [&](std::int32_t count, bool reverse, auto value) {
        for (std::int32_t i = 0; i < count; ++i) {
            AppendReal(text, value(reverse ? count - 1 - i : i));
            text += '\n';
        }
    };
    if (options.widthsForm) {
        auto heights = [&](std::int32_t i) { return grid.GetRowLine(i + 1) - grid.GetRowLine(i); };
        auto widths = [&](std::int32_t i) { return grid.GetColumnLine(i + 1) - grid.GetColumnLine(i); };
        if (options.titles) text += "\n# First rows' position\n";
        AppendReal(text, extent.y);
        text += '\n';
        if (options.titles) text += "\n# Rows' heights\n";
        writeAxis(rowLines - 1, reverseY, heights);
        if (options.titles) text += "\n# First cols' position\n";
        AppendReal(text, extent.x);
        text += '\n';
        if (options.titles) text += "\n# Columns' widths\n";
        writeAxis(columnLines - 1, reverseX, widths);
    } else {
        const ARealPoint g = grid.GridToWorld(ARealPoint(0, 0));
        const double dx = extent.x - g.x;
        const double dy = extent.y - g.y;
        if (options.titles) text += "\n# Rows' positions\n";
        writeAxis(rowLines, reverseY, [&](std::int32_t i) { return grid.GetRowLine(i) + dy; });
        if (options.titles) text += "\n# Columns' positions\n";
        writeAxis(columnLines, reverseX, [&](std::int32_t i) { return grid.GetColumnLine(i) + dx; });
    }

    if (options.titles) text += "\n# Existency table:\n";
    bool whole = WriteTable(out, text, layer, rows, columns, d, nullptr, [&](std::string& t, ABlockKey block) {
        t += grid.IsBlockActive(block) != 0 ? '1' : '0';
    });
    if (progress != nullptr && options.data && parameters > 0) progress->SetRange(0, parameters - 1, 90);
    for (std::int32_t i = 0; options.data && whole && i < parameters; ++i) {
        if (progress != nullptr) progress->SetValue(i, 0);
        AExpression* parameter = layer.GetParameterExpression(mask, i);
        ADataHandler* handler = layer.GetParameterHandler(mask, i);
        if (options.titles) {
            std::string name;
            layer.GetParameterName(name, mask, i);
            text += "\n# Name: " + name + "\n";
        }
        whole = WriteTable(out, text, layer, rows, columns, d, progress, [&](std::string& t, ABlockKey block) {
            GeneralValue value;
            grid.GetBlockValue(value, parameter, block, 1);
            AppendValue(t, value, handler);
        });
    }
    out << text;
    return whole;
}

// --- Reading ---

namespace {

[[noreturn]] void Unreadable() {
    AErrorState::Raise(AErrorState::kCritical, kUnreadableCode, kUnreadableMessage);
}

// The next line, without its line end (a line feed, with or without a
// carriage return before it); false at the end of the text.
bool NextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next line that is no comment ("#" first) and not empty; the text
// cannot be read when none is left.
std::string NextDataLine(std::istream& in) {
    std::string line;
    while (NextLine(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::size_t i = 0;
        while (i < line.size() && (IsBlank(line[i]) || line[i] == '\r')) ++i;
        if (i < line.size()) return line;
    }
    Unreadable();
}

// A cursor over one line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    }
    bool AtEnd() const { return at_ >= text_.size(); }
    // Whether the value read last ended at a blank, a tab or the end.
    bool AtSeparator() const { return AtEnd() || IsBlank(text_[at_]); }

    std::int32_t Integer() {
        SkipBlanks();
        Sign();
        std::int32_t value = 0;
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (error != std::errc()) Unreadable();
        at_ = static_cast<std::size_t>(end - text_.data());
        return negative_ ? -value : value;
    }

    // A finite real.
    double Real() {
        SkipBlanks();
        Sign();
        double value = 0.0;
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (error != std::errc() || !std::isfinite(value)) Unreadable();
        at_ = static_cast<std::size_t>(end - text_.data());
        return negative_ ? -value : value;
    }

private:
    // A sign before a number; from_chars takes only the minus.
    void Sign() {
        negative_ = false;
        if (at_ + 1 < text_.size() && text_[at_] == '+' && text_[at_ + 1] != '-') ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool negative_ = false;
};

// The first number of the next value line.
double NextValue(std::istream& in) {
    const std::string line = NextDataLine(in);
    LineCursor cursor(line);
    return cursor.Real();
}

// The positions after the first of an axis of `lines` lines: running sums
// of positive widths that keep rising.
std::vector<double> ReadPositions(std::istream& in, std::int32_t lines, XProgress* progress) {
    std::vector<double> positions;
    positions.reserve(static_cast<std::size_t>(lines > 1 ? lines - 1 : 0));
    double sum = 0.0;
    for (std::int32_t i = 1; i < lines; ++i) {
        if (progress != nullptr) progress->Step(1.0);
        const double width = NextValue(in);
        const double next = sum + width;
        if (!(width > 0.0) || !(next > sum) || !std::isfinite(next)) Unreadable();
        sum = next;
        positions.push_back(sum);
    }
    return positions;
}

}  // namespace

Lines Read(std::istream& in, bool edgeLines, XProgress* progress) {
    Lines lines;
    const std::string header = NextDataLine(in);
    LineCursor cursor(header);
    lines.rows = cursor.Integer();
    if (!cursor.AtSeparator()) Unreadable();
    lines.columns = cursor.Integer();
    if (!cursor.AtSeparator()) Unreadable();
    cursor.SkipBlanks();
    if (!cursor.AtEnd()) {
        cursor.Integer();  // the number of tables, not used
        if (!cursor.AtSeparator()) Unreadable();
        cursor.SkipBlanks();
        if (!cursor.AtEnd()) lines.angleDegrees = cursor.Real();
    }
    const std::int32_t extra = edgeLines ? 1 : 0;
    // A grid has two lines on each axis at least.
    const std::int32_t least = edgeLines ? 1 : 2;
    if (lines.rows < least || lines.columns < least || lines.rows > kMaxLines - extra ||
        lines.columns > kMaxLines - extra) {
        Unreadable();
    }
    lines.y0 = NextValue(in);
    lines.rowPositions = ReadPositions(in, lines.rows + extra, progress);
    lines.x0 = NextValue(in);
    lines.columnPositions = ReadPositions(in, lines.columns + extra, progress);
    return lines;
}

}  // namespace gridtext

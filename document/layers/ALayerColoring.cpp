// The colour scale of a layer: 51 colours from blue at the minimum to red at
// the maximum, the mapping of values to them, the legend labels of the main
// window and the choice of the colouring parameter.
#include "document/layers/ALayer.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/XLayerColoring.h"

#include "document/layers/AColorRange.h"
#include "document/layers/AColorRangeDialog.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerTags.h"
#include "document/layers/XLayerDocument.h"
#include "framework/ADialogBox.h"
#include "framework/ADocument.h"
#include "framework/AOIPalette.h"
#include "framework/AOIResource.h"
#include "framework/AOIWidget.h"
#include "framework/ATextArea.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/NumberText.h"
#include "kit/draw/color.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One fiftieth, because 51 colours have 50 steps between them: a range of 0 to 100 gives a step of
// 2.
constexpr double kStepFactor = 0.02;
// One tenth, as the legend samples the range at both ends and at nine points between.
constexpr double kLegendFactor = 0.1;
constexpr std::int32_t kFullLevel = 65535;
// Entry i of the scale has hue (kHueBase - kHueStep * i) / 51 + 1.
constexpr std::int32_t kHueBase = 2228190;
// With this step entry 0 has hue 43691 (blue) and entry 50 has hue 857, just short of pure red at
// 0.
constexpr std::int32_t kHueStep = 43690;
// A value equal to a range without width takes the middle colour, a larger
// one the end beyond the scale (clamped to the last).
constexpr std::int32_t kMiddleIndex = 25;
constexpr std::int32_t kBeyondIndex = 52;

// The palette of "ColorsPalette": 14 columns, the first two grey ramps.
constexpr std::int32_t kPaletteColumns = 14;
// Row 0 of this column is cell 0, which PaletteColor refuses, so the ramp really starts in row 1
// at 69622 - 4095 = 65527 and fits 16 bits.
constexpr std::int32_t kPaletteGreyTop = 69622;
constexpr std::int32_t kPaletteGreyStep = 4095;
constexpr std::int32_t kPaletteLevelStep = 5461;
constexpr std::int32_t kPaletteRows = 12;
constexpr double kPaletteFactors[12][3] = {{1, 0, 0},   {1, 0.5, 0}, {1, 1, 0},   {0.5, 1, 0},
                                           {0, 1, 0},   {0, 1, 0.5}, {0, 1, 1},   {0, 0.5, 1},
                                           {0, 0, 1},   {0.5, 0, 1}, {1, 0, 1},   {1, 0, 0.5}};

const char* const kNoneLabel = "None";
const char* const kMoreLabel = "More parameters...";

// "1.5e+005" reads "1.5e5", "2.0e-003" reads "2.0e-3".
std::string ShortenExponent(std::string text) {
    const std::size_t e = text.find_first_of("eE");
    // An exponent needs at least two characters after its "e"; anything shorter is returned as it
    // is. The zero-stripping below spares the last digit, so "1e+00" becomes "1e0" and not a bare
    // "1e".
    if (e == std::string::npos || text.size() < e + 3) return text;
    std::size_t digits = e + 1;
    if (text[digits] == '+') {
        text.erase(digits, 1);
    } else if (text[digits] == '-') {
        ++digits;
    }
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    return text;
}

// The cast cuts toward zero, so 123456.9 gives 123456 and -123456.9 gives -123456. LegendText
// calls this only for magnitudes up to a million, far inside the integer's range.
std::string IntegerPart(double v, int width) {
    return numtext::PrintInteger(static_cast<std::int64_t>(v), width);
}

// The row of a colour table whose colour a value takes: the first row that
// holds it.  A value beyond every row takes the row that reaches furthest
// that way, unless values outside the range stay transparent; a value in a
// gap between rows takes none (-1).
std::int32_t TableRow(const AColorRangeBlock& rows, double x, double minimum, double maximum,
                      std::int32_t transparentOutside) {
    for (std::int32_t r = 0; r < rows.Count(); ++r) {
        // Where rows overlap the earlier one wins, so the order of the table matters.
        if (rows[r].Holds(x)) return r;
    }
    // A value inside the range that no row holds is a gap and takes no colour, whatever the
    // transparency setting.
    if (transparentOutside != 0 || (x >= minimum && x <= maximum)) return -1;
    const bool below = x < minimum;
    std::int32_t best = -1;
    double reach = 0.0;
    for (std::int32_t r = 0; r < rows.Count(); ++r) {
        const double bound = below ? rows[r].lower : rows[r].upper;
        // An infinite bound cannot be ranked as the nearest reach, so such a row is passed over;
        // if no row has a finite bound on that side the result stays -1.
        if (!std::isfinite(bound)) continue;
        // Below the range the smallest lower bound wins, above it the largest upper bound. With
        // rows 0 to 10 and 10 to 20, the value 25 takes row 1. The strict comparison leaves ties
        // with the earlier row.
        if (best < 0 || (below ? bound < reach : bound > reach)) {
            best = r;
            reach = bound;
        }
    }
    return best;
}

// Colours are compared by their kit value and bounds exactly, without tolerance, so any edit of a
// bound counts as a difference.
bool SameRow(const AColorRange& a, const AColorRange& b) {
    return a.mode == b.mode && a.color.Get() == b.color.Get() && a.lower == b.lower &&
           a.lowerInclusive == b.lowerInclusive && a.upper == b.upper && a.upperInclusive == b.upperInclusive;
}

// The legend's colours while the scale's own are shown: red (the maximum)
// to blue, one for each label.
struct LegendColor {
    std::uint16_t red, green, blue;
};
constexpr LegendColor kLegendScale[ALayer::kLegendLabels] = {
    {0xFFFF, 0, 0},      {0xFFFF, 0x5FFD, 0}, {0xFFFF, 0xBFFB, 0}, {0xE004, 0xFFFF, 0},
    {0x8006, 0xFFFF, 0}, {0x2009, 0xFFFF, 0}, {0, 0xFFFF, 0x3FF4}, {0, 0xFFFF, 0x9FF2},
    {0, 0xFFFF, 0xFFF0}, {0, 0xA010, 0xFFFF}, {0, 0x4012, 0xFFFF}};
// A legend cell whose value takes no colour shows the paper.
constexpr LegendColor kLegendNoColor = {0xFFFF, 0xFFFF, 0xFFFF};

}  // namespace

// Picks a number format by size so that labels stay narrow: the larger the magnitude, the fewer
// decimals. The tests run from the largest value down and each relies on the ones before it having
// failed, so their order must stay. For example 250 is printed with two decimals and 12345.6 with
// none. NaN fails every test and reaches the last branch.
std::string ALayer::LegendText(double v) {
    using numtext::PrintExponent;
    using numtext::PrintFixed;
    using numtext::PrintGeneral;
    std::string text;
    if (v >= 1e10) {
        text = PrintGeneral(v, 6, 2);
    } else if (v >= 1e6) {
        text = PrintGeneral(v, 6, 3);
    } else if (v >= 1e5) {
        text = IntegerPart(v, 6);
    } else if (v >= 1e4) {
        text = PrintFixed(v, 5, 0);
    } else if (v >= 1000) {
        text = PrintFixed(v, 5, 1);
    } else if (v >= 100) {
        text = PrintFixed(v, 5, 2);
    } else if (v >= 10) {
        text = PrintFixed(v, 5, 3);
    } else if (v >= 0.001) {
        text = PrintFixed(v, 5, 4);
    } else if (v >= 0) {
        text = PrintExponent(v, 6, 2);
    } else if (v >= -0.01) {
        text = PrintExponent(v, 6, 1);
    } else if (v >= -0.1) {
        text = PrintGeneral(v, 5, 2);
    } else if (v >= -100) {
        text = PrintFixed(v, 5, 3);
    } else if (v >= -1000) {
        text = PrintFixed(v, 5, 2);
    } else if (v >= -1e4) {
        text = PrintFixed(v, 5, 1);
    } else if (v >= -1e5) {
        text = PrintFixed(v, 5, 0);
    } else if (v >= -1e6) {
        text = IntegerPart(v, 6);
    } else if (v >= -1e10) {
        text = PrintGeneral(v, 6, 2);
    } else {
        text = PrintGeneral(v, 6, 1);
    }
    return ShortenExponent(text);
}

// Turns a scale index into a 16-bit hue by integer division. Index 0 gives 2228190 / 51 + 1 =
// 43691, index 25 gives 1135940 / 51 + 1 = 22274. The index must lie in 0 to 50.
std::uint16_t ALayer::ScaleHue(std::int32_t index) {
    assert(index >= 0 && index < kColorCount);
    return static_cast<std::uint16_t>((kHueBase - kHueStep * index) / kColorCount + 1);
}

// Computes the colour of a palette cell, counted row by row from 0. Cell 0 and negative numbers
// return false and leave the three outputs untouched; DrawPaletteCell relies on this for its
// transparent cell.
bool ALayer::PaletteColor(std::int32_t n, std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue) {
    if (n <= 0) return false;
    const std::int32_t column = n % kPaletteColumns;
    const std::int32_t row = n / kPaletteColumns;
    if (column < 2) {
        // The first column darkens downwards and the second brightens: cell 1 is black, cell 14
        // (row 1, column 0) is 65527.
        const std::int32_t level = column == 0 ? kPaletteGreyTop - kPaletteGreyStep * row : kPaletteGreyStep * row;
        red = green = blue = static_cast<std::uint16_t>(level);
        return true;
    }
    // Row 0 has the full level 12 * 5461 = 65532 and each row below loses 5461. Cell 16 is column
    // 2, row 1: level 60071 with factors 1, 0, 0, a slightly darker red.
    const double level = (kPaletteRows - row) * kPaletteLevelStep;
    const double* factors = kPaletteFactors[column - 2];
    red = static_cast<std::uint16_t>(static_cast<std::int32_t>(level * factors[0]));
    green = static_cast<std::uint16_t>(static_cast<std::int32_t>(level * factors[1]));
    blue = static_cast<std::uint16_t>(static_cast<std::int32_t>(level * factors[2]));
    return true;
}

std::int32_t ALayer::ColorsShown() const {
    XLayerDocument* document = GetLayerDocument();
    return document != nullptr && document->ColorPanelIsOpen() != 0 && document->ColorDrawingFlag() != 0 ? 1 : 0;
}

// fColoredByParameter holds the layer's choice; it takes effect only while the document shows
// colours, so hiding them does not lose the choice.
std::int32_t ALayer::IsColoredByParameter() const { return fColoredByParameter != 0 && ColorsShown() != 0 ? 1 : 0; }

void ALayer::SetColoringParameter(const std::string& name) {
    InitColoringParameter(name);
    if (ADocument* document = GetDocument()) document->Changed(0, 0);
}

void ALayer::SetColorRange(double minimum, double maximum) {
    // A new range is a new scale: the colour table goes.
    if (fColorTable || layertags::Find(fInfo, kColorTableTag) != nullptr) layertags::Remove(fInfo, kColorTableTag);
    // Must come before UpdateLegend, which would otherwise lay the old table's colours over the
    // new scale.
    fColorTable.reset();
    fColorMinimum = minimum;
    fColorMaximum = maximum;
    UpdateLegend();
}

void ALayer::SetColorRange(double minimum, double maximum, std::int32_t transparentOutside) {
    // Set first, because the legend rebuilt by SetColorRange already depends on it.
    fTransparentOutside = transparentOutside;
    SetColorRange(minimum, maximum);
}

// The layer owns the colours through raw pointers. Each pointer handed out by GetColor or
// ColorForValue dies here, and UpdateLegend comes through here every time.
void ALayer::DeleteColors() {
    for (AColor* color : fColors) delete color;
    fColors.clear();
}

AColor* ALayer::GetColor(std::int32_t index) const {
    // Accepting -1 lets ColorForValue pass on "no colour" without a test of its own.
    if (index < 0 || index >= CountColors()) return nullptr;
    return fColors[static_cast<std::size_t>(index)];
}

// Rebuilds the layer's colours from the range and the table, then refreshes the legend windows.
// The colours are rebuilt for any layer, but the windows belong to the document and are touched
// only for the current one.
void ALayer::UpdateLegend() {
    DeleteColors();
    fColors.reserve(kColorCount);
    // Zero for a range without width and negative when the minimum exceeds the maximum;
    // ColorIndexForValue and BuildColorRanges handle both cases.
    fColorStep = (fColorMaximum - fColorMinimum) * kStepFactor;
    for (std::int32_t i = 0; i < kColorCount; ++i) {
        auto* color = new AColor(AColor::AColorNew());
        color->SetHsv(ScaleHue(i), kFullLevel, kFullLevel);
        fColors.push_back(color);
    }
    // The colours of a confirmed colour table stand in for the scale's.
    if (fColorTable) {
        // Row i of the table overwrites colour i, so a row number from TableRow serves directly as
        // a colour index. A row without colour leaves an empty AColor, and entries past the table
        // keep the scale's colours.
        for (std::int32_t i = 0; i < fColorTable->Count() && i < kColorCount; ++i) {
            const AColorRange& row = (*fColorTable)[i];
            *fColors[static_cast<std::size_t>(i)] = row.HasColor() ? row.color : AColor();
        }
    }
    if (IsCurrent() == 0) return;
    ADocument* document = GetDocument();
    if (document == nullptr) return;
    const std::array<LegendEntry, kLegendLabels> legend = LegendEntries();
    auto* palette = dynamic_cast<AOIPalette*>(document->FindNamedWindow("Colors*Palet"));
    for (std::int32_t n = 0; n < kLegendLabels; ++n) {
        const LegendEntry& entry = legend[static_cast<std::size_t>(n)];
        if (auto* label = dynamic_cast<ATextArea*>(document->FindNamedWindow("ColorLabel" + std::to_string(n) + "*TArea"))) {
            label->SetText(entry.text);
        }
        // The labels are written even when there is no palette window to colour.
        if (palette == nullptr) continue;
        if (entry.hasColor) {
            palette->SetColor(n, entry.red, entry.green, entry.blue);
        } else {
            palette->ClearColor(n);
        }
    }
    if (AOIWidget* panel = document->FindNamedWindow("DXFColors*Panel")) {
        // The panel is shown only for a layer kind that has drawing colours.
        if (fLayerManager != nullptr && fInfo.Kind().drawingColors) {
            panel->Show();
        } else {
            panel->Hide();
        }
    }
    if (AOIWidget* panel = document->FindNamedWindow("Colors*Panel")) panel->Invalidate();
}

void ALayer::LegendScaleColor(std::int32_t cell, std::uint16_t& red, std::uint16_t& green, std::uint16_t& blue) {
    assert(cell >= 0 && cell < kLegendLabels);
    const LegendColor& color = kLegendScale[cell];
    red = color.red;
    green = color.green;
    blue = color.blue;
}

// Words one table row for the legend. A row open below with an inclusive upper bound of 5 reads
// "<= " and the number, a row with equal bounds reads as that one number, and two finite bounds
// read "a to b" without telling which ends are included.
std::string ALayer::LegendStepText(const AColorRange& row) {
    const auto number = [](double v) {
        const std::string text = LegendText(v);
        // Drops the padding in front of the number. For a text of blanks only the search finds
        // nothing, and the min turns that into the text's size, giving "" instead of an
        // out-of-range exception.
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    };
    const bool openBelow = std::isinf(row.lower) && row.lower < 0.0;
    const bool openAbove = std::isinf(row.upper) && row.upper > 0.0;
    // Tested before the one-sided cases, which would otherwise print an infinite bound.
    if (openBelow && openAbove) return "any value";
    if (openBelow) return (row.upperInclusive != 0 ? "<= " : "< ") + number(row.upper);
    if (openAbove) return (row.lowerInclusive != 0 ? ">= " : "> ") + number(row.lower);
    if (row.lower == row.upper) return number(row.lower);
    return number(row.lower) + " to " + number(row.upper);
}

// Builds the legend from the top down in one of three forms: one entry for each row when there are
// few, samples of the range with their colours when there are many, or the fixed scale without
// texts when the layer is not coloured.
std::array<ALayer::LegendEntry, ALayer::kLegendLabels> ALayer::LegendEntries() {
    std::array<LegendEntry, kLegendLabels> legend;
    const bool colored = IsColoredByParameter() != 0;
    const auto setColor = [](LegendEntry& entry, const AColor* color) {
        // A missing or empty colour still counts as a colour here, so UpdateLegend paints the cell
        // white rather than clearing it.
        entry.hasColor = true;
        if (color != nullptr && !color->IsEmpty()) {
            COLOR_QueryRgb(color->Get(), &entry.red, &entry.green, &entry.blue);
        } else {
            entry.red = kLegendNoColor.red;
            entry.green = kLegendNoColor.green;
            entry.blue = kLegendNoColor.blue;
        }
    };
    AColorRangeBlock rows;
    if (colored) BuildColorRanges(rows);
    // An ordinary range builds 51 rows and fails this test; a range without width builds one or
    // three rows and passes, as does a short table.
    if (colored && rows.Count() > 0 && rows.Count() <= kLegendLabels) {
        // Few steps: each one from the top, the highest values first, as the
        // values run down the legend.
        std::vector<std::int32_t> order(static_cast<std::size_t>(rows.Count()));
        for (std::int32_t r = 0; r < rows.Count(); ++r) order[static_cast<std::size_t>(r)] = r;
        std::stable_sort(order.begin(), order.end(), [&rows](std::int32_t a, std::int32_t b) {
            // Equal lower bounds are decided by the upper one. For the range 5 to 5 this puts the
            // row above 5 first, then 5 itself, then the row below.
            return rows[a].lower != rows[b].lower ? rows[a].lower > rows[b].lower : rows[a].upper > rows[b].upper;
        });
        for (std::size_t k = 0; k < order.size(); ++k) {
            const AColorRange& row = rows[order[k]];
            LegendEntry& entry = legend[k];
            entry.text = LegendStepText(row);
            setColor(entry, row.HasColor() ? &row.color : nullptr);
        }
        return legend;
    }
    for (std::int32_t n = 0; n < kLegendLabels; ++n) {
        LegendEntry& entry = legend[static_cast<std::size_t>(n)];
        // Label 0 is the top and shows the maximum. For 0 to 100, label 3 has k = 7 and shows 70.
        const std::int32_t k = kLegendLabels - 1 - n;
        const double v = fColorMinimum + k * (fColorMaximum - fColorMinimum) * kLegendFactor;
        if (colored) {
            entry.text = LegendText(v);
            // The maximum's own colour: the sum may pass it by a rounding,
            // which a range without colour outside it would leave blank.
            const double at = k == kLegendLabels - 1 ? fColorMaximum : v;
            setColor(entry, ColorForValue(GeneralValue::Real(at), nullptr));
        } else {
            entry.hasColor = true;
            LegendScaleColor(n, entry.red, entry.green, entry.blue);
        }
    }
    return legend;
}

// A layer without a colouring role leaves both values as they came in, so callers fill them with a
// fallback first.
void ALayer::GetAutoRange(double& minimum, double& maximum) {
    if (XLayerColoring* coloring = ColoringOf(this)) coloring->GetAutoRange(minimum, maximum);
}

// Finds the colour index of a value, or -1 for no colour: for special values, NaN, values that the
// table gives no colour and, if so set, values outside the range.
std::int32_t ALayer::ColorIndexForValue(const GeneralValue& value, ADataHandler* handler) {
    if (value.IsSpecial()) return -1;
    double x = value.RealValue();
    if (handler != nullptr) {
        GeneralValue real;
        handler->ToReal(value, real, &GetEvaluateContext(), 0);
        // The conversion can itself yield a special value, so the test is made again on its
        // result.
        if (real.IsSpecial()) return -1;
        x = real.Type() == valuetype::kInteger ? real.IntegerValue() : real.RealValue();
    }
    if (std::isnan(x)) return -1;
    if (fColorTable) {
        const std::int32_t row = TableRow(*fColorTable, x, fColorMinimum, fColorMaximum, fTransparentOutside);
        const AColor* color = GetColor(row);
        // A row whose colour is empty counts as no colour, and so does a row number beyond the
        // layer's colours.
        return color != nullptr && !color->IsEmpty() ? row : -1;
    }
    std::int32_t index = 0;
    if (fColorStep != 0.0) {
        // The added half rounds to the nearest colour. For 0 to 100 the step is 2, so 37 gives
        // 18.5 + 0.5 = 19 while 36.9 gives 18.95, cut to 18.
        index = numtext::TruncateToInt32((x - fColorMinimum) / fColorStep + 0.5);
    } else if (x == fColorMinimum) {
        index = kMiddleIndex;
    } else {
        // The -1 here means "below the scale", not "no colour": the clamp further down turns it
        // into 0, as it turns 52 into 50.
        index = x > fColorMinimum ? kBeyondIndex : -1;
    }
    // Has to precede the clamp, which would give outside values the colour of the nearest end.
    if (fTransparentOutside != 0 && (x < fColorMinimum || x > fColorMaximum)) return -1;
    if (index < 0) return 0;
    return index > kColorCount - 1 ? kColorCount - 1 : index;
}

// The layer keeps ownership of the result, which is valid only until the next UpdateLegend; null
// means no colour.
AColor* ALayer::ColorForValue(const GeneralValue& value, ADataHandler* handler) {
    return GetColor(ColorIndexForValue(value, handler));
}

std::int32_t ALayer::IsColorableParameter(const std::string& name) {
    XLayerColoring* coloring = ColoringOf(this);
    // Without a colouring role only the layer's own parameters qualify.
    const std::int32_t kinds = coloring != nullptr ? coloring->ColorableParameterKinds() : kLayerParameters;
    return FindParameter(kinds, name) != nullptr ? 1 : 0;
}

void ALayer::ListColorableParameters(std::vector<std::string>& names) {
    ParametersInfoBlock& parameters = fInfo.GetParameterList();
    for (std::int32_t i = 0; i < parameters.Count(); ++i) {
        const AParameterInfo* parameter = parameters[i];
        // The lock flag keeps a parameter out of the list even if its kind could be coloured by.
        if ((parameter->GetLockFlags() & kDontEvalColor) != 0) continue;
        if (IsColorableParameter(parameter->GetName()) != 0) names.push_back(parameter->GetName());
    }
}

void ALayer::FillParameterMenu(std::vector<std::string>& labels) {
    std::vector<std::string> names;
    ListColorableParameters(names);
    for (std::size_t i = 0; i < names.size() && i < static_cast<std::size_t>(kParameterMenuItems); ++i) {
        labels.push_back(names[i]);
    }
    // Added only when names were left out; a list that exactly fills the menu gets no such item.
    if (names.size() > static_cast<std::size_t>(kParameterMenuItems)) labels.emplace_back(kMoreLabel);
}

// Takes over the choice made in ChooseColoringParameter. An empty label changes nothing at all.
// While colours are shown, a coloured layer also gets a fresh automatic range, which through
// SetColorRange drops its colour table.
void ALayer::ApplyColoringChoice(const std::string& label, const std::string& picked) {
    if (label.empty()) return;
    if (label == kNoneLabel) {
        // Only the switch is cleared; the parameter's name stays in fColoringParameter.
        fColoredByParameter = 0;
    } else if (label == kMoreLabel) {
        if (!picked.empty()) {
            fColoredByParameter = 1;
            fColoringParameter = picked;
        }
    } else {
        fColoredByParameter = 1;
        fColoringParameter = label;
    }
    if (ColorsShown() != 0) {
        Changed(1);
        if (IsColoredByParameter() != 0) {
            // Starts from the present range because GetAutoRange may leave the values alone.
            double minimum = fColorMinimum;
            double maximum = fColorMaximum;
            GetAutoRange(minimum, maximum);
            SetColorRange(minimum, maximum);
        }
    }
    // A layer no longer coloured leaves no values in the legend beside the
    // scale's colours.
    if (IsColoredByParameter() == 0) UpdateLegend();
    if (ADocument* document = GetDocument()) document->Changed(0, 0);
}

// Not a plain getter: a parameter that can no longer be coloured by is forgotten here, which marks
// the document changed and rebuilds the colours, so pointers from GetColor do not survive that
// case. Null means there is nothing to evaluate.
AExpression* ALayer::GetColoringExpression() {
    ParametersInfoBlock& parameters = fInfo.GetParameterList();
    // This marker means the first parameter by position and is tested before any lookup by name.
    if (fColoringParameter == kFirstParameter) {
        return parameters.Count() > 0 ? parameters[0]->GetExpression() : nullptr;
    }
    if (fColoringParameter.empty()) return nullptr;
    if (IsColorableParameter(fColoringParameter) == 0) {
        SetColoringParameter(std::string());
        UpdateLegend();
        return nullptr;
    }
    const AParameterInfo* parameter = FindParameter(kAllParameters, fColoringParameter);
    return parameter != nullptr ? parameter->GetExpression() : nullptr;
}

// Unlike GetColoringExpression this never resets the choice; an unknown parameter or an empty list
// just gives empty units.
void ALayer::GetColoringUnits(std::string& out) {
    ParametersInfoBlock& parameters = fInfo.GetParameterList();
    out.clear();
    if (fColoringParameter == kFirstParameter) {
        if (parameters.Count() > 0) out = parameters[0]->GetUnits();
        return;
    }
    if (const AParameterInfo* parameter = FindParameter(kAllParameters, fColoringParameter)) {
        out = parameter->GetUnits();
    }
}

void ALayer::ColorRangeDialog() {
    // Closing the dialog frees it.
    auto* dialog = new AColorRangeDialog(nullptr, this);
    dialog->OpenWindow();
    dialog->SetChildHandler("Auto*TButton", dialog, &AColorRangeDialog::AutoRange, AOIWidget::kChildClick);
    dialog->SetFieldReal("Max", fColorMaximum);
    dialog->SetFieldReal("Min", fColorMinimum);
    dialog->SetButtonSelected("Xparent", fTransparentOutside);
    // The two buttons state one setting from opposite sides, so exactly one of them starts
    // selected.
    dialog->SetButtonSelected("Closest", fTransparentOutside != 0 ? 0 : 1);
    // Zero ends the dialog without touching the range or the transparency setting.
    if (dialog->RunModal() == 0) {
        dialog->Close(0);
        return;
    }
    double minimum = fColorMinimum;
    double maximum = fColorMaximum;
    dialog->GetFieldReal("Min", minimum);
    dialog->GetFieldReal("Max", maximum);
    // Read before Close frees the dialog, and stored before SetColorRange rebuilds the legend with
    // it.
    fTransparentOutside = dialog->IsButtonSelected("Xparent") != 0 ? 1 : 0;
    dialog->Close(0);
    // Confirming the dialog discards a colour table even if neither number was changed.
    SetColorRange(minimum, maximum);
    if (ColorsShown() != 0) Changed(1);
}

// Expresses the current colouring as rows from the lowest values to the highest, each with bounds
// and colour. The legend, the table dialog and the comparison in ApplyColorRanges all start from
// these rows.
void ALayer::BuildColorRanges(AColorRangeBlock& rows) {
    // A confirmed table shows itself again, sharing the layer's colours.
    if (fColorTable) {
        rows = *fColorTable;
        return;
    }
    // Values outside the range take the nearest end's colour unless they
    // take none: then the first row is open below and the last above.
    const bool open = fTransparentOutside == 0;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const auto add = [&](std::int32_t index, double lower, std::int32_t lowerInclusive, double upper,
                         std::int32_t upperInclusive) {
        AColorRange row;
        if (AColor* color = GetColor(index)) row.color = *color;
        row.lower = lower;
        row.lowerInclusive = lowerInclusive;
        row.upper = upper;
        row.upperInclusive = upperInclusive;
        rows.InsertAt(row);
    };
    // A range without width: the colours below it, of it and above it.
    if (fColorStep == 0.0) {
        // These rows repeat the indexes that ColorIndexForValue gives a range without width: 0
        // below, 25 at the value and 50 above. When outside values stay transparent only the
        // middle row remains.
        if (open) add(0, -kInfinity, 0, fColorMinimum, 0);
        add(kMiddleIndex, fColorMinimum, 1, fColorMaximum, 1);
        if (open) add(kColorCount - 1, fColorMaximum, 0, kInfinity, 0);
        return;
    }
    // Colour i holds the values within half a step of minimum + i steps;
    // the ends reach the range's ends, or beyond.
    const double step = std::abs(fColorStep);
    const double low = std::min(fColorMinimum, fColorMaximum);
    const double high = std::max(fColorMinimum, fColorMaximum);
    for (std::int32_t i = 0; i < kColorCount && i < CountColors(); ++i) {
        // For 100 down to 0 the lowest row takes colour 50, which matches (0 - 100) / -2 = 50 for
        // the value 0.
        const std::int32_t index = fColorStep > 0.0 ? i : kColorCount - 1 - i;
        const bool first = i == 0;
        const bool last = i == kColorCount - 1;
        // For 0 to 100 row 1 runs from 1 to 3. Row 0 starts at minus infinity when open and at 0
        // otherwise, and the last row starts at 99.
        const double lower = first ? (open ? -kInfinity : low) : low + (i - 0.5) * step;
        const double upper = last ? (open ? kInfinity : high) : low + (i + 0.5) * step;
        // Each row holds its lower bound but not its upper one, so neighbouring rows never share a
        // value. Infinite ends are exclusive, and a closed last row includes its upper bound
        // because no row follows to hold the maximum.
        add(index, lower, first && open ? 0 : 1, upper, last && !open ? 1 : 0);
    }
}

// Makes edited rows the layer's colour table and returns whether it did. Rows equal to the present
// ones are refused, so confirming an unedited scale does not turn it into a fixed table; an empty
// list is refused too.
bool ALayer::ApplyColorRanges(const AColorRangeBlock& rows) {
    AColorRangeBlock present;
    BuildColorRanges(present);
    bool same = present.Count() == rows.Count();
    for (std::int32_t i = 0; same && i < rows.Count(); ++i) same = SameRow(present[i], rows[i]);
    if (same || rows.Count() == 0) return false;
    auto table = std::make_shared<AColorRangeBlock>();
    // Cut at 51 rows, since UpdateLegend makes only that many colours.
    for (std::int32_t i = 0; i < rows.Count() && i < kColorCount; ++i) table->InsertAt(rows[i]);
    // The layer's tag carries the table into the project file.
    layertags::Set(fInfo, kColorTableTag, table->ToText());
    // The text for the tag is taken before this move empties the local pointer, and the legend is
    // rebuilt after it so that it sees the new table.
    fColorTable = std::move(table);
    UpdateLegend();
    if (ADocument* document = GetDocument()) document->Changed(0, 0);
    return true;
}

// Reloads the table from the layer's tag and returns whether it differs from the one held before,
// judged by their text form. A missing or unreadable tag leaves no table. The colours are not
// rebuilt here, so a caller must run UpdateLegend for a change to show.
bool ALayer::TakeColorTableTag() {
    const std::string before = fColorTable ? fColorTable->ToText() : std::string();
    fColorTable.reset();
    if (const std::string* text = layertags::Find(fInfo, kColorTableTag)) {
        auto table = std::make_shared<AColorRangeBlock>();
        if (AColorRangeBlock::FromText(*text, *table)) fColorTable = std::move(table);
    }
    return (fColorTable ? fColorTable->ToText() : std::string()) != before;
}

void ALayer::ColorTableDialog() {
    // The dialog edits this separate list, so giving up leaves the layer as it was.
    AColorRangeBlock rows;
    BuildColorRanges(rows);
    XLayerDocument* document = GetLayerDocument();
    if (document == nullptr || !document->EditColorTable(rows, *this)) return;
    ApplyColorRanges(rows);
    if (ColorsShown() != 0) Changed(1);
}

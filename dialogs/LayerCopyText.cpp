/*
 * Builds the copy text of one layer as nested blocks, appended line by line to the buffer of a
 * BlockWriter that lives for one call. LayerCopyText sets the order of the lines: the layer's own
 * fields first, then its tags, its parameters with their tags, and last the template. Fields that
 * apply to some kinds of layer are switched by the ALayerTypeInfo record, others by whether the
 * value is set. Nesting exists only as the depth passed to each call, so every "{" line needs its
 * "}" line written at the same depth.
 */
#include "dialogs/LayerCopyText.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerDescriptionText.h"
#include "document/layers/XGridLayerFlags.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AResourceParser.h"

namespace {

constexpr const char* kEnd = "\r\n";

class BlockWriter {
public:
    // A line of `depth` tabs, the text and the line end.
    void Line(int depth, const std::string& text) {
        // The depth must not be negative: the cast to an unsigned size would turn -1 into an
        // enormous count of tabs.
        fText.append(static_cast<std::size_t>(depth), '\t');
        fText += text;
        fText += kEnd;
    }
    // Names and values are paired by index and the names decide how many blocks are written. With
    // two names and one value the second tag gets an empty quoted value; values beyond the last
    // name are left out.
    void Tags(int depth, const AStringBlock& names, const AStringBlock& values) {
        for (std::int32_t i = 0; i < names.Count(); ++i) {
            Line(depth, "Tag: ");
            Line(depth, "{");
            Line(depth + 1, "Name: " + Quoted(names[i]));
            Line(depth + 1, "Value: " + Quoted(i < values.Count() ? values[i] : std::string()));
            Line(depth, "}");
        }
    }
    // Escaping comes before the outer quotes are added, so these two stay plain delimiters around
    // the escaped text.
    static std::string Quoted(const std::string& text) { return "\"" + EscapeText(text) + "\""; }
    // Moves the buffer out instead of copying it, so this has to be the last call on a writer.
    std::string Take() { return std::move(fText); }

private:
    std::string fText;
};

const char* YesNo(bool flag) { return flag ? "Yes" : "No"; }

// The cast gives null both for a null owner and for an owner that is not an ALayer; either way the
// name is empty.
std::string LayerName(XLayerInfoOwner* owner) {
    const auto* layer = dynamic_cast<ALayer*>(owner);
    return layer != nullptr ? layer->GetName() : std::string();
}

}  // namespace

std::string LayerCopyText(const ALayerInfo& info) {
    const ALayerTypeInfo& kind = info.Kind();
    BlockWriter out;
    out.Line(0, "Layer:");
    out.Line(0, "{");
    out.Line(1, "Name: " + BlockWriter::Quoted(info.GetName()));
    out.Line(1, "Units: " + BlockWriter::Quoted(info.GetUnits()));
    out.Line(1, "Type: \"" + info.GetTypeName() + "\"");
    out.Line(1, std::string("Visible: ") + YesNo(info.IsVisible() != 0));
    // The kind record decides whether the line appears at all, so a kind without a value source
    // gets no interpretation method line, whatever the information holds.
    if (kind.valueSource)
        out.Line(1, std::string("Interpretation Method: ") + InterpretationMethodWord(info.GetInterpretationMethod()));
    if (kind.scatteredData && !info.GetInterpolationPIE().empty()) {
        out.Line(1, "Interpolation PIE: " + info.GetInterpolationPIE());
    }
    // The switches are read from the owner through its XGridLayerFlags side. The null test comes
    // first in each condition, so the missing grid is never dereferenced and yields "Yes".
    if (kind.gridFlags) {
        const auto* grid = dynamic_cast<const XGridLayerFlags*>(info.GetOwner());
        out.Line(1, std::string("Reverse Grid X Direction: ") + YesNo(grid == nullptr || grid->IsReverseX() != 0));
        out.Line(1, std::string("Reverse Grid Y Direction: ") + YesNo(grid == nullptr || grid->IsReverseY() != 0));
        out.Line(1, std::string("Grid Block Centered: ") + YesNo(grid == nullptr || grid->IsBlockCentered() != 0));
    }
    if (info.GetDomainLayer() != nullptr && info.GetDensityLayer() != nullptr) {
        out.Line(1, "Domain Layer: " + BlockWriter::Quoted(LayerName(info.GetDomainLayer())));
        out.Line(1, "Density Layer: " + BlockWriter::Quoted(LayerName(info.GetDensityLayer())));
    }
    if (info.GetLockFlags() != 0)
        out.Line(1, "Lock: " + BlockWriter::Quoted(ALayerInfo::LockFlagsText(info.GetLockFlags())));
    out.Tags(1, info.TagNames(), info.TagValues());
    // The count and the lookup must use the same kind selector, because the index i has a meaning
    // only within that selection.
    for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i) {
        const AParameterInfo* parameter = info.GetParameter(ALayerInfo::kAllKinds, i);
        const AExpression* expression = parameter->GetExpression();
        out.Line(1, "Parameter: ");
        out.Line(1, "{");
        out.Line(2, "Name: " + BlockWriter::Quoted(parameter->GetName()));
        out.Line(2, "Units: " + BlockWriter::Quoted(parameter->GetUnits()));
        // A parameter without a handler still gets its "Value Type: " line, with nothing after the
        // blank. A missing expression is treated alike below, as an empty quoted value.
        out.Line(2, "Value Type: " +
                        (parameter->GetHandler() != nullptr ? parameter->GetHandler()->GetTypeName() : std::string()));
        out.Line(2, "Value: " + BlockWriter::Quoted(expression != nullptr ? expression->Text() : std::string()));
        out.Line(2, std::string("Parameter Type: ") + ParameterKindWord(parameter->GetKind()));
        if (parameter->GetLockFlags() != 0) {
            out.Line(2, "Lock: " + BlockWriter::Quoted(AParameterInfo::LockFlagsText(parameter->GetLockFlags())));
        }
        out.Tags(2, parameter->TagNames(), parameter->TagValues());
        out.Line(1, "}");
    }
    const std::string& templateText = info.GetTemplateText();
    if (!templateText.empty()) {
        // Writes a line holding a single tab, which sets the template apart from the blocks before
        // it.
        out.Line(1, "");
        out.Line(1, "Template: ");
        out.Line(1, "{");
        // Cuts the template at each '\n', which is itself dropped. For "a\nb" the first pass takes
        // [0, 1) and moves start to 2, the second finds no '\n', takes [2, 3) and sets start to 4,
        // past the size of 3. A '\n' at the very end adds no empty line, while two in a row give
        // an empty one between.
        for (std::size_t start = 0; start < templateText.size();) {
            std::size_t end = templateText.find('\n', start);
            if (end == std::string::npos) end = templateText.size();
            out.Line(2, "Line: " + BlockWriter::Quoted(templateText.substr(start, end - start)));
            start = end + 1;
        }
        out.Line(1, "}");
    }
    out.Line(0, "}");
    return out.Take();
}

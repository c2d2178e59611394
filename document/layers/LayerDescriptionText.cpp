/*
 * Builds the text block of one layer by appending line after line to a single string. The order is
 * fixed: the layer's own fields, its tags, a nested block for each parameter, and last the
 * template cut into lines. Small helpers quote and escape texts and turn flags, owners and kinds
 * into words. Fields that depend on the layer's kind, or on something being set, are left out when
 * they do not apply.
 */
#include "document/layers/LayerDescriptionText.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/XGridLayerFlags.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AResourceParser.h"

namespace {

constexpr const char* kEnd = "\r\n";

// Escaping comes before the quotes are put on, so the outer quotes themselves stay unescaped.
std::string Quoted(const std::string& text) { return "\"" + EscapeText(text) + "\""; }

const char* YesNo(std::int32_t flag) { return flag != 0 ? "Yes" : "No"; }

// An owner that is null or not a layer gives an empty name, since the cast then yields null.
std::string LayerName(XLayerInfoOwner* owner) {
    auto* layer = dynamic_cast<ALayer*>(owner);
    return layer != nullptr ? layer->GetName() : std::string();
}

void AppendTags(std::string& text, const std::string& indent, const AStringBlock& names, const AStringBlock& values) {
    for (std::int32_t i = 0; i < names.Count(); ++i) {
        text += indent + "Tag: " + kEnd;
        text += indent + "{" + kEnd;
        text += indent + "\tName: " + Quoted(names[i]) + kEnd;
        // The names decide how many tags are written; a name beyond the end of the values gets an
        // empty value instead of an index out of range.
        text += indent + "\tValue: " + Quoted(i < values.Count() ? values[i] : std::string()) + kEnd;
        text += indent + "}" + kEnd;
    }
}

}  // namespace

const char* InterpretationMethodWord(std::int32_t method) {
    switch (method) {
        case ALayerInfo::kNearest: return "Nearest";
        case ALayerInfo::kExact: return "Exact";
        case ALayerInfo::kInterpolate: return "Interpolate";
        default: return "Unknown";
    }
}

const char* ParameterKindWord(std::int32_t kind) {
    constexpr struct {
        std::int32_t bit;
        const char* word;
    } kWords[] = {{AParameterInfo::kLayerKind, "Layer"},
                  {AParameterInfo::kElementKind, "Element"},
                  {AParameterInfo::kNodeKind, "Node"},
                  {AParameterInfo::kBlockKind, "Block"},
                  {AParameterInfo::kVertexKind, "Vertex"}};
    // The order of the table decides when several bits are set: a kind with both the node and the
    // block bit gives "Node".
    for (const auto& entry : kWords) {
        if ((kind & entry.bit) != 0) return entry.word;
    }
    return "Unknown";
}

std::string LayerDescriptionText(const ALayerInfo& info) {
    const std::string& type = info.GetTypeName();
    // The first piece is made a std::string because two plain character pointers cannot be joined
    // with "+".
    std::string text = std::string("Layer:") + kEnd + "{" + kEnd;
    text += "\tName: " + Quoted(info.GetName()) + kEnd;
    text += "\tUnits: " + Quoted(info.GetUnits()) + kEnd;
    text += "\tType: \"" + type + "\"" + kEnd;
    text += std::string("\tVisible: ") + YesNo(info.IsVisible()) + kEnd;
    if (info.Kind().valueSource) {
        text += std::string("\tInterpretation Method: ") + InterpretationMethodWord(info.GetInterpretationMethod()) +
                kEnd;
    }
    // Information and domain layers use plug-in methods as data layers do.
    if (!info.GetInterpolationPIE().empty()) text += "\tInterpolation PIE: " + info.GetInterpolationPIE() + kEnd;
    if (info.Kind().gridFlags) {
        const auto* grid = dynamic_cast<const XGridLayerFlags*>(info.GetOwner());
        // The test for null comes first in each of the three lines, so an owner that is not a grid
        // layer is never dereferenced and gives "Yes".
        text += std::string("\tReverse Grid X Direction: ") + YesNo(grid == nullptr || grid->IsReverseX()) + kEnd;
        text += std::string("\tReverse Grid Y Direction: ") + YesNo(grid == nullptr || grid->IsReverseY()) + kEnd;
        text += std::string("\tGrid Block Centered: ") + YesNo(grid == nullptr || grid->IsBlockCentered()) + kEnd;
    }
    if (info.GetDomainLayer() != nullptr && info.GetDensityLayer() != nullptr) {
        text += "\tDomain Layer: " + Quoted(LayerName(info.GetDomainLayer())) + kEnd;
        text += "\tDensity Layer: " + Quoted(LayerName(info.GetDensityLayer())) + kEnd;
    }
    if (info.GetLockFlags() != 0) text += "\tLock: " + Quoted(ALayerInfo::LockFlagsText(info.GetLockFlags())) + kEnd;
    AppendTags(text, "\t", info.TagNames(), info.TagValues());
    // The count and the lookup must use the same kind mask, or the index would run over a
    // different list.
    for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i) {
        const AParameterInfo* parameter = info.GetParameter(ALayerInfo::kAllKinds, i);
        const AExpression* expression = parameter->GetExpression();
        // A line with nothing but a tab sets the parameter's block apart from what stands before
        // it.
        text += std::string("\t") + kEnd;
        text += std::string("\tParameter: ") + kEnd;
        text += std::string("\t{") + kEnd;
        text += "\t\tName: " + Quoted(parameter->GetName()) + kEnd;
        text += "\t\tUnits: " + Quoted(parameter->GetUnits()) + kEnd;
        // The type name is written bare. A parameter without a data handler still gets the line,
        // with nothing after the colon.
        text += "\t\tValue Type: " +
                (parameter->GetHandler() != nullptr ? parameter->GetHandler()->GetTypeName() : std::string()) + kEnd;
        // A parameter without an expression is written with an empty quoted value, so the line is
        // there for every parameter.
        text += "\t\tValue: " + Quoted(expression != nullptr ? expression->Text() : std::string()) + kEnd;
        text += std::string("\t\tParameter Type: ") + ParameterKindWord(parameter->GetKind()) + kEnd;
        if (parameter->GetLockFlags() != 0) {
            text += "\t\tLock: " + Quoted(AParameterInfo::LockFlagsText(parameter->GetLockFlags())) + kEnd;
        }
        AppendTags(text, "\t\t", parameter->TagNames(), parameter->TagValues());
        text += std::string("\t}") + kEnd;
    }
    const std::string& templateText = info.GetTemplateText();
    if (!templateText.empty()) {
        text += std::string("\t") + kEnd;
        text += std::string("\tTemplate: ") + kEnd;
        text += std::string("\t{") + kEnd;
        std::size_t start = 0;
        // The line feeds themselves are not written. "a", line feed, line feed, "b" gives the
        // three lines "a", "" and "b", while a line feed at the very end adds no empty line,
        // because start has then reached the size.
        while (start < templateText.size()) {
            std::size_t end = templateText.find('\n', start);
            if (end == std::string::npos) end = templateText.size();
            text += "\t\tLine: " + Quoted(templateText.substr(start, end - start)) + kEnd;
            // Steps over the line feed. For the last piece this goes one past the size, which ends
            // the loop.
            start = end + 1;
        }
        text += std::string("\t}") + kEnd;
    }
    text += std::string("}") + kEnd;
    return text;
}

/*
 * Reads a loop's argument into a kind, a mask and the expression texts that the run evaluates
 * later. ParseLoopArgument tries the fixed words first, then the OBJECTS and VARIABLE prefixes;
 * with a null item it only tests the text. Matching uses an upper-cased copy while names and
 * expressions are cut from the original, so both must keep the same character positions.
 */
#include "export/ALoopExportItem.h"

#include "export/ExportText.h"

#include <iterator>

namespace {

struct LoopWord {
    const char* word;
    LoopKind kind;
};

constexpr LoopWord kLoopWords[] = {
    {"ELEMENTS", kLoopElements},
    {"NODES", kLoopNodes},
    {"BLOCKS", kLoopBlocks},
    {"LAYERS", kLoopLayers},
    {"PARAMETERS", kLoopParameters},
    {"ELEMENT PARAMETERS", kLoopElementParameters},
    {"NODE PARAMETERS", kLoopNodeParameters},
    {"BLOCK PARAMETERS", kLoopBlockParameters},
    {"COLUMNS", kLoopColumns},
    {"ROWS", kLoopRows},
};

// The text between two positions (empty when they are out of order).
std::string Between(const std::string& text, std::size_t from, std::size_t to) {
    // Otherwise the unsigned difference could wrap, or substr throw for a start past the end.
    if (to <= from || from >= text.size()) return {};
    return text.substr(from, to - from);
}

std::string Trimmed(std::string text) {
    exporttext::TrimLeadingBlanksAndTabs(text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int ParseVariableLoop(const std::string& argument, const std::string& upper, ALoopExportItem& item) {
    // For "VARIABLE i FROM: 1 TO: 5", FROM: is at 11 and TO: at 19: the name is "i", the bounds
    // "1" and "5", and the step defaults to "1".
    const std::size_t from = upper.find("FROM:");
    const std::size_t to = upper.find("TO:");
    const std::size_t step = upper.find("STEP:");
    // The caller has already set the variable kind, which stays; the step text is left alone.
    if (from == std::string::npos || to == std::string::npos) {
        item.SetVariableName({});
        item.From().SetText("0");
        item.To().SetText("0");
        return 0;
    }
    // The name runs from the ninth character to two characters before
    // "FROM:".
    item.SetVariableName(Trimmed(from >= 1 ? Between(argument, 8, from - 1) : std::string()));
    item.From().SetText(Trimmed(Between(argument, from + 5, to)));
    item.To().SetText(Trimmed(Between(argument, to + 3, step == std::string::npos ? argument.size() : step)));
    item.Step().SetText(step == std::string::npos ? std::string("1") : Trimmed(argument.substr(step + 5)));
    return 1;
}

}  // namespace

// Parameter kinds join 16 to an object bit, as in 48 = 32 + 16. For parameter, OBJECTS and
// VARIABLE loops, Execute replaces this mask with one built on the enclosing structure's.
std::int32_t ALoopExportItem::InitialMask(LoopKind kind) {
    switch (kind) {
        case kLoopElements: return 32;
        case kLoopNodes: return 64;
        case kLoopBlocks: return 128;
        case kLoopParameters: return 144;
        case kLoopElementParameters: return 48;
        case kLoopNodeParameters: return 80;
        case kLoopBlockParameters: return 144;
        default: return 16;
    }
}

std::int32_t ALoopExportItem::ObjectKindMask() const {
    switch (fKind) {
        case kLoopElements: return 32;
        case kLoopNodes: return 64;
        case kLoopBlocks: return 128;
        case kLoopLayers: return 16;
        case kLoopObjects: return 512 | 16;
        default: return 0;
    }
}

void ALoopExportItem::SetKind(LoopKind kind) {
    fKind = kind;
    fMask = InitialMask(kind);
}

// The result is dropped: an argument of no known form leaves the item unchanged.
void ALoopExportItem::ParseArgument(const std::string& argument) { ParseLoopArgument(argument, this); }

void ALoopExportItem::ForgetExpressions() {
    fFrom.Forget();
    fTo.Forget();
    fStep.Forget();
    fLayerText.Forget();
}

int ParseLoopArgument(const std::string& argument, ALoopExportItem* item) {
    const std::string upper = exporttext::UpperCased(argument);
    for (const LoopWord& entry : kLoopWords) {
        if (upper == entry.word) {
            if (item != nullptr) item->SetKind(entry.kind);
            return 1;
        }
    }
    if (upper.starts_with("OBJECTS")) {
        if (item != nullptr) {
            item->SetKind(kLoopObjects);
            const std::size_t layer = upper.find("LAYER:");
            std::string text;
            // Without LAYER: the text is empty, so StartObjects gets no target layer and the loop
            // makes no pass.
            if (layer != std::string::npos) {
                text = argument.substr(layer + 6);
                exporttext::TrimLeadingBlanksAndTabs(text);
            }
            item->LayerText().SetText(std::move(text));
        }
        return 1;
    }
    if (upper.starts_with("VARIABLE")) {
        if (item == nullptr) return 1;
        item->SetKind(kLoopVariable);
        return ParseVariableLoop(argument, upper, *item);
    }
    return 0;
}

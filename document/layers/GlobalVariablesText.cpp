/*
 * Writes the four parallel lists of variables as lines of text and reads such text back. Writer
 * and reader must agree on the line's shape: ParseLine goes by the positions of the first "=", "["
 * and "]", which is why the writer sometimes adds a bracket that the type alone would not need.
 * ParseGlobalVariables cuts the text at line feeds and hands the pieces to ParseLine, which
 * appends to all four lists or to none.
 */
#include "document/layers/GlobalVariablesText.h"

#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"

#include <cstddef>
#include <string_view>

namespace {

constexpr const char* kNoLayer = "No Layer";

const std::string& RealTypeName() { return HandlerForCode(valuetype::kReal)->GetTypeName(); }

std::string Trimmed(std::string_view text) {
    // The carriage return counts as a blank because the text is cut at line feeds only: this drops
    // the one left over from a CR LF line end.
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return std::string(text.substr(first, last - first + 1));
}

void ParseLine(std::string_view line, AStringBlock& names, AStringBlock& typeNames, AStringBlock& layerNames,
               AStringBlock& valueTexts) {
    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t equals = line.find('=');
    // A comment may be indented, by the blanks that names lose.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (equals == npos || first == npos || line[first] == '#') return;
    const std::size_t open = line.find('[');
    const std::size_t close = line.find(']');
    const std::size_t comma = open == npos ? npos : line.find(',', open);
    // The whole bracket must stand before the "=". In "a =f[1]" the first "[" comes after it, so
    // the line is skipped.
    if (open != npos && !(close != npos && open < close && close < equals)) return;
    // A closing bracket before the "=" without an opening one is out of
    // place too (written back, it would hide the type's bracket).
    if (open == npos && close != npos && close < equals) return;
    // The comma must lie inside the bracket. In "a [Real] =max(1,2)" the first comma after "["
    // belongs to the value, so there is no layer part.
    const bool hasLayer = open != npos && comma != npos && close != npos && comma < close;

    std::string name;
    std::string typeName;
    std::string layerName = kNoLayer;
    if (open == npos) {
        name = Trimmed(line.substr(0, equals));
    } else {
        name = Trimmed(line.substr(0, open));
        const std::size_t typeEnd = hasLayer ? comma : close;
        typeName = Trimmed(line.substr(open + 1, typeEnd - open - 1));
        if (hasLayer) layerName = Trimmed(line.substr(comma + 1, close - comma - 1));
    }
    if (open == npos || HandlerForName(typeName.c_str()) == nullptr) typeName = "Real";
    // The four lists grow together, so that one index keeps meaning one variable.
    names.InsertAt(name);
    typeNames.InsertAt(typeName);
    layerNames.InsertAt(layerName);
    valueTexts.InsertAt(Trimmed(line.substr(equals + 1)));
}

}  // namespace

void FormatGlobalVariables(std::string& out, const AStringBlock& names, const AStringBlock& typeNames,
                           const AStringBlock& layerNames, const AStringBlock& valueTexts, const std::string& lineEnd) {
    out.clear();
    for (int i = 0; i < names.Count(); ++i) {
        const bool hasLayer = layerNames[i] != kNoLayer;
        // A bracket in the value would be taken for the type's when read:
        // the type's own bracket then comes first.
        const bool bracketInValue = valueTexts[i].find_first_of("[]") != std::string::npos;
        out += names[i];
        out += '\t';
        // For the value "f[1]" the line becomes "a", tab, "[Real] =", tab, "f[1]": the first
        // brackets are now the type's, and ParseLine accepts it.
        if (typeNames[i] != RealTypeName() || hasLayer || bracketInValue) {
            out += '[';
            out += typeNames[i];
            if (hasLayer) {
                out += ", ";
                out += layerNames[i];
            }
            out += "] ";
        }
        out += "=\t";
        out += valueTexts[i];
        out += lineEnd;
    }
}

bool IsGlobalVariableName(const std::string& name) {
    const std::string trimmed = Trimmed(name);
    return !trimmed.empty() && trimmed.front() != '#' && trimmed.find_first_of("=[]\r\n") == std::string::npos;
}

int ParseGlobalVariables(const std::string& text, AStringBlock& names, AStringBlock& typeNames,
                         AStringBlock& layerNames, AStringBlock& valueTexts) {
    std::string_view rest = text;
    while (true) {
        const std::size_t end = rest.find('\n');
        // Without a further line feed, end is npos and the whole rest is taken, so a last line
        // without line end is read too. After a final line feed the rest is empty, holds no "="
        // and adds nothing.
        ParseLine(rest.substr(0, end), names, typeNames, layerNames, valueTexts);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 1;
}

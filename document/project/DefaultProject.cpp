/*
 * Builds the layer description of a new project as one text with CR LF line ends. LayerBlock
 * writes a layer's keys and either closes the block or leaves it open inside a template. In the
 * second case the caller appends the template lines and then kEndOfTemplate, which closes both
 * levels. Layers refer to each other by name, so the names in DefaultProjectText and those in
 * LayerBlock have to agree.
 */
#include "document/project/DefaultProject.h"

#include <string>

namespace {

// The mesh templates, in the layer text's escapes: the lines before and
// after the element line's last node, which a triangle names third and a
// quadrilateral fourth.
constexpr const char* kMeshTemplateHead[] = {
    "#",
    "File: $BaseName$",
    "\\tLine",
    "\\tExpr: NumElements(); [G8]",
    "\\tExpr: NumNodes(); [G8]",
    "\\tExpr: NumElemParameters(); [G8]",
    "\\tExpr: NumNodeParameters() [G8]",
    "\\tEnd line",
    "\\tLoop: Nodes",
    "\\tLine",
    "\\tExpr: \\\"N\\\";",
    "\\tExpr: NodeNumber(); [G8]",
    "\\tExpr: PositionX(); [G8]",
    "\\tExpr: PositionY() [G8]",
    "\\tLoop: Parameters",
    "\\tExpr: ;$Parameter$ [G8]",
    "\\tEnd loop",
    "\\tEnd line",
    "\\tEnd loop",
    "Loop: Elements",
    "\\tLine",
    "\\tExpr: \\\"E\\\";",
    "\\tExpr: ElementNumber(); [G8]",
    "\\tExpr: NthNodeNum(1); [G8]",
    "\\tExpr: NthNodeNum(2); [G8]",
};
// Continues the element line that the head and the last node leave open, then closes the line, the
// element loop and the file. The last node has no semicolon; each parameter expression brings its
// own in front, so a mesh without parameters gets no trailing one.
constexpr const char* kMeshTemplateTail[] = {
    "\\tLoop: Parameters",
    "\\tExpr: ;$Parameter$ [G8]",
    "\\tEnd loop",
    "\\tEnd line",
    "\\tEnd loop",
    "\\tEnd file",
    "",
};

// Complete in one array, unlike the mesh templates, since nothing in it varies. Each Line, Loop
// and File opened here needs its matching End entry.
constexpr const char* kGridTemplate[] = {
    "# ",
    "File: $BaseName$",
    "\\tLine",
    "\\tExpr: \\\"# Rows\\\"; [G0]",
    "\\tExpr: \\\"Columns\\\"; [G0]",
    "\\tExpr: \\\"Number of Sub Parameters\\\"; [G0]",
    "\\tExpr: \\\"Rotation\\\" [G0]",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: NumRows(); [G8]",
    "\\tExpr: NumColumns(); [G8]",
    "\\tExpr: NumBlockParameters()+1; [G8]",
    "\\tExpr: GridAngle() [G8]",
    "\\tEnd line",
    "\\tLine",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: \\\"# First rows' position\\\" [G0]",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: NthRowPos(0) [G8]",
    "\\tEnd line",
    "\\tLine",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: \\\"# Rows' heights\\\" [G0]",
    "\\tEnd line",
    "\\tLoop: Rows",
    "\\tLine",
    "\\tExpr: NthRowHeight($Row$) [G8]",
    "\\tEnd line",
    "\\tEnd loop",
    "\\tLine",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: \\\"# First cols' position\\\" [G0]",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: NthColumnPos(0) [G8]",
    "\\tEnd line",
    "\\tLine",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: \\\"# Columns' widths\\\" [G0]",
    "\\tEnd line",
    "\\tLoop: Columns",
    "\\tLine",
    "\\tExpr: NthColumnWidth($Column$) [G8]",
    "\\tEnd line",
    "\\tEnd loop",
    "\\tLine",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: \\\"# Existency table:\\\" [G0]",
    "\\tEnd line",
    "\\tMatrix: BlockIsActive() [I1]",
    "\\tLoop: Block Parameters",
    "\\tLine",
    "\\tEnd line",
    "\\tLine",
    "\\tExpr: \\\"# Name: \\\" [G0]",
    "\\tExpr: \\\"$Parameter$\\\" [G0]",
    "\\tEnd line",
    "\\tMatrix: $Parameter$ [G8]",
    "\\tEnd loop",
    "End file",
};

// The array length is deduced, so the named tables and the short braced lists in MeshTemplate
// share one function. Lines go between the quotes as they are and must already be escaped: an
// entry of backslash, t, Line keeps its backslash in the result, while the indentation in front is
// two real tabs.
template <std::size_t N>
void AppendLines(std::string& text, const char* const (&lines)[N]) {
    for (const char* line : lines) text += std::string("\t\tLine: \"") + line + "\"\r\n";
}

std::string MeshTemplate(bool quadrilateral) {
    std::string text;
    AppendLines(text, kMeshTemplateHead);
    if (quadrilateral) {
        // The third node ends in a semicolon only here, where a fourth follows it.
        AppendLines(text, {"\\tExpr: NthNodeNum(3); [G8]", "\\tExpr: NthNodeNum(4) [G8]"});
    } else {
        AppendLines(text, {"\\tExpr: NthNodeNum(3) [G8]"});
    }
    AppendLines(text, kMeshTemplateTail);
    return text;
}

// What a layer of the default project holds besides its template.
struct LayerKeys {
    const char* name;
    const char* type;
    // Written even when empty, as a Units key with empty quotes.
    const char* units = "";
    // The density parameter's units; null: the layer has no parameter.
    const char* densityUnits = nullptr;
    // Meshes and the grid refer to the outline and the density layer.
    bool refersToOutline = false;
};

// A layer block up to its end, or up to the opening of its template block.
std::string LayerBlock(const LayerKeys& keys, bool templateFollows) {
    // Name, type and units are inserted without escaping, so a quotation mark in one of them would
    // end its value early.
    std::string text = "Layer: \r\n{\r\n";
    text += std::string("\tName: \"") + keys.name + "\"\r\n";
    text += std::string("\tType: \"") + keys.type + "\"\r\n";
    text += std::string("\tUnits: \"") + keys.units + "\"\r\n";
    text += "\tVisible: Yes\r\n\tInterpretation Method: Nearest\r\n";
    // These names must match the first two layers of DefaultProjectText; renaming one there means
    // changing it here too.
    if (keys.refersToOutline) text += "\tDomain Layer: \"Domain Outline\"\r\n\tDensity Layer: \"Density\"\r\n";
    // The test is for null, not for empty text: the "Density" layer passes "" and still gets its
    // parameter, with empty units.
    if (keys.densityUnits != nullptr) {
        text += "\tParameter: \r\n\t{\r\n\t\tName: \"Density\"\r\n";
        text += std::string("\t\tUnits: \"") + keys.densityUnits + "\"\r\n";
        text += "\t\tValue Type: Real\r\n\t\tValue: \"0\"\r\n\t\tParameter Type: Layer\r\n\t}\r\n";
    }
    // With templateFollows two braces stay open, the layer's and the template's.
    text += templateFollows ? "\tTemplate: \r\n\t{\r\n" : "}\r\n";
    return text;
}

constexpr const char* kEndOfTemplate = "\t}\r\n}\r\n";

}  // namespace

const std::string& DefaultProjectText() {
    // Built on the first call and kept, so later calls return the same string and the reference
    // stays valid while the program runs.
    static const std::string text = [] {
        std::string all = LayerBlock({"Domain Outline", "Domain", "Density", "Density"}, false);
        all += LayerBlock({"Density", "Information", "", ""}, false);
        // The null density units have to be spelled out to reach refersToOutline, the last member
        // of the aggregate.
        all += LayerBlock({"TriMesh", "Mesh", "", nullptr, true}, true) + MeshTemplate(false) + kEndOfTemplate;
        all += LayerBlock({"QuadMesh", "QuadMesh", "", nullptr, true}, true) + MeshTemplate(true) + kEndOfTemplate;
        all += LayerBlock({"Grid", "Grid", "", nullptr, true}, true);
        AppendLines(all, kGridTemplate);
        all += kEndOfTemplate;
        all += LayerBlock({"Data", "Data"}, false);
        all += LayerBlock({"Maps", "Maps"}, false);
        return all;
    }();
    return text;
}

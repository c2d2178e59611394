/*
 * Puts together the layer text of a default project: a domain outline, a density layer, a triangle
 * mesh, a quadrilateral mesh, a grid, a data layer and a maps layer. Fixed pieces of text
 * alternate with export templates generated from line tables. Each fixed piece that comes before a
 * template ends inside an open template block, and the next piece begins with the braces that
 * close it, so the pieces fit together only in this order. The finished text is built once and
 * shared.
 */
#include "document/DefaultProject.h"

#include <string>

namespace {

// The layers up to the triangle mesh's template block.
constexpr const char* kLayersToTriangleTemplate =
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"Domain Outline\"\r\n"
    "\tType: \"Domain\"\r\n"
    "\tUnits: \"Density\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "\tParameter: \r\n"
    "\t{\r\n"
    "\t\tName: \"Density\"\r\n"
    "\t\tUnits: \"Density\"\r\n"
    "\t\tValue Type: Real\r\n"
    "\t\tValue: \"0\"\r\n"
    "\t\tParameter Type: Layer\r\n"
    "\t}\r\n"
    "}\r\n"
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"Density\"\r\n"
    "\tType: \"Information\"\r\n"
    "\tUnits: \"\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "\tParameter: \r\n"
    "\t{\r\n"
    "\t\tName: \"Density\"\r\n"
    "\t\tUnits: \"\"\r\n"
    "\t\tValue Type: Real\r\n"
    "\t\tValue: \"0\"\r\n"
    "\t\tParameter Type: Layer\r\n"
    "\t}\r\n"
    "}\r\n"
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"TriMesh\"\r\n"
    "\tType: \"Mesh\"\r\n"
    "\tUnits: \"\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "\tDomain Layer: \"Domain Outline\"\r\n"
    "\tDensity Layer: \"Density\"\r\n"
    "\tTemplate: \r\n"
    "\t{\r\n";

// From the end of the triangle template to the quadrilateral template's
// block.
constexpr const char* kToQuadrilateralTemplate =
    "\t}\r\n"
    "}\r\n"
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"QuadMesh\"\r\n"
    "\tType: \"QuadMesh\"\r\n"
    "\tUnits: \"\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "\tDomain Layer: \"Domain Outline\"\r\n"
    "\tDensity Layer: \"Density\"\r\n"
    "\tTemplate: \r\n"
    "\t{\r\n";

// From the end of the quadrilateral template to the grid template's block.
constexpr const char* kToGridTemplate =
    "\t}\r\n"
    "}\r\n"
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"Grid\"\r\n"
    "\tType: \"Grid\"\r\n"
    "\tUnits: \"\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "\tDomain Layer: \"Domain Outline\"\r\n"
    "\tDensity Layer: \"Density\"\r\n"
    "\tTemplate: \r\n"
    "\t{\r\n";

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
// Picks up in the middle of the element line, right after its last node: it adds the element's
// parameters, then ends the line, the loop over the elements and the file. Each parameter
// expression brings its own leading semicolon, which is why the node before it must not end in
// one.
constexpr const char* kMeshTemplateTail[] = {
    "\\tLoop: Parameters",
    "\\tExpr: ;$Parameter$ [G8]",
    "\\tEnd loop",
    "\\tEnd line",
    "\\tEnd loop",
    "\\tEnd file",
    "",
};

// The grid's export template: the counts and the angle, the rows' first position and heights, the
// same for the columns, the table of active blocks and then one matrix for each block parameter.
// The count NumBlockParameters()+1 equals the number of matrices that follow, the table of active
// blocks included.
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

// The grid's closing braces, then the data and maps layers.
constexpr const char* kLastPart =
    "\t}\r\n"
    "}\r\n"
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"Data\"\r\n"
    "\tType: \"Data\"\r\n"
    "\tUnits: \"\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "}\r\n"
    "Layer: \r\n"
    "{\r\n"
    "\tName: \"Maps\"\r\n"
    "\tType: \"Maps\"\r\n"
    "\tUnits: \"\"\r\n"
    "\tVisible: Yes\r\n"
    "\tInterpretation Method: Nearest\r\n"
    "}\r\n";


// The array's length is deduced from the argument, so the named tables and the short brace lists
// in MeshTemplate both work without a count or an end marker.
template <std::size_t N>
void AppendLines(std::string& text, const char* const (&lines)[N]) {
    // The entry goes between the quotes unchanged, so quotes and tabs in it must already be
    // escaped for the layer text. The table entry for N, for example, reaches the text with its
    // backslashes still in place, as a backslash and t, then Expr: and N between escaped quotes.
    // Two real tabs set the line inside the template block.
    for (const char* line : lines) text += std::string("\t\tLine: \"") + line + "\"\r\n";
}

// Both meshes share everything but the last nodes of the element line. The triangle's template has
// 25 + 1 + 7 = 33 lines, the quadrilateral's 25 + 2 + 7 = 34.
std::string MeshTemplate(bool quadrilateral) {
    std::string text;
    AppendLines(text, kMeshTemplateHead);
    if (quadrilateral) {
        // Node 3 takes a semicolon here because node 4 follows it; in the triangle's template it
        // is the last node and has none.
        AppendLines(text, {"\\tExpr: NthNodeNum(3); [G8]", "\\tExpr: NthNodeNum(4) [G8]"});
    } else {
        AppendLines(text, {"\\tExpr: NthNodeNum(3) [G8]"});
    }
    AppendLines(text, kMeshTemplateTail);
    return text;
}

}  // namespace

const std::string& DefaultProjectText() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first initialization happen once even when threads race for
    // it.
    static const std::string text = [] {
        // MeshTemplate returns a std::string, which makes each plus a concatenation; two of the
        // character constants side by side could not be added.
        std::string all = kLayersToTriangleTemplate + MeshTemplate(false) + kToQuadrilateralTemplate +
                          MeshTemplate(true) + kToGridTemplate;
        AppendLines(all, kGridTemplate);
        // The last piece starts with the braces that close the grid's template block and layer, so
        // it has to follow the grid lines directly.
        return all + kLastPart;
    }();
    return text;
}

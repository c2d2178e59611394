// The template items at work on the layers of a project: the default
// templates written byte for byte, every loop kind, IF and ELSE, the value
// formats and delimiters, MATRIX, DEFINE and SET, the loop-kind errors and
// EXEC starting a program.
#include "document/layers/APreferences.h"
#include "document/project/DefaultProject.h"
#include "export/AExportItem.h"
#include "export/AFileExportOutput.h"
#include "framework/ACommandHandler.h"
#include "export/ParseExportTemplate.h"
#include "framework/SystemServices.h"
#include "kit/core/err.h"
#include "kit/platform/process.h"
#include "kit/testing/testing.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "tests/export/ExportProjectFixture.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/kit/TempFolder.h"
#include "tests/support/ErrorFrame.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/NeededTools.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace {

using exporttest::ExportProjectTest;

// Moves on by one character after each match, so overlapping ones count too: "aa" occurs twice in
// "aaa".
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The template texts between the quotes of the default project's
// "Line:" entries, escapes undone.
std::vector<std::string> ProjectTemplates() {
    std::vector<std::string> templates;
    const std::string& text = DefaultProjectText();
    std::size_t at = 0;
    // Entries are found by their exact bytes, tabs and CR LF included. The 17 added below is the
    // length of this very string, so the two must change together; after it the position is the
    // first line inside the braces.
    while ((at = text.find("\tTemplate: \r\n\t{\r\n", at)) != std::string::npos) {
        at += 17;
        std::string body;
        for (;;) {
            const std::string head = "\t\tLine: \"";
            // The first line that is no "Line:" entry ends the body, and the outer search goes on
            // from there.
            if (text.compare(at, head.size(), head) != 0) break;
            at += head.size();
            // A line ends at a quote directly followed by CR LF, so an escaped quote inside the
            // text does not cut it short. The 3 added below steps over these three bytes.
            const std::size_t end = text.find("\"\r\n", at);
            std::string line = text.substr(at, end - at);
            std::string plain;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    // Taking the next character together with its backslash keeps pairs apart: two
                    // backslashes and an n give a backslash and an n, not a line feed. Characters
                    // other than t and n stand for themselves, and a lone backslash at the end of
                    // the line goes to the other branch and is kept.
                    const char next = line[++i];
                    plain += next == 't' ? '\t' : next == 'n' ? '\n' : next;
                } else {
                    plain += line[i];
                }
            }
            body += plain + "\n";
            at = end + 3;
        }
        templates.push_back(body);
    }
    return templates;
}

TEST(DefaultTemplates, ParseWithoutAMessage) {
    std::vector<std::string> texts = {DefaultMeshExportTemplate(), DefaultQuadMeshExportTemplate(),
                                      DefaultGridExportTemplate()};
    const std::vector<std::string> project = ProjectTemplates();
    // Guards the search in ProjectTemplates: if the layout of the project text changed, it would
    // find fewer templates and the loop below would pass without having parsed them.
    ASSERT_EQ(project.size(), 3u);
    texts.insert(texts.end(), project.begin(), project.end());
    for (const std::string& text : texts) {
        // Starts non-empty so that the parser has to clear it; one that left the string alone
        // would fail the comparison with "".
        std::string errors = "x";
        // The callback is handed the parsed items and deletes them, as nothing else here keeps
        // them. The same text then goes through AExportTemplate, whose own verdict must agree with
        // the bare parser's.
        const int result =
            ParseExportTemplate(text, nullptr, [](void*, AExportItem* item, std::int32_t) { delete item; }, errors);
        EXPECT_EQ(result, 1) << text;
        EXPECT_EQ(errors, "") << text;
        EXPECT_TRUE(AExportTemplate(text).IsValid()) << text;
    }
}

// --- The default templates, written byte for byte ---

TEST_F(ExportProjectTest, DefaultMeshTemplatesWriteTheStoredFiles) {
    GiveTriangle();
    GiveQuadrilateral();
    kittest::TempFolder folder;
    struct Case {
        AMeshLayer* layer;
        const char* stored;
    };
    for (const Case& c : {Case{triMesh, "export/DefaultMeshTemplate.exp"},
                          Case{quadMesh, "export/DefaultQuadMeshTemplate.exp"}}) {
        SCOPED_TRACE(c.stored);
        // The text is taken from the layer's own info and not from the functions that return the
        // defaults, so the test also covers which default each kind of layer gets.
        AExportTemplate run(c.layer->GetLayerInfo().GetTemplateText());
        ASSERT_TRUE(run.IsValid());
        run.SetShowsProgress(false);
        // Both cases use this name, so the second run also has to replace the file of the first.
        const std::string path = folder / "Model.exp";
        run.Run(c.layer, path, " ", 0);
        EXPECT_EQ(run.GetErrors(), "");
        const std::string written = exporttest::ReadFile(path);
        EXPECT_EQ(written.find('\r'), std::string::npos);
        testsupport::ExpectBytesLikeStored(std::vector<std::uint8_t>(written.begin(), written.end()),
                                           testsupport::DataPath(c.stored));
    }
}

// The numbers of the default mesh template read back with a Fortran
// list-directed read give the values written.
TEST_F(ExportProjectTest, WrittenNumbersReadBackInFortran) {
    if (std::system("command -v gfortran > /dev/null 2>&1") != 0) {
        VELMO_SKIP_WITHOUT_TOOL() << "gfortran is not installed (scripts/install-deps installs it)";
    }
    GiveTriangle();
    kittest::TempFolder folder;
    const std::string model = folder / "Model.exp";
    AExportTemplate run(triMesh->GetLayerInfo().GetTemplateText());
    run.SetShowsProgress(false);
    run.Run(triMesh, model, " ", 0);
    const std::string source = folder / "read.f90";
    // The stream is a temporary that closes at the end of this statement, so the source is
    // complete before the compiler reads it. The program reads the four counts, nn node lines and
    // one element line, and prints the coordinates and heads with 17 significant digits, so that
    // its own output loses nothing.
    std::ofstream(source) << "program r\n"
                             "  character(len=1) :: tag\n"
                             "  integer :: ne, nn, nep, nnp, n, i, a, b, c\n"
                             "  double precision :: x, y, h\n"
                             "  open(10, file='"
                          << model
                          << "')\n"
                             "  read(10, *) ne, nn, nep, nnp\n"
                             "  do i = 1, nn\n"
                             "    read(10, *) tag, n, x, y, h\n"
                             "    write(*, '(A,I0,3(1X,ES24.16))') tag, n, x, y, h\n"
                             "  end do\n"
                             "  read(10, *) tag, n, a, b, c\n"
                             "  write(*, '(A,4(1X,I0))') tag, n, a, b, c\n"
                             "end program r\n";
    const std::string program = folder / "read";
    ASSERT_EQ(std::system(("gfortran -o '" + program + "' '" + source + "'").c_str()), 0);
    const std::string out = folder / "out.txt";
    ASSERT_EQ(std::system(("'" + program + "' > '" + out + "'").c_str()), 0);
    std::istringstream lines(exporttest::ReadFile(out));
    // Per node x, y and head. The heads fit 2x + y / 4: for the third node 2 * 0.25 - 75 / 4 = 0.5
    // - 18.75 = -18.25.
    const double expected[3][3] = {{0.0, 0.0, 0.0}, {100.5, 0.0, 201.0}, {0.25, -75.0, 0.5 - 18.75}};
    for (int i = 0; i < 3; ++i) {
        std::string tag;
        int number = 0;
        double x = 0, y = 0, h = 0;
        lines >> tag >> x >> y >> h;
        // The Fortran format prints tag and number joined, as in "N1", so they arrive as one word
        // and are split here.
        number = std::atoi(tag.substr(1).c_str());
        EXPECT_EQ(tag[0], 'N');
        EXPECT_EQ(number, i + 1);
        // The allowance has a fixed and a relative part: 1e-5 at 0 and about 0.002 at 201. The
        // fixed part is what lets a value expected to be 0 be compared at all.
        EXPECT_NEAR(x, expected[i][0], 1e-5 * (1 + std::abs(expected[i][0])));
        EXPECT_NEAR(y, expected[i][1], 1e-5 * (1 + std::abs(expected[i][1])));
        EXPECT_NEAR(h, expected[i][2], 1e-5 * (1 + std::abs(expected[i][2])));
    }
    std::string element;
    // Reading the last head leaves its line end in the stream; without skipping white space first,
    // getline would return an empty line instead of the element.
    std::getline(lines >> std::ws, element);
    const AElement* triangle = triMesh->GetGraphicMesh().GetElement(0);
    std::string nodes;
    // The node numbers are taken from the triangle itself, so the check holds whichever corner the
    // element starts with.
    for (std::int16_t i = 0; i < 3; ++i) nodes += " " + std::to_string(triangle->GetNode(i)->GetNumber());
    EXPECT_EQ(element, "E 1" + nodes);
}

// --- Loops ---

TEST_F(ExportProjectTest, BlocksVisitRowByRowAndNumberCellsFromOne) {
    GiveGrid(3, 2);
    const std::string written = Run(grid,
                                    "File: $BaseName$\nLoop: Blocks\nLine\nExpr: $CELL$;\nExpr: X();\n"
                                    "Expr: Y()\nEnd line\nEnd loop\nEnd file\n");
    EXPECT_EQ(written,
              "1, 0.5, 0.5\n2, 1.5, 0.5\n3, 2.5, 0.5\n4, 0.5, 1.5\n5, 1.5, 1.5\n6, 2.5, 1.5\n");
    // Columns numbered from the right: the user's first column is the
    // grid's last, for BLOCKS and MATRIX alike.
    grid->SetGridFlags(1, 0, 0);
    // The six blocks each write a delimiter after their value, so the matrix's first row continues
    // on their line. MATRIX puts delimiters only between values and ends each row itself, which is
    // why the text has nine values before the first line feed and three after it.
    EXPECT_EQ(Run(grid, "File: $BaseName$\nLoop: Blocks\nExpr: X();\nEnd loop\nMatrix: X()\nEnd file\n"),
              "2.5, 1.5, 0.5, 2.5, 1.5, 0.5, 2.5, 1.5, 0.5\n2.5, 1.5, 0.5\n");
}

TEST_F(ExportProjectTest, RowsAndColumnsCountFromZeroAndMatrixFromOne) {
    GiveGrid(3, 2);
    struct Case {
        const char* name;
        std::string body;
        std::string written;
    };
    // A matrix value is its row times ten plus its column: the first is 1 * 10 + 1 = 11, the last
    // 2 * 10 + 3 = 23. Counted from 0 as in the loops, the first would be 0.
    const Case cases[] = {
        {"rows", "Loop: Rows\nExpr: $ROW$;\nEnd loop\n", "0, 1, "},
        {"columns", "Loop: Columns\nExpr: $COLUMN$;\nEnd loop\n", "0, 1, 2, "},
        {"matrix", "Matrix: $ROW$ * 10 + $COLUMN$\n", "11, 12, 13\n21, 22, 23\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(grid, "File: $BaseName$\n" + c.body + "End file\n"), c.written);
    }
}

TEST_F(ExportProjectTest, VariableLoopsStepTowardsTheEndAndRunOnceOnAnEmptyRange) {
    struct Case {
        const char* range;
        std::string written;
    };
    // The end value belongs to the range when a step hits it, as 1 + 3 * 3 = 10 does. With 2.5 the
    // next value after 8.5 would be 11, so the loop stops short of 10. A step leading away from
    // the end still gives the first pass, and a step left out is 1.
    const Case cases[] = {
        {"from: 1 to: 10 step: 3", " 1.0| 4.0| 7.0|10.0|"},
        {"from: 1 to: 10 step: 2.5", " 1.0| 3.5| 6.0| 8.5|"},
        {"from: 10 to: 1 step: -3", "10.0| 7.0| 4.0| 1.0|"},
        {"from: 1 to: 10 step: -1", " 1.0|"},
        {"from: 1 to: 3", " 1.0| 2.0| 3.0|"},
        // A step of 0 would never end: one pass.
        {"from: 2 to: 5 step: 0", " 2.0|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_EQ(Run(triMesh, std::string("File: $BaseName$\nDefine: v\nLoop: Variable v ") + c.range +
                                   "\nExpr: v; [F4.1]\nEnd loop\nEnd file\n",
                      "|"),
                  c.written);
        EXPECT_EQ(exportTemplate->GetErrors(), "");
    }
}

// An item naming the loop's macro evaluates the text of each pass, also
// when there are more texts than the item keeps at hand and a new one takes
// the place of an earlier one of the same length, and when the texts come
// back in a second run of the loop.
TEST_F(ExportProjectTest, AnItemNamingTheLoopsMacroEvaluatesTheTextOfEachPass) {
    // $LOOP$ counts the inner loop's passes from 0 although v starts at 1: the first pass writes 0
    // and 100, the last 72 and 76. Texts such as "10 * 3" and "11 * 3" have the same length, so a
    // result kept for the wrong text shows up as a wrong number.
    std::string once;
    for (int i = 0; i < 25; ++i) once += std::to_string(i * 3) + "|" + std::to_string(100 - i) + "|";
    EXPECT_EQ(Run(triMesh,
                  "File: $BaseName$\nDefine: w\nDefine: v\nLoop: Variable w from: 1 to: 2\n"
                  "Loop: Variable v from: 1 to: 25\nExpr: $LOOP$ * 3;\nExpr: 100 - $LOOP$;\nEnd loop\nEnd loop\n"
                  "End file\n",
                  "|"),
              once + once);
    EXPECT_EQ(exportTemplate->GetErrors(), "");
}

// Defining the loop's variable again in the body replaces its record; the
// loop goes on with the new one.
TEST_F(ExportProjectTest, AVariableDefinedAgainInsideItsLoopIsFollowed) {
    EXPECT_EQ(Run(triMesh,
                  "File: $BaseName$\nDefine: v\nLoop: Variable v from: 1 to: 3\nExpr: v; [F4.1]\nDefine: v\n"
                  "End loop\nEnd file\n",
                  "|"),
              " 1.0| 2.0| 3.0|");
    // One message for each of the three passes, while the values above still advance: the second
    // definition is reported but neither ends the loop nor sets it back.
    EXPECT_EQ(Occurrences(exportTemplate->GetErrors(), "Variable already exist: \"v\""), 3);
}

// Does what the test asks when it runs.
class AProbeItem : public AFlatExportItem {
public:
    explicit AProbeItem(std::function<void(AExportTemplate&)> body) : fBody(std::move(body)) {}
    // Gets the running template, so a test can look at it or interfere in the middle of a run; the
    // item writes nothing unless its body does.
    void Execute(AExportTemplate& exportTemplate) override { fBody(exportTemplate); }

private:
    std::function<void(AExportTemplate&)> fBody;
};

// Break, asked for in the progress dialog, ends even a loop that would run
// long, between two steps; the files are closed with what was written.
TEST_F(ExportProjectTest, BreakEndsTheRunBetweenTwoSteps) {
    // Built here and not by the fixture's Run, because an item has to be exchanged between parsing
    // and running. The "#" line only holds a place for it.
    AExportTemplate run("File: $BaseName$\nDefine: v\nLoop: Variable v from: 1 to: 1e9\nExpr: v;\n#\nEnd loop\n"
                        "End file\n");
    ASSERT_TRUE(run.IsValid());
    int passes = 0;
    // Items count from 0: File, Define, Loop, Expr, and then the "#" line at 4. A line added
    // before it shifts the index. The probe raises the flag in the third pass, after that pass has
    // written its value.
    run.ReplaceItem(4, std::make_unique<AProbeItem>([&](AExportTemplate&) {
                        if (++passes == 3) gAbortRequested = 1;
                    }));
    run.SetOutputOpener(&outputs);
    const std::optional<kit::ErrorRecord> raised =
        testsupport::RaisedBy([&] { run.Run(triMesh, "/export/Model.exp", ", ", 0); });
    // The flag is global, so left set it would also reach the runs of later tests. It is cleared
    // before the first assertion that could leave the test.
    gAbortRequested = 0;
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->severity, 0);
    EXPECT_EQ(raised->code, -998);
    EXPECT_EQ(passes, 3);
    // The third value is there because its item ran before the probe; a fourth would mean that the
    // request was noticed too late.
    EXPECT_EQ(outputs.Text("/export/Model.exp"), "1., 2., 3., ");
    EXPECT_FALSE(run.IsOutputOpen());
}

TEST_F(ExportProjectTest, AnUnknownLoopVariableSkipsTheBodyWithAMessage) {
    EXPECT_EQ(Run(triMesh, "File: $BaseName$\nLoop: Variable w from: 1 to: 3\nExpr: 1\nEnd loop\nEnd file\n"), "");
    EXPECT_EQ(exportTemplate->GetErrors(), "Line 2:\nUnknown variable referenced at loop: \"w\".\n");
}

TEST_F(ExportProjectTest, AFileInsideALayersLoopWritesOneFilePerLayer) {
    Run(triMesh, "Loop: Layers\nFile: $LAYER$.txt\nExpr: \"$LAYER$\"\nEnd file\nEnd loop\n");
    ALayerManager* manager = document->GetLayerManager();
    ASSERT_GT(manager->CountLayers(), 3);
    // Two layers of the same name would share one path, so equal counts also show that the names
    // differ and that each text checked below belongs to one layer.
    ASSERT_EQ(outputs.Paths().size(), static_cast<std::size_t>(manager->CountLayers()));
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        const std::string name = manager->GetLayer(i)->GetName();
        EXPECT_EQ(outputs.Text("/export/" + name + ".txt"), name);
    }
}

// Each block visits the contours of the layer that meet it; a contour's
// pass is evaluated at its first vertex.
TEST_F(ExportProjectTest, ObjectsInsideBlocksVisitTheContoursMeetingEachBlock) {
    GiveGrid(3, 2);
    auto* density = dynamic_cast<AContourLayer*>(document->GetLayerManager()->FindLayerByName("Density"));
    ASSERT_NE(density, nullptr);
    density->AddContour(contourtest::NewContour(contourtest::Square(0.2, 0.2, 0.3)), true);
    // The second contour spans x from 1.2 to 2.8 and y from 0.2 to 1.8, and so meets blocks 2, 3,
    // 5 and 6 but not 1 or 4. Block 4 meets neither contour and writes just its number; the
    // delimiter stands before X() so that no loose one is left there. The 1.2 in every line is the
    // contour's first vertex, not the block's centre.
    density->AddContour(contourtest::NewContour(APolygon{{1.2, 0.2}, {2.8, 0.2}, {2.8, 1.8}, {1.2, 1.8}, {1.2, 0.2}}),
                        true);
    EXPECT_EQ(Run(grid,
                  "File: $BaseName$\nLoop: Blocks\nLine\nExpr: $CELL$\nLoop: Objects layer: Density\n"
                  "Expr: ;X()\nEnd loop\nEnd line\nEnd loop\nEnd file\n"),
              "1, 0.2\n2, 1.2\n3, 1.2\n4\n5, 1.2\n6, 1.2\n");
    // Without a block around it every contour is visited; without a layer
    // there are none.
    EXPECT_EQ(Run(grid, "File: $BaseName$\nLoop: Objects layer: Density\nExpr: X();\nEnd loop\nEnd file\n"),
              "0.2, 1.2, ");
    EXPECT_EQ(Run(grid, "File: $BaseName$\nLoop: Objects\nExpr: X();\nEnd loop\nEnd file\n"), "");
    EXPECT_EQ(exportTemplate->GetErrors(), "");
}

TEST_F(ExportProjectTest, NodesAndParametersVisitEveryNodeWithItsValue) {
    GiveTriangle();
    // Between quotes the macro gives the parameter's name; without them its name is evaluated as
    // an expression and gives the value at the node. The macro is spelled in another case here
    // than in the tests below, and both spellings work.
    EXPECT_EQ(Run(triMesh,
                  "File: $BaseName$\nLoop: Nodes\nLine\nExpr: $NODE$\nLoop: Parameters\n"
                  "Expr: ;\"$Parameter$\"\nExpr: ;$Parameter$\nEnd loop\nEnd line\nEnd loop\nEnd file\n"),
              "1, Head, 0.\n2, Head, 201.\n3, Head, -18.25\n");
}

// A loop over parameters inside a loop over layers visits each layer's own
// parameters from the first: each layer's names are those of the same loop
// run on that layer alone.
TEST_F(ExportProjectTest, ParametersInsideALayersLoopAreEachLayersOwn) {
    GiveTriangle();
    GiveGrid(2, 1);
    // Layer parameters of other names on two layers, the Density layer's
    // own, and layers with none, one after another.
    const auto give = [](ALayer* layer, const char* name) {
        // The expression is made for the layer that receives it, hence one for each call and none
        // shared between layers.
        auto* value = new AExpression(layer, nullptr);
        value->SetText("1");
        layer->AddParameter(AParameterInfo::kLayerKind, name, "", expr::RealHandler(), value);
    };
    give(triMesh, "Recharge");
    give(triMesh, "Storage");
    give(grid, "Porosity");
    const std::string names = "Loop: Parameters\nExpr: \"$PARAMETER$\";\nEnd loop\n";
    ALayerManager* manager = document->GetLayerManager();
    std::string expected;
    std::set<std::string> firsts;
    for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
        const std::string own = Run(manager->GetLayer(i), "File: $BaseName$\n" + names + "End file\n");
        // The text up to the first comma is the layer's first parameter. A layer without
        // parameters writes nothing, finds no comma and adds the empty string, which counts as one
        // of the four entries asked for below.
        firsts.insert(own.substr(0, own.find(',')));
        // In the combined run the "[" item writes its letter and a delimiter ahead of each layer's
        // names, so a layer without parameters still leaves "[, " and its place in the order can
        // be checked.
        expected += "[, " + own;
    }
    // Layers without parameters and layers with different first ones.
    ASSERT_GE(firsts.size(), 4u) << expected;
    EXPECT_EQ(Run(triMesh, "File: $BaseName$\nLoop: Layers\nExpr: \"[\";\n" + names + "End loop\nEnd file\n"),
              expected);
    EXPECT_EQ(exportTemplate->GetErrors(), "");
}

// The parameters a loop visits follow the innermost loop over objects
// around it, also through the structures between them that visit no
// objects (a loop over a variable, a loop over parameters, IF): each text
// writes what it writes without them.
TEST_F(ExportProjectTest, ParametersFollowTheInnermostObjectsThroughOtherStructures) {
    GiveTriangle();
    const std::string names = "Loop: Parameters\nExpr: \"$PARAMETER$\";\nEnd loop\n";
    struct Case {
        const char* name;
        std::string open;
        std::string close;
        std::string written;
    };
    // The triangle has three nodes with one parameter, Head, and its element has none. The same
    // two loops nested both ways tell the innermost from the outermost: nodes inside elements give
    // three names, elements inside nodes give nothing.
    const Case cases[] = {
        {"nodes", "Loop: Nodes\n", "End loop\n", "Head, Head, Head, "},
        {"elements", "Loop: Elements\n", "End loop\n", ""},
        {"nodes inside elements", "Loop: Elements\nLoop: Nodes\n", "End loop\nEnd loop\n", "Head, Head, Head, "},
        {"elements inside nodes", "Loop: Nodes\nLoop: Elements\n", "End loop\nEnd loop\n", ""},
    };
    // The first entry is the plain loop, the others wrap it in structures that make one pass. The
    // loop over parameters inside another runs once for each outer parameter; the text stays the
    // same only because a node has exactly one, and a second node parameter would double the
    // names.
    const std::string between[] = {
        names,
        "Loop: Variable v from: 1 to: 1\n" + names + "End loop\n",
        "Loop: Parameters\n" + names + "End loop\n",
        "If: 1\nLoop: Variable v from: 1 to: 1\n" + names + "End loop\nEnd if\n",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& inner : between) {
            EXPECT_EQ(Run(triMesh, "File: $BaseName$\nDefine: v\n" + c.open + inner + c.close + "End file\n"),
                      c.written)
                << inner;
            EXPECT_EQ(exportTemplate->GetErrors(), "");
        }
    }
}

// An element's pass puts the context back on its element after anything
// inside it moved the context (another loop over elements or nodes, a loop
// over no parameters): each value equals the one of the element's own pass
// without them.
TEST_F(ExportProjectTest, AnElementsPassComesBackToItsElementAfterInnerLoops) {
    GiveTriangle();
    AGraphicMesh& mesh = triMesh->GetGraphicMesh();
    // The new triangle shares two nodes with the first and adds one, so inner loops over nodes
    // meet nodes that belong to both elements, where a context left behind is easily mistaken for
    // the right one.
    mesh.AddElement(meshtest::Tri(mesh.GetGraphicNode(1), meshtest::Node(140.0, 90.0, 4), mesh.GetGraphicNode(2), 2));
    const std::string plain = Run(triMesh, "File: $BaseName$\nLoop: Elements\nExpr: X();\nExpr: Y();\nEnd loop\n"
                                           "End file\n");
    std::istringstream values(plain);
    std::vector<std::string> x(2);
    std::vector<std::string> y(2);
    for (int e = 0; e < 2; ++e) {
        // The values come as "x, y, x, y, "; getline takes the comma away and ignore(1) the blank
        // after it, so that the next value starts clean.
        std::getline(values, x[e], ',');
        values.ignore(1);
        std::getline(values, y[e], ',');
        values.ignore(1);
    }
    // Were the two positions equal, a pass left on the wrong element would write the right numbers
    // and the cases below would prove nothing.
    ASSERT_NE(x[0], x[1]);
    const std::string at = "Expr: X();\nExpr: Y();\n";
    struct Case {
        const char* name;
        std::string inner;
    };
    const Case cases[] = {
        {"elements", "Loop: Elements\nExpr: ElementNumber();\nEnd loop\n"},
        {"nodes", "Loop: Nodes\nExpr: NodeNumber();\nEnd loop\n"},
        {"no parameters", "Loop: Element Parameters\nEnd loop\n"},
        {"nodes, then no parameters", "Loop: Nodes\nEnd loop\nLoop: Element Parameters\nEnd loop\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The element's position is written before and after the inner loop. The start of each
        // line shows that the pass began on its element, the end that it came back to it, whatever
        // the inner loop wrote in between.
        const std::string written = Run(triMesh, "File: $BaseName$\nLoop: Elements\nLine\n" + at + c.inner + at +
                                                     "End line\nEnd loop\nEnd file\n");
        std::istringstream lines(written);
        for (int e = 0; e < 2; ++e) {
            std::string line;
            std::getline(lines, line);
            const std::string own = x[e] + ", " + y[e] + ", ";
            EXPECT_EQ(line.substr(0, own.size()), own) << line;
            EXPECT_EQ(line.substr(line.size() - own.size()), own) << line;
        }
        EXPECT_EQ(exportTemplate->GetErrors(), "");
    }
}

// The loops' macros give the number of the pass's object, the outer one's
// also after an inner loop over objects set its own, and a text naming
// neither leaves them as they are.
TEST_F(ExportProjectTest, ObjectMacrosGiveTheNumbersOfTheirPasses) {
    GiveTriangle();
    AGraphicMesh& mesh = triMesh->GetGraphicMesh();
    // The numbers 7 and 5 differ from the places 4 and 2 these objects have in the mesh, so a
    // macro that counted passes would be caught.
    mesh.AddElement(meshtest::Tri(mesh.GetGraphicNode(1), meshtest::Node(140.0, 90.0, 7), mesh.GetGraphicNode(2), 5));
    // For the first node: "n" and 0 name no macro, then "1-1" and "1-5" join the node with both
    // elements, and the closing 1 is still the node's number after the inner loop over elements
    // has ended.
    EXPECT_EQ(Run(triMesh, "File: $BaseName$\nLoop: Nodes\nExpr: \"n\";\nLoop: Elements\nExpr: 0;\n"
                           "Expr: \"$NODE$-$ELEMENT$\";\nEnd loop\nExpr: \"$NODE$\";\nEnd loop\nEnd file\n"),
              "n, 0, 1-1, 0, 1-5, 1, n, 0, 2-1, 0, 2-5, 2, n, 0, 3-1, 0, 3-5, 3, n, 0, 7-1, 0, 7-5, 7, ");
    EXPECT_EQ(exportTemplate->GetErrors(), "");
}

// A loop over parameters that finds none runs no pass; the items after it
// see the enclosing object as after a loop that ran, and the run takes as
// many steps.
TEST_F(ExportProjectTest, ALoopOverNoParametersLeavesTheEnclosingObject) {
    GiveTriangle();
    // NthNodeNum(2) gives 1 before and after the empty loop, so the element is still the current
    // one. $PARAMETER$ stays in the text as written, since no pass ever gave it a value.
    EXPECT_EQ(Run(triMesh,
                  "File: $BaseName$\nLoop: Elements\nLine\nExpr: ElementNumber();\nExpr: NthNodeNum(2);\n"
                  "Loop: Element Parameters\n"
                  "Expr: \"never $PARAMETER$\"\nEnd loop\nExpr: NthNodeNum(2);\nExpr: \"$ELEMENT$ $PARAMETER$\";\n"
                  "End line\nEnd loop\nEnd file\n"),
              "1, 1, 1, 1 $PARAMETER$, \n");
    // File, Loop, End loop and End file: four steps.
    for (const char* loop : {"Element Parameters", "Block Parameters"}) {
        SCOPED_TRACE(loop);
        const std::string text =
            std::string("File: $BaseName$\nLoop: ") + loop + "\nEnd loop\nEnd file\n";
        // The limit brackets the count: with 3 the run has to raise, with 4 it has to finish. The
        // empty body thus costs exactly the steps of the Loop and End loop items.
        for (const std::int64_t limit : {3, 4}) {
            AExportTemplate run(text);
            run.SetOutputOpener(&outputs);
            run.SetShowsProgress(false);
            run.SetStepLimit(limit);
            const std::optional<kit::ErrorRecord> raised =
                testsupport::RaisedBy([&] { run.Run(triMesh, "/export/Model.exp", ", ", 0); });
            EXPECT_EQ(raised.has_value(), limit < 4) << limit;
        }
    }
}

TEST_F(ExportProjectTest, IfChoosesItsBranchAndGoesOnAfterEndIf) {
    struct Case {
        const char* name;
        std::string body;
        std::string written;
    };
    // The "b" after End if shows that the run goes on behind the whole structure, and that the
    // true branch does not run into the ELSE part. The last condition, "1 +", has no value and
    // takes the ELSE branch without stopping the run.
    const Case cases[] = {
        {"false without else", "If: 0\nExpr: \"a\"\nEnd if\nExpr: \"b\"\n", "b"},
        {"true without else", "If: 2 > 1\nExpr: \"a\"\nEnd if\nExpr: \"b\"\n", "ab"},
        {"false with else", "If: 0\nExpr: \"a\"\nElse\nExpr: \"c\"\nEnd if\nExpr: \"b\"\n", "cb"},
        {"true with else", "If: 1\nExpr: \"a\"\nElse\nExpr: \"c\"\nEnd if\nExpr: \"b\"\n", "ab"},
        {"not a number is false", "If: 1 +\nExpr: \"a\"\nElse\nExpr: \"c\"\nEnd if\n", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(triMesh, "File: $BaseName$\n" + c.body + "End file\n"), c.written);
    }
}

// --- Values ---

TEST_F(ExportProjectTest, ValuesTakeTheirFormatsAndDelimiters) {
    GiveGrid(2, 1);
    struct Case {
        const char* name;
        std::string body;
        std::string delimiter;
        std::int32_t wrap;
        std::string written;
    };
    // 1234.567 with two decimals needs seven characters, so a field of six is filled with
    // asterisks. [3F4.1] wraps at 3 * 4 = 12 characters, counted from the last line feed whoever
    // wrote it: after "yz" two values reach 10, two more characters fit, and the third value is
    // split into " 1" and ".5". In the matrix case two values of four fill the wrap of 8, which
    // breaks the line, and the end of the row then adds the empty one.
    const Case cases[] = {
        {"integer right-aligned", "Expr: 42 [I6]\n", ",", 0, "    42"},
        {"too wide for the field", "Expr: 1234.567 [F6.2]\n", ",", 0, "******"},
        {"fixed", "Expr: 3.14159 [F8.3]\n", ",", 0, "   3.142"},
        {"repeat count wraps", "Expr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\n", "",
         0, " 1.5 1.5 1.5\n 1.5"},
        {"two delimiters, value, one", "Expr: ;;7;\n", ";", 0, ";;7;"},
        {"one delimiter only", "Expr: ;\n", ",", 0, ","},
        {"a quoted letter and a delimiter", "Expr: \"N\";\n", "\t", 0, "N\t"},
        {"a text padded in its field", "Expr: ;\"ab\"; [G5]\n", "|", 0, "|ab   |"},
        {"a text longer than its field", "Expr: \"abcdef\" [G3]\n", "|", 0, "***"},
        {"an empty text between delimiters", "Expr: ;\"\";\n", "|", 0, "||"},
        {"delimiter macro", "Expr: \"a$DELIMITER$b\"\n", "|", 0, "a|b"},
        {"matrix row ending at the wrap", "Matrix: 1 [I4]\n", "", 8, "   1   1\n\n"},
        {"matrix row with delimiter", "Matrix: 2.5 [F4.1]\n", ", ", 0, " 2.5,  2.5\n"},
        {"a wrapped value after a delimiter ending a line",
         "Expr: 1234;\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\n", "ab\n", 0,
         "1234ab\n 1.5 1.5 1.5\n 1.5"},
        {"a wrapped value after a value ending a line",
         "Expr: \"x$CR$yz\";\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\n", "", 0,
         "x\nyz 1.5 1.5 1\n.5"},
        {"a wrapped value after a long line", "Expr: \"0123456789\";\nExpr: 1.5 [3F4.1]\n", "", 0,
         "0123456789 1\n.5"},
        // Delimiters whose four copies fill 32 bytes exactly, and one byte
        // more; no delimiter at all; line feeds in delimiters before a
        // wrapped value, short and long.
        {"four long delimiters each side", "Line\nExpr: ;;;;7;;;; [I2]\nEnd line\n", "<------>", 0,
         "<------><------><------><------> 7<------><------><------><------>\n"},
        {"four longer delimiters each side", "Line\nExpr: ;;;;7;;;; [I2]\nEnd line\n", "<------->", 0,
         "<-------><-------><-------><-------> 7<-------><-------><-------><------->\n"},
        {"an empty delimiter", "Line\nExpr: ;;8;\nExpr: ;\nEnd line\n", "", 0, "8\n"},
        {"line feeds in short delimiters, then a wrap",
         "Expr: ;;12; [I2]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\n", "ab\ncd", 0,
         "ab\ncdab\ncd12ab\ncd 1.5 1.5 1\n.5"},
        {"line feeds in long delimiters, then a wrap",
         "Expr: ;;12; [I2]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\nExpr: 1.5 [3F4.1]\n", "ab\ncdefgh", 0,
         "ab\ncdefghab\ncdefgh12ab\ncdefgh 1.5 1\n.5 1.5"},
    };
    kittest::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "File: $BaseName$\n" + c.body + "End file\n";
        EXPECT_EQ(Run(grid, text, c.delimiter, c.wrap), c.written);
        // The same text again through a real file: there values are put straight into the file's
        // buffer, a path the memory run does not take, and the bytes must not differ.
        EXPECT_EQ(RunToFile(grid, text, folder.Path().string(), c.delimiter, c.wrap), c.written);
    }
}

// Values, delimiters and line ends written in place up to the end of a
// file's buffer and over it, ending at many places of the buffer: the file's
// bytes are the memory run's, for delimiters copied as a whole run, too
// long for one, and holding line feeds.
TEST_F(ExportProjectTest, WritesOverTheEndsOfTheFilesBufferKeepTheirBytes) {
    kittest::TempFolder folder;
    // A pass writes four delimiters, six digits or blanks, the letter and a line feed: 4 * 1 + 8 =
    // 12 bytes for "|", 40 for the one of eight characters and 44 for nine. The different lengths
    // make the buffer's end fall at different places within a line.
    const std::string text =
        "File: $BaseName$\nDefine: v\nLoop: Variable v from: 1 to: 12000\n"
        "Line\nExpr: ;v;; [I6]\nExpr: \"N\";\nEnd line\nEnd loop\nEnd file\n";
    for (const std::string delimiter : {"|", "<------>", "<------->", "a\nb"}) {
        SCOPED_TRACE(delimiter);
        const std::string inMemory = Run(triMesh, text, delimiter);
        // Keeps the test meaningful if the buffer grows: unless the text is longer than two
        // buffers, it would hardly cross an end, and the 12000 passes would have to be raised.
        EXPECT_GT(inMemory.size(), 2 * AFileExportOutput::kBufferSize);
        // Both runs could be wrong in the same way, so the first line is also checked against text
        // put together by hand.
        EXPECT_EQ(inMemory.substr(0, 4 * delimiter.size() + 8),
                  delimiter + "     1" + delimiter + delimiter + "N" + delimiter + "\n");
        EXPECT_EQ(RunToFile(triMesh, text, folder.Path().string(), delimiter), inMemory);
    }
}

TEST_F(ExportProjectTest, DefineTwiceWritesOneMessageAndSetOfAnUnknownNameNone) {
    // The second Define replaces the first variable, so x is back at 0 and the 5 set before is
    // gone. The Set of an unknown name adds nothing to the errors.
    Run(triMesh, "File: $BaseName$\nDefine: x\nSet: x:= 5\nDefine: x\nExpr: x\nSet: nothing := 3\nEnd file\n");
    EXPECT_EQ(exportTemplate->GetErrors(), "Line 4:\nVariable already exist: \"x\".\n\n");
    EXPECT_EQ(outputs.Text("/export/Model.exp"), "0.");
}

TEST_F(ExportProjectTest, SetGivesTheVariableItsTypedValue) {
    // The variable is an integer, so 6.2 is stored as 6 and the product is 60; kept as a real
    // number it would be 62.
    EXPECT_EQ(Run(triMesh, "File: $BaseName$\nDefine: n [Integer]\nSet: n:= 6.2\nExpr: n * 10\nEnd file\n"),
              "60");
    EXPECT_EQ(exportTemplate->GetErrors(), "");
}

// --- Errors ---

TEST_F(ExportProjectTest, ALoopOverObjectsTheLayerLacksStopsTheRunAndClosesItsFiles) {
    GiveGrid(2, 2);
    GiveTriangle();
    struct Case {
        AExportTemplate* unused;
        ALayer* layer;
        const char* loop;
        const char* word;
        const char* other;
    };
    // The word in the error is not always the one in the template: a loop over Blocks is reported
    // as "Cells".
    const Case cases[] = {
        {nullptr, grid, "Elements", "Elements", "Grid"},
        {nullptr, grid, "Nodes", "Nodes", "Grid"},
        {nullptr, triMesh, "Rows", "Rows", "Mesh"},
        {nullptr, triMesh, "Columns", "Columns", "Mesh"},
        {nullptr, triMesh, "Blocks", "Cells", "Mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        std::optional<kit::ErrorRecord> raised = testsupport::RaisedBy([&] {
            Run(c.layer, std::string("File: $BaseName$\nExpr: \"before\"\nLoop: ") + c.loop +
                             "\nExpr: 1\nEnd loop\nEnd file\n");
        });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->severity, 3);
        EXPECT_EQ(raised->code, 2006);
        EXPECT_EQ(raised->messageId, 2022);
        EXPECT_EQ(raised->args[0], c.word);
        EXPECT_EQ(raised->args[1], c.other);
        EXPECT_FALSE(exportTemplate->IsOutputOpen());
        // The error comes only when the run reaches the loop, so the text written before it
        // stands, and the file is closed with it rather than dropped.
        EXPECT_EQ(outputs.Text("/export/Model.exp"), "before");
    }
}

// --- EXEC ---

TEST_F(ExportProjectTest, ExecStartsTheProgramWithItsWordsAndNoShell) {
    kittest::TempFolder folder;
    const std::string recorder = folder / "record";
    // The script writes the number of its arguments and then each on a line of its own into "args"
    // beside itself. That shows where one argument ends and the next begins, which a single joined
    // line would not.
    std::ofstream(recorder) << "#!/bin/sh\n"
                               "printf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"\n";
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    struct Case {
        std::string arguments;
        std::string recorded;
    };
    // The line is split at blanks and nothing else: in the second case ";", "|", "$(id)" and "&&"
    // arrive as plain words, nine in all. A shell would have run touch and created the file looked
    // for below.
    const Case cases[] = {
        {"a b", "2\na\nb\n"},
        {"x ; touch " + (folder / "pwned") + " | y $(id) && z",
         "9\nx\n;\ntouch\n" + (folder / "pwned") + "\n|\ny\n$(id)\n&&\nz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Without this a program that never started would pass on the record left by the case
        // before.
        std::filesystem::remove(folder / "args");
        Run(triMesh, "File: $BaseName$\nExec: \"" + recorder + " " + c.arguments + "\"\nEnd file\n");
        // The run does not wait for the program to finish, so its record can be read only after
        // this.
        kit::WaitForStartedPrograms();
        EXPECT_EQ(exporttest::ReadFile(folder / "args"), c.recorded);
        EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    }
    EXPECT_TRUE(kit::testing::Alerts().empty());
}

TEST_F(ExportProjectTest, AProgramThatCannotStartIsNamedAndTheRunGoesOn) {
    // The answer has to be in place before the run, because the failure shows an alert in the
    // middle of it; the item after EXEC runs once that is answered.
    kit::testing::AnswerAlert(1);
    EXPECT_EQ(Run(triMesh, "File: $BaseName$\nExec: \"/no/such/program x\"\nExpr: \"after\"\nEnd file\n"), "after");
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, ExternalProgramFailureText("/no/such/program x", 2));
}

}  // namespace

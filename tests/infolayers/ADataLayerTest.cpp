// The data layer "Data" of a new project: its defaults and point sizes,
// imports that keep the layer whole when they fail, evaluation, the status
// text, the values cells, plug-in access and data sets, its stream body, and
// the import dialog as a person works it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/LayerKinds.h"
#include "document/layers/XPlugInObjects.h"
#include "framework/base/AValueArray.h"
#include "expression/AExpression.h"
#include "framework/ADialogBox.h"
#include "framework/AOIWidget.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGridedDataCont.h"
#include "infolayers/AScatteredDataCont.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "tests/document/MenuItemRecord.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/OldLayerStream.h"
#include "tests/infolayers/OldValuesWindowState.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/infolayers/DataContainerFixture.h"
#include "tests/support/ErrorFrame.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

using datatest::AlertTexts;
using datatest::ParameterNames;

// One triangle over three points, each written as number, x, y and value; the last line names the
// triangle's corners. All three values are 12.5, so interpolation gives 12.5 anywhere inside the
// triangle and the tests need not work out weights.
constexpr const char* kMeshData = "1 3 0 1\n1 0 0 12.5\n2 10 0 12.5\n3 0 10 12.5\n1 1 2 3\n";
// Two rows, two columns and two parameters. The rows start at y 100 with a step of 10, so they lie
// at 100 and 110; the columns lie at x 0 and 5. The blocks of values follow, row by row: the
// fourth point is (5, 110) and holds 4 for the first parameter and 40 for the second. Many
// expectations below rest on that point.
constexpr const char* kGridded = "2 2 2\n100\n10\n0\n5\n1 2\n3 4\n10 20\n30 40\n";

// The layer as it would be saved, held in memory. Equal bytes are how the tests tell that a layer
// went back to an earlier state, including the parts that have no getter.
std::string Bytes(ALayer& layer) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObject(out, layer); });
    return file.bytes;
}

// Has the signature that a layer type record wants of its factory. A plain ALayer is enough here,
// because the tests need a mesh layer to exist and be listed, not to hold a mesh.
ALayer* MakePlainLayer(ACommandHandler* next, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new ALayer(next, parent, ALocalPoint{}, type, manager);
}

// Gives each test a new project and its "Data" layer, with helpers that import text directly into
// that layer. The file dialog and the import dialog take no part; the import record that the
// dialog would have filled is handed over ready made.
class DataLayerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        // The mesh kind's record, as the mesh layers register it.
        static ALayerTypeInfo mesh = layerkind::WithClass(layerkind::TriMesh(), &MakePlainLayer);
        // The registry is given the record's address, which is why the record is static and
        // outlives the single test. The kind has to be known before the base SetUp makes the
        // document.
        RegisterLayerType("Mesh", &mesh);
        NewProjectTest::SetUp();
        layer = dynamic_cast<ADataLayer*>(document->GetLayerManager()->FindLayerByName("Data"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use the layer
        // without checking it again.
        ASSERT_NE(layer, nullptr);
    }
    // Some tests raise import errors on purpose. The error state is cleared first, so that neither
    // closing the project nor the next test meets an old error.
    void TearDown() override {
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    // Imports the text as the record says, from a file of that path.
    AObject* Import(const std::string& text, ADataImportInfo record,
                    const std::string& path = "/data/x/wells.txt") {
        // The record has to be pending before Import is called, since Import has no argument for
        // it. It says how the text is to be read: as scattered points, mesh data or a grid.
        layer->SetPendingImport(std::make_unique<ADataImportInfo>(record));
        std::istringstream in(text);
        ARealRect extent;
        AObject* answer = layer->Import(in, 0, extent, 0, static_cast<std::int64_t>(text.size()), 0, &path);
        // The answer is the object that UndoImport and RedoImport take, and the caller owns it.
        // Keeping it here frees the one from the import before; a test that needs several must
        // move each out of "imported" before it imports again. A null answer means that nothing
        // was imported.
        imported.reset(answer);
        return answer;
    }
    AObject* ImportMeshData(const std::string& text = kMeshData) {
        return Import(text, ADataImportInfo(ADataImportInfo::kMesh, 1, 0, "", 1));
    }
    AObject* ImportGrid(const std::string& text = kGridded) {
        return Import(text, ADataImportInfo(ADataImportInfo::kGrid, 1, 0, "", 1));
    }

    const AMenuItemRecord& Item(std::int32_t number) { return projecttest::RefreshedMenuItem(*application, number); }
    // The menu items are asked about the current layer, so a test calls this before it reads their
    // marks. Draining lets the events that the shown window caused run before the test goes on.
    void MakeCurrent() {
        document->GetLayerManager()->SetCurrentLayer(layer);
        document->GetMainWindow()->Show();
        kit::testing::Drain();
    }

    ScopedLayerTypes types;
    ADataLayer* layer = nullptr;
    // Freed with the fixture object, and so after TearDown has run.
    std::unique_ptr<AObject> imported;
};

// Medium is point size 3, the size that belongs to menu item 7502.
TEST_F(DataLayerTest, ANewLayerHasNoDataAndMediumPoints) {
    EXPECT_EQ(layer->GetDataSource(), "< No Data >");
    EXPECT_EQ(layer->GetPointSize(), 3);
    EXPECT_EQ(layer->IsEmpty(), 1);
    EXPECT_EQ(layer->GetContainer(), nullptr);
    MakeCurrent();
    EXPECT_EQ(Item(7502).checked, 1);
    EXPECT_EQ(Item(7501).checked, 0);
    EXPECT_EQ(Item(718).enabled, 0);
}

// The new layer already has size 3, so item 7502 comes last: at that point the size is 5, and the
// command has to change it to pass. In any order that began with 7502, the first step would hold
// even if the command did nothing.
TEST_F(DataLayerTest, ThePointSizeItemsSwitchTheSizeAndTheirMarks) {
    MakeCurrent();
    for (const auto& [command, size] : {std::pair{7501, 1}, std::pair{7503, 5}, std::pair{7502, 3}}) {
        layer->DoMenuCommand(command);
        EXPECT_EQ(layer->GetPointSize(), size);
        for (std::int32_t other : {7501, 7502, 7503}) EXPECT_EQ(Item(other).checked, other == command ? 1 : 0);
    }
}

// The path given is "/data/x/wells.txt"; the source keeps "wells.txt" in quotes, after the word
// File and two blanks. The one triangle is the element line "1 1 2 3" of the text.
TEST_F(DataLayerTest, AMeshDataImportNamesTheFileWithoutItsFolders) {
    ASSERT_NE(ImportMeshData(), nullptr);
    EXPECT_EQ(layer->GetDataSource(), "File  \"wells.txt\"");
    ASSERT_NE(layer->GetContainer(), nullptr);
    EXPECT_EQ(layer->GetContainer()->CountPoints(), 3);
    EXPECT_EQ(layer->IsEmpty(), 0);
    EXPECT_EQ(layer->GetTopologyHandler()->TriangleCount(), 1);
}

TEST_F(DataLayerTest, AFailedImportLeavesTheLayerAsItSaves) {
    ASSERT_NE(ImportGrid(), nullptr);
    const std::string before = Bytes(*layer);
    // The address is kept as well as the bytes: a failed import must leave the very same container
    // in place, not an equal one built anew.
    ADataContainer* container = layer->GetContainer();
    // An empty count, a damaged file and a damaged file of the other kind.
    EXPECT_EQ(ImportGrid("0 2 1\n"), nullptr);
    // The header promises four values and the text ends after two. Unlike the count of zero, which
    // gives a null answer, a text that ends early raises an error.
    EXPECT_TRUE(testsupport::RaisedBy([&] { ImportGrid("2 2 1\n100\n10\n0\n5\n1 2\n"); }).has_value());
    EXPECT_TRUE(testsupport::RaisedBy([&] { ImportMeshData("1 3 0 1\n1 0 0 1\n"); }).has_value());
    EXPECT_EQ(layer->GetContainer(), container);
    EXPECT_EQ(layer->GetDataSource(), "File  \"wells.txt\"");
    EXPECT_EQ(Bytes(*layer), before);
}

// Edit > Undo of an import gives the layer back what it had: its data,
// source, parameters and topology, so that it saves as before; Redo brings
// the import back.  Two imports undo in turn down to the empty layer.
TEST_F(DataLayerTest, UndoAndRedoOfAnImportSwapTheDataBackAsItSaves) {
    // The snapshots are taken at each stage, before the next import changes the layer. The
    // parameter names are compared on their own beside the bytes.
    const std::string empty = Bytes(*layer);
    const std::vector<std::string> emptyNames = ParameterNames(*layer);
    ASSERT_NE(ImportGrid(), nullptr);
    // Moved out because the next import resets "imported", which would free the record that the
    // second undo needs.
    std::unique_ptr<AObject> first = std::move(imported);
    const std::string gridded = Bytes(*layer);
    const std::vector<std::string> gridNames = ParameterNames(*layer);
    ASSERT_NE(ImportMeshData(), nullptr);
    std::unique_ptr<AObject> second = std::move(imported);
    const std::string mesh = Bytes(*layer);
    // Without these two checks the comparisons below could pass on an undo that did nothing.
    ASSERT_NE(mesh, gridded);
    ASSERT_NE(gridNames, emptyNames);

    // Evaluates at a place in real coordinates. The context is told the layer, as the evaluation
    // of a data layer's values needs to know whose data is meant.
    auto valueAt = [&](double x, double y) {
        AEvaluateContext context(x, y, 1);
        context.SetLayer(layer);
        GeneralValue value;
        layer->EvaluateAt(value, context);
        return value.RealValue();
    };
    // The records are undone in the reverse order of the imports, since each holds what the layer
    // had just before its own import. The same record serves again for the redo.
    layer->UndoImport(second.get());
    EXPECT_EQ(Bytes(*layer), gridded);
    EXPECT_EQ(ParameterNames(*layer), gridNames);
    // Both imports use the same path, so this shows only that the source is still there; the
    // change of source shows in the next undo, which goes back to "< No Data >".
    EXPECT_EQ(layer->GetDataSource(), "File  \"wells.txt\"");
    // A grid of two by two points has one cell, which the topology splits into two triangles. The
    // mesh data has one triangle, so the count tells which topology is in place.
    EXPECT_EQ(layer->GetTopologyHandler()->TriangleCount(), 2);
    EXPECT_NEAR(valueAt(5.0, 110.0), 4.0, 1e-9);

    layer->UndoImport(first.get());
    EXPECT_EQ(Bytes(*layer), empty);
    EXPECT_EQ(ParameterNames(*layer), emptyNames);
    EXPECT_EQ(layer->GetContainer(), nullptr);
    EXPECT_EQ(layer->GetDataSource(), "< No Data >");
    EXPECT_EQ(layer->GetTopologyHandler()->TriangleCount(), 0);

    // Redo runs in the order of the imports: the first record brings the grid back to the empty
    // layer, and only then can the second put the mesh data in its place.
    layer->RedoImport(first.get());
    EXPECT_EQ(Bytes(*layer), gridded);
    layer->RedoImport(second.get());
    EXPECT_EQ(Bytes(*layer), mesh);
    EXPECT_EQ(layer->GetTopologyHandler()->TriangleCount(), 1);
    EXPECT_NEAR(valueAt(1.0, 1.0), 12.5, 1e-9);
}

// The value starts as the integer 7, so that both its type and its content must be written to
// pass. EvaluateExpression answers a real zero, which arithmetic can go on with, while EvaluateAt
// answers an empty value, type code 0.
TEST_F(DataLayerTest, ValuesWithoutDataAreZeroOrEmpty) {
    AEvaluateContext context(1.0, 1.0, 1);
    GeneralValue value = GeneralValue::Integer(7);
    layer->EvaluateExpression(value, context, nullptr);
    EXPECT_EQ(value.Type(), valuetype::kReal);
    EXPECT_EQ(value.RealValue(), 0.0);
    layer->EvaluateAt(value, context);
    EXPECT_EQ(value.TypeCode(), 0);
    std::string cell;
    layer->GetValuesCellText(cell, 0, 1, 1);
    EXPECT_EQ(cell, "");
}

// The place is the grid's fourth point, where interpolation has to give the stored value.
// EvaluateAt answers the first parameter, 4; the expression of parameter 1, counted from zero,
// gives 40. The extremes take the same zero-based index: the maximum of parameter 1 is 40 and the
// minimum of parameter 0 is 1.
TEST_F(DataLayerTest, ValuesComeFromTheContainer) {
    ASSERT_NE(ImportGrid(), nullptr);
    AEvaluateContext context(5.0, 110.0, 1);
    context.SetLayer(layer);
    GeneralValue value;
    layer->EvaluateAt(value, context);
    EXPECT_NEAR(value.RealValue(), 4.0, 1e-9);
    layer->EvaluateExpression(value, context, layer->GetParameterExpression(ALayer::kAllParameters, 1));
    EXPECT_NEAR(value.RealValue(), 40.0, 1e-9);
    GeneralValue extreme;
    layer->GetParameterMaximum(extreme, 1);
    EXPECT_EQ(extreme.RealValue(), 40.0);
    layer->GetParameterMinimum(extreme, 0);
    EXPECT_EQ(extreme.RealValue(), 1.0);
}

// What the overlays ask of a data layer: the values the container stores,
// one per point in the order of its topology, whatever the positions given
// (interpolation between the points plays no part); a name that is no layer
// parameter leaves the values alone.
TEST_F(DataLayerTest, AParametersValuesAreTheStoredOnesInPointOrder) {
    // The value -1 occurs in none of the data, so a result that still holds it was left alone.
    const std::vector<double> untouched{-1.0};
    std::vector<double> values;
    ASSERT_NE(ImportGrid(), nullptr);
    ARealBlock xs, ys;
    layer->BuildTopology(xs, ys, nullptr);
    ASSERT_EQ(xs.Count(), 4);
    const std::vector<std::string> names = ParameterNames(*layer);
    const struct {
        std::string name;
        std::vector<double> expected;
    } cases[] = {{names[0], {1, 2, 3, 4}}, {names[1], {10, 20, 30, 40}}, {"Nothing", untouched}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same list serves as x and as y, giving the places (5, 5) and (0, 0), which are not
        // the grid's four points. The empty list asks for no place at all. Both must give all four
        // stored values.
        for (const std::vector<double>& at : {std::vector<double>{5.0, 0.0, 5.0, 0.0}, std::vector<double>{}}) {
            // Set back for each round, or a call that wrote nothing would pass on the values of
            // the round before.
            values = untouched;
            layer->GetParameterValuesAt(c.name, at, at, values);
            EXPECT_EQ(values, c.expected);
            // The same through the array for many points.
            AValueArray array(untouched.begin(), untouched.end());
            layer->GetParameterValueArrayAt(c.name, at, at, array);
            EXPECT_EQ(std::vector<double>(array.begin(), array.end()), c.expected);
        }
    }
    // Scattered points, one of them far from the rest: each point's own
    // value, in the order the container keeps the points.
    ASSERT_NE(Import("4 1\n0 0 1\n10 0 2\n0 10 3\n1000 1000 -7.5\n", ADataImportInfo()), nullptr);
    // The names are read again, because the import replaced the grid's parameters with those of
    // the scattered file.
    layer->GetParameterValuesAt(ParameterNames(*layer)[0], {}, {}, values);
    // The expected values are looked up by position, not by the order of the file, so the test
    // holds even if the container keeps its points in another order. The coordinates are whole
    // numbers, which doubles hold exactly, so they can serve as keys; "at" throws if a point has
    // moved.
    const std::map<std::pair<double, double>, double> byPlace{
        {{0, 0}, 1}, {{10, 0}, 2}, {{0, 10}, 3}, {{1000, 1000}, -7.5}};
    std::vector<double> inPointOrder;
    for (std::int32_t i = 0; i < layer->GetContainer()->CountPoints(); ++i) {
        const ARealPoint p = layer->GetContainer()->PointAt(i);
        inPointOrder.push_back(byPlace.at({p.x, p.y}));
    }
    EXPECT_EQ(values, inPointOrder);
}

// A DXF drawing would come to a data layer as the sectioned object text, as
// to a "Maps" layer; the data layer's menu does not offer the DXF import.
TEST_F(DataLayerTest, TheDXFImportIsNotOfferedThoughTheLayerTakesSectionedText) {
    EXPECT_EQ(layer->AcceptsSectionText(), 1);
    MakeCurrent();
    EXPECT_EQ(Item(15152).visible, 0);
    EXPECT_EQ(Item(15151).visible, 1);
}

// The place (2, 2) lies inside the triangle, where the value is 12.5. The case with units runs
// first, so the second also shows that clearing the units takes away the brackets along with the
// "m".
TEST_F(DataLayerTest, TheStatusTextNamesTheValueAndTheUnits) {
    ASSERT_NE(ImportMeshData(), nullptr);
    ALocalPoint inside;
    layer->RealToScreen(ARealPoint(2.0, 2.0), inside);
    for (const auto& [units, ending] : {std::pair{"m", "Data: 12.5 [m]"}, std::pair{"", "Data: 12.5"}}) {
        layer->SetUnits(units);
        const std::string text = layer->GetInfoText(inside, nullptr);
        // Guards the subtraction below: on a text shorter than the ending the unsigned difference
        // would wrap round, and substr would throw instead of the test reporting a failure.
        ASSERT_GE(text.size(), std::strlen(ending));
        EXPECT_EQ(text.substr(text.size() - std::strlen(ending)), ending);
    }
}

// Row 0 holds the titles and row n the point numbered n, so row 4 is the point with index 3. The
// columns are the number, X, Y and then one for each parameter: with the grid's two parameters,
// five in all.
TEST_F(DataLayerTest, TheCellsShowTitlesThenNumberedPoints) {
    ASSERT_NE(ImportGrid(), nullptr);
    std::vector<std::string> titles;
    std::vector<std::string> fourth;
    for (std::int32_t column = 0; column < 5; ++column) {
        std::string text;
        layer->GetValuesCellText(text, 0, 0, column);
        titles.push_back(text);
        layer->GetValuesCellText(text, 0, 4, column);
        fourth.push_back(text);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"", "X", "Y", ParameterNames(*layer)[0], ParameterNames(*layer)[1]}));
    // Reals as the "Real" handler writes them without a number format.
    EXPECT_EQ(fourth, (std::vector<std::string>{"4", "5.", "110.", "4.", "40."}));
}

// The gridded example of the file format, moved onto the drawing, in the
// project's "Data" layer with large points, and a scattered file in a second
// data layer beside it.
TEST_F(DataLayerTest, GriddedAndScatteredPointsDrawAsStored) {
    // Lines that begin with "#" are notes that the reader passes over. The rows lie at y 2 and 6,
    // and the columns, after the same rule of a first place and then steps, at x 2, 5 and 8.
    ASSERT_NE(ImportGrid("# rows columns parameters\n2 3 1\n# first row y\n2\n4\n# first column x\n2\n3\n3\n"
                         "1 2 3\n4 5 6\n"),
              nullptr);
    layer->DoMenuCommand(7503);
    // A second layer of the "Data" kind. The fixture's Import works on the project's own data
    // layer, so this one is given its record and its text by hand. It keeps the medium point size,
    // while the first layer is set to large above.
    auto* wells = dynamic_cast<ADataLayer*>(document->GetLayerManager()->AddLayer("Wells", "Data", nullptr));
    ASSERT_NE(wells, nullptr);
    wells->SetPendingImport(std::make_unique<ADataImportInfo>());
    std::istringstream in("4 1\n3 9 1\n7 10 2\n11 8 3\n12 3 4\n");
    ARealRect extent;
    // Without a path there is no name to show, and the source becomes the bare word "File".
    std::unique_ptr<AObject> answer(wells->Import(in, 0, extent, 0, 0, 0, nullptr));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(wells->GetDataSource(), "File");
    projecttest::ExpectWindowLikeStored(*document, layer, "infolayers/snapshots/DataPoints.png");
}

// --- Plug-in access ---

class DataPlugInTest : public DataLayerTest {
protected:
    void SetUp() override {
        DataLayerTest::SetUp();
        // Clears the message too, so a test that never causes one reads an empty text.
        std::memset(&context, 0, sizeof context);
    }
    // Copied into a string so that the expectations compare the text and not the address of the
    // buffer.
    std::string Message() const { return context.message; }
    APIEHostContext context;
};

// A handle is the point's index plus one, carried in a pointer: index 4, the last of five points,
// gives handle 5. In this way index 0 does not give a null pointer, which is kept for a refusal.
TEST_F(DataPlugInTest, OnlyDataPointsAreCountedAndHandedOut) {
    ASSERT_NE(Import("5 1\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n2 2 5\n", ADataImportInfo()), nullptr);
    EXPECT_EQ(layer->CountPlugInObjects(&context, ALayer::kPlugInDataPoints), 5);
    const struct {
        const char* name;
        std::int32_t kind;
        std::int32_t index;
        const char* message;
    } cases[] = {
        {"ElementsAreRefused", ALayer::kPlugInElements, 0, "Data layers may only handle Data Point objects."},
        {"IndexPastTheLast", ALayer::kPlugInDataPoints, 5, "Data Point object index (5) must be between 0 and 4."},
        {"NegativeIndex", ALayer::kPlugInDataPoints, -1, "Data Point object index (-1) must be between 0 and 4."},
        {"TheLastPoint", ALayer::kPlugInDataPoints, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, because an accepted call is expected to show no message and
        // the text of a refused one would otherwise still stand there.
        context.message[0] = '\0';
        void* handle = layer->GetPlugInObject(&context, c.kind, c.index);
        EXPECT_EQ(Message(), c.message);
        // A case with an empty message is one that should succeed. TheLastPoint is the only such
        // case, which is why the handle 5 can be written out here.
        EXPECT_EQ(handle, *c.message != '\0' ? nullptr : reinterpret_cast<void*>(std::intptr_t{5}));
    }
    context.message[0] = '\0';
    EXPECT_EQ(layer->CountPlugInObjects(&context, 4), 0);
    EXPECT_EQ(Message(), "Data layers may only handle Data Point objects.");
}

// Each asked value is judged by itself. The grid has parameters 0 and 1, so index 7 is passed over
// and leaves its -1, while the indices before and after it are still served: 40 and 4 for the
// fourth point. The answer is 0 even so.
TEST_F(DataPlugInTest, ValuesAreServedForEveryValidIndexOfAValidHandle) {
    ASSERT_NE(ImportGrid(), nullptr);
    const std::int32_t types[3] = {valuetype::kReal, valuetype::kReal, valuetype::kReal};
    const std::int16_t indices[3] = {1, 7, 0};
    double values[3] = {-1.0, -1.0, -1.0};
    void* outs[3] = {&values[0], &values[1], &values[2]};
    auto* fourth = reinterpret_cast<void*>(std::intptr_t{4});
    EXPECT_EQ(layer->GetObjectParameterValues(&context, ALayer::kPlugInDataPoints, fourth, 3, types, indices, outs), 0);
    EXPECT_EQ(values[0], 40.0);
    EXPECT_EQ(values[1], -1.0);
    EXPECT_EQ(values[2], 4.0);
    // Handles that GetPlugInObject never gives out read nothing.
    for (std::intptr_t handle : {std::intptr_t{0}, std::intptr_t{5}, std::intptr_t{-3}}) {
        values[0] = -1.0;
        EXPECT_EQ(layer->GetObjectParameterValues(&context, ALayer::kPlugInDataPoints, reinterpret_cast<void*>(handle),
                                                  1, types, indices, outs),
                  0);
        EXPECT_EQ(values[0], -1.0);
        double x = -1.0, y = -1.0;
        // Takes the same number as the handle, counted from one, so 4 below is the point (5, 110).
        // It answers 1 when it has written the coordinates and 0 when it has left them.
        EXPECT_EQ(layer->GetPlugInDataPoint(static_cast<std::int32_t>(handle), x, y), 0);
        EXPECT_EQ(x, -1.0);
    }
    double x = 0.0, y = 0.0;
    EXPECT_EQ(layer->GetPlugInDataPoint(4, x, y), 1);
    EXPECT_EQ(ARealPoint(x, y), ARealPoint(5.0, 110.0));
}

// Handle 1 would be the first point of any data set, so only the missing container can be what
// keeps the value at -1.
TEST_F(DataPlugInTest, WithoutDataNothingIsRead) {
    const std::int32_t type = valuetype::kReal;
    const std::int16_t index = 0;
    double value = -1.0;
    void* out = &value;
    EXPECT_EQ(layer->GetObjectParameterValues(&context, ALayer::kPlugInDataPoints, reinterpret_cast<void*>(1), 1, &type,
                                              &index, &out),
              0);
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(layer->CountPlugInObjects(&context, ALayer::kPlugInDataPoints), 0);
}

TEST_F(DataPlugInTest, PlugInDataSetsReplaceTheDataWhole) {
    const double x[4] = {0.0, 10.0, 0.0, 10.0};
    const double y[4] = {0.0, 0.0, 10.0, 10.0};
    const double heads[4] = {1.0, 2.0, 3.0, 4.0};
    const double* values[1] = {heads};
    const char* names[1] = {"Head"};

    // The arguments go by position: the number of points, x, y, the number of parameters, then the
    // values and the names. The gridded call below takes the names before the values, so the two
    // lists cannot be copied from one another.
    const VLMArg scattered[6] = {{.i = 4}, {.p = x}, {.p = y}, {.i = 1}, {.p = values}, {.p = names}};
    layer->SetPlugInScatteredData(scattered);
    EXPECT_EQ(layer->GetDataSource(), "PIE");
    ASSERT_NE(dynamic_cast<AScatteredDataCont*>(layer->GetContainer()), nullptr);
    EXPECT_EQ(layer->GetContainer()->CountPoints(), 4);
    EXPECT_EQ(ParameterNames(*layer)[0], "Head");

    // Each array holds one corner of the triangles, so the first triangle joins the points 0, 1
    // and 2, counted from zero.
    const std::int32_t first[2] = {0, 1};
    const std::int32_t second[2] = {1, 3};
    const std::int32_t third[2] = {2, 2};
    const VLMArg triangulated[10] = {{.i = 3},     {.p = x},     {.p = y},     {.i = 1},     {.p = first},
                                     {.p = second}, {.p = third}, {.i = 1},     {.p = values}, {.p = nullptr}};
    // Changed on purpose before each further call, so that "PIE" afterwards shows that this call
    // set the source and not the one before it.
    layer->SetDataSource("File");
    layer->FillPlugInScatteredData(triangulated);
    EXPECT_EQ(layer->GetDataSource(), "PIE");
    EXPECT_EQ(layer->GetContainer()->CountPoints(), 3);
    // The second triangle names a point beyond the three given: left out.
    EXPECT_EQ(layer->GetTopologyHandler()->TriangleCount(), 1);

    // The origin and the angle are passed by address, unlike the counts, which stand in the
    // argument itself.
    const double originX = 100.0, originY = 200.0, angle = 0.0;
    const double columns[2] = {0.0, 10.0};
    const double rows[2] = {0.0, 5.0};
    const VLMArg gridded[10] = {{.p = &originX}, {.p = &originY}, {.p = &angle}, {.i = 2},     {.i = 2},
                                {.p = columns},  {.p = rows},     {.i = 1},      {.p = names}, {.p = values}};
    layer->SetDataSource("File");
    layer->SetPlugInGriddedData(gridded);
    EXPECT_EQ(layer->GetDataSource(), "PIE");
    auto* grid = dynamic_cast<AGridedDataCont*>(layer->GetContainer());
    ASSERT_NE(grid, nullptr);
    // The last point is the origin plus the last column and row: 100 + 10 and 200 + 5. With an
    // angle of 0 nothing is turned, so the sums are exact.
    EXPECT_EQ(grid->PointAt(3), ARealPoint(110.0, 205.0));
    EXPECT_EQ(grid->GetValue(0, 3), 4.0);
}

// A null array stands for data that the plug-in did not give. The layer still takes the set, with
// what is there: without y there are no points, yet the one parameter that has values remains.
TEST_F(DataPlugInTest, MissingArraysStoreNothingOfThem) {
    const double x[2] = {0.0, 1.0};
    const double heads[2] = {1.0, 2.0};
    const double* values[2] = {heads, nullptr};
    // No y array: no points; the second value array is null: one parameter.
    const VLMArg scattered[6] = {{.i = 2}, {.p = x}, {.p = nullptr}, {.i = 2}, {.p = values}, {.p = nullptr}};
    layer->SetPlugInScatteredData(scattered);
    EXPECT_EQ(layer->GetContainer()->CountPoints(), 0);
    EXPECT_EQ(layer->GetContainer()->CountParameters(), 1);
    const double origin = 0.0;
    // 70000 by 70000 is 4,900,000,000 points, more than a signed 32-bit count can hold, and x has
    // only two entries to read. The outcome wanted is a container without points.
    const VLMArg gridded[10] = {{.p = &origin}, {.p = &origin}, {.p = &origin}, {.i = 70000}, {.i = 70000},
                                {.p = x},       {.p = x},       {.i = 1},       {.p = nullptr}, {.p = values}};
    layer->SetPlugInGriddedData(gridded);
    EXPECT_EQ(layer->GetContainer()->CountPoints(), 0);
    EXPECT_EQ(layer->GetDataSource(), "PIE");
}

// --- Stream ---

MemoryFile Written(ADataLayer& layer) {
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        WriteObjectRef(out, &layer);
        out.WriteLong(oldlayer::kAfter);
    });
    return file;
}

// A wrong marker is reported but does not stop the test; the layer may also come back null, so
// callers check it before use.
std::unique_ptr<ADataLayer> ReadBack(MemoryFile& file) {
    std::int32_t after = 0;
    std::unique_ptr<ADataLayer> read(oldlayer::ReadLayer<ADataLayer>(file, after));
    EXPECT_EQ(after, oldlayer::kAfter);
    return read;
}

TEST(DataLayerStreamTest, TheBodyRoundTripsWithItsDataAndSettings) {
    // A layer of no project, as the stream factory makes it.
    ADataLayer layer;
    const double columns[2] = {0.0, 10.0};
    const double rows[2] = {0.0, 5.0};
    const double heads[4] = {1.0, 2.0, 3.0, 4.0};
    const double* values[1] = {heads};
    // The angle 0.5 and the missing names are chosen to go through the stream as well; a grid that
    // was not turned would not show a lost angle.
    layer.SetGriddedData(ARealPoint(100.0, 200.0), 0.5, 2, 2, columns, rows, 1, nullptr, values);
    layer.SetDataSource("File  \"grid.txt\"");
    layer.SetPointSize(5);
    MemoryFile first = Written(layer);
    std::unique_ptr<ADataLayer> read = ReadBack(first);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetDataSource(), "File  \"grid.txt\"");
    EXPECT_EQ(read->GetPointSize(), 5);
    auto* grid = dynamic_cast<AGridedDataCont*>(read->GetContainer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->CountPoints(), 4);
    EXPECT_EQ(grid->GetAngle(), 0.5);
    EXPECT_EQ(grid->GetValue(0, 3), 4.0);
    EXPECT_NE(read->GetTopologyHandler(), nullptr);
    // From the first reading on, every saving is the same.
    MemoryFile second = Written(*read);
    // The second saving is compared with the third and not with the first, since the layer built
    // by hand above need not save as a layer that was read does.
    std::unique_ptr<ADataLayer> again = ReadBack(second);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Written(*again).bytes, second.bytes);
    // These layers belong to no project, so the test itself drops their parameter expressions
    // before they are destroyed.
    for (ADataLayer* each : {&layer, read.get(), again.get()}) each->DeleteParameterExpressions();
}

// A "DtLa" body of that version without a container: the data source
// "Wells" and point size 5 from version 39 on.
void WriteOldDataLayer(AStream& out, int version, const XSaveable* self) {
    // The order of the writes is the file format. A field that a version lacks is left out
    // altogether, with nothing in its place, so a wrong version bound would shift everything
    // behind it.
    oldlayer::WriteLayerPart(out, version, "DtLa", false, self);
    WriteObjectRef(out, nullptr);
    // Older versions have a place for the topology after the container. It is written as a null
    // reference, and the test still expects a topology handler: the layer has to come up with its
    // own.
    if (version < ADataLayer::kFirstVersionWithoutTopology) WriteObjectRef(out, nullptr);
    if (version >= ADataLayer::kFirstVersionWithSource) {
        out.WriteString("Wells");
        out.WriteInt(5);
    }
    oldlayer::WriteValuesWindowState(out, version);
    oldlayer::WriteEnd(out);
}

TEST(DataLayerStreamTest, OlderFilesReadTheFieldsOfTheirVersion) {
    // The versions 38 and 39 lie on either side of the data source and the point size, 62 and 63
    // on either side of the open values window. A file from before 39 reads as source "Unknown"
    // with size 3, not as the "< No Data >" of a new layer.
    for (const int version : {38, 39, 56, 57, 62, 63, 66}) {
        SCOPED_TRACE(version);
        XSaveable self;
        MemoryFile file = oldlayer::OldFile(version, [&](AStream& out) { WriteOldDataLayer(out, version, &self); });
        std::unique_ptr<ADataLayer> read = ReadBack(file);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetDataSource(), version >= 39 ? "Wells" : "Unknown");
        EXPECT_EQ(read->GetPointSize(), version >= 39 ? 5 : 3);
        EXPECT_EQ(read->ValuesWindowState(0).open, version >= 63 ? 1 : 0);
        EXPECT_EQ(read->ValuesWindowState(0).frame.extent.x, version >= 63 ? 3 : 0);
        EXPECT_EQ(read->GetContainer(), nullptr);
        EXPECT_NE(read->GetTopologyHandler(), nullptr);
    }
}

// --- The import dialog ---

// A data layer whose import dialog the test plays.
class PlayedDataLayer : public ADataLayer {
public:
    using ADataLayer::ADataLayer;
    // The dialog is shown, as its modal run shows it, and played.
    std::int32_t RunImportDialog(ADialogBox& dialog) override {
        WIN_Show(dialog.GetKitWindow());
        kit::testing::Drain();
        return play ? play(dialog) : 0;
    }
    std::function<std::int32_t(ADialogBox&)> play;
};

// A child that is not found counts as not enabled, so a false answer can also come from a name
// that the dialog does not have.
bool Enabled(ADialogBox& dialog, const std::string& child) {
    AOIWidget* widget = dialog.FindChild(child);
    return widget != nullptr && WGT_IsEnabled(widget->GetKitWidget());
}

bool Shown(ADialogBox& dialog, const std::string& child) {
    AOIWidget* widget = dialog.FindChild(child);
    return widget != nullptr && WGT_IsVisible(widget->GetKitWidget());
}

// The events are drained after the click, so that the panels have followed it before the next
// expectation. The ASSERT leaves only this helper; the caller goes on after a failure.
void ClickChild(ADialogBox& dialog, const std::string& child) {
    AOIWidget* widget = dialog.FindChild(child);
    ASSERT_NE(widget, nullptr) << child;
    kit::testing::Click(widget->GetKitWidget());
    kit::testing::Drain();
}

TEST_F(DataLayerTest, TheImportDialogKeepsItsPanelsWithTheKindChosen) {
    // Stands outside the project's layers but is given their manager, which is where the dialog
    // finds the mesh and grid layers it lists.
    PlayedDataLayer played(nullptr, nullptr, {}, "Data", document->GetLayerManager());
    std::unique_ptr<ADataImportInfo> record;
    // This function returns a value, so it can use only the EXPECT checks: the ASSERT ones return
    // nothing and do not compile here.
    played.play = [&](ADialogBox& dialog) {
        EXPECT_EQ(dialog.IsButtonSelected("Scattered"), 1);
        EXPECT_FALSE(Enabled(dialog, "Mesh*Panel"));
        EXPECT_FALSE(Enabled(dialog, "Grid*Panel"));
        EXPECT_EQ(dialog.GetComboLabel("MeshLayer"), "TriMesh");
        EXPECT_EQ(dialog.GetComboLabel("GridLayer"), "Grid");
        // Choosing a kind has three effects to check: its own panel is enabled, the inactive panel
        // that stands in for it is hidden, and the kind chosen before is let go.
        ClickChild(dialog, "Mesh*TButton");
        EXPECT_TRUE(Enabled(dialog, "Mesh*Panel"));
        EXPECT_FALSE(Shown(dialog, "InactiveMesh*Panel"));
        EXPECT_TRUE(Shown(dialog, "InactiveGrid*Panel"));
        EXPECT_EQ(dialog.IsButtonSelected("Scattered"), 0);
        // The kind of the file's elements is asked only while the elements
        // come from the file.
        for (const auto& [source, fromFile] : {std::pair{"ImportMesh*TButton", false},
                                               std::pair{"ImportMeshNGeometry*TButton", true}}) {
            ClickChild(dialog, source);
            EXPECT_EQ(Enabled(dialog, "MeshType*CBox"), fromFile) << source;
            EXPECT_EQ(Enabled(dialog, "MeshTypeTitle*TArea"), fromFile) << source;
        }
        ClickChild(dialog, "Grid*TButton");
        EXPECT_FALSE(Enabled(dialog, "Mesh*Panel"));
        EXPECT_TRUE(Enabled(dialog, "Grid*Panel"));
        EXPECT_FALSE(Shown(dialog, "InactiveGrid*Panel"));
        // Choosing a grid layer chooses the grid's lines.
        dialog.SetButtonSelected("BlockCentered", 0);
        ClickChild(dialog, "ImportGrid*TButton");
        EXPECT_EQ(dialog.IsButtonSelected("ImportGridNGeometry"), 0);
        return 1;
    };
    ASSERT_EQ(played.ImportDialog(record), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetKind(), ADataImportInfo::kGrid);
    EXPECT_EQ(record->GeometryFromFile(), 0);
    EXPECT_EQ(record->GetLayerName(), "Grid");
    EXPECT_EQ(record->IsBlockCentred(), 0);
    // A grid answers 1 here whatever mesh type is selected, as the last case of the next test
    // shows.
    EXPECT_EQ(record->Triangles(), 1);

    played.play = [&](ADialogBox& dialog) {
        // No source button is clicked in this run, so GeometryFromFile answering 1 is what the
        // dialog gives when the person leaves the source alone.
        ClickChild(dialog, "Mesh*TButton");
        dialog.SelectComboIndex("MeshType", 1);
        return 1;
    };
    ASSERT_EQ(played.ImportDialog(record), 1);
    EXPECT_EQ(record->GetKind(), ADataImportInfo::kMesh);
    EXPECT_EQ(record->GeometryFromFile(), 1);
    EXPECT_EQ(record->GetLayerName(), "TriMesh");
    EXPECT_EQ(record->Triangles(), 0);

    played.play = [](ADialogBox&) { return 0; };
    // The record still holds the mesh import of the run before. Cancelling must empty it, or a
    // caller could go on to import with choices from an earlier dialog.
    EXPECT_EQ(played.ImportDialog(record), 0);
    EXPECT_EQ(record, nullptr);
    played.DeleteParameterExpressions();
}

TEST_F(DataLayerTest, TheImportRecordTakesTheEntriesThePersonChose) {
    // With a second mesh layer in the list, the name in the record can show which entry was
    // chosen; with one entry any answer would match.
    ASSERT_NE(document->GetLayerManager()->AddLayer("Second", "Mesh", nullptr), nullptr);
    PlayedDataLayer played(nullptr, nullptr, {}, "Data", document->GetLayerManager());
    // "Triangles" is the first mesh type and is chosen at first.
    played.play = [&](ADialogBox& dialog) {
        EXPECT_EQ(dialog.GetComboIndex("MeshType"), 0);
        EXPECT_EQ(dialog.GetComboLabel("MeshType"), "Triangles");
        // Cancelled on purpose: this run only looks at how the dialog opens.
        return 0;
    };
    std::unique_ptr<ADataImportInfo> record;
    played.ImportDialog(record);
    const struct {
        const char* kindButton;
        const char* layerCombo;
        const char* layer;
        const char* meshType;
        std::int32_t triangles;
    } cases[] = {
        {"Mesh*TButton", "MeshLayer", "Second", "Triangles", 1},
        {"Mesh*TButton", "MeshLayer", "TriMesh", "Quadrilaterals", 0},
        {"Mesh*TButton", "MeshLayer", "Second", "Quadrilaterals", 0},
        {"Mesh*TButton", "MeshLayer", "TriMesh", "Triangles", 1},
        {"Grid*TButton", "GridLayer", "Grid", "Quadrilaterals", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.meshType);
        played.play = [&](ADialogBox& dialog) {
            ClickChild(dialog, c.kindButton);
            dialog.SelectComboLabel(c.layerCombo, c.layer);
            dialog.SelectComboLabel("MeshType", c.meshType);
            return 1;
        };
        ASSERT_EQ(played.ImportDialog(record), 1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetLayerName(), c.layer);
        EXPECT_EQ(record->Triangles(), c.triangles);
    }
    played.DeleteParameterExpressions();
}

}  // namespace

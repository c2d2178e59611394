#include "export/dxf/ADXFImpCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/LayerCommands.h"
#include "framework/AFile.h"
#include "framework/base/AErrorState.h"
#include "kit/dialogs/AlertIcon.h"
#include "kit/testing/testing.h"
#include "tests/infolayers/dxf/DXFTestSupport.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/support/NeededTools.h"
#include "tests/support/ScopedLayerTypes.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestData.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A layer kind that reads the sectioned text, as the picture and data
// layers do: it keeps what it was handed.
class SectionedLayer : public ALayer {
public:
    using ALayer::ALayer;
    std::int32_t AcceptsSectionText() override { return 1; }
    AObject* Import(std::istream& in, std::int32_t kind, ARealRect& extent, std::int32_t paste,
                    std::int64_t byteCount, std::int32_t sectioned, const std::string*) override {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        arguments = {kind, paste, byteCount, sectioned};
        extent = ARealRect(0.0, 0.0, 1.0, 1.0);
        return nullptr;
    }
    std::string text;
    std::vector<std::int64_t> arguments;
};

ALayer* MakeSectioned(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new SectionedLayer(handler, parent, {}, type, manager);
}

class DXFImportTest : public contourtest::ContourInLayerTest {
protected:
    void SetUp() override {
        ContourInLayerTest::SetUp();
        // Wide enough for the drawings: the import asks nothing about it.
        static_cast<AScaleManager*>(document->GetScaleManager())
            ->SetDrawingArea(ARealRect(-100.0, -100.0, 200.0, 200.0));
    }
    void TearDown() override {
        AErrorState::Clear();
        ContourInLayerTest::TearDown();
    }

    // The command as the layer menu makes it for the chosen file.
    std::unique_ptr<ACommand> Command(ALayer* target, const std::string& path) {
        auto* file = new AFile();
        kit::testing::AnswerFile(path);
        EXPECT_EQ(file->ChooseExistingFile("Choose DXF file to import:", std::string()), 1);
        return std::unique_ptr<ACommand>(MakeDXFImportCommand(cmd::kImportDXF, target, file));
    }

    // The contours' vertex lists, in order of their texts.
    Points::size_type ContourCount() const { return static_cast<Points::size_type>(family->ContourCount()); }
    std::vector<Points> Contours() const {
        std::vector<Points> all;
        for (int i = 0; i < family->ContourCount(); ++i) {
            const APolygon& polygon = family->GraphicContourAt(i)->GetPolygon();
            Points points;
            for (int v = 0; v < polygon.VertexCount(); ++v) {
                points.emplace_back(polygon.GetVertex(v).x, polygon.GetVertex(v).y);
            }
            all.push_back(points);
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    static std::string WriteDrawing(const std::string& name, const std::string& text) {
        const std::string path = testing::TempDir() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The drawing that GDAL's ogr2ogr writes of the GeoJSON features.
    static std::string GdalDrawing(const std::string& name, const std::string& features) {
        const std::string geojson =
            WriteDrawing(name + ".geojson", R"({"type": "FeatureCollection", "features": [)" + features + "]}");
        const std::string path = testing::TempDir() + name + ".dxf";
        std::remove(path.c_str());
        EXPECT_EQ(system(("ogr2ogr -f DXF '" + path + "' '" + geojson + "' >/dev/null 2>&1").c_str()), 0);
        return path;
    }
};

// "Import DXF..." asks for a drawing and posts the import of it; a cancel
// posts nothing.
TEST_F(DXFImportTest, TheMenuPostsTheImportOfTheChosenDrawing) {
    document->GetLayerManager()->SetCurrentLayer(layer);
    while (!application->QueueIsEmpty()) delete application->NextEvent();
    kit::testing::CancelFile();
    layer->DoMenuCommand(cmd::kImportDXF);
    EXPECT_TRUE(application->QueueIsEmpty());

    const std::string path = testsupport::DataPath("infolayers/dxf/kinds.dxf");
    kit::testing::AnswerFile(path);
    layer->DoMenuCommand(cmd::kImportDXF);
    ASSERT_FALSE(application->QueueIsEmpty());
    std::unique_ptr<AEvent> posted(application->NextEvent());
    auto* command = dynamic_cast<ADXFImpCommand*>(posted.get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetLayer(), layer);
    EXPECT_EQ(command->GetFile()->GetPath(), path);
    const auto& dialog = kit::testing::FileDialogs().back();
    EXPECT_EQ(dialog.prompt, "Choose DXF file to import:");
    ASSERT_FALSE(dialog.filters.empty());
    EXPECT_EQ(dialog.filters[0].description, "DXF Files (*.dxf)");
    EXPECT_EQ(dialog.filters[0].glob, "*.dxf");
    std::string name;
    command->GetName(name, true);
    EXPECT_EQ(name, "Import DXF");
    EXPECT_FALSE(command->CanUndo());
}

// The plain text goes into an information layer as contours with the
// points of the text; undo takes them away and redo brings them back.
TEST_F(DXFImportTest, AnInformationLayerGetsThePointListsAndUndoes) {
    // The drawing's objects cross each other.
    layer->SetAllowIntersection(1, 1);
    const std::string path = testsupport::DataPath("infolayers/dxf/kinds.dxf");
    const std::unique_ptr<ACommand> command = Command(layer, path);
    command->DoIt();
    // The drawing's text is no point list: the person is told.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "From the DXF drawing \"" + path + "\", 1 TEXT entity was not imported.");
    ASSERT_TRUE(command->CanUndo());

    std::ifstream in(path, std::ios::binary);
    ADXFConverter converter(in, false, 18.0);
    converter.Convert();
    std::vector<Points> expected;
    for (const dxftest::PlainObject& object : dxftest::ReadPlain(converter.Text())) expected.push_back(object.points);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ContourCount(), expected.size());
    EXPECT_EQ(Contours(), expected);

    command->UndoIt();
    EXPECT_EQ(ContourCount(), 0u);
    command->RedoIt();
    EXPECT_EQ(Contours(), expected);
}

TEST_F(DXFImportTest, BrokenDrawingsAreNamedAndChangeNothing) {
    Add(contourtest::Square(1.0, 1.0, 2.0));
    const std::vector<Points> before = Contours();
    const std::string whole = ReadFile(testsupport::DataPath("infolayers/dxf/kinds.dxf"));
    const struct Case {
        std::string path;
        std::string alert;
        // A file that cannot be read as a drawing is an error, and its alert
        // says so in its title and icon.
        bool error;
    } cases[] = {
        {WriteDrawing("cut.dxf", whole.substr(0, whole.size() / 2)), "not a DXF drawing, or it ends early", true},
        {WriteDrawing("words.dxf", "Lake shore\n"), "not a DXF drawing, or it ends early", true},
        {testing::TempDir() + "missing.dxf", "Couldn't open the file", true},
        {WriteDrawing("texts.dxf", dxftest::Entities({{0, "TEXT"}, {1, "Lake"}, {10, "1"}, {20, "2"}})),
         "holds nothing that this layer can import", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t alerts = kit::testing::Alerts().size();
        const std::unique_ptr<ACommand> command = Command(layer, c.path);
        command->DoIt();
        EXPECT_FALSE(command->CanUndo());
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        const std::string& alert = kit::testing::Alerts().back().text;
        EXPECT_NE(alert.find("\"" + c.path + "\""), std::string::npos) << alert;
        EXPECT_NE(alert.find(c.alert), std::string::npos) << alert;
        EXPECT_EQ(kit::testing::Alerts().back().title, c.error ? "Error" : "Information");
        if (c.error) {
            EXPECT_EQ(kit::testing::Alerts().back().icon, kit::dialogs::kIconCritical);
        }
        EXPECT_EQ(Contours(), before);
    }
}

// A named pipe that nobody writes would keep the import waiting, and
// /dev/zero would grow it without end: each is refused at once, saying
// what it is, and the layer stays as it was.
TEST_F(DXFImportTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    Add(contourtest::Square(1.0, 1.0, 2.0));
    const std::vector<Points> before = Contours();
    const std::filesystem::path folder = testing::TempDir() + "special-dxf";
    std::filesystem::create_directories(folder);
    testsupport::EachRefusedAtOnce(folder, "drawing.dxf", [&](const testsupport::SpecialFiles::Case& c) {
        const std::size_t alerts = kit::testing::Alerts().size();
        const std::unique_ptr<ACommand> command = Command(layer, c.path.string());
        command->DoIt();
        EXPECT_FALSE(command->CanUndo());
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text,
                  "Couldn't open the file \"" + c.path.string() + "\" for import. " + c.reason + ".");
        EXPECT_EQ(Contours(), before);
    });
}

// A drawing of today's CAD programs: its light polylines with curved sides
// become contours named after the drawing's layers, and the entities of
// kinds that the import does not convert are named in one message.
TEST_F(DXFImportTest, ContoursKeepTheDrawingsLayerNamesAndUnconvertedEntitiesAreNamed) {
    layer->SetAllowIntersection(1, 1);
    const std::string path = testsupport::DataPath("infolayers/dxf/curves.dxf");
    const std::unique_ptr<ACommand> command = Command(layer, path);
    command->DoIt();
    ASSERT_TRUE(command->CanUndo());
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "From the DXF drawing \"" + path +
                  "\", 1 SPLINE, 1 ELLIPSE, 1 3DFACE and 1 MTEXT entities were not imported.");
    std::vector<std::pair<std::string, int>> contours;
    for (int i = 0; i < family->ContourCount(); ++i) {
        AGraphicContour* contour = family->GraphicContourAt(i);
        contours.emplace_back(contour->GetName(), contour->GetPolygon().VertexCount());
    }
    std::sort(contours.begin(), contours.end());
    // ROAD: a straight side, a half circle in 10 steps and a side of 106
    // degrees in 5; a quarter circle in 5 steps and a straight side.
    // LAKE: a closed ring of two straight sides and 3 steps; the inserted
    // bend of a straight side and 6 steps.  The two hatches on layer "0":
    // a closed triangle each.
    EXPECT_EQ(contours, (std::vector<std::pair<std::string, int>>{
                            {"", 4}, {"", 4}, {"LAKE", 6}, {"LAKE", 8}, {"ROAD", 7}, {"ROAD", 17}}));
}

// A drawing that GDAL writes (light polylines only) of three rivers.
TEST_F(DXFImportTest, ADrawingWrittenByGdalBringsItsRivers) {
    if (system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        VELMO_SKIP_WITHOUT_TOOL() << "ogr2ogr (gdal-bin) is not installed";
    }
    const std::string path = GdalDrawing(
        "rivers",
        R"({"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [10, 5], [20, 4]]}},)"
        R"({"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[0, 30], [15, 35]]}},)"
        R"({"type": "Feature", "properties": {}, "geometry": {"type": "LineString", "coordinates": [[-5, -5], [-8, -20], [-2, -40], [3, -50]]}})");
    const std::unique_ptr<ACommand> command = Command(layer, path);
    command->DoIt();
    ASSERT_TRUE(kit::testing::Alerts().empty()) << kit::testing::Alerts()[0].text;
    EXPECT_EQ(Contours(), (std::vector<Points>{{{-5, -5}, {-8, -20}, {-2, -40}, {3, -50}},
                                               {{0, 0}, {10, 5}, {20, 4}},
                                               {{0, 30}, {15, 35}}}));
}

// GDAL writes polygons as hatches: a park with a lake in it and a field
// come in as closed contours, the lake a hole of the park (a contour
// nested in it, without the park's value).
TEST_F(DXFImportTest, PolygonsThatGdalWritesComeInWithTheirHoles) {
    if (system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        VELMO_SKIP_WITHOUT_TOOL() << "ogr2ogr (gdal-bin) is not installed";
    }
    const std::string path = GdalDrawing(
        "park",
        R"({"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": )"
        R"([[[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]], [[40, 40], [40, 60], [60, 60], [60, 40], [40, 40]]]}},)"
        R"({"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": )"
        R"([[[-80, 0], [-50, 0], [-50, 30], [-80, 0]]]}})");
    ASSERT_NE(ReadFile(path).find("HATCH"), std::string::npos) << "GDAL writes polygons as hatches";
    ASSERT_GT(layer->CountParameters(ALayer::kLayerParameters), 0);
    AExpression* parameter = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
    const std::unique_ptr<ACommand> command = Command(layer, path);
    command->DoIt();
    ASSERT_TRUE(kit::testing::Alerts().empty()) << kit::testing::Alerts()[0].text;
    EXPECT_EQ(Contours(), (std::vector<Points>{{{-80, 0}, {-50, 0}, {-50, 30}, {-80, 0}},
                                               {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
                                               {{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}}}));
    for (int i = 0; i < family->ContourCount(); ++i) {
        AGraphicContour* contour = family->GraphicContourAt(i);
        const bool lake = contour->GetPolygon().GetVertex(0).x == 40.0;
        SCOPED_TRACE(lake ? "lake" : "polygon");
        EXPECT_TRUE(contour->IsClosed());
        EXPECT_EQ(family->HasOverrideValue(contour, parameter) != 0, !lake);
        if (lake) {
            ASSERT_NE(contour->GetParent(), nullptr);
            EXPECT_EQ(contour->GetParent()->GetPolygon().GetVertex(2).x, 100.0) << "inside the park";
        }
    }
}

// Contours that the layer refuses are named with why: their place in the
// drawing's text, their drawing layer, first point and the contour they
// meet, the first few of them.
TEST_F(DXFImportTest, ContoursTheLayerRefusesAreNamedWithWhy) {
    Add(contourtest::Square(0.0, 0.0, 10.0));
    using dxftest::operator+;
    dxftest::Groups entities;
    auto on = [](dxftest::Groups entity, const std::string& name) {
        for (auto& [code, value] : entity) {
            if (code == 8) value = name;
        }
        return entity;
    };
    entities = on(dxftest::Line(-5, 5, 5, 5), "ROAD") + dxftest::Line(20, 20, 30, 30) +
               on(dxftest::Line(2, 2, 3, 3), "RIVER");
    for (int i = 1; i <= 4; ++i) entities = entities + dxftest::Line(i, -1, i, 1);
    const std::string path = WriteDrawing("refused.dxf", dxftest::Entities(entities));
    const std::unique_ptr<ACommand> command = Command(layer, path);
    command->DoIt();
    ASSERT_TRUE(command->CanUndo());
    EXPECT_EQ(ContourCount(), 2u) << "the square and the line apart from it";
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "Some of the imported contours were refused by the layer. Contour 1 (\"ROAD\", 2 points from (-5, 5)) "
              "crosses the contour from (0, 0); contour 3 (\"RIVER\", 2 points from (2, 2)) is a line that meets or "
              "lies inside the contour from (0, 0); contour 4 (2 points from (1, -1)) crosses the contour from "
              "(0, 0); and 3 more.");
}

// A drawing of 158 bytes that inserts a circle as an array of 3344 by 3344
// copies is refused within a second, naming the array and what it would
// make, and the layer keeps what it held.
TEST_F(DXFImportTest, AHugeArrayIsRefusedAtOnceNamingIt) {
    Add(contourtest::Square(1.0, 1.0, 2.0));
    const std::vector<Points> before = Contours();
    const std::string path = testsupport::DataPath("infolayers/dxf/circle-array.dxf");
    const std::unique_ptr<ACommand> command = Command(layer, path);
    const auto start = std::chrono::steady_clock::now();
    command->DoIt();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took.count(), 1.0);
    EXPECT_FALSE(command->CanUndo());
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "Couldn't import \"" + path +
                  "\": the insertion of block \"C\" as an array of 3344 by 3344 copies would make 11182336 "
                  "objects of 234829056 points, taking about 49.3 GB; the insertions of a drawing may take at most "
                  "8 GB of memory.");
    EXPECT_EQ(kit::testing::Alerts()[0].title, "Error");
    EXPECT_EQ(Contours(), before);
}

// A layer that reads the sectioned text gets it whole, with the object
// count as its progress count and the sectioned flag.
TEST_F(DXFImportTest, ALayerOfSectionedTextGetsTheSectionedText) {
    static ALayerTypeInfo info{.factory = &MakeSectioned, .displayName = "Sectioned"};
    ScopedLayerTypes types;
    RegisterLayerType("Sectioned", &info);
    auto* target = dynamic_cast<SectionedLayer*>(document->GetLayerManager()->AddLayer("Pictures", "Sectioned", nullptr));
    ASSERT_NE(target, nullptr);
    const std::string path = testsupport::DataPath("infolayers/dxf/kinds.dxf");
    const std::unique_ptr<ACommand> command = Command(target, path);
    const std::size_t alerts = kit::testing::Alerts().size();
    command->DoIt();
    EXPECT_EQ(target->text, ReadFile(testsupport::DataPath("infolayers/dxf/kinds.sectioned.txt")));
    EXPECT_EQ(target->arguments, (std::vector<std::int64_t>{0, 0, -11, 1}));
    EXPECT_FALSE(command->CanUndo()) << "the layer gave no import record";
    // It made nothing of it: the person is told.
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_NE(kit::testing::Alerts().back().text.find("holds nothing that this layer can import"), std::string::npos);
}

}  // namespace

// Import and paste into a "Maps" layer: the plain polygon list, the
// picture description, the sectioned object text of the DXF import, their
// failures, and undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerCommands.h"
#include "framework/AFile.h"
#include "framework/base/AErrorState.h"
#include "kit/testing/testing.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictImportRecord.h"
#include "picture/APictObjectExtraData.h"
#include "picture/APictText.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/picture/PictLayerSupport.h"
#include "tests/support/TestData.h"

namespace {

using picturetest::NewPolygon;

std::string ExtraOf(APictObject* object) {
    return object->GetExtraData() != nullptr ? object->GetExtraData()->GetText() : std::string();
}

std::vector<ARealPoint> VerticesOf(APictObject* object) {
    std::vector<ARealPoint> vertices;
    auto* polygon = dynamic_cast<APictPolygon*>(object);
    if (polygon == nullptr) return vertices;
    for (int i = 0; i < polygon->VertexCount(); ++i) vertices.push_back(polygon->VertexAt(i));
    return vertices;
}

class PictImportTest : public picturetest::MapsProjectTest {
protected:
    void SetUp() override {
        MapsProjectTest::SetUp();
        // Wide enough for every text: the import asks nothing about it.
        ASSERT_EQ(static_cast<AScaleManager*>(document->GetScaleManager())
                      ->SetDrawingArea(ARealRect(-200.0, -200.0, 400.0, 400.0)),
                  1);
        // One object there before, selected: failures must leave both.
        before = NewPolygon({{-1, -1}, {-2, -2}});
        layer->AddToContainer(before);
        before->Select(layer);
    }
    void TearDown() override {
        delete result.importState;
        delete result.selection;
        AErrorState::Clear();
        MapsProjectTest::TearDown();
    }

    // The DXF command of the layer, the file chosen; null when the file
    // could not be chosen.
    std::unique_ptr<ACommand> DXFImport(const std::string& path) {
        auto* file = new AFile();
        kit::testing::AnswerFile(path);
        if (file->ChooseExistingFile("Choose DXF file to import:", std::string()) != 1) {
            delete file;
            return nullptr;
        }
        return std::unique_ptr<ACommand>(MakeDXFImportCommand(cmd::kImportDXF, layer, file));
    }

    // Reads the text as the import (paste 0) or the paste (1) does.
    void Import(const std::string& text, std::int32_t paste = 0, std::int32_t sectioned = 0,
                std::int64_t byteCount = 0) {
        delete result.importState;
        delete result.selection;
        result = {};
        mark = layer->GetContainer().Count();
        std::istringstream in(text);
        result = ImportIntoLayer(*layer, in, 0, paste, byteCount, nullptr, paste != 0 ? "pasted" : "imported",
                                 paste != 0 ? "Paste" : "Import", sectioned);
    }
    // The objects that the last import added, in drawing order.
    std::vector<APictObject*> Added() {
        const auto& all = layer->GetContainer().Objects();
        return {all.begin() + std::min<std::size_t>(mark, all.size()), all.end()};
    }
    // The text raises its error; the layer holds what it held, selected
    // as it was.
    kit::ErrorRecord Refused(const std::string& text, std::int32_t paste, std::int32_t sectioned = 0) {
        const std::int32_t count = layer->GetContainer().Count();
        const kit::ErrorRecord error = streamtest::ErrorOf([&] { Import(text, paste, sectioned); });
        EXPECT_EQ(layer->GetContainer().Count(), count) << text;
        EXPECT_EQ(before->IsSelected(), 1) << text;
        EXPECT_EQ(layer->GetContainer().CountSelected(), 1) << text;
        return error;
    }

    APictPolygon* before = nullptr;
    ALayerImportResult result;
    std::size_t mark = 0;
};

TEST_F(PictImportTest, APlainListGivesNamedPolygonsWhateverItsLineEnds) {
    for (const char* text : {"3 pond\n0 0\n10 0\n10 10\n\n", "3 pond\r\n0 0\r\n10 0\r\n10 10\r\n\r\n",
                             "# drawn by hand\n\n3 pond\n# the first\n0 0\n10 0\n10 10"}) {
        Import(text);
        const std::vector<APictObject*> added = Added();
        ASSERT_EQ(added.size(), 1u) << text;
        EXPECT_EQ(VerticesOf(added[0]), (std::vector<ARealPoint>{{0, 0}, {10, 0}, {10, 10}})) << text;
        EXPECT_EQ(ExtraOf(added[0]), "pond") << text;
        EXPECT_EQ(added[0]->IsSelected(), 1);
        EXPECT_EQ(before->IsSelected(), 0);
        UndoLayerImport(*layer, result.importState, result.selection);
    }
}

TEST_F(PictImportTest, ARepeatedVertexIsDroppedAndAnEmptyNameGivesNoText) {
    Import("2\n1,1\n1,1\n");
    const std::vector<APictObject*> added = Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(VerticesOf(added[0]), (std::vector<ARealPoint>{{1, 1}}));
    EXPECT_EQ(added[0]->GetExtraData(), nullptr);
    // Negative numbers after a comma or a blank, several blocks.
    Import("2 a b\n-1,-2.5\n3 -4\n\n1\n.5 -.5\n");
    const std::vector<APictObject*> more = Added();
    ASSERT_EQ(more.size(), 2u);
    EXPECT_EQ(VerticesOf(more[0]), (std::vector<ARealPoint>{{-1, -2.5}, {3, -4}}));
    EXPECT_EQ(ExtraOf(more[0]), "a b");
    EXPECT_EQ(VerticesOf(more[1]), (std::vector<ARealPoint>{{0.5, -0.5}}));
}

TEST_F(PictImportTest, AnExportedPolygonReadsBackWithFifteenDigitsAndItsText) {
    APictPolygon* polygon =
        NewPolygon({{0.123456789012345, 98.7654321098765}, {-1e-9, 3.14159265358979}, {0.123456789012345, 98.7654321098765}});
    polygon->SetExtraInfo("1.5 well \"A\"");
    layer->GetContainer().DeselectAll(layer, 0);
    layer->AddToContainer(polygon);
    polygon->Select(layer);
    std::ostringstream out;
    out.precision(15);
    layer->WriteExport(out, 0, 1, 0);
    const std::string written = out.str();
    ASSERT_EQ(written.rfind("3 1.5 well \"A\"\r\n", 0), 0u) << written;
    Import(written, 1);
    const std::vector<APictObject*> added = Added();
    ASSERT_EQ(added.size(), 1u);
    std::ostringstream again;
    again.precision(15);
    layer->WriteExport(again, 0, 1, 0);
    EXPECT_EQ(again.str(), written);
    EXPECT_EQ(ExtraOf(added[0]), "1.5 well \"A\"");
}

TEST_F(PictImportTest, RefusedListsChangeNothing) {
    const struct {
        const char* text;
        std::int32_t paste;
        std::int32_t severity, code, message;
    } cases[] = {
        // Nothing to read: the import's or the paste's message.
        {"", 1, 3, 3001, 3002},
        {"", 0, 3, 3001, 3001},
        {"# only a comment\n\n", 0, 3, 3001, 3001},
        // A count that is no number.
        {"3 pond\n0 0\n1 0\n1 1\nabc\n", 1, 3, 3001, 3002},
        // Letters for a coordinate.
        {"2\n0 0\nx 1\n", 0, 3, 3001, 3001},
        {"1\n0 zero\n", 1, 3, 3001, 3002},
        {"2\n0 0\nNaN 1\n", 0, 3, 3001, 3001},
        // The text ends before the polygon's last vertex.
        {"3\n0 0\n1 1", 0, 3, 3001, 3001},
        // Coordinates past the doubles could never be written back.
        {"1\n1e999 0\n", 0, 3, 3001, 3001},
    };
    for (const auto& c : cases) {
        const kit::ErrorRecord error = Refused(c.text, c.paste);
        EXPECT_EQ(error.severity, c.severity) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_EQ(error.messageId, c.message) << c.text;
    }
}

TEST_F(PictImportTest, UndoTakesTheObjectsBackAndReselectsRedoPutsThemBack) {
    Import("*Circle:{Radius: 2}\r\nPoint:{Vertex:{x: 1 y: 1}}\r\n", 1);
    ASSERT_NE(dynamic_cast<APictImportRecord*>(result.importState), nullptr);
    const std::vector<APictObject*> added = Added();
    ASSERT_EQ(added.size(), 2u);
    const std::int32_t count = layer->GetContainer().Count();

    UndoLayerImport(*layer, result.importState, result.selection);
    EXPECT_EQ(layer->GetContainer().Count(), count - 2);
    EXPECT_EQ(before->IsSelected(), 1);
    EXPECT_TRUE(dynamic_cast<APictImportRecord*>(result.importState)->OwnsObjects());

    RedoLayerImport(*layer, result.importState);
    EXPECT_EQ(Added(), added);
    EXPECT_EQ(before->IsSelected(), 0);
    EXPECT_EQ(layer->GetContainer().CountSelected(), 2);
    EXPECT_FALSE(dynamic_cast<APictImportRecord*>(result.importState)->OwnsObjects());
    // Undone again, the record frees the objects with itself.
    UndoLayerImport(*layer, result.importState, result.selection);
}

const char* const kCircleSection =
    "%%BEGIN CIRCLE\n5 5 well\n2\n3\n%%END CIRCLE\n%%BEGIN EOF\n%%END EOF\n";

TEST_F(PictImportTest, SectionedTextMakesItsObjects) {
    Import(kCircleSection, 0, 1);
    std::vector<APictObject*> added = Added();
    ASSERT_EQ(added.size(), 1u);
    auto* circle = dynamic_cast<APictCircle*>(added[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Center(), ARealPoint(5.0, 5.0));
    EXPECT_EQ(circle->Radius(), 2.0);
    EXPECT_EQ(ExtraOf(circle), "well");
    EXPECT_EQ(circle->GetColorIndex(), 3);
    EXPECT_EQ(circle->IsSelected(), 1);
    EXPECT_EQ(before->IsSelected(), 0);

    // The other kinds, Windows line ends, comments and an unknown section
    // between them.
    Import("# drawing\r\n%%BEGIN POINT\r\n1 2\r\n\r\n4\r\n%%END POINT\r\n\r\n"
           "%%BEGIN SPLINE\r\n1 2 3\r\n%%END SPLINE\r\n# between\r\n"
           "%%BEGIN TEXT\r\nLake  north shore\r\n7 8\r\n30 2\r\n5\r\n%%END TEXT\r\n"
           "%%BEGIN LINE\r\n0 0 dam\r\n10 5 ignored\r\n\r\n6\r\n%%END LINE\r\n"
           "%%BEGIN ARC\r\n2 2\r\n1 0 90 x\r\n7\r\n%%END ARC\r\n"
           "%%BEGIN POLYGON\r\n3 lake\r\n0 0\r\n4 0 z\r\n4 3\r\n\r\n2\r\n%%END POLYGON\r\n"
           "%%begin POINT\r\n9 9\r\n1\r\n%%end POINT\r\n"
           "%%BEGIN EOF\r\n%%END EOF\r\n",
           0, 1);
    added = Added();
    ASSERT_EQ(added.size(), 5u);
    EXPECT_EQ(VerticesOf(added[0]), (std::vector<ARealPoint>{{1, 2}}));
    EXPECT_EQ(added[0]->GetColorIndex(), 4);
    EXPECT_EQ(added[0]->GetExtraData(), nullptr);
    auto* text = dynamic_cast<APictText*>(added[1]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Lake  north shore");
    EXPECT_EQ(text->IsFontText(), 0);
    EXPECT_EQ(text->GetStartPoint(), ARealPoint(7.0, 8.0));
    EXPECT_EQ(text->GetAngle(), 30.0);
    EXPECT_EQ(text->GetHeight(), 2.0);
    EXPECT_EQ(text->GetColorIndex(), 5);
    EXPECT_EQ(text->GetExtraData(), nullptr);
    EXPECT_EQ(VerticesOf(added[2]), (std::vector<ARealPoint>{{0, 0}, {10, 5}}));
    EXPECT_EQ(ExtraOf(added[2]), "dam");
    EXPECT_EQ(added[2]->GetColorIndex(), 6);
    auto* arc = dynamic_cast<APictArc*>(added[3]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->Center(), ARealPoint(2.0, 2.0));
    EXPECT_EQ(arc->Radius(), 1.0);
    EXPECT_EQ(arc->EndAngle(), 90.0);
    EXPECT_EQ(arc->GetColorIndex(), 7);
    EXPECT_EQ(VerticesOf(added[4]), (std::vector<ARealPoint>{{0, 0}, {4, 0}, {4, 3}}));
    EXPECT_EQ(ExtraOf(added[4]), "lake");
    EXPECT_EQ(added[4]->GetColorIndex(), 2);
}

// A text's numbers are read as they come: one that overflows to infinity
// counts as not read, and the number keeps its default (a project could
// not store it, and a description would not read it back).
TEST_F(PictImportTest, ATextNumberBeyondTheDoublesKeepsItsDefault) {
    struct Case {
        const char* numbers;
        ARealPoint start;
        double angle;
        double height;
    };
    const Case cases[] = {
        {"1e999 0\r\n", {0.0, 0.0}, 0.0, APictText::kDefaultHeight},
        {"7 -1e999\r\n30 2\r\n", {7.0, 0.0}, 0.0, APictText::kDefaultHeight},
        {"7 8\r\n1e400 2\r\n", {7.0, 8.0}, 0.0, APictText::kDefaultHeight},
        {"7 8\r\n30 1e999\r\n", {7.0, 8.0}, 30.0, APictText::kDefaultHeight},
    };
    for (const Case& c : cases) {
        Import(std::string("%%BEGIN TEXT\r\nLake\r\n") + c.numbers + "5\r\n%%END TEXT\r\n", 0, 1);
        const std::vector<APictObject*> added = Added();
        ASSERT_EQ(added.size(), 1u) << c.numbers;
        auto* text = dynamic_cast<APictText*>(added[0]);
        ASSERT_NE(text, nullptr) << c.numbers;
        EXPECT_EQ(text->GetText(), "Lake");
        EXPECT_EQ(text->GetStartPoint(), c.start) << c.numbers;
        EXPECT_EQ(text->GetAngle(), c.angle) << c.numbers;
        EXPECT_EQ(text->GetHeight(), c.height) << c.numbers;
    }
}

TEST_F(PictImportTest, RefusedSectionedTextsChangeNothingAndSayNothing) {
    for (const char* text : {
             "", "no sections here\n", "%%BEGIN SPLINE\n1 2\n%%END SPLINE\n%%BEGIN EOF\n%%END EOF\n",
             "%%BEGIN CIRCLE\n5 five\n2\n3\n%%END CIRCLE\n",
             "%%BEGIN POINT\n1 2\n%%END POINT\n",  // no colour
             "%%BEGIN ARC\n2 2\n1 zero 90\n7\n%%END ARC\n",
         }) {
        const kit::ErrorRecord error = Refused(text, 0, 1);
        EXPECT_EQ(error.severity, 0) << text;
        EXPECT_EQ(error.code, AErrorState::kCancelled) << text;
    }
}

TEST_F(PictImportTest, ASectionWithoutItsEndTakesTheRestOfTheText) {
    Import("%%BEGIN POINT\n1 2\n4\n%%BEGIN POINT\n3 4\n5\n%%END POINT\n", 0, 1);
    EXPECT_EQ(Added().size(), 1u);
}

// A project file cannot keep a polygon without vertices: every reader
// leaves such polygons out with a word, keeps the rest, and the file then
// holds what the layer holds.  A text of nothing else is refused.
TEST_F(PictImportTest, PolygonsWithoutVerticesAreLeftOutWithAWordAndTheRestIsSaved) {
    struct Case {
        std::string text;
        std::int32_t sectioned;
        std::size_t kept;
    };
    const std::string emptySection = "%%BEGIN POLYGON\n0 none\n5\n%%END POLYGON\n";
    const std::string pointSection = "%%BEGIN POINT\n1 2\n4\n%%END POINT\n";
    const std::string eof = "%%BEGIN EOF\n%%END EOF\n";
    const std::vector<Case> cases = {
        {emptySection + pointSection + eof, 1, 1},
        {"*Polygon:{Color: \"2\"\n}\nPolygon:{Vertex:{ x: 1\ny: 2}\n}\n", 0, 1},
        {"*Polygon:{Vertex:{ x: 1e999\ny: 2}\n}\nCircle:{Center:{ x: 1\ny: 1}\nRadius: 2\n}\n", 0, 1},
        {"0 empty\n\n2 line\n0 0\n1 1\n", 0, 1},
        {"2 line\n0 0\n1 1\n\n0 empty\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::size_t alerts = kit::testing::Alerts().size();
        Import(c.text, 0, c.sectioned);
        ASSERT_EQ(Added().size(), c.kept);
        ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
        EXPECT_EQ(kit::testing::Alerts().back().text, "Polygons without vertices were left out of the import.");
        const std::vector<char> saved = projecttest::SavedBytes(*document);
        std::unique_ptr<AMeshDocument> reopened = projecttest::ReadProject(application.get(), saved);
        auto* maps = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Maps"));
        ASSERT_NE(maps, nullptr);
        EXPECT_EQ(maps->GetContainer().Count(), layer->GetContainer().Count());
        UndoLayerImport(*layer, result.importState, result.selection);
    }
    // Nothing but empty polygons: refused with the same word, as an error,
    // the paste with its own.
    for (const Case& c : std::vector<Case>{{emptySection + eof, 1, 0}, {"*Polygon:{}\n", 0, 0}, {"0\n", 0, 0}}) {
        for (std::int32_t paste : {0, 1}) {
            SCOPED_TRACE(c.text);
            const kit::ErrorRecord error = Refused(c.text, paste, c.sectioned);
            EXPECT_EQ(error.severity, AErrorState::kCritical);
            EXPECT_EQ(error.code, APictLayer::kImportErrorCode);
            EXPECT_EQ(error.messageId, APictLayer::kLeftOutMessage + paste);
        }
    }
}

// A DXF drawing imported into a "Maps" layer through the DXF command.
TEST_F(PictImportTest, ADXFDrawingImportsIntoAMapsLayer) {
    const std::int32_t count = layer->GetContainer().Count();
    mark = static_cast<std::size_t>(count);
    const std::unique_ptr<ACommand> command = DXFImport(testsupport::DataPath("infolayers/dxf/kinds.dxf"));
    ASSERT_NE(command, nullptr);
    const std::size_t alerts = kit::testing::Alerts().size();
    command->DoIt();
    EXPECT_EQ(kit::testing::Alerts().size(), alerts);
    ASSERT_TRUE(command->CanUndo());
    // Every entity of the drawing, as its sectioned text lists them.
    ASSERT_EQ(layer->GetContainer().Count(), count + 11);
    const std::vector<APictObject*> added = Added();
    std::vector<std::int32_t> kinds;
    for (APictObject* object : added) kinds.push_back(object->KindCode());
    const std::int32_t polygon = APictObject::kPolygonKind, circle = APictObject::kCircleKind,
                       arc = APictObject::kArcKind, text = APictObject::kTextKind;
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{polygon, polygon, polygon, circle, arc, arc, text, polygon, polygon,
                                                 polygon, circle}));
    EXPECT_EQ(VerticesOf(added[0]), (std::vector<ARealPoint>{{0, 0}, {10, 5}}));
    EXPECT_EQ(added[0]->GetColorIndex(), 3);
    EXPECT_EQ(dynamic_cast<APictText*>(added[6])->GetText(), "Lake");
    EXPECT_EQ(added[6]->GetColorIndex(), 5);
    EXPECT_EQ(dynamic_cast<APictCircle*>(added[3])->Radius(), 2.5);

    command->UndoIt();
    EXPECT_EQ(layer->GetContainer().Count(), count);
    EXPECT_EQ(before->IsSelected(), 1);
    command->RedoIt();
    EXPECT_EQ(layer->GetContainer().Count(), count + 11);
}

// A survey drawing that inserts a symbol (a circle) 300 000 times, each
// insertion on its own, imports whole: what insertions make is bounded by
// the memory it would take, and 300 000 circles are far from the bound
// (the bound of objects and points before refused some 200 000 circles).
// The drawing is made here: a grid of 600 by 500 insertions, 2 apart.
TEST_F(PictImportTest, ThreeHundredThousandInsertedCirclesImport) {
    constexpr int kColumns = 600;
    constexpr int kRows = 500;
    ASSERT_EQ(static_cast<AScaleManager*>(document->GetScaleManager())
                  ->ScaleToRect(ARealRect(-200.0, -200.0, 2.0 * kColumns + 400.0, 2.0 * kRows + 400.0)),
              1);
    std::string drawing = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nS\n70\n0\n10\n0\n20\n0\n30\n0\n"
                          "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n0.5\n0\nENDBLK\n0\nENDSEC\n"
                          "0\nSECTION\n2\nENTITIES\n";
    drawing.reserve(drawing.size() + std::size_t{kColumns} * kRows * 40);
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            drawing += "0\nINSERT\n8\n0\n2\nS\n10\n" + std::to_string(2 * i) + "\n20\n" + std::to_string(2 * j) + "\n";
        }
    }
    drawing += "0\nENDSEC\n0\nEOF\n";
    const std::string path = testing::TempDir() + "inserted-circles.dxf";
    std::ofstream(path, std::ios::binary) << drawing;
    drawing.clear();
    drawing.shrink_to_fit();
    const std::int32_t count = layer->GetContainer().Count();
    const std::unique_ptr<ACommand> command = DXFImport(path);
    ASSERT_NE(command, nullptr);
    const std::size_t alerts = kit::testing::Alerts().size();
    command->DoIt();
    EXPECT_EQ(kit::testing::Alerts().size(), alerts) << kit::testing::Alerts().back().text;
    EXPECT_TRUE(command->CanUndo());
    ASSERT_EQ(layer->GetContainer().Count(), count + kColumns * kRows);
    auto* last = dynamic_cast<APictCircle*>(layer->GetContainer().Objects().back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Center(), ARealPoint(2.0 * (kColumns - 1), 2.0 * (kRows - 1)));
    EXPECT_EQ(last->Radius(), 0.5);
    std::remove(path.c_str());
}

// A drawing whose blocks insert each other 10^12 times is refused before
// anything of it is made, and the layer keeps what it held.
TEST_F(PictImportTest, ADrawingWhoseBlocksMultiplyIsRefusedAtOnce) {
    const std::int32_t count = layer->GetContainer().Count();
    const std::string path = VELMO_SOURCE_DIR "/fuzz/corpus/dxf/multiplying.dxf";
    const std::unique_ptr<ACommand> command = DXFImport(path);
    ASSERT_NE(command, nullptr);
    const std::size_t alerts = kit::testing::Alerts().size();
    command->DoIt();
    EXPECT_FALSE(command->CanUndo());
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "Couldn't import \"" + path +
                  "\": the insertion of block \"M0\" would replay more than 33554432 groups of the drawing: its "
                  "blocks are inserted into each other too often.");
    EXPECT_EQ(layer->GetContainer().Count(), count);
    EXPECT_EQ(before->IsSelected(), 1);
}

}  // namespace

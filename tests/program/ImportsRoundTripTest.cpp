// Imports and the project file: whatever an import brings in, the project
// is saved and opened again; what would lie farther out than a project
// keeps coordinates is refused with a word naming it; and a save of a
// project that holds what its reader refuses fails, naming the object, and
// keeps the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerCommands.h"
#include "framework/AFile.h"
#include "framework/Alerts.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ArgumentText.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/ADataImportInfo.h"
#include "infolayers/ADataLayer.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/testing/testing.h"
#include "picture/APictCircle.h"
#include "picture/APictLayer.h"
#include "picture/APictPolygon.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/support/TestData.h"

namespace {

namespace fs = std::filesystem;

// How a file is read into its layer.
enum class Reader { kDrawing, kText, kDescription, kSections, kScattered, kGridded, kMeshData };

struct Fixture {
    std::string path;
    std::string layer;
    Reader reader;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text of the pending error as the program shows it, cleared.
std::string PendingErrorText() {
    const std::string text =
        ReplaceArguments(ErrorMessageText(AErrorState::MessageId()).value_or(""), AErrorState::Record().args);
    AErrorState::Clear();
    return text;
}

class ImportsRoundTripTest : public projecttest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        project = NewProject();
        // Wide enough for every fixture: the imports ask nothing about it.
        ASSERT_EQ(Scale().ScaleToRect(ARealRect(-1e302, -1e302, 2e302, 2e302)), 1);
    }

    AScaleManager& Scale() { return *static_cast<AScaleManager*>(project->GetScaleManager()); }
    ALayer* Layer(const std::string& name) {
        return dynamic_cast<ALayer*>(project->GetLayerManager()->FindLayerByName(name));
    }
    // The contours of an information or domain layer.
    int Contours(const std::string& name) {
        auto* layer = dynamic_cast<AContourLayer*>(Layer(name));
        AGraphicContourFamily* family = layer != nullptr ? layer->FindContourFamily() : nullptr;
        return family != nullptr ? family->ContourCount() : 0;
    }

    // Reads the file into the layer as the layer menu does; answers what
    // the person was told (the alerts and the error that refused it).
    std::vector<std::string> Import(const Fixture& fixture) {
        ALayer* layer = Layer(fixture.layer);
        EXPECT_NE(layer, nullptr) << fixture.layer;
        if (layer == nullptr) return {};
        const std::size_t alerts = kit::testing::Alerts().size();
        std::vector<std::string> told;
        AErrorState::Clear();
        kit::CatchFrame([&] { Read(*layer, fixture); },
                        [&] {
                            told.push_back(PendingErrorText());
                            return kit::FrameEnd::Recover;
                        });
        for (std::size_t i = alerts; i < kit::testing::Alerts().size(); ++i) {
            told.push_back(kit::testing::Alerts()[i].text);
        }
        return told;
    }

    void Read(ALayer& layer, const Fixture& fixture) {
        if (fixture.reader == Reader::kDrawing) {
            auto* file = new AFile();
            kit::testing::AnswerFile(fixture.path);
            file->ChooseExistingFile("Choose DXF file to import:", std::string());
            const std::unique_ptr<ACommand> command(MakeDXFImportCommand(cmd::kImportDXF, &layer, file));
            command->DoIt();
            return;
        }
        std::string text = ReadFile(fixture.path);
        if (fixture.reader == Reader::kDescription) text = "*" + text;
        // A gridded seed starts with its mode: "F" and "B" read the grid from
        // the file (the lines of "B" are the blocks' edges).
        std::int32_t kind = -1;
        std::int32_t centred = 0;
        if (fixture.reader == Reader::kGridded) {
            kind = ADataImportInfo::kGrid;
            centred = !text.empty() && text[0] == 'B' ? 1 : 0;
            text.erase(0, 1);
        } else if (fixture.reader == Reader::kScattered) {
            kind = ADataImportInfo::kScattered;
        } else if (fixture.reader == Reader::kMeshData) {
            kind = ADataImportInfo::kMesh;
        }
        if (kind >= 0) {
            auto* data = dynamic_cast<ADataLayer*>(&layer);
            ASSERT_NE(data, nullptr);
            data->SetPendingImport(std::make_unique<ADataImportInfo>(kind, 1, centred, "", 1));
        }
        std::istringstream in(text);
        const ALayerImportResult result =
            ImportIntoLayer(layer, in, 0, 0, static_cast<std::int64_t>(text.size()), &fixture.path, "imported",
                            "Import", fixture.reader == Reader::kSections ? 1 : 0);
        // The import stays; its undo record goes, as when the command ends.
        delete result.importState;
        delete result.selection;
    }

    // The extents of the project's layers, in their order.
    std::vector<ARealRect> Extents(AMeshDocument& document) {
        std::vector<ARealRect> extents;
        ALayerManager* manager = document.GetLayerManager();
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) {
            ALayer* layer = manager->GetLayer(i);
            extents.push_back(layer->IsEmpty() != 0 ? ARealRect() : layer->GetBounds());
        }
        return extents;
    }

    // The project saves, and the file opens again with what it held.
    void ExpectOpensAgain() {
        std::vector<char> saved;
        const bool wrote = kit::CatchFrame([&] { saved = Save(*project); },
                                           [&] {
                                               ADD_FAILURE() << "the save failed: " << PendingErrorText();
                                               return kit::FrameEnd::Recover;
                                           });
        if (!wrote) return;
        AMeshDocument* reopened = Open(saved);
        ASSERT_NE(reopened, nullptr) << "the saved project was refused: " << PendingErrorText();
        EXPECT_EQ(Extents(*reopened), Extents(*project));
    }

    AMeshDocument* project = nullptr;
};

std::vector<Fixture> Folder(const fs::path& folder, const std::string& layer, Reader reader) {
    std::vector<Fixture> fixtures;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (reader == Reader::kDrawing && entry.path().extension() != ".dxf") continue;
        fixtures.push_back({entry.path().string(), layer, reader});
    }
    std::sort(fixtures.begin(), fixtures.end(), [](const Fixture& a, const Fixture& b) { return a.path < b.path; });
    return fixtures;
}

// Every import fixture of the tests (the drawings and the seeds of the
// readers' fuzz targets), read into a layer of its kind: the project saves
// and opens again with what it held, whether the text was taken or
// refused.
TEST_F(ImportsRoundTripTest, EveryImportFixtureSavesAndOpensAgain) {
    const fs::path corpus = fs::path(VELMO_SOURCE_DIR) / "fuzz" / "corpus";
    const fs::path drawings = testsupport::DataPath("infolayers/dxf");
    std::vector<Fixture> fixtures;
    for (const char* layer : {"Density", "Domain Outline", "Maps"}) {
        for (const fs::path& folder : {drawings, corpus / "dxf"}) {
            for (Fixture& f : Folder(folder, layer, Reader::kDrawing)) fixtures.push_back(f);
        }
    }
    const struct {
        const char* folder;
        const char* layer;
        Reader reader;
    } kinds[] = {
        {"contour_text", "Density", Reader::kText},
        {"contour_text", "Domain Outline", Reader::kText},
        {"contour_pdl", "Density", Reader::kDescription},
        {"picture_plain", "Maps", Reader::kText},
        {"picture_desc", "Maps", Reader::kDescription},
        {"picture_sections", "Maps", Reader::kSections},
        {"scattered_text", "Data", Reader::kScattered},
        {"gridded_text", "Data", Reader::kGridded},
        {"mesh_data", "Data", Reader::kMeshData},
        {"mesh_text", "TriMesh", Reader::kText},
        {"mesh_text", "QuadMesh", Reader::kText},
        {"gridtext", "Grid", Reader::kText},
    };
    for (const auto& kind : kinds) {
        for (Fixture& f : Folder(corpus / kind.folder, kind.layer, kind.reader)) fixtures.push_back(f);
    }
    ASSERT_GT(fixtures.size(), 100u);
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.path + " into " + fixture.layer);
        Import(fixture);
        ExpectOpensAgain();
    }
}

// Coordinates so large that a width, a height or an extent between them is
// no number (and 1e300, which is fine): every import path refuses the
// object that reaches that far, naming it, the layer keeps what it held,
// and the project saves and opens again.
TEST_F(ImportsRoundTripTest, CoordinatesFartherOutThanAProjectKeepsAreRefusedByEveryImport) {
    const fs::path folder = fs::path(testing::TempDir()) / "far-out-imports";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto write = [&folder](const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    auto line = [&write](const std::string& name, const std::string& low, const std::string& high) {
        return write(name, "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n" + low + "\n20\n" + low + "\n11\n" + high +
                               "\n21\n" + high + "\n0\nENDSEC\n0\nEOF\n");
    };
    const std::string hugeLine = testsupport::DataPath("infolayers/dxf/huge-line.dxf");
    ASSERT_EQ(ReadFile(hugeLine).size(), 93u);
    const std::string keeps = "a project keeps no coordinate larger than 4.49423e+307";
    const struct Case {
        const char* name;
        Fixture fixture;
        // What the person is told; empty for an import that is taken.
        std::string told;
    } cases[] = {
        {"a line of +-1.7e308 into an information layer", {hugeLine, "Density", Reader::kDrawing},
         "Some of the imported contours were refused by the layer. Contour 1 (2 points from (-1.7e+308, "
         "-1.7e+308)) reaches (-1.7e+308, -1.7e+308): " + keeps + "."},
        {"a line of +-1.7e308 into a picture layer", {hugeLine, "Maps", Reader::kDrawing},
         "Objects that reach farther out than a project keeps coordinates were left out of the import. Object 1 "
         "(the picture polygon \"0\") reaches (-1.7e+308, -1.7e+308): " + keeps + "."},
        {"a line of +-1e308", {line("e308.dxf", "-1e308", "1e308"), "Density", Reader::kDrawing},
         "reaches (-1e+308, -1e+308): " + keeps},
        {"a line of +-9e307, whose width is no number",
         {line("9e307.dxf", "-9e307", "9e307"), "Maps", Reader::kDrawing},
         "reaches (-9e+307, -9e+307): " + keeps},
        {"a domain outline", {line("domain.dxf", "0", "1.7e308"), "Domain Outline", Reader::kDrawing},
         "reaches (1.7e+308, 1.7e+308): " + keeps},
        {"contour text",
         {write("far.txt", "## Name:Far\n# Points Count\tValue\n2\t1\n# X pos\tY pos\n0\t0\n1.7e308\t1.7e308\n"),
          "Density", Reader::kText},
         "Contour 1 (\"Far\", 2 points from (0, 0)) reaches (1.7e+308, 1.7e+308): " + keeps},
        {"a picture description of contours",
         {write("far.pdl", "Line: {\nVertex: { X: 0 Y: 0 }\nVertex: { X: 1e308 Y: 0 }\n}\n"), "Density",
          Reader::kDescription},
         "reaches (1e+308, 0): " + keeps},
        {"a polygon list of a picture", {write("far.list", "2 road\n0 0\n1.7e308 0\n"), "Maps", Reader::kText},
         "Object 1 (the picture polygon \"road\") reaches (1.7e+308, 0): " + keeps},
        {"a picture description of a circle",
         {write("circle.desc", "Circle: {\nCenter: { X: 0 Y: 0 }\nRadius: 1e308\n}\n"), "Maps", Reader::kDescription},
         "Object 1 (a picture circle) reaches (-1e+308, -1e+308): " + keeps},
        {"scattered data", {write("far.xyz", "2 1\n0 0 1\n1.7e308 0 2\n"), "Data", Reader::kScattered},
         "Point 2 of the import file reaches (1.7e+308, 0): " + keeps + ". Nothing was imported."},
        {"gridded data",
         {write("far.grid", "F2 2 1\n0\n1e308\n0\n1e308\n1 2\n3 4\n"), "Data", Reader::kGridded},
         "The grid of the import file reaches (0, 1e+308): " + keeps + ". Nothing was imported."},
        {"mesh data",
         {write("far.mesh", "1 3 0 1\nN 1 0 0 1\nN 2 1e308 0 1\nN 3 0 1 1\nE 1 1 2 3\n"), "Data", Reader::kMeshData},
         "Node 2 of the import file reaches (1e+308, 0): " + keeps + ". Nothing was imported."},
        {"mesh text",
         {write("far.msh", "1 3 0 0\n\nN 1 0 0\nN 2 1e308 0\nN 3 0 1\nE 1 1 2 3\n"), "TriMesh", Reader::kText},
         "Node 2 of the mesh file reaches (1e+308, 0): " + keeps + ". Nothing was imported."},
        // The default grid's lines are its blocks' edges: one block each way.
        {"grid text", {write("far.exp", "1 1\n0\n1\n1e308\n1\n"), "Grid", Reader::kText},
         "The grid of the grid text reaches (1e+308, 0): " + keeps + ". Nothing was imported."},
        {"a line of 0 to 1e300 is fine", {line("e300.dxf", "0", "1e300"), "Maps", Reader::kDrawing}, ""},
        {"and so in an information layer", {line("e300-density.dxf", "0", "1e300"), "Density", Reader::kDrawing}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ARealRect> before = Extents(*project);
        const std::vector<std::string> told = Import(c.fixture);
        if (c.told.empty()) {
            EXPECT_TRUE(told.empty()) << told[0];
            EXPECT_NE(Extents(*project), before) << "the import was taken";
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
            EXPECT_EQ(Extents(*project), before) << "the layer keeps what it held";
            EXPECT_TRUE(Scale().GetDrawingArea().IsStorable());
        }
        ExpectOpensAgain();
    }
    // The drawing area fitted to the line of 1e300 saves and opens too.
    ASSERT_EQ(Scale().ScaleToRect(ARealRect(-1e299, -1e299, 1.2e300, 1.2e300)), 1);
    ExpectOpensAgain();
}

// A closed square of any size up to a project's coordinates, drawn in a
// DXF drawing or written as contour text, imports as one contour into an
// information and a domain layer (the test whether it crosses itself
// overflowed from about 1e103 on and took every such square for one that
// does), and the project saves and opens again.
TEST_F(ImportsRoundTripTest, ClosedSquaresOfAnySizeUpToTheLargestCoordinateImport) {
    const fs::path folder = fs::path(testing::TempDir()) / "huge-squares";
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto number = [](double v) {
        std::ostringstream text;
        text.precision(17);
        text << v;
        return text.str();
    };
    for (const double half : {1e100, 1e105, 1e154, 1e200, 1e300}) {
        // The drawing's square, and the text's half its size.
        const std::string h = number(half);
        const std::string m = number(-half);
        const std::string drawing = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n" + m +
                                    "\n20\n" + m + "\n10\n" + h + "\n20\n" + m + "\n10\n" + h + "\n20\n" + h +
                                    "\n10\n" + m + "\n20\n" + h + "\n0\nENDSEC\n0\nEOF\n";
        const std::string t = number(half / 2.0);
        const std::string n = number(-half / 2.0);
        const std::string text = "## Name:Square\n# Points Count\n5\n# X pos\tY pos\n" + n + "\t" + n + "\n" + t +
                                 "\t" + n + "\n" + t + "\t" + t + "\n" + n + "\t" + t + "\n" + n + "\t" + n + "\n";
        const std::string drawingPath = (folder / (h + ".dxf")).string();
        const std::string textPath = (folder / (h + ".txt")).string();
        std::ofstream(drawingPath, std::ios::binary) << drawing;
        std::ofstream(textPath, std::ios::binary) << text;
        // Each into a project of its own (a domain's outlines hold no
        // other outline).
        const std::vector<Fixture> fixtures = {{drawingPath, "Density", Reader::kDrawing},
                                               {textPath, "Density", Reader::kText},
                                               {drawingPath, "Domain Outline", Reader::kDrawing},
                                               {textPath, "Domain Outline", Reader::kText}};
        for (const Fixture& fixture : fixtures) {
            SCOPED_TRACE(fixture.path + " into " + fixture.layer);
            project = NewProject();
            ASSERT_EQ(Scale().ScaleToRect(ARealRect(-1e302, -1e302, 2e302, 2e302)), 1);
            const std::vector<std::string> told = Import(fixture);
            EXPECT_TRUE(told.empty()) << told.front();
            EXPECT_EQ(Contours(fixture.layer), 1) << "the square is a contour";
            ExpectOpensAgain();
        }
    }
}

// A project that holds what its reader refuses (a number that is not
// finite, put there directly) is not saved: the save names the object,
// and the file keeps the project saved before, byte for byte.
TEST_F(ImportsRoundTripTest, ASaveOfWhatCannotBeOpenedFailsNamingItAndKeepsTheOldFile) {
    const fs::path folder = fs::path(testing::TempDir()) / "unopenable-save";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "project.lwb").string();
    kit::testing::AnswerFile(path);
    project->SaveAs(ADocument::kSaveAs);
    ASSERT_EQ(AErrorState::Severity(), 0);
    const std::string before = ReadFile(path);
    ASSERT_FALSE(before.empty());

    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        std::string holds;
    } cases[] = {
        {"a picture polygon",
         [&] {
             auto* polygon = new APictPolygon(APolygon{{0, 0}, {infinity, 0}});
             polygon->SetExtraInfo("Far");
             dynamic_cast<APictLayer*>(Layer("Maps"))->AddToContainer(polygon);
         },
         [&] {
             auto* maps = dynamic_cast<APictLayer*>(Layer("Maps"));
             APictObject* polygon = maps->GetContainer().Objects().back();
             maps->RemoveFromContainer(polygon);
             delete polygon;
         },
         "The picture polygon \"Far\" of the layer \"Maps\" holds a number that is not finite (inf)"},
        {"a picture circle",
         [&] { dynamic_cast<APictLayer*>(Layer("Maps"))->AddToContainer(new APictCircle(ARealPoint(0, 0), -infinity)); },
         [&] {
             auto* maps = dynamic_cast<APictLayer*>(Layer("Maps"));
             APictObject* circle = maps->GetContainer().Objects().back();
             maps->RemoveFromContainer(circle);
             delete circle;
         },
         "A picture circle of the layer \"Maps\" holds a number that is not finite (-inf)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        project->SetChangeCount(1);
        AErrorState::Clear();
        const bool saved = kit::CatchFrame([&] { project->SaveAs(ADocument::kSave); },
                                           [] { return kit::FrameEnd::Recover; });
        EXPECT_FALSE(saved);
        EXPECT_EQ(AErrorState::Code(), -999);
        const std::string told = PendingErrorText();
        EXPECT_EQ(told, "The project could not be saved to \"" + path + "\". " + c.holds +
                            ": a project file holding it could not be opened again.");
        EXPECT_EQ(ReadFile(path), before);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"project.lwb"});
        EXPECT_EQ(project->GetChangeCount(), 1);
        c.undo();
    }
    // Without them the project saves again.
    project->SaveAs(ADocument::kSave);
    EXPECT_EQ(AErrorState::Severity(), 0);
}

}  // namespace

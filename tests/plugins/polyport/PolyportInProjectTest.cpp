// polyport loaded by the program's own plug-in loading and run from the
// layer menus of a real project, headless, as a person runs it: the export
// of the project, then the import of one set into a new information layer,
// whose export again gives the same files.
#include "document/commands/AImportLayerCommand.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/LayerCommands.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/XPlugInHost.h"
#include "framework/ACommandHandler.h"
#include "framework/base/GeneralValue.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/platform/library.h"
#include "kit/platform/process.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/tbut.h"
#include "plugins/polyport/DbfTable.h"
#include "plugins/polyport/ShapeReader.h"
#include "shell/APIEManager.h"
#include "shell/APIEModule.h"
#include "shell/APlugInHost.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/ProjectUnderXvfb.h"
#include "tests/meshlayers/MeshTestSupport.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/plugins/polyport/ExportDialogDriver.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/Polling.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <locale>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;

const std::string kPlugInFolder = std::string(VELMO_BINARY_DIR) + "/bin/VELMOPIE";

APIEManager& Manager() {
    static APIEManager* manager = [] {
        auto* m = new APIEManager;  // plug-ins are never unloaded
        m->LoadPIEs(kPlugInFolder);
        m->RemoveCollidingPIEs();
        return m;
    }();
    return *manager;
}

TEST(PolyportEntry, GivesItsThreeCommandsWithTheirMasksAndFlags) {
    std::string error;
    auto library = kit::SharedLibrary::Open(VELMO_PLUGIN_FILE, &error);
    ASSERT_NE(library, nullptr) << error;
    auto functions = reinterpret_cast<GetVLMFunctionsFn>(library->Symbol("GetVLMFunctions"));
    auto version = reinterpret_cast<GetVLMApiVersionFn>(library->Symbol("GetVLMApiVersion"));
    auto texts = reinterpret_cast<GetVLMModuleTextFn>(library->Symbol("GetVLMModuleText"));
    ASSERT_NE(functions, nullptr);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(version(), VLM_API_VERSION);
    EXPECT_STREQ(texts(10003), "3.04");
    for (int call = 0; call < 2; ++call) {
        std::int32_t count = 99;
        const APIEDescriptor* const* table = nullptr;
        functions(&count, &table);
        ASSERT_EQ(count, 3);
        EXPECT_STREQ(table[0]->name, "Import Shapefile...");
        EXPECT_EQ(table[0]->category, kAPIEFileCommand);
        EXPECT_EQ(table[0]->maker, nullptr);
        const auto* import = static_cast<const FileCommandRecord*>(table[0]->record);
        EXPECT_EQ(import->version, 3);
        EXPECT_STREQ(import->label, "Import Shapefile...");
        EXPECT_EQ(import->flags, 0);
        EXPECT_EQ(import->layerTypeMask, 0x74);
        EXPECT_EQ(import->targetLayerTypeMask, 0);
        EXPECT_STREQ(table[1]->name, "Export as Shapefile...");
        EXPECT_EQ(table[1]->category, kAPIEExportCommand);
        const auto* layerExport = static_cast<const ExportCommandRecord*>(table[1]->record);
        EXPECT_EQ(layerExport->version, 1);
        EXPECT_EQ(layerExport->layerTypeMask, 95);
        EXPECT_EQ(layerExport->flags, 16);
        EXPECT_STREQ(table[2]->name, "Export as Shapefiles...");
        EXPECT_EQ(table[2]->category, kAPIEFileCommand);
        const auto* projectExport = static_cast<const FileCommandRecord*>(table[2]->record);
        EXPECT_EQ(projectExport->version, 3);
        EXPECT_EQ(projectExport->flags, 8);
        EXPECT_EQ(projectExport->layerTypeMask, 0xFFFF);
    }
}

// The plug-in host and the project's information layer of three closed
// contours with their HEAD values, and the person's steps through the layer
// menus: export the project, import one set into a new information layer,
// export that layer again.
class PolyportSession {
public:
    PolyportSession(AApplication& application, AMeshDocument& document)
        : application_(application), document_(document) {}
    ~PolyportSession() {
        if (host_ != nullptr) XPlugInHost::Install(previous_);
    }

    void SetUp() {
        ASSERT_EQ(Manager().ProblemText(), "");
        ASSERT_NE(Manager().FindPIEModule("polyport.pie"), nullptr);
        host_ = std::make_unique<APlugInHost>(Manager());
        previous_ = XPlugInHost::Install(host_.get());
        ALayerManager* manager = document_.GetLayerManager();
        layer = AddInformationLayer("Wells field", {"HEAD"});
        ASSERT_NE(layer, nullptr);
        manager->SetCurrentLayer(layer);
        ASSERT_NE(static_cast<AScaleManager*>(document_.GetScaleManager())
                      ->SetDrawingArea(ARealRect(0.0, 0.0, 14.0, 12.0)),
                  0);
        AExpression* head = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
        ASSERT_NE(head, nullptr);
        AGraphicContourFamily& family = layer->EnsureContourFamily();
        const struct {
            APolygon points;
            double value;
        } contours[] = {
            {{{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}}, 1.25},
            {{{6, 6}, {9, 6}, {7.5, 9}, {6, 6}}, -3.5},
            {{{10, 1}, {13, 1}, {13, 3}, {10, 3}, {10, 1}}, 12.0},
        };
        for (const auto& c : contours) {
            AGraphicContour* contour = family.NewContour(c.points);
            family.AddLayerContour(nullptr, contour, false);
            family.SetContourValue(head, contour, GeneralValue::Real(c.value));
        }
        family.ContourChanged(nullptr);
    }

    // An information layer with real parameters of the layer.
    AContourLayer* AddInformationLayer(const std::string& name, const std::vector<std::string>& parameters) {
        std::string text = "Layer:\n{\n\tName: \"" + name + "\"\n\tType: \"Information\"\n\tVisible: Yes\n";
        for (const std::string& parameter : parameters) {
            text += "\tParameter: \n\t{\n\t\tName: \"" + parameter +
                    "\"\n\t\tValue Type: Real\n\t\tValue: \"0.0\"\n\t\tParameter Type: Layer\n\t}\n";
        }
        ALayerManager* manager = document_.GetLayerManager();
        manager->AddLayersFromText(text + "}\n", nullptr);
        return dynamic_cast<AContourLayer*>(manager->FindLayerByName(name));
    }
    // The menu number of a file command of the plug-in.
    std::int32_t FileCommand(const std::string& name) {
        std::vector<const APIEDescriptor*> commands;
        host_->ListPIEsOfCategory(kAPIEFileCommand, commands);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i]->name == name) return cmd::kFirstPlugInImport + static_cast<std::int32_t>(i);
        }
        ADD_FAILURE() << name;
        return 0;
    }
    void Choose(ALayer* on, std::int32_t command) {
        on->DoMenuCommand(command);
        kit::testing::Drain();
        while (!application_.QueueIsEmpty()) application_.RunNextEvent();
        kit::testing::Drain();
    }
    // An export command, with the person in its dialog marking everything
    // and leaving the project files out.
    void Export(ALayer* on, std::int32_t command) {
        DialogSteps person({[] { MarkEverythingAndConfirm(); }});
        Choose(on, command);
        EXPECT_TRUE(person.AllTaken()) << "the export dialog did not open";
        EXPECT_EQ(ExportDialog(), nullptr);
    }
    std::vector<ALayer*> Layers() {
        std::vector<ALayer*> out;
        ALayerManager* manager = document_.GetLayerManager();
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) out.push_back(manager->GetLayer(i));
        return out;
    }
    // The steps; the imported layer.
    AContourLayer* ExportImportExport(const std::filesystem::path& folder, const std::filesystem::path& again);

    AContourLayer* layer = nullptr;

private:
    AApplication& application_;
    AMeshDocument& document_;
    std::unique_ptr<APlugInHost> host_;
    XPlugInHost* previous_ = nullptr;
};

class PolyportInProject : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        session = std::make_unique<PolyportSession>(*application, *document);
        session->SetUp();
    }
    void TearDown() override {
        session.reset();
        NewProjectTest::TearDown();
    }
    std::unique_ptr<PolyportSession> session;
};

class PolyportUnderXvfb : public projecttest::ProjectUnderXvfb {
protected:
    const char* WhatIsTried() const override { return "a shapefile export and import"; }
    void SetUp() override {
        ProjectUnderXvfb::SetUp();
        if (IsSkipped()) return;
        session = std::make_unique<PolyportSession>(*application, *document);
        session->SetUp();
    }
    void TearDown() override {
        session.reset();
        ProjectUnderXvfb::TearDown();
    }
    std::unique_ptr<PolyportSession> session;
};

// The rings of a polygon set with the first field of their records,
// sorted.
std::vector<std::pair<std::vector<double>, double>> ReadSet(const std::filesystem::path& base) {
    struct Sink : ShapeSink {
        std::vector<std::vector<double>> rings;
        bool Progress(std::int32_t) override { return true; }
        void Record() override {}
        void Object(const double* xy, std::int32_t n) override { rings.emplace_back(xy, xy + 2 * n); }
    } sink;
    ShapeReader reader;
    EXPECT_TRUE(reader.Open(base.string() + ".shp"));
    ShapeIndexReader index;
    EXPECT_TRUE(index.Open(base.string() + ".shx"));
    const std::int32_t records = reader.ReadAll(&index, sink);
    EXPECT_EQ(records, static_cast<std::int32_t>(sink.rings.size()));
    ShapeStream stream;
    EXPECT_TRUE(stream.OpenForReading(base.string() + ".dbf"));
    DbfTable table;
    EXPECT_TRUE(table.ReadHeader(stream));
    std::vector<std::pair<std::vector<double>, double>> out;
    for (const auto& ring : sink.rings) {
        EXPECT_TRUE(table.ReadNextRecord(stream));
        DbfValue value;
        EXPECT_TRUE(table.ReadValue(0, value));
        out.emplace_back(ring, value.real);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The row of the list window a script clicks (rows of 18 pixels).
std::string Row(int r) { return "dListWindowDBox/List*ListBox at 60 " + std::to_string((r - 1) * 18 + 9); }

AContourLayer* PolyportSession::ExportImportExport(const std::filesystem::path& folder,
                                                  const std::filesystem::path& again) {
    kit::testing::AnswerFile((folder / "Basin.apr").string());
    Export(layer, FileCommand("Export as Shapefiles..."));
    for (const char* ext : {".shp", ".dbf", ".shx"}) {
        EXPECT_TRUE(std::filesystem::exists(folder / (std::string("Wells_field") + ext))) << ext;
    }
    const std::size_t before = Layers().size();

    // The set back into a new information layer, with its one field.
    kit::testing::AnswerFile((folder / "Wells_field.shp").string());
    kit::testing::PlayScriptText("doubleclick " + Row(1) + "\nclick " + Row(1) +
                                     "\nclick dListWindowDBox/Ok*TButton\n",
                                 "polyport-import.script");
    Choose(layer, FileCommand("Import Shapefile..."));
    kit::testing::StopScript();

    const std::vector<ALayer*> layers = Layers();
    EXPECT_EQ(layers.size(), before + 1);
    auto* imported = dynamic_cast<AContourLayer*>(layers.back());
    if (imported == nullptr || imported == layer) {
        ADD_FAILURE() << "no new information layer";
        return nullptr;
    }
    EXPECT_EQ(imported->GetName(), "Wells_field");
    EXPECT_NE(imported->GetContourFamily(), nullptr);
    if (imported->GetContourFamily() != nullptr) {
        EXPECT_EQ(imported->GetContourFamily()->ContourCount(), 3);
    }
    EXPECT_EQ(imported->CountParameters(ALayer::kLayerParameters), 1);
    EXPECT_EQ(imported->GetLayerInfoConst().GetParameterName(ALayer::kAllParameters, 0), "HEAD");

    // Its export writes the same rings with the same values.
    document_.GetLayerManager()->SetCurrentLayer(imported);
    kit::testing::AnswerFile((again / "Again.apr").string());
    Export(imported, cmd::kFirstPlugInExport);
    EXPECT_EQ(ReadSet(folder / "Wells_field"), ReadSet(again / "Wells_field"));
    EXPECT_EQ(ReadSet(folder / "Wells_field").size(), 3u);
    return imported;
}

TEST_F(PolyportInProject, ExportedSetsComeBackAsTheSameContoursAndValues) {
    session->ExportImportExport(FreshFolder("in-project"), FreshFolder("in-project-again"));
}

// The rings of a set alone, sorted.
std::vector<std::vector<double>> Rings(const std::filesystem::path& base) {
    std::vector<std::vector<double>> rings;
    for (auto& [ring, value] : ReadSet(base)) rings.push_back(ring);
    std::sort(rings.begin(), rings.end());
    return rings;
}

TEST_F(PolyportInProject, ASetBecomesPicturePolygonsOfANewMapsLayerAndComesBackFromThem) {
    const auto folder = FreshFolder("maps");
    kit::testing::AnswerFile((folder / "Basin.apr").string());
    session->Export(session->layer, session->FileCommand("Export as Shapefiles..."));
    const std::size_t before = session->Layers().size();

    kit::testing::AnswerFile((folder / "Wells_field.shp").string());
    kit::testing::PlayScriptText("doubleclick " + Row(2) + "\nclick dListWindowDBox/Ok*TButton\n",
                                 "polyport-maps.script");
    session->Choose(session->layer, session->FileCommand("Import Shapefile..."));
    kit::testing::StopScript();
    const std::vector<ALayer*> layers = session->Layers();
    ASSERT_EQ(layers.size(), before + 1);
    ALayer* maps = layers.back();
    EXPECT_EQ(maps->GetLayerInfoConst().LayerTypeCode(), 32);
    EXPECT_EQ(maps->GetName(), "Wells_field");

    // The project's export now holds the maps layer's polygons as well, in
    // a set of its own although its name makes the same file name.
    const auto again = FreshFolder("maps-again");
    kit::testing::AnswerFile((again / "Again.apr").string());
    session->Export(session->layer, session->FileCommand("Export as Shapefiles..."));
    ASSERT_TRUE(std::filesystem::exists(again / "Wells_field_2.shp"));
    EXPECT_EQ(Rings(again / "Wells_field_2"), Rings(folder / "Wells_field"));
    EXPECT_EQ(Rings(again / "Wells_field").size(), 3u);
    EXPECT_EQ(ReadSet(again / "Wells_field"), ReadSet(folder / "Wells_field"));
}

// A break asked for in the progress dialog (as Ctrl-C asks) while the
// import or the export runs: the project keeps its layers and no set is
// left half written.
TEST_F(PolyportInProject, ABreakLeavesTheProjectAndTheFolderAsTheyWere) {
    const auto folder = FreshFolder("break");
    kit::testing::AnswerFile((folder / "Basin.apr").string());
    session->Export(session->layer, session->FileCommand("Export as Shapefiles..."));
    ASSERT_TRUE(std::filesystem::exists(folder / "Wells_field.shp"));
    const std::size_t before = session->Layers().size();
    const std::int32_t changes = document->GetChangeCount();

    kit::testing::AnswerFile((folder / "Wells_field.shp").string());
    kit::testing::PlayScriptText("doubleclick " + Row(1) + "\nclick " + Row(1) +
                                     "\nclick dListWindowDBox/Ok*TButton\n",
                                 "polyport-break.script");
    gAbortRequested = 1;
    session->Choose(session->layer, session->FileCommand("Import Shapefile..."));
    kit::testing::StopScript();
    EXPECT_EQ(session->Layers().size(), before);
    EXPECT_EQ(document->GetChangeCount(), changes);
    EXPECT_EQ(gAbortRequested, 0);

    const auto empty = FreshFolder("break-export");
    kit::testing::AnswerFile((empty / "Basin.apr").string());
    gAbortRequested = 1;
    session->Export(session->layer, session->FileCommand("Export as Shapefiles..."));
    EXPECT_TRUE(std::filesystem::is_empty(empty));
}

// Every record's points of a set.
std::vector<std::vector<double>> Records(const std::filesystem::path& shp) {
    struct Sink : ShapeSink {
        std::vector<std::vector<double>> objects;
        bool Progress(std::int32_t) override { return true; }
        void Record() override {}
        void Object(const double* xy, std::int32_t n) override { objects.emplace_back(xy, xy + 2 * n); }
    } sink;
    ShapeReader reader;
    EXPECT_TRUE(reader.Open(shp.string()));
    reader.ReadAll(nullptr, sink);
    return sink.objects;
}

TEST_F(PolyportInProject, AMeshMixingTrianglesAndQuadrilateralsGivesNodesAndElements) {
    auto* mesh = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Mesh 1", "Mesh", nullptr));
    ASSERT_NE(mesh, nullptr);
    using meshtest::Node;
    AGraphicNode* a = Node(0, 0, 1);
    AGraphicNode* b = Node(1, 0, 2);
    AGraphicNode* c = Node(0, 1, 3);
    AGraphicNode* d = Node(2, 0, 4);
    AGraphicNode* e = Node(2, 1, 5);
    AGraphicNode* f = Node(1, 1, 6);
    mesh->GetGraphicMesh().AddElement(meshtest::Tri(a, b, c, 1));
    mesh->GetGraphicMesh().AddElement(new AGraphicQuadElement(b, d, e, f));
    document->GetLayerManager()->SetCurrentLayer(mesh);
    const auto folder = FreshFolder("mesh");
    kit::testing::AnswerFile((folder / "Mesh.apr").string());
    session->Export(mesh, cmd::kFirstPlugInExport);

    const auto nodes = Records(folder / "Mesh_1_nodes.shp");
    ASSERT_EQ(nodes.size(), 6u);
    std::vector<std::vector<double>> sorted = nodes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::vector<double>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    const auto elements = Records(folder / "Mesh_1_elements.shp");
    ASSERT_EQ(elements.size(), 2u);
    std::vector<std::size_t> sizes;
    for (const auto& ring : elements) {
        sizes.push_back(ring.size() / 2);
        // Closed and clockwise, as an outer ring is.
        EXPECT_EQ(ring[0], ring[ring.size() - 2]);
        EXPECT_EQ(ring[1], ring[ring.size() - 1]);
        double area = 0.0;
        for (std::size_t i = 0; i + 3 < ring.size(); i += 2) area += ring[i] * ring[i + 3] - ring[i + 2] * ring[i + 1];
        EXPECT_LT(area, 0.0);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 5}));
}

// What the peers make of two sets: the union area of each set's polygons
// (shapely), its records' fields and values (pyshp, reading the set as its
// ".cpg" declares), the number of rings of each record, and its ".cpg" and
// ".prj" texts.
std::string Peers(const std::string& python, const std::vector<std::filesystem::path>& sets) {
    const std::string script =
        "import shapefile,shapely.geometry,shapely.ops,sys,os\n"
        "for base in sys.argv[1:]:\n"
        "  cpg=open(base+'.cpg').read() if os.path.exists(base+'.cpg') else 'latin1'\n"
        "  r=shapefile.Reader(base, encoding={'ISO-8859-1':'latin1'}.get(cpg,cpg))\n"
        "  shapes=[shapely.geometry.shape(s.__geo_interface__) for s in r.shapes()]\n"
        "  print('area %.12g' % shapely.ops.unary_union(shapes).area)\n"
        "  print('fields', [f[0] for f in r.fields[1:]])\n"
        "  for s,rec in sorted(zip(r.shapes(), r.records()), key=lambda x: str(list(x[1]))):\n"
        "    print(len(s.parts), list(rec))\n"
        "  print('prj', open(base+'.prj').read() if os.path.exists(base+'.prj') else None)\n";
    std::string args;
    for (const auto& set : sets) args += " " + Quoted(set);
    int status = 0;
    const std::string out = RunCommand(python + " -c \"" + script + "\"" + args, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// A set as GIS programs write it, imported into a new information layer
// and exported again: a polygon keeps its hole as a ring of its record, and
// the hole comes back as a record of what the layer gives inside it (no
// name, no Q); a missing value stays NULL, Latin-1 texts come back as
// declared UTF-8, and the projection goes out with the layer.
TEST_F(PolyportInProject, ASetComesBackWithItsHolesNullsTextsAndProjection) {
    const std::string python = testsupport::PythonWithModule("shapefile, shapely");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and shapely (python3-pyshp, python3-shapely)";
    const auto folder = FreshFolder("round-trip-source");
    const std::string wkt = "PROJCS[\"ETRS89 / UTM zone 32N\",GEOGCS[\"ETRS89\"]]";
    int status = 0;
    const std::string made = RunCommand(
        python + " -c \"import shapefile\n"
                 "w=shapefile.Writer('" + (folder / "parcels").string() + "', shapeType=shapefile.POLYGON, encoding='latin1')\n"
                 "w.field('NAME','C',20)\nw.field('Q','N',10,2)\n"
                 "w.poly([[[0,0],[0,4],[4,4],[4,0],[0,0]],[[1.5,1.5],[2.5,1.5],[2.5,2.5],[1.5,2.5],[1.5,1.5]]])\n"
                 "w.record(u'M\\u00fcller',1.5)\n"
                 "w.poly([[[5,0],[5,2],[7,2],[7,0],[5,0]]])\nw.record(u'Stra\\u00dfe',None)\n"
                 "w.poly([[[8,0],[8.5,1.5],[9,0],[8,0]]])\nw.record('Hill',3.0)\n"
                 "w.close()\n\"",
        &status);
    ASSERT_EQ(status, 0) << made;
    const std::string latin1 = "ISO-8859-1";
    WriteBytes(folder / "parcels.cpg", std::vector<std::uint8_t>(latin1.begin(), latin1.end()));
    WriteBytes(folder / "parcels.prj", std::vector<std::uint8_t>(wkt.begin(), wkt.end()));

    // Into a new information layer with both fields.
    kit::testing::AnswerFile((folder / "parcels.shp").string());
    kit::testing::PlayScriptText("doubleclick " + Row(1) + "\nclick " + Row(1) + "\nclick " + Row(2) +
                                     " shift\nclick dListWindowDBox/Ok*TButton\nalert OK\n",
                                 "polyport-parcels.script");
    session->Choose(session->layer, session->FileCommand("Import Shapefile..."));
    kit::testing::StopScript();
    auto* imported = dynamic_cast<AContourLayer*>(session->Layers().back());
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->GetName(), "parcels");
    EXPECT_EQ(imported->GetContourFamily()->ContourCount(), 4) << "the hole is a contour of its own";

    // Out again, alone.
    const auto again = FreshFolder("round-trip-again");
    document->GetLayerManager()->SetCurrentLayer(imported);
    kit::testing::AnswerFile((again / "Again.apr").string());
    session->Export(imported, cmd::kFirstPlugInExport);
    const std::string source = Peers(python, {folder / "parcels"});
    const std::string back = Peers(python, {again / "parcels"});
    std::string expected = source;
    const std::string fields = "fields ['NAME', 'Q']\n";
    ASSERT_NE(expected.find(fields), std::string::npos) << source;
    expected.insert(expected.find(fields) + fields.size(), "1 ['', None]\n");
    ASSERT_NE(expected.find("area 19.75\n"), std::string::npos) << source;
    expected.replace(expected.find("area 19.75\n"), 11, "area 20.75\n");
    EXPECT_EQ(back, expected);
    EXPECT_NE(back.find("2 ['M\u00fcller', 1.5]\n"), std::string::npos) << back;
    EXPECT_NE(back.find("1 ['Stra\u00dfe', None]\n"), std::string::npos) << back;
    const auto cpg = Bytes(again / "parcels.cpg");
    EXPECT_EQ(std::string(cpg.begin(), cpg.end()), "UTF-8");

    if (!HaveCommand("ogr2ogr")) VELMO_SKIP_WITHOUT_TOOL() << "ogr2ogr (gdal-bin) is not installed";
    const std::string converted = RunCommand("ogr2ogr -f GPKG " + Quoted(again / "parcels.gpkg") + " " +
                                                 Quoted(again / "parcels.shp"),
                                             &status);
    EXPECT_EQ(status, 0) << converted;
    EXPECT_EQ(converted.find("Warning"), std::string::npos) << converted;
    EXPECT_NE(RunCommand("ogrinfo -ro -al " + Quoted(again / "parcels.gpkg")).find("NAME (String) = Stra\u00dfe"),
              std::string::npos);
}

// Runs "Import Shapefile..." on the set into a new information layer with
// its first `fields` fields, the person confirming the notes on what the
// layer does not hold as the set had it when there are some; the new layer.
AContourLayer* ImportIntoNewLayer(PolyportSession& session, AMeshDocument& document, const std::filesystem::path& shp,
                                  int fields, bool notes = false) {
    document.GetLayerManager()->SetCurrentLayer(session.layer);
    kit::testing::AnswerFile(shp.string());
    std::string script = "doubleclick " + Row(1) + "\nclick " + Row(1) + "\n";
    if (fields > 1) script += "click " + Row(fields) + " shift\n";
    script += "click dListWindowDBox/Ok*TButton\n";
    if (notes) script += "alert OK\n";
    kit::testing::PlayScriptText(script, "polyport-import-new.script");
    session.Choose(session.layer, session.FileCommand("Import Shapefile..."));
    kit::testing::StopScript();
    return dynamic_cast<AContourLayer*>(session.Layers().back());
}

// The export of one layer into the folder; its set is named after it.
void ExportLayer(PolyportSession& session, AMeshDocument& document, AContourLayer* layer,
                 const std::filesystem::path& folder) {
    document.GetLayerManager()->SetCurrentLayer(layer);
    kit::testing::AnswerFile((folder / "Again.apr").string());
    session.Export(layer, cmd::kFirstPlugInExport);
}

// Runs a pyshp script with `path` the set's path without extension.
void WriteWithPyshp(const std::string& python, const std::filesystem::path& path, const std::string& script) {
    int status = 0;
    const std::string out =
        RunCommand(python + " -c \"import shapefile\npath='" + path.string() + "'\n" + script + "\"", &status);
    ASSERT_EQ(status, 0) << out;
}

// What shapely makes of a polygon set: its records, whether each is a
// valid polygon, the area of their union and the sum of their areas, and
// the number of rings of each record.
struct PolygonSetFacts {
    int records = -1;
    bool valid = false;
    double unionArea = -1.0;
    double areaSum = -1.0;
    std::string rings;
};

// What a Python script prints of a set, which it reads as `r` (pyshp).
std::string ReadByPyshp(const std::string& python, const std::filesystem::path& set, const std::string& body) {
    const std::string script = "import shapefile,sys\nr=shapefile.Reader(sys.argv[1])\n" + body;
    int status = 0;
    const std::string out = RunCommand(python + " -c \"" + script + "\" " + Quoted(set), &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The same with `g`, the records of a polygon set as shapely geometries.
std::string ReadByShapely(const std::string& python, const std::filesystem::path& set, const std::string& body) {
    return ReadByPyshp(python, set,
                       "import shapely.geometry,shapely.ops\n"
                       "g=[shapely.geometry.shape(s.__geo_interface__) for s in r.shapes()]\n" +
                           body);
}

// What the peers read of a polygon set: whether every record is valid, the
// area of their union and the sum of their areas, and each record's rings
// and first field, sorted.
std::string ShapelyRecords(const std::string& python, const std::filesystem::path& set) {
    return ReadByShapely(
        python, set,
        "print(int(all(p.is_valid for p in g)), repr(shapely.ops.unary_union(g).area), repr(sum(p.area for p in g)))\n"
        "for s,rec in sorted(zip(r.shapes(), r.records()), key=lambda x: (len(x[0].parts), list(x[1]))):\n"
        "  print(len(s.parts), list(rec))\n");
}

PolygonSetFacts Shapely(const std::string& python, const std::filesystem::path& set) {
    const std::string out =
        ReadByShapely(python, set,
                      "print(len(g), int(all(p.is_valid for p in g)), repr(shapely.ops.unary_union(g).area), "
                      "repr(sum(p.area for p in g)), sorted(len(s.parts) for s in r.shapes()))\n");
    PolygonSetFacts facts;
    int valid = 0;
    char rings[256] = {};
    if (std::sscanf(out.c_str(), "%d %d %lf %lf %255[^\n]", &facts.records, &valid, &facts.unionArea, &facts.areaSum,
                    rings) == 5) {
        facts.valid = valid != 0;
        facts.rings = rings;
    } else {
        ADD_FAILURE() << out;
    }
    return facts;
}

// A domain's island is a hole of the outline that holds it, as the mesh
// takes it, whatever its values: the outline of 760 000 m2 with the island
// of 22 500 m2 is one record of two rings, 737 500 m2, with the outline's
// density, whether the island carries a density (domain contours carry
// their size) or none.
TEST_F(PolyportInProject, ADomainsIslandIsAHoleOfItsOutline) {
    const std::string python = testsupport::PythonWithModule("shapefile, shapely");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and shapely (python3-pyshp, python3-shapely)";
    ALayerManager* manager = document->GetLayerManager();
    auto* domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
    ASSERT_NE(domain, nullptr);
    AExpression* density = domain->GetParameterExpression(ALayer::kLayerParameters, 0);
    ASSERT_NE(density, nullptr);
    AGraphicContourFamily& family = domain->EnsureContourFamily();
    AGraphicContour* outline = family.NewContour({{0, 0}, {1000, 0}, {1000, 600}, {600, 800}, {0, 800}, {0, 0}});
    family.AddLayerContour(nullptr, outline, false);
    family.SetContourValue(density, outline, GeneralValue::Real(40.0));
    AGraphicContour* island = family.NewContour({{400, 300}, {550, 300}, {550, 450}, {400, 450}, {400, 300}});
    family.AddLayerContour(nullptr, island, false);
    family.ContourChanged(nullptr);
    ASSERT_NE(island->GetParent(), nullptr) << "the island lies in the outline";
    for (const bool valued : {false, true}) {
        SCOPED_TRACE(valued ? "the island carries a density" : "the island carries none");
        if (valued) family.SetContourValue(density, island, GeneralValue::Real(40.0));
        const auto folder = FreshFolder(std::string("domain-island-") + (valued ? "valued" : "plain"));
        ExportLayer(*session, *document, domain, folder);
        EXPECT_EQ(ShapelyRecords(python, folder / "Domain_Outline"), "1 737500.0 737500.0\n2 [40.0]\n");
    }
}

// Three nested squares 0..100, 20..80 and 40..60 read from contour text
// into "Density", without values and with values 1, 2 and 3, and the same
// squares as a coverage of three records imported without its table: the
// union of the records is the union of the contours, no place lies in two
// records, and at every sample point the record around it holds the
// value the layer gives there (none outside the squares).
TEST_F(PolyportInProject, NestedContoursGiveTheMapOfTheirLayer) {
    const std::string python = testsupport::PythonWithModule("shapefile, shapely");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and shapely (python3-pyshp, python3-shapely)";
    ASSERT_NE(static_cast<AScaleManager*>(document->GetScaleManager())
                  ->SetDrawingArea(ARealRect(-20.0, -20.0, 160.0, 160.0)),
              0);
    const auto square = [](double from, double to) {
        const std::string a = std::to_string(from);
        const std::string b = std::to_string(to);
        return "# X pos\tY pos\n" + a + "\t" + a + "\n" + b + "\t" + a + "\n" + b + "\t" + b + "\n" + a + "\t" + b +
               "\n" + a + "\t" + a + "\n";
    };
    // Sample points off every edge, inside the squares and beyond them.
    std::vector<ARealPoint> samples;
    std::string points = "PTS=[";
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 24; j += 3) {
            samples.emplace_back(-2.5 + 5.0 * i, 1.5 + 5.0 * j);
            points += "(" + std::to_string(samples.back().x) + "," + std::to_string(samples.back().y) + "),";
        }
    }
    points += "]\n";
    const std::string sampling =
        points +
        "print(len(g), int(all(p.is_valid for p in g)), repr(shapely.ops.unary_union(g).area), "
        "repr(sum(p.area for p in g)))\n"
        "recs=r.records()\n"
        "for x,y in PTS:\n"
        "  inside=[i for i,p in enumerate(g) if p.contains(shapely.geometry.Point(x,y))]\n"
        "  print(len(inside), ' '.join(repr(float(recs[i][0])) for i in inside))\n";
    const auto check = [&](AContourLayer* layer, const std::filesystem::path& set) {
        AExpression* value = layer->GetParameterExpression(ALayer::kLayerParameters, 0);
        ASSERT_NE(value, nullptr);
        std::istringstream read(ReadByShapely(python, set, sampling));
        int records = 0;
        int valid = 0;
        double unionArea = 0.0;
        double areaSum = 0.0;
        ASSERT_TRUE(read >> records >> valid >> unionArea >> areaSum);
        EXPECT_EQ(records, 3);
        EXPECT_EQ(valid, 1);
        EXPECT_NEAR(unionArea, 10000.0, 1e-6);
        EXPECT_NEAR(areaSum, unionArea, 1e-6) << "records overlap";
        for (const ARealPoint& p : samples) {
            SCOPED_TRACE(testing::Message() << "at (" << p.x << ", " << p.y << ")");
            int around = 0;
            ASSERT_TRUE(read >> around);
            const bool inside = p.x > 0 && p.x < 100 && p.y > 0 && p.y < 100;
            ASSERT_EQ(around, inside ? 1 : 0);
            if (!inside) continue;
            double written = 0.0;
            ASSERT_TRUE(read >> written);
            AEvaluateContext context(p.x, p.y, 1);
            GeneralValue given;
            layer->EvaluateExpression(given, context, value);
            EXPECT_EQ(written, given.RealValue());
        }
    };
    ALayerManager* manager = document->GetLayerManager();
    for (const bool valued : {false, true}) {
        SCOPED_TRACE(valued ? "with values 1, 2 and 3" : "without values");
        auto* density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
        ASSERT_NE(density, nullptr);
        // A fresh layer each time: the last one's contours go.
        if (AGraphicContourFamily* family = density->GetContourFamily(); family != nullptr) {
            while (family->ContourCount() > 0) {
                AGraphicContour* contour = family->GraphicContourAt(0);
                family->RemoveLayerContour(nullptr, contour, false);
                delete contour;
            }
        }
        std::string text;
        const std::pair<double, double> squares[] = {{0, 100}, {20, 80}, {40, 60}};
        for (int k = 0; k < 3; ++k) {
            text += valued ? "# Points Count\tValue\n5\t" + std::to_string(k + 1) + "\n" : "# Points Count\n5\n";
            text += square(squares[k].first, squares[k].second) + "\n";
        }
        std::istringstream in(text);
        const std::string path = "squares.txt";
        const ALayerImportResult result = ImportIntoLayer(*density, in, 0, 0, static_cast<std::int64_t>(text.size()),
                                                          &path, "imported", "Import");
        delete result.importState;
        delete result.selection;
        ASSERT_EQ(density->GetContourFamily()->ContourCount(), 3);
        const auto folder = FreshFolder(std::string("nested-squares-") + (valued ? "valued" : "plain"));
        ExportLayer(*session, *document, density, folder);
        check(density, folder / "Density");
    }

    // The coverage: each square a record, the next one its hole.
    const auto folder = FreshFolder("nested-coverage");
    WriteWithPyshp(python, folder / "coverage",
                   "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\nw.field('ID','N',5,0)\n"
                   "sq=lambda a,b: [[a,a],[a,b],[b,b],[b,a],[a,a]]\n"
                   "w.poly([sq(0,100),sq(20,80)[::-1]])\nw.record(1)\n"
                   "w.poly([sq(20,80),sq(40,60)[::-1]])\nw.record(2)\n"
                   "w.poly([sq(40,60)])\nw.record(3)\nw.close()\n");
    std::filesystem::remove(folder / "coverage.dbf");
    document->GetLayerManager()->SetCurrentLayer(session->layer);
    kit::testing::AnswerFile((folder / "coverage.shp").string());
    kit::testing::PlayScriptText("doubleclick " + Row(1) + "\nalert Yes\n", "polyport-coverage.script");
    session->Choose(session->layer, session->FileCommand("Import Shapefile..."));
    kit::testing::StopScript();
    auto* coverage = dynamic_cast<AContourLayer*>(session->Layers().back());
    ASSERT_NE(coverage, nullptr);
    ASSERT_EQ(coverage->GetName(), "coverage");
    ASSERT_EQ(coverage->GetContourFamily()->ContourCount(), 3);
    const auto again = FreshFolder("nested-coverage-again");
    ExportLayer(*session, *document, coverage, again);
    check(coverage, again / "coverage");
}

// Rings a layer holds nest as they are drawn, however near they come:
// at 10 km, at the origin and at map coordinates, with a millimetre, a
// centimetre and a metre between them (a millionth of the outline's width
// plus height is 2 cm):
// - a domain's island clear of two sides of its outline is the outline's
//   hole (one record, the island's area out of it);
// - the same two rings in "Density", of values 1 and 2, are two records
//   that cover the square once, each holding its value;
// - a 1 cm square half the gap from a corner of the square, the same.
// Each set is read back by shapely: the records' areas, and at sample points
// in the gaps, in the inner rings and beyond them, the records around each
// point and the value each holds, which is the value drawn there and the
// value the layer gives there.
// (A layer refuses to place a ring within its edges' tolerance of another,
// a centimetre at 10 km, but holds rings that came nearer: the rings are
// given to the layers as they are.)
TEST_F(PolyportInProject, RingsNestAsDrawnHoweverNearTheyCome) {
    const std::string python = testsupport::PythonWithModule("shapefile, shapely");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and shapely (python3-pyshp, python3-shapely)";
    ALayerManager* manager = document->GetLayerManager();
    auto* domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
    auto* density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
    ASSERT_NE(domain, nullptr);
    ASSERT_NE(density, nullptr);
    const auto number = [](double v) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out.precision(17);
        out << v;
        return out.str();
    };
    struct Ring {
        double x0, y0, x1, y1;
        double value;
    };
    // A place, the value of the one record around it (or none), and how far
    // it lies from the edges of the long rings.  A place nearer to such an
    // edge than a millionth of the ring's width plus height (2 cm) lies on
    // it for the layer, which then gives the value of either side.
    struct Sample {
        double x;
        double y;
        std::optional<double> value;
        double margin;
    };
    constexpr double kOnEdge = 0.02;
    struct Exported {
        std::string name;
        std::filesystem::path set;
        double area;  // of the layer's map: the union of its records
        int records;
        std::vector<Sample> samples;
        std::vector<double> given;  // what the layer gives at each sample
    };
    std::vector<Exported> sets;
    for (const double clear : {0.001, 0.01, 1.0}) {
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, std::pair{500000.0, 5700000.0}}) {
            const double side = 0.01;  // of the square at the corner
            // The island's rings, in the gap below and above it, inside it,
            // beside it and below the outline.
            const auto islandSamples = [&](std::optional<double> outer, std::optional<double> inner) {
                return std::vector<Sample>{{ox + 4500, oy + clear / 2, outer, clear / 2},
                                           {ox + 4500, oy + 1.5 * clear, inner, clear / 2},
                                           {ox + 4500, oy + 5000, inner, 1500},
                                           {ox + 4500, oy + 10000 - clear / 2, outer, clear / 2},
                                           {ox + 1000, oy + 5000, outer, 1000},
                                           {ox + 4500, oy - clear / 2, std::nullopt, clear / 2}};
            };
            const struct Nesting {
                const char* kind;
                AContourLayer* layer;
                std::vector<Ring> rings;
                double area;
                int records;
                std::vector<Sample> samples;
            } nestings[] = {
                {"domain-island", domain,
                 {{ox, oy, ox + 10000, oy + 10000, 40}, {ox + 3000, oy + clear, ox + 6000, oy + 10000 - clear, 40}},
                 1e8 - 3000.0 * (10000.0 - 2.0 * clear), 1, islandSamples(40.0, std::nullopt)},
                {"density-island", density,
                 {{ox, oy, ox + 10000, oy + 10000, 1}, {ox + 3000, oy + clear, ox + 6000, oy + 10000 - clear, 2}},
                 1e8, 2, islandSamples(1.0, 2.0)},
                {"density-corner", density,
                 {{ox, oy, ox + 10000, oy + 10000, 1},
                  {ox + clear / 2, oy + clear / 2, ox + clear / 2 + side, oy + clear / 2 + side, 2}},
                 1e8, 2,
                 {{ox + clear / 4, oy + clear / 4, 1.0, clear / 4},
                  {ox + clear / 2 + side / 2, oy + clear / 2 + side / 2, 2.0, clear / 2 + side / 2},
                  {ox + clear / 2 + 2 * side, oy + clear / 2 + side / 2, 1.0, clear / 2 + side / 2},
                  {ox + 5000, oy + 5000, 1.0, 5000},
                  {ox - clear / 4, oy + clear / 4, std::nullopt, clear / 4}}},
            };
            for (const Nesting& n : nestings) {
                const std::string name = std::string(n.kind) + "-" + number(clear) + (ox == 0.0 ? "-origin" : "-map");
                SCOPED_TRACE(name);
                AExpression* value = n.layer->GetParameterExpression(ALayer::kLayerParameters, 0);
                ASSERT_NE(value, nullptr);
                // The layer holds this nesting alone.
                AGraphicContourFamily& family = n.layer->EnsureContourFamily();
                while (family.ContourCount() > 0) {
                    AGraphicContour* contour = family.GraphicContourAt(0);
                    family.RemoveLayerContour(nullptr, contour, false);
                    delete contour;
                }
                for (const Ring& r : n.rings) {
                    AGraphicContour* contour =
                        family.NewContour({{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}});
                    family.AddLayerContour(nullptr, contour, false);
                    family.SetContourValue(value, contour, GeneralValue::Real(r.value));
                }
                family.ContourChanged(nullptr);
                const auto folder = FreshFolder("near-" + name);
                ExportLayer(*session, *document, n.layer, folder);
                Exported exported{name, folder / (n.layer == domain ? "Domain_Outline" : "Density"), n.area,
                                  n.records, n.samples, {}};
                for (const Sample& p : n.samples) {
                    AEvaluateContext context(p.x, p.y, 1);
                    GeneralValue at;
                    n.layer->EvaluateExpression(at, context, value);
                    exported.given.push_back(at.RealValue());
                }
                sets.push_back(std::move(exported));
            }
        }
    }
    // Every set read back by one run of shapely, its samples on a line of
    // the input each.
    const std::string script =
        "import shapefile,shapely.geometry,shapely.ops,sys\n"
        "for path in sys.argv[1:]:\n"
        "  r=shapefile.Reader(path)\n"
        "  g=[shapely.geometry.shape(s.__geo_interface__) for s in r.shapes()]\n"
        "  recs=r.records()\n"
        "  print(len(g), int(all(p.is_valid for p in g)), repr(shapely.ops.unary_union(g).area), "
        "repr(sum(p.area for p in g)))\n"
        "  pts=[float(v) for v in sys.stdin.readline().split()]\n"
        "  for k in range(0, len(pts), 2):\n"
        "    inside=[i for i,p in enumerate(g) if p.contains(shapely.geometry.Point(pts[k],pts[k+1]))]\n"
        "    print(len(inside), ' '.join(repr(float(recs[i][0])) for i in inside))\n";
    std::string points;
    std::string paths;
    for (const Exported& e : sets) {
        for (const Sample& p : e.samples) points += number(p.x) + " " + number(p.y) + " ";
        points += "\n";
        paths += " " + Quoted(e.set);
    }
    const auto input = FreshFolder("near-samples") / "points.txt";
    {
        std::ofstream out(input);
        out << points;
    }
    int status = 0;
    std::istringstream read(RunCommand(python + " -c \"" + script + "\"" + paths + " < " + Quoted(input), &status));
    ASSERT_EQ(status, 0);
    for (const Exported& e : sets) {
        SCOPED_TRACE(e.name);
        int records = 0;
        int valid = 0;
        double unionArea = 0.0;
        double areaSum = 0.0;
        ASSERT_TRUE(read >> records >> valid >> unionArea >> areaSum);
        EXPECT_EQ(records, e.records);
        EXPECT_EQ(valid, 1);
        EXPECT_NEAR(unionArea, e.area, 1e-3);
        EXPECT_NEAR(areaSum, unionArea, 1e-3) << "records overlap";
        for (std::size_t k = 0; k < e.samples.size(); ++k) {
            const Sample& p = e.samples[k];
            SCOPED_TRACE(testing::Message() << "at (" << number(p.x) << ", " << number(p.y) << ")");
            int around = 0;
            ASSERT_TRUE(read >> around);
            std::vector<double> written(static_cast<std::size_t>(std::max(around, 0)));
            for (double& w : written) ASSERT_TRUE(read >> w);
            EXPECT_EQ(around, p.value ? 1 : 0);
            if (around != 1 || !p.value) continue;
            EXPECT_EQ(written[0], *p.value);
            if (p.margin >= kOnEdge) {
                EXPECT_EQ(written[0], e.given[k]) << "the layer gives another value there";
            }
        }
    }
}

// A line's direction is data (a river's flow): a pyshp POLYLINEM from
// 500000 to 500100 comes back from 500000 to 500100.
TEST_F(PolyportInProject, ALineComesBackInItsDirection) {
    const std::string python = testsupport::PythonWithModule("shapefile");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp (python3-pyshp)";
    // Wide enough that the import asks nothing about it.
    ASSERT_EQ(static_cast<AScaleManager*>(document->GetScaleManager())->ScaleToRect(ARealRect(0, 0, 1e7, 1e7)), 1);
    const auto folder = FreshFolder("line-direction");
    WriteWithPyshp(python, folder / "river",
                   "w=shapefile.Writer(path, shapeType=shapefile.POLYLINEM)\nw.field('NAME','C',10)\n"
                   "w.linem([[[500000,6000000,0],[500040,6000030,1],[500100,6000010,2]]])\nw.record('Flow')\n"
                   "w.close()\n");
    AContourLayer* imported = ImportIntoNewLayer(*session, *document, folder / "river.shp", 1, true);
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->GetName(), "river");
    const auto again = FreshFolder("line-direction-again");
    ExportLayer(*session, *document, imported, again);
    EXPECT_EQ(ReadByPyshp(python, again / "river", "print(r.shapeType, [tuple(p) for p in r.shape(0).points])\n"),
              "3 [(500000.0, 6000000.0), (500040.0, 6000030.0), (500100.0, 6000010.0)]\n");
}

// A polygon with its hole at 1e200, far out but within what a project
// keeps, comes in as two contours without a question, and goes out again
// as its record with its hole (and the hole's record).
TEST_F(PolyportInProject, FarButKeptPolygonsComeInWithoutAQuestion) {
    const std::string python = testsupport::PythonWithModule("shapefile");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp (python3-pyshp)";
    ASSERT_EQ(static_cast<AScaleManager*>(document->GetScaleManager())
                  ->ScaleToRect(ARealRect(-1e202, -1e202, 2e202, 2e202)),
              1);
    const auto folder = FreshFolder("far-polygons");
    WriteWithPyshp(python, folder / "far",
                   "s=1e200\nw=shapefile.Writer(path, shapeType=shapefile.POLYGON)\nw.field('KF','N',12,4)\n"
                   "w.poly([[[0,0],[0,4*s],[4*s,4*s],[4*s,0],[0,0]],[[s,s],[2*s,s],[2*s,2*s],[s,2*s],[s,s]]])\n"
                   "w.record(2.5)\nw.close()\n");
    const std::size_t alerts = kit::testing::Alerts().size();
    AContourLayer* imported = ImportIntoNewLayer(*session, *document, folder / "far.shp", 1, true);
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->GetName(), "far");
    EXPECT_EQ(imported->GetContourFamily()->ContourCount(), 2);
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text.rfind("1 hole of a polygon is a contour", 0), 0u)
        << kit::testing::Alerts().back().text;
    const auto again = FreshFolder("far-polygons-again");
    ExportLayer(*session, *document, imported, again);
    EXPECT_EQ(ReadByPyshp(python, again / "far",
                          "for s,rec in sorted(zip(r.shapes(), r.records()), key=lambda x: len(x[0].parts)):\n"
                          "  print(len(s.parts), s.bbox, list(rec))\n"),
              "1 [1e+200, 1e+200, 2e+200, 2e+200] [0.0]\n2 [0.0, 0.0, 4e+200, 4e+200] [2.5]\n");
}

// A lake in a park: the park's record holds the lake as a hole and the lake
// is a record of its own, with values of its own or with the park's; and
// two nested records of equal values, which come back as the park with the
// lake as its hole and the lake.  Each set comes back valid, each record
// with its row, each place of the source in exactly one record, the area
// the source's union.
TEST_F(PolyportInProject, ParksLakesAndNestedRecordsComeBackEachWithItsRow) {
    const std::string python = testsupport::PythonWithModule("shapefile, shapely");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and shapely (python3-pyshp, python3-shapely)";
    const std::string park = "[[0,0],[0,10],[10,10],[10,0],[0,0]]";
    const std::string hole = "[[4,4],[6,4],[6,6],[4,6],[4,4]]";
    const std::string lake = "[[4,4],[4,6],[6,6],[6,4],[4,4]]";
    const struct Case {
        const char* name;
        std::string records;  // pyshp calls
        int recordsBack;
        const char* ringsBack;
    } cases[] = {
        {"park_and_lake", "w.poly([" + park + "," + hole + "])\nw.record('Park',0.5)\nw.poly([" + lake +
                              "])\nw.record('Lake',2.0)\n",
         2, "[1, 2]"},
        {"lake_of_the_park", "w.poly([" + park + "," + hole + "])\nw.record('Park',0.5)\nw.poly([" + lake +
                                 "])\nw.record('Park',0.5)\n",
         2, "[1, 2]"},
        {"nested_equal", "w.poly([" + park + "])\nw.record('Park',0.5)\nw.poly([" + lake + "])\nw.record('Park',0.5)\n",
         2, "[1, 2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = FreshFolder(std::string("union-") + c.name);
        WriteWithPyshp(python, folder / c.name,
                       "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\n"
                       "w.field('NAME','C',10)\nw.field('KF','N',12,6)\n" +
                           c.records + "w.close()\n");
        AContourLayer* imported = ImportIntoNewLayer(*session, *document, folder / (std::string(c.name) + ".shp"), 2);
        ASSERT_NE(imported, nullptr);
        ASSERT_EQ(imported->GetName(), c.name);
        const auto again = FreshFolder(std::string("union-again-") + c.name);
        ExportLayer(*session, *document, imported, again);
        const PolygonSetFacts source = Shapely(python, folder / c.name);
        const PolygonSetFacts back = Shapely(python, again / c.name);
        EXPECT_TRUE(back.valid);
        EXPECT_NEAR(back.unionArea, source.unionArea, 1e-9 * source.unionArea);
        EXPECT_NEAR(back.areaSum, back.unionArea, 1e-9 * source.unionArea) << "records overlap";
        EXPECT_EQ(back.records, c.recordsBack);
        EXPECT_EQ(back.rings, c.ringsBack);
    }
}

// A contour inside another keeps its record and row whatever the values it
// holds of its own: the parameter's default typed in (K = 1 where "1.0" is
// K's own value), or the values of the contour around it; one that holds
// none is a record of its parameter's own value (K = 1), as the layer gives
// it inside.  Read back by pyshp and shapely: valid, no place in two
// records.
TEST_F(PolyportInProject, ANestedContourWithValuesOfItsOwnKeepsItsRecordAndRow) {
    const std::string python = testsupport::PythonWithModule("shapefile, shapely");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and shapely (python3-pyshp, python3-shapely)";
    const struct Case {
        const char* name;
        std::optional<double> inner;  // the inner square's own K, or none
        const char* read;             // validity, areas, then (rings, K) of each record
    } cases[] = {
        {"nested_default", 1.0, "1 10000.0 10000.0\n1 [1.0]\n2 [5.0]\n"},
        {"nested_equal", 5.0, "1 10000.0 10000.0\n1 [5.0]\n2 [5.0]\n"},
        {"nested_without_values", std::nullopt, "1 10000.0 10000.0\n1 [1.0]\n2 [5.0]\n"},
    };
    ALayerManager* manager = document->GetLayerManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->AddLayersFromText(std::string("Layer:\n{\n\tName: \"") + c.name +
                                       "\"\n\tType: \"Information\"\n\tVisible: Yes\n\tParameter: \n\t{\n\t\t"
                                       "Name: \"K\"\n\t\tValue Type: Real\n\t\tValue: \"1.0\"\n\t\t"
                                       "Parameter Type: Layer\n\t}\n}\n",
                                   nullptr);
        auto* zones = dynamic_cast<AContourLayer*>(manager->FindLayerByName(c.name));
        ASSERT_NE(zones, nullptr);
        AExpression* k = zones->GetParameterExpression(ALayer::kLayerParameters, 0);
        ASSERT_NE(k, nullptr);
        AGraphicContourFamily& family = zones->EnsureContourFamily();
        AGraphicContour* outer = family.NewContour({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
        family.AddLayerContour(nullptr, outer, false);
        family.SetContourValue(k, outer, GeneralValue::Real(5.0));
        AGraphicContour* inner = family.NewContour({{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}});
        family.AddLayerContour(nullptr, inner, false);
        if (c.inner.has_value()) family.SetContourValue(k, inner, GeneralValue::Real(*c.inner));
        family.ContourChanged(nullptr);
        const auto folder = FreshFolder(std::string("own-values-") + c.name);
        ExportLayer(*session, *document, zones, folder);
        EXPECT_EQ(ShapelyRecords(python, folder / c.name), c.read);
    }
}

// Inside a polygon's hole the layer gives what a contour without values of
// its own gives, never the polygon's values.
TEST_F(PolyportInProject, AHoleDoesNotCarryThePolygonsValues) {
    const std::string python = testsupport::PythonWithModule("shapefile");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp (python3-pyshp)";
    const auto folder = FreshFolder("hole-values");
    WriteWithPyshp(python, folder / "aquifer",
                   "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\n"
                   "w.field('NAME','C',10)\nw.field('KF','N',12,6)\n"
                   "w.poly([[[0,0],[0,10],[10,10],[10,0],[0,0]],[[4,4],[6,4],[6,6],[4,6],[4,4]]])\n"
                   "w.record('Aquifer',0.0001)\nw.close()\n");
    const std::size_t alerts = kit::testing::Alerts().size();
    AContourLayer* imported = ImportIntoNewLayer(*session, *document, folder / "aquifer.shp", 2, true);
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->GetName(), "aquifer");
    AExpression* kf = imported->GetParameterExpression(ALayer::kLayerParameters, 1);
    ASSERT_NE(kf, nullptr);
    auto valueAt = [&](double x, double y) {
        AEvaluateContext context(x, y, 1);
        GeneralValue out;
        imported->EvaluateExpression(out, context, kf);
        return out;
    };
    EXPECT_DOUBLE_EQ(valueAt(1, 1).RealValue(), 0.0001);
    EXPECT_DOUBLE_EQ(valueAt(5, 5).RealValue(), 0.0) << "the parameter's own value";
    ASSERT_EQ(kit::testing::Alerts().size(), alerts + 1);
    EXPECT_NE(kit::testing::Alerts().back().text.find("hole"), std::string::npos) << kit::testing::Alerts().back().text;
}

// Whole numbers beyond 32 bits come in and go out as exactly as a double
// holds them, in integer fields; a date field goes out as a date, its
// NULLs NULL.
TEST_F(PolyportInProject, LargeWholeNumbersAndDatesComeBackAsTheyWere) {
    const std::string python = testsupport::PythonWithModule("shapefile, dbfread");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp and dbfread (python3-pyshp, python3-dbfread)";
    const auto folder = FreshFolder("numbers-dates");
    WriteWithPyshp(python, folder / "wells",
                   "w=shapefile.Writer(path, shapeType=shapefile.POINT)\n"
                   "w.field('BIG','N',10,0)\nw.field('HUGE','N',18,0)\nw.field('SMALL','N',5,0)\nw.field('WHEN','D')\n"
                   "w.point(1,1)\nw.record(3000000000,123456789012345678,7,'20240131')\n"
                   "w.point(2,2)\nw.record(12,5,-3,None)\nw.close()\n");
    AContourLayer* imported = ImportIntoNewLayer(*session, *document, folder / "wells.shp", 4);
    ASSERT_NE(imported, nullptr);
    ASSERT_EQ(imported->GetName(), "wells");
    const auto again = FreshFolder("numbers-dates-again");
    ExportLayer(*session, *document, imported, again);
    const std::string script =
        "import dbfread,sys\n"
        "t=dbfread.DBF(sys.argv[1])\n"
        "print([(f.name,f.type,f.decimal_count) for f in t.fields])\n"
        "for r in sorted(t, key=lambda r: r['SMALL']): print(list(r.values()))\n";
    int status = 0;
    const std::string out = RunCommand(python + " -c \"" + script + "\" " + Quoted(again / "wells.dbf"), &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "[('BIG', 'N', 0), ('HUGE', 'N', 0), ('SMALL', 'N', 0), ('WHEN', 'D', 0)]\n"
              "[12, 5, -3, None]\n"
              "[3000000000, " + std::to_string(static_cast<long long>(123456789012345678.0)) +
                  ", 7, datetime.date(2024, 1, 31)]\n");
}

TEST_F(PolyportUnderXvfb, ExportedSetsComeBackOnTheMap) {
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    ProcessQueue();
    AContourLayer* imported =
        session->ExportImportExport(FreshFolder("on-display"), FreshFolder("on-display-again"));
    ASSERT_NE(imported, nullptr);
    // The original layer hidden, the imported one drawn in its place.
    session->layer->SetVisible(0);
    imported->SetVisible(1);
    document->GetLayerManager()->SetCurrentLayer(imported);
    document->GetLayerManager()->InvalidateDrawing();
    ProcessQueue();
    const kit::CairoSurface withImport = Screen();
    imported->SetVisible(0);
    document->GetLayerManager()->InvalidateDrawing();
    ProcessQueue();
    const kit::CairoSurface without = Screen();
    EXPECT_GT(withImport.CountDifferences(without), 0) << "the imported contours are not on the map";
    EXPECT_EQ(kit::testing::FindWindow("dListWindowDBox"), nullptr);
}

// A person on a real display marks the "Wells field" layer and one of the
// two parameters of "Rivers", leaves "Lakes" unmarked, and exports: only the
// marked layers are written, with the marked parameter alone.  The dialog
// as the screen showed it is the stored picture.
TEST_F(PolyportUnderXvfb, APersonMarksTwoLayersAndOneParameterAndExports) {
    std::vector<std::string> opened;
    kit::SetOpenActionHook([&](const std::string& target) {
        opened.push_back(target);
        return kit::StartResult{true, 0};
    });
    for (const char* name : {"Rivers", "Lakes"}) {
        AContourLayer* added = session->AddInformationLayer(name, {"Stage", "Width"});
        ASSERT_NE(added, nullptr);
        AGraphicContourFamily& family = added->EnsureContourFamily();
        family.AddLayerContour(nullptr, family.NewContour({{2, 2}, {5, 2}, {5, 5}, {2, 2}}), false);
        family.ContourChanged(nullptr);
    }
    document->GetLayerManager()->SetCurrentLayer(session->layer);
    document->GetMainWindow()->Show();
    ProcessQueue();
    const auto folder = FreshFolder("person");
    kit::testing::AnswerFile((folder / "Basin.apr").string());
    kit::CairoSurface shot;
    kit::Rect box{};
    DialogSteps person({[&] {
        kit::Window* dialog = ExportDialog();
        ASSERT_NE(dialog, nullptr);
        int wells = -1, rivers = -1, riversRow = 0;
        auto* tree = static_cast<kit::OutlineList*>(Tree());
        for (int row = 1; row <= LBOX_GetUsedRows(tree); ++row) {
            const int node = OLBOX_NodeOfRow(tree, row);
            const auto item = static_cast<int>(OLBOX_GetData(tree, node));
            if (tree->NodeAt(node)->text == "Wells field") wells = item;
            if (tree->NodeAt(node)->text == "Rivers") std::tie(rivers, riversRow) = std::pair(item, row);
        }
        ASSERT_EQ(LBOX_GetUsedRows(tree), 4) << "the project and its three layers";
        ASSERT_GE(wells, 0);
        ASSERT_GE(rivers, 0);
        ClickNodePicture(wells);
        // The rivers' row, then the picture of its second parameter.
        const kit::Rect row = tree->CellRect({1, static_cast<std::int16_t>(riversRow)});
        kit::testing::Pointer onText;
        onText.at = kit::Point{static_cast<std::int16_t>(row.x + 80), static_cast<std::int16_t>(row.y + row.h / 2)};
        kit::testing::Click(Tree(), onText);
        kit::testing::Drain();
        ASSERT_EQ(OLBOX_GetSelected(Tree()), NodeOf(rivers));
        ClickParamCell(2, ShapefileExportDialog::kMarkColumn);
        EXPECT_EQ(NodeMark(rivers), 2);
        EXPECT_EQ(NodeMark(ExportMarking::kRoot), 2);
        box = WGT_GetBox(dialog);
        shot = WholeScreen();
        // No ArcView here: its box starts unticked, and the person ticks it.
        EXPECT_EQ(TBUT_IsSelected(DialogChild("RunArcView*TButton")), 0);
        ClickChild("RunArcView*TButton");
        ClickChild("Ok*TButton");
    }});
    session->Choose(session->layer, session->FileCommand("Export as Shapefiles..."));
    EXPECT_TRUE(person.AllTaken());
    kit::SetOpenActionHook(nullptr);

    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written, (std::set<std::string>{"Wells_field.shp", "Wells_field.dbf", "Wells_field.shx", "Wells_field.cpg",
                                              "Rivers.shp", "Rivers.dbf", "Rivers.shx", "Rivers.cpg", "Basin.apr"}));
    ShapeStream stream;
    ASSERT_TRUE(stream.OpenForReading((folder / "Rivers.dbf").string()));
    DbfTable table;
    ASSERT_TRUE(table.ReadHeader(stream));
    ASSERT_EQ(table.Fields().size(), 1u);
    EXPECT_EQ(table.Fields()[0].name, "Width");
    EXPECT_EQ(opened, std::vector<std::string>{(folder / "Basin.apr").string()});
    testsupport::ExpectPictureLikeStored(kit::testsupport::Crop(shot, box),
                                         testsupport::DataPath("polyport/ExportDialog.png"));
    // Once the export is over, the screen shows the project's window as the
    // program draws it: nothing of the export's windows is left over it.
    // Compared where the window lies on the screen, less the program's other
    // open windows (the layers window) with room for their frames.
    kit::Window* main = document->GetMainWindow()->GetKitWindow();
    long left = -1;
    EXPECT_TRUE(::testsupport::PollUntil([&] {
        ProcessQueue();
        const kit::CairoSurface drawn = kit::testing::CaptureWindow(main);
        const kit::CairoSurface screen = WholeScreen();
        const kit::Rect frame = WIN_QueryAbsFrame(main);
        std::vector<kit::Rect> others;
        for (int i = 0; i < WIN_GetNumOpen(); ++i) {
            kit::Window* other = WIN_GetNthOpen(i);
            if (other == main || !other->visible) continue;
            const kit::Rect r = WIN_QueryAbsFrame(other);
            others.push_back(kit::MakeRect(r.x - 8, r.y - 40, r.w + 16, r.h + 48));
        }
        left = 0;
        for (int y = std::max(0, -int(frame.y)); y < drawn.Height() && frame.y + y < screen.Height(); ++y)
            for (int x = std::max(0, -int(frame.x)); x < drawn.Width() && frame.x + x < screen.Width(); ++x) {
                const int sx = frame.x + x, sy = frame.y + y;
                const bool covered = std::any_of(others.begin(), others.end(), [&](const kit::Rect& r) {
                    return sx >= r.x && sy >= r.y && sx < r.x + r.w && sy < r.y + r.h;
                });
                if (!covered && screen.Pixel(sx, sy) != drawn.Pixel(x, y)) ++left;
            }
        return left == 0;
    })) << left << " pixels of the window differ from its drawing";
}

}  // namespace

// The export over a host: the items of each layer kind, set names, the
// records and tables of each item, and what GDAL, pyshp and shapelib's
// shprewind make of the sets.
#include "plugins/polyport/ShapeReader.h"
#include "plugins/polyport/ShapefileExport.h"
#include "tests/plugins/polyport/FakeHost.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include "kit/platform/process.h"
#include "kit/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;

// Each item becomes "label/type", so one comparison of lists checks the order, the labels and the
// shape types together. The types seen here are 1 for points, 3 for lines, 5 for polygons and 0
// for the entry of a group layer.
std::vector<std::string> Labels(const std::vector<LayerExportItem>& items) {
    std::vector<std::string> out;
    for (const LayerExportItem& item : items) out.push_back(item.label + "/" + std::to_string(item.shapeType));
    return out;
}

// Returns bare names in a sorted set, so the order in which the file system lists the folder does
// not matter. Comparing the whole set also catches files that should not be there.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// googletest builds a new fixture for each test, so the layers, messages and dialogs that the host
// records start afresh every time.
class ExportTest : public testing::Test {
protected:
    // A counter-clockwise closed square of side s at (x, y): 5 vertices.
    static std::vector<double> Square(double x, double y, double s) {
        // Square(0, 0, 5) gives (0,0), (5,0), (5,5), (0,5), (0,0). The repeated first vertex is
        // what makes the contour closed, and the exporter is expected to write the ring in the
        // opposite direction.
        return {x, y, x + s, y, x + s, y + s, x, y + s, x, y};
    }
    // Runs the project export into the folder.
    void ExportProject(const std::filesystem::path& folder) {
        // The path is the host's answer to the file choice and has to be set before the run. The
        // sets take the folder from it and their names from the layers. The null layer asks for
        // the whole project; a layer pointer would limit the export to that layer.
        host.chosenPath = (folder / "Result.apr").string();
        RunShapefileExport(&host.context, nullptr);
    }
    FakeHost host;
};

TEST_F(ExportTest, ItemsFollowTheLayerKindsAndTheirObjects) {
    FakeLayer& mesh = host.AddLayer("Mesh 1", vlm::kMeshLayer);
    mesh.Add(vlm::kNode, {0, 0});
    mesh.Add(vlm::kElement, {0, 0, 1, 0, 0, 1});
    FakeLayer& closed = host.AddLayer("Wells", vlm::kInformationLayer);
    // The squares start at x = 0, 10 and 20 with side 5, so they neither touch nor nest.
    for (int i = 0; i < 3; ++i) closed.Add(vlm::kContour, Square(i * 10, 0, 5));
    // A contour of a single vertex is a point. It cannot go into the polygon set, so the layer
    // gets a second item, "Wells points".
    closed.Add(vlm::kContour, {3, 3});
    FakeLayer& open = host.AddLayer("Rivers", vlm::kDomainLayer);
    open.Add(vlm::kContour, Square(0, 0, 5));
    // One open contour is enough to turn the layer's main item into lines, type 3, although a
    // closed square stands beside it.
    open.Add(vlm::kContour, {0, 0, 4, 4, 8, 0});
    open.Add(vlm::kContour, {3, 3});
    FakeLayer& dots = host.AddLayer("Dots", vlm::kInformationLayer);
    // A layer with nothing but points gets one item under its own name, without the " points"
    // ending that a mixed layer's second item has.
    dots.Add(vlm::kContour, {1, 1});
    // An empty layer adds no item, and a group with nothing exportable before the next group drops
    // out as well. So A and B vanish, C stays because the grid follows it, and the trailing group
    // stays because no other group comes after it.
    host.AddLayer("Group A", vlm::kGroupLayer);
    host.AddLayer("Empty", vlm::kInformationLayer);
    host.AddLayer("Group B", vlm::kGroupLayer);
    host.AddLayer("Empty data", vlm::kDataLayer);
    host.AddLayer("Group C", vlm::kGroupLayer);
    FakeLayer& grid = host.AddLayer("Grid", vlm::kGridLayer);
    grid.Add(vlm::kCell, {0, 0, 1, 0, 1, 1, 0, 1});
    FakeLayer& data = host.AddLayer("Data", vlm::kDataLayer);
    data.Add(vlm::kDataPoint, {2, 2});
    FakeLayer& maps = host.AddLayer("Map", vlm::kMapsLayer);
    maps.Add(vlm::kPictureObject, Square(0, 0, 1));
    // The text has one vertex, yet the item stays a polygon item and no points item appears. The
    // text still counts as an object in the total below.
    maps.Add(vlm::kPictureObject, {0, 0}).pictureKind = 0x80010;  // a text: not examined
    host.AddLayer("Trailing group", vlm::kGroupLayer);

    std::vector<LayerExportItem> items;
    std::int64_t objects = 0;
    bool content = false;
    // The call stands before the "|| content" on purpose. The other way round, the first layer
    // with content would short-circuit the rest, and their items would never be built.
    for (auto& layer : host.layers) content = BuildLayerExportItems(&host.context, layer.get(), items, objects) || content;
    EXPECT_TRUE(content);
    EXPECT_EQ(Labels(items), (std::vector<std::string>{"Mesh 1 nodes/1", "Mesh 1 elements/5", "Wells/5",
                                                       "Wells points/1", "Rivers/3", "Rivers points/1", "Dots/1",
                                                       "Group C/0", "Grid/5", "Data/1", "Map/5", "Trailing group/0"}));
    // By layer: Mesh 1 has 2 objects, Wells 4, Rivers 3, Dots, Grid and Data 1 each, and Map 2.
    // Group layers and empty layers add nothing.
    EXPECT_EQ(objects, 2 + 4 + 3 + 1 + 1 + 1 + 2);
}

TEST_F(ExportTest, AProjectOfEmptyLayersOnlySaysSo) {
    host.AddLayer("Group", vlm::kGroupLayer);
    host.AddLayer("Nothing", vlm::kInformationLayer);
    host.AddLayer("Mesh", vlm::kMeshLayer);
    const auto folder = FreshFolder("export-empty");
    ExportProject(folder);
    // The message comes before any file choice, which the empty list of dialogs below confirms.
    EXPECT_EQ(host.messages, std::vector<std::string>{kNothingToExport});
    // The text is spelled out once, because the comparison with the constant alone would pass
    // whatever the constant said.
    EXPECT_EQ(host.messages[0], "The project contains only empty layers.\nThere is nothing to export.");
    EXPECT_TRUE(host.fileDialogs.empty());
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(ExportTest, SetNamesAreSafeUniqueAndInTheChosenFolder) {
    host.AddLayer("Mesh 1", vlm::kMeshLayer).Add(vlm::kNode, {0, 0});
    host.layers.back()->Add(vlm::kElement, {0, 0, 1, 0, 0, 1});
    // The layer name looks like a relative path. Its set must come out as "__a_b" in the chosen
    // folder, with no separator left that could lead to another one.
    host.AddLayer("../a/b", vlm::kDataLayer).Add(vlm::kDataPoint, {1, 1});
    host.AddLayer("Twin", vlm::kDataLayer).Add(vlm::kDataPoint, {1, 1});
    // "Twin" and "twin" differ only in case and would be the same file on a file system that
    // ignores case, so the second one becomes "twin_2".
    host.AddLayer("twin", vlm::kDataLayer).Add(vlm::kDataPoint, {2, 2});
    // The file choice proposes the project name without its extension, "Basin".
    host.projectName = "Basin.LWB";
    const auto folder = FreshFolder("export-names");
    ExportProject(folder);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    EXPECT_EQ(host.fileDialogs[0], "Choose project file name:|Basin|*.APR");
    std::set<std::string> expected;
    // Five sets of four files make twenty names. The comparison is for equality, so a stray file,
    // such as a project file or a ".prj", would fail it too.
    for (const char* name : {"Mesh_1_nodes", "Mesh_1_elements", "__a_b", "Twin", "twin_2"}) {
        for (const char* ext : {".shp", ".dbf", ".shx", ".cpg"}) expected.insert(std::string(name) + ext);
    }
    EXPECT_EQ(FilesIn(folder), expected);
    EXPECT_EQ(host.progressOpen, 0);
    EXPECT_NE(std::find(host.statusTexts.begin(), host.statusTexts.end(), "Writing \"Mesh_1_nodes.shp\""),
              host.statusTexts.end());
    EXPECT_EQ(host.hostBlocks, 0);
}

// A layer whose point contours are gone: its export removes the points set
// that an earlier export wrote beside its set, whole, and says so; a set of
// that name that the export writes for another layer stays.
TEST_F(ExportTest, APointsSetThatTheLayerNoLongerHasGoesWhole) {
    FakeLayer& density = host.AddLayer("Density", vlm::kDomainLayer);
    density.parameters = {{"Density", 16, kVLMReal}};
    density.Add(vlm::kContour, Square(0, 0, 10), {1.0});
    density.Add(vlm::kContour, {5, 5}, {0.5});
    const auto folder = FreshFolder("export-former-points");
    // Builds the file names expected for the given sets, four for each, in the form that FilesIn
    // returns.
    auto members = [](std::initializer_list<const char*> names) {
        std::set<std::string> files;
        for (const char* name : names) {
            for (const char* ext : {".shp", ".dbf", ".shx", ".cpg"}) files.insert(std::string(name) + ext);
        }
        return files;
    };
    ExportProject(folder);
    // The points set has to exist at this stage, or the check for its removal further down would
    // pass without anything having been removed.
    ASSERT_EQ(FilesIn(folder), members({"Density", "Density_points"}));

    // The well deleted; the set of points was also given an index in
    // another letter case and a projection by a GIS.
    density.objects.pop_back();
    // The exporter did not write this file, but it belongs to the set by name, so it has to go
    // with the rest. Left behind, it would attach itself to any later set of that name.
    WriteBytes(folder / "Density_points.prj", {'G', 'E', 'O', 'G', 'C', 'S'});
    // On a file system that distinguishes case, a removal that looked only for ".shx" would leave
    // this file behind.
    std::filesystem::rename(folder / "Density_points.shx", folder / "Density_points.SHX");
    ExportProject(folder);
    // Equality shows that the four exported files, the added projection and the renamed index are
    // all gone, while the layer's own set is still there.
    EXPECT_EQ(FilesIn(folder), members({"Density"}));
    EXPECT_EQ(host.messages, std::vector<std::string>{"The set \"Density_points\" of an earlier export was removed: "
                                                      "the layer \"Density\" has no points now."});

    // Nothing left to remove: nothing said.  A layer named after the
    // points set writes its set, which stays.
    host.messages.clear();
    // "Density points" turns into the file name "Density_points", exactly the name the removal
    // would look for. The removal must therefore know which names this export writes itself.
    host.AddLayer("Density points", vlm::kDataLayer).Add(vlm::kDataPoint, {1, 1});
    ExportProject(folder);
    // googletest evaluates the streamed part only when the check fails, so messages[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(FilesIn(folder), members({"Density", "Density_points"}));
}

// The points item not chosen: the old points set stays, and the person is
// told that it is not this export's.
TEST_F(ExportTest, APointsSetNotChosenIsLeftAndNamed) {
    // Here the layer still has its point, unlike in the removal test above. Only the choice in the
    // dialog keeps the points set out of the second export.
    FakeLayer& density = host.AddLayer("Density", vlm::kDomainLayer);
    density.parameters = {{"Density", 16, kVLMReal}};
    density.Add(vlm::kContour, Square(0, 0, 10), {1.0});
    density.Add(vlm::kContour, {5, 5}, {0.5});
    const auto folder = FreshFolder("export-points-not-chosen");
    // This run has no dialog function and writes both sets, which gives the second run an earlier
    // points set to find.
    ExportProject(folder);
    const auto before = Bytes(folder / "Density_points.shp");
    ASSERT_FALSE(before.empty());

    host.chosenPath = (folder / "Project.APR").string();
    // The function stands in for the settings dialog. It edits the settings in place, and its
    // result says whether to go on: true continues, false cancels.
    RunShapefileExport(&host.context, nullptr, [](APIEHostContext*, ExportSettings& settings) {
        for (LayerExportItem& item : settings.items) {
            const bool points = item.label == "Density points";
            // The marks of the parameters and the state of the item are set together so that they
            // agree: no marks with kNone, all marks with kAll.
            for (ExportParameter& p : item.parameters) p.selected = points ? 0 : 1;
            item.state = points ? SelectionState::kNone : SelectionState::kAll;
        }
        // The project files are switched off, so the run is about the sets alone.
        settings.createApr = settings.runArcView = false;
        return true;
    });
    EXPECT_EQ(Bytes(folder / "Density_points.shp"), before);
    EXPECT_EQ(host.messages, std::vector<std::string>{"The set \"Density_points\" of an earlier export was left as it "
                                                      "was: \"Density points\" was not chosen for this export."});
}

// The set of another layer that bears the points set's name is that
// layer's: an export that leaves that layer out keeps it.
TEST_F(ExportTest, AnotherLayersSetOfThePointsSetsNameStays) {
    FakeLayer& density = host.AddLayer("Density", vlm::kDomainLayer);
    // The layer has no point contour, so "Density_points" can only come from the data layer added
    // next.
    density.Add(vlm::kContour, Square(0, 0, 10), {});
    host.AddLayer("Density points", vlm::kDataLayer).Add(vlm::kDataPoint, {1, 1});
    const auto folder = FreshFolder("export-other-layers-points");
    ExportProject(folder);
    const auto before = Bytes(folder / "Density_points.shp");
    ASSERT_FALSE(before.empty());

    host.chosenPath = (folder / "Result.apr").string();
    // Only the first layer is exported. The layer that owns "Density_points" is in the project but
    // not in this run, so the set's name alone must not be taken as proof that it is a leftover of
    // "Density".
    RunShapefileExport(&host.context, host.layers[0].get());
    EXPECT_EQ(Bytes(folder / "Density_points.shp"), before);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

TEST_F(ExportTest, ContoursAreWrittenReversedWithTheirValues) {
    FakeLayer& layer = host.AddLayer("Wells", vlm::kInformationLayer);
    // "LEVEL" and "Level" differ only in case and cannot both keep their names as fields, so the
    // second becomes "Level1". "Other", the one parameter with 32 in place of 16, gets no field,
    // and its value 9.0 must not shift the values after it.
    layer.parameters = {{"LEVEL", 16, kVLMReal}, {"Other", 32, kVLMReal}, {"Level", 16, kVLMInteger},
                        {"NAME", 16, kVLMString}};
    layer.Add(vlm::kContour, Square(0, 0, 5), {0.25, 9.0, 999.0, std::string("first")});
    // The point stands between the two squares. If shapes and table rows were not filtered alike,
    // the second square would get the point's values.
    layer.Add(vlm::kContour, {7, 7}, {12.5, 9.0, -1000.0, std::string("point")});
    layer.Add(vlm::kContour, Square(10, 0, 2), {0.0, 9.0, 0.0, std::string("")});
    const auto folder = FreshFolder("export-contours");
    ExportProject(folder);

    const auto shp = Bytes(folder / "Wells.shp");
    // The file header takes 100 bytes. Each of the two records has an 8-byte header and 128 bytes
    // of content: type 4, box 32, two counts 8, one part index 4 and five vertices of 16 bytes.
    // That makes 372 bytes in all.
    ASSERT_EQ(shp.size(), 100u + 2 * (8 + 128));
    EXPECT_EQ(LittleEndian32(shp, 32), 5);
    // The content length is given in 16-bit words and in big-endian order: 128 bytes are 64 words.
    // The shape type checked before it is little-endian.
    EXPECT_EQ(BigEndian32(shp, 104), 64);
    // Last vertex first: (0,0), (0,5), (5,5), (5,0), (0,0).
    const double expected[] = {0, 0, 0, 5, 5, 5, 5, 0, 0, 0};
    // The vertices start at 100 + 8 + 48 = 156, after the file header, the record header and the
    // 48 bytes of type, box, counts and part index.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(LittleEndianDouble(shp, 156 + 8 * i), expected[i]) << i;

    // The polygon table leaves the point out; the points table holds it alone.
    DbfTable table;
    ShapeStream in;
    ASSERT_TRUE(in.OpenForReading((folder / "Wells.dbf").string()));
    ASSERT_TRUE(table.ReadHeader(in));
    EXPECT_EQ(table.RecordCount(), 2);
    std::vector<std::string> names;
    for (const DbfField& f : table.Fields()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"LEVEL", "Level1", "NAME"}));
    // Only marked fields are returned by ReadChosenValues, in the order of the fields. All three
    // are marked here, so index i in types and words is field i.
    for (std::size_t i = 0; i < 3; ++i) table.MarkChosen(i);
    ASSERT_TRUE(table.ReadNextRecord(in));
    std::vector<std::int32_t> types;
    std::vector<const void*> words;
    ASSERT_TRUE(table.ReadChosenValues(in, types, words));
    // The types are checked before the values because each word is an untyped pointer, and the
    // casts below hold only for exactly these types.
    EXPECT_EQ(types, (std::vector<std::int32_t>{kVLMReal, kVLMInteger, kVLMString}));
    EXPECT_EQ(*static_cast<const double*>(words[0]), 0.25);
    // The parameter is an integer and the layer held 999.0, so the value is converted on its way
    // into the table.
    EXPECT_EQ(*static_cast<const std::int32_t*>(words[1]), 999);
    EXPECT_STREQ(static_cast<const char*>(words[2]), "first");

    ShapeStream points;
    ASSERT_TRUE(points.OpenForReading((folder / "Wells_points.dbf").string()));
    DbfTable pointTable;
    ASSERT_TRUE(pointTable.ReadHeader(points));
    EXPECT_EQ(pointTable.RecordCount(), 1);
    // Only field 1, "Level1", is marked, so its value arrives as words[0] and not as words[1].
    pointTable.MarkChosen(1);
    ASSERT_TRUE(pointTable.ReadNextRecord(points));
    ASSERT_TRUE(pointTable.ReadChosenValues(points, types, words));
    EXPECT_EQ(*static_cast<const std::int32_t*>(words[0]), -1000);
    EXPECT_EQ(host.hostBlocks, 0);
}

// The rings of each record of a set, as its parts.
std::vector<std::vector<std::vector<double>>> RecordRings(const std::filesystem::path& shp) {
    // The reader announces a record and then hands over its rings one by one. Record() opens a new
    // list and Object() appends to the last one, so a ring without a record before it would call
    // back() on an empty vector.
    struct Sink : ShapeSink {
        std::vector<std::vector<std::vector<double>>> records;
        bool Progress(std::int32_t) override { return true; }
        void Record() override { records.emplace_back(); }
        // The count n is in vertices, hence 2 * n doubles. The ring is copied into the record's
        // list.
        void Object(const double* xy, std::int32_t n) override { records.back().emplace_back(xy, xy + 2 * n); }
    } sink;
    ShapeReader reader;
    EXPECT_TRUE(reader.Open(shp.string()));
    reader.ReadAll(nullptr, sink);
    return sink.records;
}

// The sum of the cross products of successive vertices: positive for a counter-clockwise ring,
// negative for a clockwise one. The ring must be closed, as the edge from the last vertex to the
// first is not added. For {0,0, 10,0, 10,10, 0,10, 0,0} the terms are 0, 100, 100 and 0, so 200
// for an area of 100.
double TwiceArea(const std::vector<double>& ring) {
    double sum = 0.0;
    // The bound is written as i + 3 < size and not as i < size - 3, because the size is unsigned
    // and the subtraction would wrap for a ring of fewer than two vertices.
    for (std::size_t i = 0; i + 3 < ring.size(); i += 2) sum += ring[i] * ring[i + 3] - ring[i + 2] * ring[i + 1];
    return sum;
}

// A layer gives a place the values of the innermost contour around it; the
// records say the same.  Every contour is a record with the values it
// gives (its own, or its parameters' where it holds none), the contours
// just inside it its holes: each place inside a contour lies in one record.
// A domain's island is a hole of its outline and nothing more, whatever its
// values, unless the domain's contours may cross (then none is an island).
// Twin outlines are one ring, written once.  Picture polygons alternate.
// Holes run counter-clockwise after the clockwise outer ring.
TEST_F(ExportTest, NestedContoursGiveTheRecordsOfTheirValues) {
    struct Contour {
        std::vector<double> ring;
        std::vector<FakeValue> values;  // none: no values of its own (the parameter's 0)
    };
    // What one written record must show: the number of its rings (the outer one plus its holes),
    // the area left after the holes are taken off, and the value in the first field of its table
    // row.
    struct Record {
        std::size_t rings;
        double area;
        double value;
    };
    // The lake covers 20 * 20 = 400 inside an outline of 100 * 100, so an outline with the lake as
    // its hole leaves 9600.
    const std::vector<double> lake = Square(10, 10, 20);
    // The lake's outline from another vertex, the other way round.
    const std::vector<double> twin = {30, 30, 30, 10, 10, 10, 10, 30, 30, 30};
    // The areas follow from the nesting. In the second case the outline keeps 10000 - 400 = 9600,
    // the hole keeps 400 - 25 = 375 because the small island is cut out of it in turn, and the
    // island keeps 25. In the case of three nested squares these are 10000 - 3600 = 6400, 3600 -
    // 400 = 3200 and 400. Taken together, the records of an information layer always fill the
    // outline exactly once.
    const struct Case {
        const char* what;
        std::int32_t kind;
        // The order matters for twin outlines: the earlier contour keeps the record. With the twin
        // of value 5 as contour 2 and the lake as contour 3, the record holds 5 and the message
        // says "3 on 2".
        std::vector<Contour> contours;
        // In the order of the contours that own them. A contour without a record is skipped: in
        // the picture case the lake is only a hole, so the small square, third among the contours,
        // is the second record.
        std::vector<Record> records;
        // The same two squares in a domain layer give one record where contours may not cross and
        // two where they may, because then the inner one counts as a zone with its own value.
        bool crossing = false;  // the layer's contours may cross
        std::string told = {};  // what the person is told
    } cases[] = {
        {"a hole without values", vlm::kInformationLayer,
         {{Square(0, 0, 100), {1.0}}, {lake, {}}},
         {{2, 9600, 1.0}, {1, 400, 0.0}}},
        {"an island of its own in a hole", vlm::kInformationLayer,
         {{Square(0, 0, 100), {1.0}}, {lake, {}}, {Square(15, 15, 5), {1.0}}},
         {{2, 9600, 1.0}, {2, 375, 0.0}, {1, 25, 1.0}}},
        {"a zone of other values", vlm::kInformationLayer,
         {{Square(0, 0, 100), {1.0}}, {Square(60, 60, 20), {5.0}}},
         {{2, 9600, 1.0}, {1, 400, 5.0}}},
        {"nested equal values keep their outlines", vlm::kInformationLayer,
         {{Square(0, 0, 100), {1.0}}, {Square(40, 10, 10), {1.0}}, {Square(42, 12, 2), {}}},
         {{2, 9900, 1.0}, {2, 96, 1.0}, {1, 4, 0.0}}},
        {"three nested squares without values", vlm::kInformationLayer,
         {{Square(0, 0, 100), {}}, {Square(20, 20, 60), {}}, {Square(40, 40, 20), {}}},
         {{2, 6400, 0.0}, {2, 3200, 0.0}, {1, 400, 0.0}}},
        {"a contour without values around the others", vlm::kInformationLayer,
         {{Square(0, 0, 100), {}}, {lake, {2.0}}},
         {{2, 9600, 0.0}, {1, 400, 2.0}}},
        {"a lake of its own filling the hole", vlm::kInformationLayer,
         {{Square(0, 0, 100), {1.0}}, {twin, {5.0}}, {lake, {}}},
         {{2, 9600, 1.0}, {1, 400, 5.0}},
         false,
         "\"Zones\": 1 contour has no record of its own: it lies exactly on the outline of an earlier one, whose "
         "record holds that place (3 on 2)."},
        {"a domain's island", vlm::kDomainLayer,
         {{Square(0, 0, 100), {1.0}}, {lake, {}}},
         {{2, 9600, 1.0}}},
        {"a domain's island with values of its own", vlm::kDomainLayer,
         {{Square(0, 0, 100), {40.0}}, {lake, {40.0}}},
         {{2, 9600, 40.0}}},
        {"a domain whose contours may cross", vlm::kDomainLayer,
         {{Square(0, 0, 100), {40.0}}, {lake, {20.0}}},
         {{2, 9600, 40.0}, {1, 400, 20.0}},
         true},
        {"pictures without values", vlm::kMapsLayer,
         {{Square(0, 0, 100), {}}, {lake, {}}, {Square(15, 15, 5), {}}},
         {{2, 9600, 0.0}, {1, 25, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own host, since layers and messages left from the case before would
        // end up in this export and in the comparison of messages.
        FakeHost fresh;
        FakeLayer& layer = fresh.AddLayer("Zones", c.kind);
        layer.allowIntersection = c.crossing;
        // Picture layers get no parameter. Their table then has a substitute field, as "ID" is for
        // "Rivers" in the pyshp test below, which is why those cases expect 0.
        if (c.kind != vlm::kMapsLayer) layer.parameters = {{"KF", 16, kVLMReal}};
        for (const Contour& contour : c.contours) {
            layer.Add(c.kind == vlm::kMapsLayer ? vlm::kPictureObject : vlm::kContour, contour.ring, contour.values);
        }
        const auto folder = FreshFolder("export-nested");
        fresh.chosenPath = (folder / "Result.apr").string();
        RunShapefileExport(&fresh.context, nullptr);
        EXPECT_EQ(fresh.messages, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        const auto records = RecordRings(folder / "Zones.shp");
        // An assertion and not an expectation: the loop below indexes c.records with r and relies
        // on both lists being equally long.
        ASSERT_EQ(records.size(), c.records.size());
        ShapeStream in;
        ASSERT_TRUE(in.OpenForReading((folder / "Zones.dbf").string()));
        DbfTable table;
        ASSERT_TRUE(table.ReadHeader(in));
        EXPECT_EQ(table.RecordCount(), static_cast<std::int32_t>(c.records.size()));
        for (std::size_t r = 0; r < records.size(); ++r) {
            // This also ensures that there is an outer ring, as every case expects at least one,
            // before ring 0 is used.
            ASSERT_EQ(records[r].size(), c.records[r].rings) << r;
            // The outer ring has to be the first part of its record. Clockwise means a negative
            // sum.
            EXPECT_LT(TwiceArea(records[r][0]), 0.0) << "outer ring clockwise";
            double twice = 0.0;
            for (std::size_t i = 0; i < records[r].size(); ++i) {
                if (i > 0) {
                    EXPECT_GT(TwiceArea(records[r][i]), 0.0) << "hole counter-clockwise";
                }
                // Outer ring and holes have opposite signs, so adding them takes the holes off:
                // -20000 + 800 = -19200, and -(-19200) / 2 = 9600.
                twice += TwiceArea(records[r][i]);
            }
            EXPECT_NEAR(-twice / 2, c.records[r].area, 1e-9) << r;
            // The table is read in step with the shapes, one row for each record, so a row out of
            // order would show as a wrong value.
            ASSERT_TRUE(table.ReadNextRecord(in));
            DbfValue value;
            ASSERT_TRUE(table.ReadValue(0, value));
            // The field is real for "KF" and integer for the substitute field of a layer without
            // parameters, so the member to read depends on the type.
            EXPECT_EQ(value.type == dbfvalue::kReal ? value.real : value.integer, c.records[r].value) << r;
        }
    }
}

// The records of a table, each as its values ("NULL" for none) with a
// blank after each.
std::vector<std::string> TableRows(const std::filesystem::path& dbf) {
    // Suited to tables of number and logical fields. A row such as 2.5, 10, true reads "2.500000
    // 10 1 ", as std::to_string writes six decimals and a logical value is shown as its integer.
    ShapeStream in;
    EXPECT_TRUE(in.OpenForReading(dbf.string()));
    DbfTable table;
    EXPECT_TRUE(table.ReadHeader(in));
    std::vector<std::string> rows;
    while (table.ReadNextRecord(in)) {
        std::string row;
        for (std::size_t f = 0; f < table.Fields().size(); ++f) {
            DbfValue value;
            EXPECT_TRUE(table.ReadValue(f, value));
            // Null is tested first, so that a field without a value shows as "NULL" and cannot be
            // mistaken for a stored 0.
            row += value.null                ? "NULL "
                   : value.type == kVLMReal ? std::to_string(value.real) + " "
                                            : std::to_string(value.integer) + " ";
        }
        rows.push_back(row);
    }
    return rows;
}

// A value that an object does not have goes out as NULL, in numbers and
// logical fields alike.
TEST_F(ExportTest, ValuesThatObjectsDoNotHaveAreWrittenAsNull) {
    // In the fake layer a quiet NaN marks a parameter for which the object has no value.
    const double none = std::numeric_limits<double>::quiet_NaN();
    FakeLayer& layer = host.AddLayer("Wells", vlm::kInformationLayer);
    layer.parameters = {{"Q", 16, kVLMReal}, {"DEPTH", 16, kVLMInteger}, {"WET", 16, kVLMBoolean}};
    layer.Add(vlm::kContour, {1, 1}, {2.5, 10.0, 1.0});
    layer.Add(vlm::kContour, {2, 2}, {none, none, none});
    // The last value is a real 0, false. It has to stay apart from the NULL beside it.
    layer.Add(vlm::kContour, {3, 3}, {-1.0, none, 0.0});
    const auto folder = FreshFolder("export-null");
    ExportProject(folder);
    EXPECT_EQ(TableRows(folder / "Wells.dbf"),
              (std::vector<std::string>{"2.500000 10 1 ", "NULL NULL NULL ", "-1.000000 NULL 0 "}));

    // The table was checked above with the project's own reader, which could share a mistake with
    // the writer. The second reading uses an independent library and is skipped where that is not
    // installed.
    const std::string python = testsupport::PythonWithModule("dbfread");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with dbfread (python3-dbfread)";
    // The string holds a real line break before "for", because Python does not accept a compound
    // statement after a semicolon on the same line.
    const std::string out = RunCommand(python + " -c \"import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1]): "
                                                "print(list(r.values()))\" " +
                                       Quoted(folder / "Wells.dbf"));
    EXPECT_EQ(out, "[2.5, 10, True]\n[None, None, None]\n[-1.0, None, False]\n");
}

// A number that is no finite number (an infinity, a failed evaluation)
// goes out as NULL too, in real and integer fields alike (never as the
// largest integer), and the person is told which records and fields; a
// value the object does not have is NULL without a word.
TEST_F(ExportTest, NumbersThatAreNoFiniteNumbersAreWrittenAsNullAndNamed) {
    // The two kinds must be told apart: this one means that there is no value and passes in
    // silence, while an infinity is a value that the table cannot hold and is reported.
    const double none = std::numeric_limits<double>::quiet_NaN();
    const double infinite = std::numeric_limits<double>::infinity();
    FakeLayer& layer = host.AddLayer("Wells", vlm::kInformationLayer);
    layer.parameters = {{"Q", 16, kVLMReal}, {"DEPTH", 16, kVLMInteger}};
    layer.Add(vlm::kContour, {1, 1}, {infinite, 5.0});
    // The text "$NaN" stands in a real field, as an evaluation that failed would leave it. The
    // message repeats it as it is.
    layer.Add(vlm::kContour, {2, 2}, {std::string("$NaN"), -infinite});
    layer.Add(vlm::kContour, {3, 3}, {none, none});
    layer.Add(vlm::kContour, {4, 4}, {1.5, 2.0});
    const auto folder = FreshFolder("export-not-finite");
    ExportProject(folder);
    EXPECT_EQ(TableRows(folder / "Wells.dbf"),
              (std::vector<std::string>{"NULL 5 ", "NULL NULL ", "NULL NULL ", "1.500000 2 "}));
    // The count is 3: the infinity in record 1 and the text and the negative infinity in record 2.
    // The two missing values of record 3 are NULL in the table as well but are neither counted nor
    // named.
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"\"Wells\": 3 values are no finite number, which a table cannot hold, and were "
                                       "written as NULL: record 1, field Q (inf); record 2, field Q ($NaN) and record "
                                       "2, field DEPTH (-inf)."});
    EXPECT_EQ(host.hostBlocks, 0);
}

// The ".prj" text that a layer keeps from its import goes out beside its
// set; a layer without one gets none.  The texts are declared UTF-8.
TEST_F(ExportTest, TheLayersProjectionAndTheCodePageGoWithItsSet) {
    const std::string wkt = "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]";
    FakeLayer& kept = host.AddLayer("Kept", vlm::kDataLayer);
    kept.Add(vlm::kDataPoint, {1, 1});
    // The tag on the layer is the source of the ".prj" file, and the text must come out byte for
    // byte as it was kept.
    kept.tags["PRJ"] = wkt;
    host.AddLayer("Plain", vlm::kDataLayer).Add(vlm::kDataPoint, {2, 2});
    const auto folder = FreshFolder("export-prj");
    ExportProject(folder);
    const auto prj = Bytes(folder / "Kept.prj");
    EXPECT_EQ(std::string(prj.begin(), prj.end()), wkt);
    EXPECT_FALSE(std::filesystem::exists(folder / "Plain.prj"));
    const auto cpg = Bytes(folder / "Plain.cpg");
    // Exactly these five characters, without a line end.
    EXPECT_EQ(std::string(cpg.begin(), cpg.end()), "UTF-8");
}

TEST_F(ExportTest, ElementsUseTheirOwnNodeCountAndCellsCloseTheirRing) {
    FakeLayer& mesh = host.AddLayer("M", vlm::kQuadMeshLayer);
    // A triangle in a layer of quadrilaterals. The number of vertices must come from the element
    // and not from the kind of layer, or a fourth vertex would be read that is not there.
    mesh.Add(vlm::kElement, {0, 0, 1, 0, 0, 1});
    mesh.Add(vlm::kElement, {1, 0, 2, 0, 2, 1, 1, 1});
    // The node is added after the elements, yet nodes and elements still go to sets of their own.
    mesh.Add(vlm::kNode, {0, 0});
    FakeLayer& grid = host.AddLayer("G", vlm::kGridLayer);
    grid.Add(vlm::kCell, {0, 0, 10, 0, 10, 10, 0, 10});
    const auto folder = FreshFolder("export-mesh");
    ExportProject(folder);

    ShapeReader reader;
    ASSERT_TRUE(reader.Open((folder / "M_elements.shp").string()));
    // These shapes have one ring each, so the sink collects the rings in one flat list and ignores
    // where records begin.
    struct Sink : ShapeSink {
        std::vector<std::vector<double>> objects;
        bool Progress(std::int32_t) override { return true; }
        void Record() override {}
        void Object(const double* xy, std::int32_t n) override { objects.emplace_back(xy, xy + 2 * n); }
    } elements, cells;
    EXPECT_EQ(reader.ReadAll(nullptr, elements), 2);
    ASSERT_EQ(elements.objects.size(), 2u);
    // The element (0,0), (1,0), (0,1) is written from its last vertex backwards, and the starting
    // vertex is repeated to close it: four vertices for the triangle, five for the quadrilateral
    // below.
    EXPECT_EQ(elements.objects[0], (std::vector<double>{0, 1, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(elements.objects[1], (std::vector<double>{1, 1, 2, 1, 2, 0, 1, 0, 1, 1}));
    const auto index = Bytes(folder / "M_nodes.shx");
    // The index has a header of 100 bytes and 8 bytes for the single node.
    ASSERT_EQ(index.size(), 108u);
    // The second half of the entry is the content length in 16-bit words: a point takes 4 bytes
    // for its type and 16 for its coordinates, so 20 bytes or 10 words.
    EXPECT_EQ(BigEndian32(index, 104), 10);

    ShapeReader cellReader;
    ASSERT_TRUE(cellReader.Open((folder / "G.shp").string()));
    EXPECT_EQ(cellReader.ReadAll(nullptr, cells), 1);
    EXPECT_EQ(cells.objects[0], (std::vector<double>{0, 10, 10, 10, 10, 0, 0, 0, 0, 10}));
}

TEST_F(ExportTest, CancellingTheFileChoiceOrABreakLeavesNoHalfSet) {
    FakeLayer& data = host.AddLayer("Data", vlm::kDataLayer);
    for (int i = 0; i < 500; ++i) data.Add(vlm::kDataPoint, {double(i), 0});
    FakeLayer& more = host.AddLayer("More", vlm::kDataLayer);
    for (int i = 0; i < 500; ++i) more.Add(vlm::kDataPoint, {double(i), 1});
    const auto folder = FreshFolder("export-break");
    // An empty path is how the host reports a cancelled file choice. ExportProject sets the path
    // again for the second run below.
    host.chosenPath.clear();
    RunShapefileExport(&host.context, nullptr);
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_EQ(host.progressOpen, 0);

    // A break while the second layer is collected: the first set stays whole.
    host.breakAfterSteps = 10;
    ExportProject(folder);
    // The second layer leaves no file at all, not even an empty or partial one.
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"Data.shp", "Data.dbf", "Data.shx", "Data.cpg"}));
    EXPECT_EQ(host.progressOpen, 0);
}

TEST_F(ExportTest, TheLayerExportWritesOnlyTheCurrentLayer) {
    host.AddLayer("A", vlm::kDataLayer).Add(vlm::kDataPoint, {0, 0});
    // The pointer remains valid when layers are added, because the host's list holds the layers
    // through pointers.
    host.current = &host.AddLayer("B", vlm::kDataLayer);
    host.current->Add(vlm::kDataPoint, {1, 1});
    const auto folder = FreshFolder("export-layer");
    // The chosen name "x" appears in no file: the path supplies the folder only, and the set is
    // named after the layer.
    host.chosenPath = (folder / "x").string();
    RunShapefileExport(&host.context, host.current);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"B.shp", "B.dbf", "B.shx", "B.cpg"}));
}

// A project of every item kind written into the folder.
void ExportEveryKind(FakeHost& host, const std::filesystem::path& folder) {
    FakeLayer& info = host.AddLayer("Info", vlm::kInformationLayer);
    info.parameters = {{"HEAD", 16, kVLMReal}, {"ZONE", 16, kVLMInteger}, {"WET", 16, kVLMBoolean},
                       {"LABEL", 16, kVLMString}};
    // This ring is counter-clockwise and has to be reversed. The next one is already clockwise and
    // has to keep its order, so the two cover both directions.
    info.Add(vlm::kContour, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, {1.5, 3.0, 1.0, std::string("a")});
    info.Add(vlm::kContour, {20, 0, 20, 5, 25, 5, 20, 0}, {-2.25, -4.0, 0.0, std::string("b c")});
    // The point goes to the set "Info_points" with the same four fields as the polygons.
    info.Add(vlm::kContour, {5, 5}, {7.0, 1.0, 1.0, std::string("well")});
    FakeLayer& rivers = host.AddLayer("Rivers", vlm::kInformationLayer);
    // A layer without parameters. A table needs at least one field, and the tests below expect a
    // field "ID" with 0 in it.
    rivers.Add(vlm::kContour, {0, 0, 3, 4, 6, 0});
    FakeLayer& mesh = host.AddLayer("Mesh", vlm::kMeshLayer);
    mesh.Add(vlm::kNode, {0, 0});
    mesh.Add(vlm::kNode, {1, 0});
    mesh.Add(vlm::kElement, {0, 0, 1, 0, 0, 1});
    host.chosenPath = (folder / "all.apr").string();
    RunShapefileExport(&host.context, nullptr);
}

TEST(ExportedSets, GdalReadsEveryKindWithoutAWarning) {
    if (!HaveCommand("ogrinfo")) VELMO_SKIP_WITHOUT_TOOL() << "ogrinfo (gdal-bin) is not installed";
    FakeHost host;
    const auto folder = FreshFolder("export-gdal");
    ExportEveryKind(host, folder);
    int status = 0;
    const std::string info = RunCommand("ogrinfo -ro -al " + Quoted(folder / "Info.shp"), &status);
    ASSERT_EQ(status, 0) << info;
    // ogrinfo can end with status 0 and still complain, so its output is searched as well.
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_EQ(info.find("ERROR"), std::string::npos) << info;
    // The widths match the values of this set: 2 for "-4" and 3 for "b c". The longer "well" is in
    // the points set and does not count here. The first polygon appears reversed, the second in
    // the order in which it was added.
    for (const char* text : {"Geometry: Polygon", "Feature Count: 2", "HEAD: Real (18.15)", "ZONE: Integer (2.0)",
                             "LABEL: String (3.0)", "HEAD (Real) = 1.5", "HEAD (Real) = -2.25", "ZONE (Integer) = -4",
                             "LABEL (String) = b c", "POLYGON ((0 0,0 10,10 10,10 0,0 0))",
                             "POLYGON ((20 0,20 5,25 5,20 0))"}) {
        EXPECT_NE(info.find(text), std::string::npos) << text << "\n" << info;
    }
    for (const char* set : {"Info_points", "Rivers", "Mesh_nodes", "Mesh_elements"}) {
        const std::string out = RunCommand("ogrinfo -ro -al " + Quoted(folder / (std::string(set) + ".shp")), &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
    // A line keeps its direction.
    EXPECT_NE(RunCommand("ogrinfo -ro -al " + Quoted(folder / "Rivers.shp")).find("LINESTRING (0 0,3 4,6 0)"),
              std::string::npos);
    EXPECT_NE(RunCommand("ogrinfo -ro -al " + Quoted(folder / "Info_points.shp")).find("POINT (5 5)"),
              std::string::npos);
}

TEST(ExportedSets, PyshpReadsTheSameVerticesAndAttributes) {
    // Python knows the pyshp library as the module "shapefile".
    const std::string python = testsupport::PythonWithModule("shapefile");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp (scripts/install-deps installs python3-pyshp)";
    FakeHost host;
    const auto folder = FreshFolder("export-pyshp");
    ExportEveryKind(host, folder);
    // Warnings are turned into errors, so a complaint of pyshp ends the script with a failing
    // status. The list of fields starts at 1 because pyshp puts the deletion flag first. The
    // script contains no double quotes, since it is passed to the shell between double quotes.
    const std::string script =
        "import shapefile,sys,warnings\n"
        "warnings.simplefilter('error')\n"
        "for n in sys.argv[1:]:\n"
        "  r=shapefile.Reader(n)\n"
        "  print(n.split('/')[-1], r.shapeType, [f[0] for f in r.fields[1:]])\n"
        "  for s,rec in zip(r.shapes(), r.records()): print([tuple(p) for p in s.points], list(rec))\n";
    int status = 0;
    std::string args;
    for (const char* set : {"Info", "Info_points", "Rivers", "Mesh_nodes", "Mesh_elements"}) {
        // The sets are named without an extension; pyshp finds the files of a set from its base
        // name.
        args += " " + Quoted(folder / set);
    }
    const std::string out = RunCommand(python + " -c \"" + script + "\"" + args, &status);
    ASSERT_EQ(status, 0) << out;
    // The whole output is compared, so order, vertices, field names and Python types are checked
    // at once. "WET" must read as True or False and not as a number.
    EXPECT_EQ(out,
              "Info 5 ['HEAD', 'ZONE', 'WET', 'LABEL']\n"
              "[(0.0, 0.0), (0.0, 10.0), (10.0, 10.0), (10.0, 0.0), (0.0, 0.0)] [1.5, 3, True, 'a']\n"
              "[(20.0, 0.0), (20.0, 5.0), (25.0, 5.0), (20.0, 0.0)] [-2.25, -4, False, 'b c']\n"
              "Info_points 1 ['HEAD', 'ZONE', 'WET', 'LABEL']\n"
              "[(5.0, 5.0)] [7.0, 1, True, 'well']\n"
              "Rivers 3 ['ID']\n"
              "[(0.0, 0.0), (3.0, 4.0), (6.0, 0.0)] [0]\n"
              "Mesh_nodes 1 ['ID']\n"
              "[(0.0, 0.0)] [0]\n"
              "[(1.0, 0.0)] [0]\n"
              "Mesh_elements 5 ['ID']\n"
              "[(0.0, 1.0), (1.0, 0.0), (0.0, 0.0), (0.0, 1.0)] [0]\n");
}

TEST(ExportedSets, ShprewindLeavesOurPolygonsAsTheyAre) {
    if (!HaveCommand("shprewind")) VELMO_SKIP_WITHOUT_TOOL() << "shapelib's shprewind is not installed";
    FakeHost host;
    const auto folder = FreshFolder("export-rewind");
    ExportEveryKind(host, folder);
    // Only the polygon sets are run through the tool, since winding has no meaning for points and
    // lines.
    for (const char* set : {"Info", "Mesh_elements"}) {
        const auto in = folder / set;
        const auto out = folder / (std::string(set) + "_rewound");
        int status = 0;
        const std::string text = RunCommand("shprewind " + Quoted(in.string() + ".shp") + " " + Quoted(out), &status);
        ASSERT_EQ(status, 0) << text;
        // shprewind turns rings that run the wrong way. Where it finds none, its copy is identical
        // byte for byte, so equality shows that the export wound every ring as shapelib expects.
        EXPECT_EQ(Bytes(in.string() + ".shp"), Bytes(out.string() + ".shp")) << set;
        EXPECT_EQ(Bytes(in.string() + ".shx"), Bytes(out.string() + ".shx")) << set;
    }
}

// The project files after the sets: the dialog's flags choose them, the
// ArcView file is opened with the "open" action, and a blank in a folder of
// its path is told.
class ProjectFilesExportTest : public ExportTest {
protected:
    void SetUp() override {
        kit::testing::Reset();
        // The hook takes the place of the real "open" action, so nothing is started, and the
        // target is noted in "opened". It captures this fixture, so it must be removed before the
        // fixture is destroyed, which TearDown does.
        kit::SetOpenActionHook([this](const std::string& target) {
            opened.push_back(target);
            return kit::StartResult{true, 0};
        });
        host.AddLayer("Mesh 1", vlm::kMeshLayer).Add(vlm::kNode, {0, 0});
        // layers.back() is still the mesh here; "Data" may be added only after these lines. The
        // node was added before its layer had parameters, so its values are filled in afterwards,
        // in the order Head, Kx.
        host.layers.back()->parameters = {{"Head", 16, kVLMReal}, {"Kx", 64, kVLMReal}};
        host.layers.back()->objects.back().values = {1.0, 2.0};
        host.layers.back()->Add(vlm::kElement, {0, 0, 1, 0, 0, 1});
        host.AddLayer("Data", vlm::kDataLayer).Add(vlm::kDataPoint, {4, 3});
    }
    void TearDown() override { kit::SetOpenActionHook(nullptr); }
    // Runs the export with a dialog that marks only the nodes' "Kx" and sets
    // the flags.
    void Export(const std::filesystem::path& chosen, bool apr, bool runArcView, bool aep) {
        host.chosenPath = chosen.string();
        // The function runs inside the call, so capturing the flags by reference is sound. Its
        // checks on the settings are made only if the export reaches the dialog.
        RunShapefileExport(&host.context, nullptr, [&](APIEHostContext*, ExportSettings& settings) {
            EXPECT_EQ(settings.projectName, "Project");
            // The nodes and the elements of the mesh and the data layer, in this order, which
            // makes index 0 the nodes.
            EXPECT_EQ(settings.items.size(), 3u);
            LayerExportItem& nodes = settings.items[0];
            EXPECT_EQ(nodes.label, "Mesh 1 nodes");
            // One of two parameters is marked, which corresponds to kSome. The other two items are
            // left as the dialog received them, and the tests below expect no files for them.
            for (ExportParameter& p : nodes.parameters) p.selected = p.name == "Kx";
            nodes.state = SelectionState::kSome;
            settings.createApr = apr;
            settings.runArcView = runArcView;
            settings.createAep = aep;
            settings.runArcExplorer = false;
            return true;
        });
    }
    std::vector<std::string> opened;
};

// A project file that cannot be written is named, and no old one is
// opened as if it were this export's.
TEST_F(ProjectFilesExportTest, AProjectFileThatCannotBeWrittenIsNamedAndNotOpened) {
    const auto folder = FreshFolder("export-project-file-unwritten");
    // A folder with the name of the project file keeps the file from being created. The chosen
    // ".APR" is expected to become ".apr", so the two names meet.
    std::filesystem::create_directories(folder / "Result.apr");
    Export(folder / "Result.APR", true, true, false);
    EXPECT_TRUE(std::filesystem::exists(folder / "Mesh_1_nodes.shp"));
    // The message names the path that was actually tried, with the extension in lower case. The
    // sets written before it remain, as the check above shows.
    EXPECT_EQ(host.messages, std::vector<std::string>{"The project file \"" + (folder / "Result").string() +
                                                      ".apr\" could not be written; an old one of that name is as "
                                                      "it was."});
    EXPECT_TRUE(opened.empty());
}

TEST_F(ProjectFilesExportTest, OnlyTheMarkedSetsAndTheChosenProjectFilesAreWritten) {
    const auto folder = FreshFolder("export-project-files");
    // The blank is in the file name and not in a folder. It is replaced by "_", so the warning
    // about blanks in folders must not appear.
    Export(folder / "My result.APR", true, true, true);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"Mesh_1_nodes.shp", "Mesh_1_nodes.dbf", "Mesh_1_nodes.shx",
                                                      "Mesh_1_nodes.cpg", "My_result.apr", "My_result.aep"}));
    EXPECT_EQ(opened, std::vector<std::string>{(folder / "My_result.apr").string()});
    EXPECT_TRUE(kit::testing::Alerts().empty());
    const std::vector<std::uint8_t> apr = Bytes(folder / "My_result.apr");
    const std::string text(apr.begin(), apr.end());
    // The project file is text with tabs and CR LF line ends, and it records its own name as
    // written, after the blank was replaced.
    EXPECT_NE(text.find("\tName:\t\"My_result.apr\"\r\n"), std::string::npos);
    // The quotes around the alias are preceded by backslashes in the file, because the call stands
    // inside a quoted string there.
    EXPECT_NE(text.find("SetAlias(\\\"Kx\\\")"), std::string::npos);
    // The parameter that was not marked and the layer that was not chosen must leave no trace in
    // the project file either.
    EXPECT_EQ(text.find("Head"), std::string::npos);
    EXPECT_EQ(text.find("Data.shp"), std::string::npos);
}

TEST_F(ProjectFilesExportTest, FlagsChooseTheProjectFiles) {
    struct Case {
        bool apr, run, aep;
        std::set<std::string> files;
        std::size_t opened;
    };
    // In the last case the ArcView file is written but not opened: writing it and running ArcView
    // are separate flags.
    for (const Case& c : {Case{false, false, false, {}, 0}, Case{false, false, true, {"Result.aep"}, 0},
                          Case{true, false, false, {"Result.apr"}, 0}}) {
        const auto folder = FreshFolder("export-flags");
        // The list belongs to the fixture and would carry over from one case to the next.
        opened.clear();
        Export(folder / "Result", c.apr, c.run, c.aep);
        std::set<std::string> projectFiles;
        // The set of the nodes lies in the same folder in every case, so the project files are
        // picked out by their extension.
        for (const std::string& name : FilesIn(folder)) {
            if (name.ends_with(".apr") || name.ends_with(".aep")) projectFiles.insert(name);
        }
        EXPECT_EQ(projectFiles, c.files) << c.apr << c.run << c.aep;
        EXPECT_EQ(opened.size(), c.opened);
    }
}

TEST_F(ProjectFilesExportTest, ABlankInAFolderOfThePathIsTold) {
    const auto folder = FreshFolder("export blank folder");
    Export(folder / "Result", true, true, false);
    // An assertion, because the next line reads the first alert.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text, kBlankInProjectFolder);
    EXPECT_TRUE(std::string(kBlankInProjectFolder)
                    .starts_with("At least one of the directories in the path to the APR file contains a blank "
                                 "(\" \"). Due to a problem in ArcView,"));
    // The warning does not stop the export: the file is written and opened all the same.
    EXPECT_TRUE(std::filesystem::exists(folder / "Result.apr"));
    // The path is handed to the "open" action as one argument, blank and all.
    EXPECT_EQ(opened, std::vector<std::string>{(folder / "Result.apr").string()});
}

// Where nothing can open the ArcView file, the person is told, and the
// written files stay.
TEST_F(ProjectFilesExportTest, AProjectFileThatCannotBeOpenedIsTold) {
    // Replaces the hook from SetUp with one that fails, so the export has to report the failure
    // itself. TearDown removes this one too.
    kit::SetOpenActionHook([](const std::string&) { return kit::StartResult{false, 31}; });
    const auto folder = FreshFolder("export-no-arcview");
    Export(folder / "Result", true, true, false);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"The project file \"" + (folder / "Result.apr").string() + "\" could not be opened."});
    EXPECT_TRUE(std::filesystem::exists(folder / "Result.apr"));
}

TEST_F(ProjectFilesExportTest, ACancelledDialogWritesNothing) {
    const auto folder = FreshFolder("export-cancelled");
    // A valid path is ready on purpose, so that only the false returned by the dialog can stop the
    // export. The empty list of file dialogs then shows that the settings are asked for before the
    // file.
    host.chosenPath = (folder / "Result").string();
    RunShapefileExport(&host.context, nullptr, [](APIEHostContext*, ExportSettings&) { return false; });
    EXPECT_TRUE(host.fileDialogs.empty());
    EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace

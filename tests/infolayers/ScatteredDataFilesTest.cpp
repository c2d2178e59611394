// The scattered data text (import and export) and the mesh data file:
// their examples, empty counts, damaged files, the "C" number form
// whatever the stream's locale, and the round trip through the export.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <locale>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/base/XProgress.h"
#include "infolayers/ADataImportInfo.h"
#include "tests/infolayers/DataContainerFixture.h"
#include "tests/support/ErrorFrame.h"

namespace {

using datatest::AlertTexts;
using datatest::ParameterNames;

// Numbers written with a decimal comma and grouped thousands.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the character of value 3, not the digit: groups of three, so a stream with
    // this facet writes 1000 as "1.000".
    std::string do_grouping() const override { return "\3"; }
};

// The locale counts references to the facet and deletes it with its last copy, so the bare new
// needs no owner here.
std::locale CommaLocale() { return std::locale(std::locale::classic(), new CommaNumbers); }

std::string Printed(double value) {
    char text[64];
    // The # flag keeps trailing zeros, so a number shows all fifteen significant digits: 1000
    // gives "1000.00000000000". snprintf follows the program's C locale, not a stream's, so the
    // expected text stays free of CommaLocale.
    std::snprintf(text, sizeof text, "%#.15g", value);
    return text;
}

class ScatteredFilesTest : public datatest::DataContainerTest {
protected:
    void SetUp() override {
        DataContainerTest::SetUp();
        // The names are set before each import, so the tests can tell whether a read, a refusal or
        // a break changed them.
        NameParameters({"Head", "Rate"});
    }

    // Reads the text as the kind of file; the record on success.
    ADataImportInfo* Read(const std::string& text, int kind = ADataImportInfo::kScattered, int triangles = 1) {
        std::istringstream in(text);
        // A reader that trusted the stream's locale would take the point in "10.5" for a thousands
        // separator; the tests' values come out right only if the numbers are parsed in the "C"
        // form.
        in.imbue(CommaLocale());
        info = ADataImportInfo(kind, 1, 0, "", triangles);
        // Extent -1 by -1 is no result a test expects, so bounds such as the wells' 100 by 80 must
        // have been set by the import itself.
        bounds = ARealRect(0.0, 0.0, -1.0, -1.0);
        // Scattered text and mesh files have separate entry points; any kind but kScattered goes
        // to Import. Both hand back the address of info on success, which the tests compare with
        // &info.
        if (kind == ADataImportInfo::kScattered) return container.ImportText(in, layer, &info, bounds, nullptr);
        return container.Import(in, layer, &info, bounds, nullptr);
    }

    // The error that reading raised (none: it read).
    std::optional<kit::ErrorRecord> Refusal(const std::string& text, int kind = ADataImportInfo::kScattered,
                                            int triangles = 1) {
        // Read's result is dropped, so an import that returns null without raising an error looks
        // the same here as a success. The empty counts are therefore tested through Read and not
        // through this.
        return testsupport::RaisedBy([&] { Read(text, kind, triangles); });
    }

    // The layer is as it was before a refused file: its two parameters, no
    // nodes in its topology, nothing stored.
    void ExpectUntouched() {
        // Holds only in a test that has not yet read a file successfully, since it expects the
        // container and the topology to be empty, not merely unchanged.
        EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
        EXPECT_EQ(layer->Topology().VertexCount(), 0);
        EXPECT_EQ(container.CountPoints(), 0);
        EXPECT_EQ(container.IsReady(), 0);
    }

    std::string Export() {
        std::ostringstream out;
        // As in Read, the comma locale is there to show: if the export used it, the text would
        // differ from Printed.
        out.imbue(CommaLocale());
        container.Export(out, layer);
        return out.str();
    }

    AScatteredDataCont container;
    // The import gets this record by address and returns the same address, so it is a member that
    // lasts as long as the container does.
    ADataImportInfo info;
    ARealRect bounds;
};

TEST_F(ScatteredFilesTest, TheWellsExampleGivesThreePointsOfTwoParameters) {
    ASSERT_EQ(Read("# wells\n3 2\n0.0 0.0 10.5 1\n100.0 0.0 12.0 2\n50.0 80.0 11.25 3\n"), &info);
    ASSERT_EQ(container.CountPoints(), 3);
    EXPECT_EQ(container.CountParameters(), 2);
    EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
    // Points are not indexed in file order here: (50, 80) stands last in the file but has index 1,
    // between x = 0 and x = 100. GetValue takes the parameter first, then the point, so (0, 1) is
    // its Head, 11.25, and (1, 2) the Rate of (100, 0).
    EXPECT_EQ(container.PointAt(2), ARealPoint(100.0, 0.0));
    EXPECT_EQ(container.GetValue(0, 1), 11.25);
    EXPECT_EQ(container.GetValue(1, 2), 2.0);
    EXPECT_EQ(container.CountTriangles(), 1);
    EXPECT_EQ(bounds, ARealRect(0.0, 0.0, 100.0, 80.0));
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ScatteredFilesTest, ExtraNumbersOnALineAndBlankLinesAreReadOver) {
    // The header's 7 and 8 are surplus, as are 4 and 5 after the first point and 9 after the
    // second. With one parameter counted, each line gives x, y and one value, so the second point
    // is (4, 5) with -0.65.
    ASSERT_NE(Read("\n#\n2 1 7 8\n\n  1 2 3 4 5\n4e0 +5 -6.5e-1 9\n"), nullptr);
    ASSERT_EQ(container.CountPoints(), 2);
    EXPECT_EQ(container.PointAt(1), ARealPoint(4.0, 5.0));
    EXPECT_EQ(container.GetValue(0, 0), 3.0);
    EXPECT_EQ(container.GetValue(0, 1), -0.65);
    // The file counts one parameter, yet the layer keeps its second name, Rate.
    EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
}

// Lines after the data that the file's counts cover are not read; the
// person is told how many, and what was read is kept.  Empty, blank and
// comment lines, and a last line without its line end, are no lines left.
TEST_F(ScatteredFilesTest, LinesPastTheFilesCountsAreToldOf) {
    const std::string twoMore = "The import file holds 2 more lines after its 2 points; they were not read.";
    const std::string oneMore = "The import file holds 1 more lines after its 2 points; they were not read.";
    const struct {
        const char* name;
        int kind;
        const char* text;
        int points;
        std::vector<std::string> alerts;
    } cases[] = {
        {"two more points", ADataImportInfo::kScattered, "2 1\n0 0 1\n1 0 2\n0 1 3\n5 5 4\n", 2, {twoMore}},
        {"one more, no last line end", ADataImportInfo::kScattered, "2 1\r\n0 0 1\r\n1 0 2\r\n0 1 3", 2, {oneMore}},
        {"a footer of words", ADataImportInfo::kScattered, "2 1\n0 0 1\n1 0 2\nEND\n", 2, {oneMore}},
        {"blank lines and a comment", ADataImportInfo::kScattered, "2 1\n0 0 1\n1 0 2\n\n  \t\r\n# done\n\n", 2, {}},
        {"no last line end", ADataImportInfo::kScattered, "2 1\n0 0 1\n1 0 2", 2, {}},
        {"a mesh file's element past its count", ADataImportInfo::kMesh,
         "1 3 0 1\nN 1 0 0 5\nN 2 1 0 2\nN 3 0 1 7\nE 1 1 2 3\nE 2 3 2 1\n", 3,
         {"The import file holds 1 more lines after its 1 elements; they were not read."}},
        {"a mesh file read whole", ADataImportInfo::kMesh, "1 3 0 1\nN 1 0 0 5\nN 2 1 0 2\nN 3 0 1 7\nE 1 1 2 3\n", 3,
         {}},
    };
    // All cases read into the same container, so the point counts also show that each import
    // replaces what the last one stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts pile up over the cases; remembering how many there were lets the last check
        // compare just those this case added.
        const std::size_t before = AlertTexts().size();
        ASSERT_EQ(Read(c.text, c.kind), &info);
        EXPECT_FALSE(ERR_InError());
        EXPECT_EQ(container.CountPoints(), c.points);
        // Each file gives its second point or node the value 2, so one check serves both kinds and
        // shows that the data before the surplus lines was kept.
        EXPECT_EQ(container.GetValue(0, 1), 2.0);
        const std::vector<std::string> alerts = AlertTexts();
        EXPECT_EQ(std::vector<std::string>(alerts.begin() + static_cast<std::ptrdiff_t>(before), alerts.end()),
                  c.alerts);
    }
}

// The cases give kind as a bare number: 0 with files that count points, 1 with files that count
// elements and nodes. The word in missing completes the alert's sentence.
struct EmptyCountCase {
    const char* name;
    int kind;
    const char* text;
    const char* missing;
};

class EmptyCounts : public ScatteredFilesTest, public testing::WithParamInterface<EmptyCountCase> {};

// An empty count is told to the person by one alert and a null result, with no error left raised,
// unlike the damaged files below, which raise 2001.
TEST_P(EmptyCounts, AreReportedOnceAndStoreNothing) {
    const EmptyCountCase& c = GetParam();
    EXPECT_EQ(Read(c.text, c.kind), nullptr);
    EXPECT_FALSE(ERR_InError());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{std::string("The import file holds no ") + c.missing + "."});
    ExpectUntouched();
}

// A header that is no number ("three 2") or is absent counts as no points rather than as damage. A
// mesh header starts with elements, then nodes, and has the parameters in fourth place, so "2 4 0"
// lacks them. Lines after the header do not matter: "3 0" is refused although data follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyCounts,
    testing::Values(EmptyCountCase{"NoPoints", 0, "0 2\n", "points"}, EmptyCountCase{"NegativePoints", 0, "-3 2\n", "points"},
                    EmptyCountCase{"NothingAtAll", 0, "# only a comment\n", "points"},
                    EmptyCountCase{"NotANumber", 0, "three 2\n", "points"},
                    EmptyCountCase{"NoParameters", 0, "3 0\n1 2\n", "parameters"},
                    EmptyCountCase{"MissingParameters", 0, "3\n", "parameters"},
                    EmptyCountCase{"NoElements", 1, "0 3 0 1\n", "elements"},
                    EmptyCountCase{"NoNodes", 1, "2 0 0 1\n", "nodes"},
                    EmptyCountCase{"NegativeNodes", 1, "2 -4 0 1\n", "nodes"},
                    EmptyCountCase{"NoMeshParameters", 1, "2 4 0 0\n", "parameters"},
                    EmptyCountCase{"MissingMeshParameters", 1, "2 4 0\n", "parameters"}),
    [](const testing::TestParamInfo<EmptyCountCase>& info) { return info.param.name; });

// With triangles 1 an element has three corners, with 0 it has four; that is why "1 1 2 3", an
// element number and three nodes, is damaged in AMissingFourthCorner.
struct DamagedCase {
    const char* name;
    int kind;
    int triangles;
    const char* text;
};

class DamagedFiles : public ScatteredFilesTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFiles, FailWith2001AndLeaveTheLayerAsItWas) {
    const DamagedCase& c = GetParam();
    const auto raised = Refusal(c.text, c.kind, c.triangles);
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->severity, 3);
    EXPECT_EQ(raised->code, 2001);
    EXPECT_EQ(raised->messageId, 2001);
    ExpectUntouched();
}

// Comments may stand before the header and after the data, but one between points is damage, while
// a blank line there is not. The counts of 1000000000 and 2000000000 fit in 32 bits, so these
// files must fail for their missing data, not for an unreadable header. 1e999 is beyond the range
// of a double.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    testing::Values(DamagedCase{"ValueMissingOnTheLastLine", 0, 1, "2 2\n0 0 1 2\n1 1 3\n"},
                    DamagedCase{"CommentBetweenPoints", 0, 1, "2 1\n0 0 1\n# more\n1 1 3\n"},
                    DamagedCase{"FewerPointsThanCounted", 0, 1, "1000000000 1\n0 0 1\n"},
                    DamagedCase{"ALetterForANumber", 0, 1, "2 1\n0 0 1\n1 x 3\n"},
                    DamagedCase{"AnOverflowingNumber", 0, 1, "1 1\n0 0 1e999\n"},
                    DamagedCase{"ManyParametersFewValues", 0, 1, "1 2000000000\n0 0 1 2 3\n"},
                    DamagedCase{"AnUnknownNodeNumber", 1, 1, "1 3 0 1\n1 0 0 5\n2 1 0 6\n3 0 1 7\n1 1 2 4\n"},
                    DamagedCase{"ANodeTwiceInAnElement", 1, 1, "1 3 0 1\n1 0 0 5\n2 1 0 6\n3 0 1 7\n1 1 2 2\n"},
                    DamagedCase{"AMissingElement", 1, 1, "2 3 0 1\n1 0 0 5\n2 1 0 6\n3 0 1 7\n1 1 2 3\n"},
                    DamagedCase{"AMissingFourthCorner", 1, 0, "1 4 0 1\n1 0 0 5\n2 1 0 6\n3 1 1 7\n4 0 1 8\n1 1 2 3\n"},
                    DamagedCase{"ANodeValueMissing", 1, 1, "1 3 0 2\n1 0 0 5 1\n2 1 0 6\n3 0 1 7 3\n1 1 2 3\n"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// The stored triangles as corner triples.
std::vector<std::tuple<int, int, int>> Triangles(const AScatteredDataCont& container) {
    std::vector<std::tuple<int, int, int>> triangles;
    for (std::int32_t t = 0; t < container.CountTriangles(); ++t) {
        // Corners are kept in stored order, so a comparison sees the turning direction and the
        // starting corner, not just which points are joined.
        triangles.emplace_back(container.TriangleCorner(t, 0), container.TriangleCorner(t, 1),
                               container.TriangleCorner(t, 2));
    }
    return triangles;
}

using T3 = std::tuple<int, int, int>;

TEST_F(ScatteredFilesTest, MeshDataElementsAreTurnedCounterClockwise) {
    // Nodes a (0, 0), b (1, 0), c (1, 1), d (0, 1), numbered 11 to 14.
    const std::string nodes = "N 11 0 0 1\nN 12 1 0 2\n13 1 1 3\n14 0 1 4\n";
    struct Case {
        const char* elements;
        int triangles;
        std::vector<T3> expected;
    };
    // A quadrilateral p, q, r, s is split along q-s into p, q, s and q, r, s. Clockwise 11 14 13
    // 12 gives 0, 3, 1 and 3, 2, 1, whose last two corners are swapped to 0, 1, 3 and 3, 1, 2. The
    // clockwise triangle 0, 2, 1 has its first two swapped instead: 2, 0, 1.
    const Case cases[] = {
        {"E 1 11 12 13 14\n", 0, {{0, 1, 3}, {1, 2, 3}}},
        {"1 11 14 13 12\n", 0, {{0, 1, 3}, {3, 1, 2}}},
        {"E 1 11 12 13\n", 1, {{0, 1, 2}}},
        {"E 1 11 13 12\n", 1, {{2, 0, 1}}},
    };
    for (const Case& c : cases) {
        AScatteredDataCont fresh;
        std::istringstream in("# a mesh\n1 4 0 1\n" + nodes + "\n" + c.elements);
        ADataImportInfo record(ADataImportInfo::kMesh, 1, 0, "", c.triangles);
        ARealRect extent(0.0, 0.0, -1.0, -1.0);
        ASSERT_EQ(fresh.Import(in, layer, &record, extent, nullptr), &record) << c.elements;
        EXPECT_EQ(Triangles(fresh), c.expected) << c.elements;
        EXPECT_EQ(fresh.CountPoints(), 4);
        // Mesh nodes keep the file's order, unlike the scattered points: c, the third node, has
        // index 2, and d with x = 0 comes after it.
        EXPECT_EQ(fresh.GetValue(0, 2), 3.0);
        EXPECT_EQ(extent, ARealRect(0.0, 0.0, 1.0, 1.0));
        // The layer is shared by the cases while the container is new, so this also shows that
        // each import replaces the layer's triangles instead of adding to them.
        EXPECT_EQ(layer->Topology().TriangleCount(), static_cast<std::int32_t>(c.expected.size()));
    }
}

TEST_F(ScatteredFilesTest, TheExportWritesTheHeaderAnEmptyLineAndFifteenDigits) {
    ASSERT_NE(Read("2 2\n0.1 -2 1e20 1000\n3 4 0 -7.25\n"), nullptr);
    const std::string expected = "2\t2\n\n" + Printed(0.1) + "\t" + Printed(-2) + "\t" + Printed(1e20) + "\t" +
                                 Printed(1000) + "\n" + Printed(3) + "\t" + Printed(4) + "\t" + Printed(0) + "\t" +
                                 Printed(-7.25) + "\n";
    EXPECT_EQ(Export(), expected);
    // Pins the helper itself, because the expected text above is built with it and would follow
    // any mistake in it.
    EXPECT_EQ(Printed(1000), "1000.00000000000");
}

TEST_F(ScatteredFilesTest, AnExportReadBackIntoTheSameLayerGivesTheSamePointsValuesAndNames) {
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> unit(-1e4, 1e4);
    std::string text = "# random\n40 2\n";
    for (int i = 0; i < 40; ++i) {
        char line[160];
        // Ten significant digits, which the export's fifteen keep exactly.
        std::snprintf(line, sizeof line, "%.10g %.10g %.10g %.10g\n", unit(engine), unit(engine), unit(engine),
                      unit(engine));
        text += line;
    }
    ASSERT_NE(Read(text), nullptr);
    auto contents = [](const AScatteredDataCont& c) {
        // A multiset ignores the order of the points, which the import may change, while each
        // tuple keeps a point's coordinates and values together.
        std::multiset<std::tuple<double, double, double, double>> points;
        for (std::int32_t i = 0; i < c.CountPoints(); ++i) {
            points.emplace(c.PointAt(i).x, c.PointAt(i).y, c.GetValue(0, i), c.GetValue(1, i));
        }
        return points;
    };
    const auto before = contents(container);
    const std::string exported = Export();
    ASSERT_NE(Read(exported), nullptr);
    EXPECT_EQ(contents(container), before);
    EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
    // Exporting again must give the same text, so the order of the points is also stable once they
    // have been through an import.
    EXPECT_EQ(Export(), exported);
}

// A progress display that records its phases and asks for a break once
// it has seen enough steps.
class RecordingProgress : public XProgress {
public:
    explicit RecordingProgress(int breakAfter) : breakAfter_(breakAfter) {}
    void SetRange(double minimum, double maximum, double share) override {
        phases.push_back({minimum, maximum, share});
    }
    void SetValue(double, int) override {}
    void Step(double) override { ++steps; }
    void Close(int) override {}
    // A negative breakAfter means no break; with 1 the break is asked for as soon as one step has
    // been made, when the import is already under way.
    bool AbortRequested() const override { return breakAfter_ >= 0 && steps >= breakAfter_; }

    std::vector<std::array<double, 3>> phases;
    int steps = 0;

private:
    int breakAfter_;
};

TEST_F(ScatteredFilesTest, TheImportFillsItsPhasesAndABreakLeavesTheLayerAsItWas) {
    const std::string text = "3 1\n0 0 1\n1 0 2\n0 1 3\n";
    {
        RecordingProgress progress(-1);
        std::istringstream in(text);
        ASSERT_EQ(container.ImportText(in, layer, &info, bounds, &progress), &info);
        // Each entry is the minimum, the maximum and the share of one phase, in the order the
        // import starts them; a phase added, dropped or moved in the import changes this list.
        const std::vector<std::array<double, 3>> expected{{0, 2, 10}, {0, 1, 5},  {0, 1, 5}, {0, 2, 35},
                                                          {0, 1, 15}, {0, 1, 15}, {0, 2, 10}};
        EXPECT_EQ(progress.phases, expected);
        EXPECT_EQ(progress.steps, 3);
    }
    // The first container already holds three points, so a new one is needed to show that a broken
    // import stores nothing.
    AScatteredDataCont other;
    NameParameters({"Head", "Rate"});
    RecordingProgress breaking(1);
    std::istringstream in(text);
    const auto raised = testsupport::RaisedBy([&] { other.ImportText(in, layer, &info, bounds, &breaking); });
    ASSERT_TRUE(raised.has_value());
    // A break is told apart from damage by its error: severity 0 and code -998, against severity 3
    // and code 2001.
    EXPECT_EQ(raised->severity, 0);
    EXPECT_EQ(raised->code, -998);
    EXPECT_EQ(ParameterNames(*layer), (std::vector<std::string>{"Head", "Rate"}));
    EXPECT_EQ(other.CountPoints(), 0);
}

}  // namespace

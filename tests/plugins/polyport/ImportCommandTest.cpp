// "Import Shapefile..." over a host: the targets offered, the new layer's
// description, the chosen fields as values, sets without index or table,
// companions in any letter case, and every way the import refuses.
#include "plugins/polyport/ShapeStream.h"
#include "plugins/polyport/ShapefileImport.h"
#include "tests/plugins/polyport/FakeHost.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"
#include "tests/support/NeededTools.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;

constexpr const char* kPrefix = "SHP Import PIE (V2.0): ";

class ImportTest : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveCommand("shpcreate") || !HaveCommand("dbfcreate")) {
            VELMO_SKIP_WITHOUT_TOOL() << "shapelib's tools are not installed (scripts/install-deps installs shapelib)";
        }
        folder = FreshFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        current = &host.AddLayer("Current", vlm::kInformationLayer);
        host.current = current;
    }
    // wells: two points with LEVEL N(8,2) and NAME C(10), made by shapelib.
    std::filesystem::path MakeWells(const std::string& name = "wells") {
        const std::string cd = "cd " + Quoted(folder) + " && ";
        int status = 0;
        const std::string out = RunCommand(cd + "shpcreate '" + name + "' point && shpadd '" + name + "' 1 2 && shpadd '" +
                                               name + "' 3 4 && dbfcreate '" + name +
                                               "' -n LEVEL 8 2 -s NAME 10 -n COUNT 5 0 && dbfadd '" + name +
                                               "' 12.5 north 7 && dbfadd '" + name + "' -3.25 south -2",
                                           &status);
        EXPECT_EQ(status, 0) << out;
        return folder / (name + ".shp");
    }
    // The damaged-file cases' set: six points (i, 10 i), the first `rows` of
    // them with a row ID i, NAME "wi" (N(6) and C(6): a header of 97
    // bytes, records of 13), made by shapelib.
    std::filesystem::path MakeSix(int rows = 6) {
        std::string command = "cd " + Quoted(folder) + " && shpcreate six point && dbfcreate six -n ID 6 0 -s NAME 6";
        for (int i = 1; i <= 6; ++i) command += " && shpadd six " + std::to_string(i) + " " + std::to_string(10 * i);
        for (int i = 1; i <= rows; ++i) command += " && dbfadd six " + std::to_string(i) + " w" + std::to_string(i);
        int status = 0;
        const std::string out = RunCommand(command, &status);
        EXPECT_EQ(status, 0) << out;
        return folder / "six.shp";
    }
    // Object i of the layer holds point i + 1 and, with `row`, its row.
    static void ExpectSix(const FakeLayer& layer, int rows) {
        ASSERT_EQ(layer.objects.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layer.objects[i].xy, (std::vector<double>{i + 1.0, 10.0 * (i + 1)}));
            if (i < rows) {
                EXPECT_EQ(layer.objects[i].setValues, (std::vector<FakeValue>{i + 1.0, "w" + std::to_string(i + 1)}));
            } else {
                EXPECT_TRUE(layer.objects[i].setValues.empty());
            }
        }
    }
    std::int32_t Import(const std::filesystem::path& path) {
        host.chosenPath = path.string();
        return ImportShapefileCommand(&host.context);
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const std::string& m : host.messages) {
            if (m.rfind(kPrefix, 0) == 0) out.push_back(m.substr(std::string(kPrefix).size()));
        }
        return out;
    }

    FakeHost host;
    FakeLayer* current = nullptr;
    std::filesystem::path folder;
};

TEST_F(ImportTest, ANewInformationLayerBesideAnExistingOneTakesTheChosenFields) {
    const auto path = MakeWells();
    host.AddLayer("wells", vlm::kInformationLayer);
    host.chooseOne = 1;
    host.chooseSeveral = {2, 0};
    EXPECT_EQ(Import(path), 1);
    EXPECT_EQ(host.choiceTitle, "Choose Layer");
    EXPECT_EQ(host.choiceTexts,
              (std::vector<std::string>{"Import to the exisiting information layer", "Improt to a new information layer",
                                        "Import to a new maps layer", "Import to the current layer"}));
    EXPECT_EQ(host.fieldTitle, "Import Shape File [Points]");
    EXPECT_EQ(host.fieldTexts,
              (std::vector<std::string>{"LEVEL[Number - Real]", "NAME[Char]", "COUNT[Number - Integer]"}));
    EXPECT_EQ(host.fileDialogs, std::vector<std::string>{"Please locate SHP file||*.SHP"});

    FakeLayer* created = host.Find("wells 1");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->allowIntersection);
    EXPECT_EQ(created->createdFrom,
              "Layer:\n{\n\tName: \"wells 1\"\n\tUnits: \"Units\"\n\tType: \"Information\"\n\tVisible: Yes\n"
              "\tInterpretation Method: Nearest\n"
              "\tParameter: \n\t{\n\t\tName: \"LEVEL\"\n\t\tUnits: \"\"\n\t\tValue Type: Real\n\t\tValue: \"0.0\"\n"
              "\t\tParameter Type: Layer\n\t}\n"
              "\tParameter: \n\t{\n\t\tName: \"COUNT\"\n\t\tUnits: \"\"\n\t\tValue Type: Integer\n\t\tValue: \"0\"\n"
              "\t\tParameter Type: Layer\n\t}\n}\n");
    ASSERT_EQ(created->objects.size(), 2u);
    EXPECT_EQ(created->objects[0].xy, (std::vector<double>{1, 2}));
    EXPECT_EQ(created->objects[1].xy, (std::vector<double>{3, 4}));
    EXPECT_EQ(created->objects[1].setTypes, (std::vector<std::int32_t>{kVLMReal, kVLMInteger}));
    EXPECT_EQ(created->objects[1].setParameters, (std::vector<std::int16_t>{0, 1}));
    EXPECT_EQ(created->objects[1].setValues, (std::vector<FakeValue>{-3.25, -2.0}));
    EXPECT_EQ(created->objects[0].setValues, (std::vector<FakeValue>{12.5, 7.0}));
    EXPECT_EQ(host.progressOpen, 0);
    EXPECT_EQ(host.hostBlocks, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ImportTest, WithoutChosenFieldsTheLayerGetsOneParameterOfItsName) {
    const auto path = MakeWells();
    host.chooseOne = 0;  // a new information layer: no existing one offered
    EXPECT_EQ(Import(path), 1);
    EXPECT_EQ(host.choiceTexts.front(), "Improt to a new information layer");
    FakeLayer* created = host.Find("wells");
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->createdFrom.find("\t\tName: \"wells\"\n\t\tUnits: \"\"\n\t\tValue Type: Real\n"),
              std::string::npos);
    EXPECT_TRUE(created->objects[0].setValues.empty());
}

TEST_F(ImportTest, IntoAMapsLayerAsPicturePolygonsWithValuesOfEveryType) {
    const auto path = MakeWells();
    host.current = &host.AddLayer("Map", vlm::kMapsLayer);
    host.chooseOne = 2;  // the current layer
    host.chooseSeveral = {1, 0};
    EXPECT_EQ(Import(path), 1);
    FakeLayer* map = host.Find("Map");
    ASSERT_EQ(map->objects.size(), 2u);
    EXPECT_EQ(map->objects[0].kind, vlm::kPictureObject);
    EXPECT_EQ(map->objects[0].setValues, (std::vector<FakeValue>{12.5, std::string("north")}));
}

TEST_F(ImportTest, CompanionsAreFoundInAnyLetterCase) {
    MakeWells();
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        std::filesystem::rename(folder / (std::string("wells") + ext), folder / (std::string("WELLS") + ext));
    }
    std::filesystem::rename(folder / "WELLS.shx", folder / "WELLS.SHX");
    std::filesystem::rename(folder / "WELLS.dbf", folder / "WELLS.Dbf");
    host.chooseOne = 0;
    host.chooseSeveral = {1};
    EXPECT_EQ(Import(folder / "WELLS.shp"), 1);
    EXPECT_TRUE(host.questions.empty());
    ASSERT_NE(host.Find("WELLS"), nullptr);
    EXPECT_EQ(host.Find("WELLS")->objects[1].setValues, (std::vector<FakeValue>{std::string("south")}));
}

TEST_F(ImportTest, WithoutIndexTheRecordsAreReadInTurn) {
    const auto path = MakeWells();
    std::filesystem::remove(folder / "wells.shx");
    host.chooseOne = 0;
    host.chooseSeveral = {0};
    EXPECT_EQ(Import(path), 1);
    ASSERT_EQ(host.Find("wells")->objects.size(), 2u);
    EXPECT_EQ(host.Find("wells")->objects[1].setValues, (std::vector<FakeValue>{-3.25}));
}

TEST_F(ImportTest, AMissingOrBrokenTableIsAskedAbout) {
    const auto path = MakeWells();
    std::filesystem::rename(folder / "wells.dbf", folder / "kept.dbf");
    host.chooseOne = 0;
    host.yesNo = {false};
    EXPECT_EQ(Import(path), 0);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "DBF file \"" + (folder / "wells.dbf").string() +
                                     "\" is missing.\nDo you want to import only the geometry of the SHP file "
                                     "(ignoring all the values) ?");
    EXPECT_EQ(host.Find("wells"), nullptr);

    host.yesNo = {false, true};
    EXPECT_EQ(Import(path), 1);
    ASSERT_NE(host.Find("wells"), nullptr);
    EXPECT_TRUE(host.fieldTexts.empty());

    // A table whose field runs past its records.
    std::vector<std::uint8_t> bytes = Bytes(folder / "kept.dbf");
    bytes[32 + 16] = 200;
    WriteBytes(folder / "wells.dbf", bytes);
    host.questions.clear();
    host.yesNo = {false};
    EXPECT_EQ(Import(path), 0);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "DBF file \"" + (folder / "wells.dbf").string() +
                                     "\" is corruprted, or in wrong format. Do you want to import only the geometry "
                                     "of the SHP file (ignoring all the values) ?\n\nField LEVEL of the table runs to "
                                     "byte 201 of records of 24 bytes.");
}

TEST_F(ImportTest, RefusedFilesReportAndCreateNothing) {
    const auto wells = MakeWells();
    host.chooseOne = 0;
    host.chooseSeveral = {};
    struct Case {
        std::string file;
        std::vector<std::uint8_t> bytes;
        std::string error;
        bool exists = true;
    };
    std::vector<std::uint8_t> good = Bytes(wells);
    std::vector<std::uint8_t> header(good.begin(), good.begin() + 100);
    header[27] = 50;  // no records
    header[26] = 0;
    header[25] = 0;
    header[24] = 0;
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 4);
    std::vector<std::uint8_t> notShape = good;
    notShape[3] = 0;
    const std::string folderText = folder.string();
    // A missing, empty or cut main file is refused with its cause, never
    // as memory that ran out.
    const Case cases[] = {
        {"empty.shp", header, "Shape file \"" + folderText + "/empty.shp\" contains no object to import"},
        {"cut.shp", cut,
         "Shape file \"" + folderText +
             "/cut.shp\" is truncated at byte 152: record 2 ends at byte 156. Import aborted."},
        {"bad.shp", notShape,
         "Shape file \"" + folderText + "/bad.shp\" is corrupted, or in wrong format. Import aborted."},
        {"zero.shp", {}, "Shape file \"" + folderText + "/zero.shp\" is empty. Import aborted."},
        {"short.shp", std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
         "Shape file \"" + folderText +
             "/short.shp\" is truncated at byte 40: its header takes 100 bytes. Import aborted."},
        {"missing.shp", {}, "Shape file \"" + folderText + "/missing.shp\" does not exist. Import aborted.", false},
    };
    for (const Case& c : cases) {
        if (c.exists) WriteBytes(folder / c.file, c.bytes);
        std::filesystem::copy_file(folder / "wells.dbf", folder / (c.file.substr(0, c.file.size() - 3) + "dbf"));
        host.messages.clear();
        const std::size_t layers = host.layers.size();
        EXPECT_EQ(Import(folder / c.file), 0) << c.file;
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error}) << c.file;
        EXPECT_EQ(host.layers.size(), layers) << c.file;
        EXPECT_EQ(host.progressOpen, 0) << c.file;
    }
    host.messages.clear();
    host.chosenPath = "a.sh";
    EXPECT_EQ(ImportShapefileCommand(&host.context), 0);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Shape file name \"a.sh\" is too short. Import aborted."});
    // Cancelling the file, the target or the fields ends quietly.
    host.messages.clear();
    host.chosenPath.clear();
    EXPECT_EQ(ImportShapefileCommand(&host.context), 0);
    host.chooseOne = -1;
    EXPECT_EQ(Import(wells), 0);
    host.chooseOne = 0;
    host.cancelSeveral = true;
    EXPECT_EQ(Import(wells), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.Find("wells"), nullptr);
}

// A table whose header or record length is a byte off would be read
// shifted (every NAME wrong, rows empty): it is asked about as any broken
// table, with the cause.
TEST_F(ImportTest, ATableThatWouldBeReadShiftedIsAskedAboutWithItsCause) {
    const auto path = MakeSix();
    const std::vector<std::uint8_t> good = Bytes(folder / "six.dbf");
    ASSERT_EQ(good[8], 97);
    ASSERT_EQ(good[10], 13);
    const struct Case {
        std::size_t at;
        std::uint8_t value;
        const char* cause;
    } cases[] = {
        {8, 98, "The table's header says it is 98 bytes long, but its 2 fields make it 97."},
        {10, 14, "The table's header says each record is 14 bytes long, but its fields make it 13."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::vector<std::uint8_t> bytes = good;
        bytes[c.at] = c.value;
        WriteBytes(folder / "six.dbf", bytes);
        host.questions.clear();
        host.chooseOne = 0;
        host.yesNo = {true};
        EXPECT_EQ(Import(path), 1);
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0], "DBF file \"" + (folder / "six.dbf").string() +
                                         "\" is corruprted, or in wrong format. Do you want to import only the "
                                         "geometry of the SHP file (ignoring all the values) ?\n\n" +
                                         c.cause);
        ExpectSix(*host.layers.back(), 0);
        host.layers.pop_back();
    }
}

// Shapes past the table's rows, or past a row out of step, come in without
// values, never with zeros, and the person is told how many.
TEST_F(ImportTest, ShapesWithoutARowComeInWithoutValuesAndAreCounted) {
    const struct Case {
        int rows;
        std::size_t flagAt;  // a deletion flag damaged, or 0
        const char* cause;
    } cases[] = {
        {3, 0, "The table holds 3 records."},
        {6, 97 + 3 * 13, "Record 4 of the table begins with \"X\" where a blank or \"*\" belongs."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        folder = FreshFolder(std::string("rows-") + std::to_string(c.rows));
        const auto path = MakeSix(c.rows);
        if (c.flagAt != 0) {
            std::vector<std::uint8_t> bytes = Bytes(folder / "six.dbf");
            bytes[c.flagAt] = 'X';
            WriteBytes(folder / "six.dbf", bytes);
        }
        host.messages.clear();
        host.chooseOne = 0;
        host.chooseSeveral = {0, 1};
        EXPECT_EQ(Import(path), 1);
        const FakeLayer& layer = *host.layers.back();
        ExpectSix(layer, 3);
        EXPECT_NE(layer.createdFrom.find("Name: \"ID\"\n\t\tUnits: \"\"\n\t\tValue Type: Integer\n\t\tValue: \"$N/A\""),
                  std::string::npos)
            << layer.createdFrom;
        EXPECT_EQ(Errors(), std::vector<std::string>{"3 of the 6 shapes of \"" + path.string() +
                                                     "\" have no row in \"" + (folder / "six.dbf").string() +
                                                     "\": their values are left missing. " + c.cause});
        host.layers.pop_back();
    }
}

// Rows past the last shape have no shape to carry them: the import says
// how many were left out, counting the rows the table holds, not what a
// damaged header claims.
TEST_F(ImportTest, RowsWithoutAShapeAreCounted) {
    const auto path = MakeSix(8);
    const std::vector<std::uint8_t> good = Bytes(folder / "six.dbf");
    ASSERT_EQ(good[4], 8);
    std::vector<std::uint8_t> claimsMore = good;
    std::fill(claimsMore.begin() + 4, claimsMore.begin() + 8, 3);  // 50 529 027 records
    for (const auto& bytes : {good, claimsMore}) {
        WriteBytes(folder / "six.dbf", bytes);
        host.messages.clear();
        host.chooseOne = 0;
        host.chooseSeveral = {0, 1};
        EXPECT_EQ(Import(path), 1);
        ExpectSix(*host.layers.back(), 6);
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(host.messages, std::vector<std::string>{"The table \"" + (folder / "six.dbf").string() +
                                                          "\" holds 8 rows for the 6 shapes of \"" + path.string() +
                                                          "\": 2 rows have no shape and were not imported."});
        host.layers.pop_back();
    }
}

// A table refused before the import (20 bytes, whose header would claim
// 50 529 027 records) counts nothing afterwards: the question names its
// cause, and the shapes come in without a word of its rows.
TEST_F(ImportTest, ARefusedTableCountsNoRows) {
    const auto path = MakeSix();
    WriteBytes(folder / "six.dbf", std::vector<std::uint8_t>(20, 3));
    host.chooseOne = 0;
    host.yesNo = {true};
    EXPECT_EQ(Import(path), 1);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "DBF file \"" + (folder / "six.dbf").string() +
                                     "\" is corruprted, or in wrong format. Do you want to import only the geometry of "
                                     "the SHP file (ignoring all the values) ?\n\nThe table ends inside its header, at "
                                     "byte 20.");
    ExpectSix(*host.layers.back(), 0);
    EXPECT_TRUE(host.messages.empty()) << host.messages.front();
}

// A row marked deleted ("*", as dBASE and GIS tools leave rows until the
// table is packed) stands for a deleted shape: that shape is left out and
// the message names it, and every other shape keeps its own row, whichever
// fields are chosen.
TEST_F(ImportTest, AShapeWhoseRowIsDeletedIsLeftOutAndTheOthersKeepTheirRows) {
    const auto path = MakeSix();
    const std::vector<std::uint8_t> good = Bytes(folder / "six.dbf");
    const std::string table = (folder / "six.dbf").string();
    const struct Case {
        std::vector<int> deleted;  // rows, from 1
        std::vector<std::int32_t> chosen;
        std::string message;
    } cases[] = {
        {{2}, {0, 1},
         "1 shape of \"" + path.string() + "\" was left out: its row in \"" + table +
             "\" is marked deleted (record 2)."},
        {{2, 6}, {},
         "2 shapes of \"" + path.string() + "\" were left out: their rows in \"" + table +
             "\" are marked deleted (records 2 and 6)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::uint8_t> bytes = good;
        for (const int row : c.deleted) bytes[97 + 13 * static_cast<std::size_t>(row - 1)] = '*';
        WriteBytes(folder / "six.dbf", bytes);
        host.messages.clear();
        host.questions.clear();
        host.chooseOne = 0;
        host.chooseSeveral = c.chosen;
        EXPECT_EQ(Import(path), 1);
        const FakeLayer& layer = *host.layers.back();
        std::size_t object = 0;
        for (int point = 1; point <= 6; ++point) {
            if (std::find(c.deleted.begin(), c.deleted.end(), point) != c.deleted.end()) continue;
            SCOPED_TRACE(point);
            ASSERT_LT(object, layer.objects.size());
            EXPECT_EQ(layer.objects[object].xy, (std::vector<double>{1.0 * point, 10.0 * point}));
            const std::vector<FakeValue> values =
                c.chosen.empty() ? std::vector<FakeValue>{}
                                 : std::vector<FakeValue>{1.0 * point, "w" + std::to_string(point)};
            EXPECT_EQ(layer.objects[object].setValues, values);
            ++object;
        }
        EXPECT_EQ(layer.objects.size(), object);
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
        host.layers.pop_back();
    }
    // Every row deleted: nothing to import, and the reason why.
    std::vector<std::uint8_t> bytes = good;
    for (std::size_t row = 0; row < 6; ++row) bytes[97 + 13 * row] = '*';
    WriteBytes(folder / "six.dbf", bytes);
    host.messages.clear();
    const std::size_t layers = host.layers.size();
    EXPECT_EQ(Import(path), 0);
    EXPECT_EQ(host.layers.size(), layers);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Shape file \"" + path.string() +
                                                 "\" contains no object to import: 6 shapes of \"" + path.string() +
                                                 "\" were left out: their rows in \"" + table +
                                                 "\" are marked deleted (records 1, 2, 3, 4, 5 and 6)."});
}

// A named pipe that nobody writes would keep the import waiting, and
// /dev/zero would never end: as the main file the set is refused, as the
// table it is asked about with what it is, as the index the shapes are
// read in their order, each at once.
TEST_F(ImportTest, MembersThatAreNoRegularFilesAreRefusedAtOnce) {
    const auto path = MakeSix();
    const std::string table = (folder / "six.dbf").string();
    std::filesystem::rename(folder / "six.dbf", folder / "kept.dbf");
    std::filesystem::rename(folder / "six.shx", folder / "kept.shx");
    testsupport::EachRefusedAtOnce(folder, "set.shp", [&](const testsupport::SpecialFiles::Case& c) {
        // The main file.
        host.messages.clear();
        host.chooseOne = 0;
        const std::size_t layers = host.layers.size();
        EXPECT_EQ(Import(c.path), 0);
        EXPECT_EQ(Errors(), std::vector<std::string>{"Shape file \"" + c.path.string() + "\" cannot be read: " +
                                                     c.reason + ". Import aborted."});
        EXPECT_EQ(host.layers.size(), layers);

        // The table, beside the index.
        std::filesystem::create_symlink(c.path, folder / "six.dbf");
        std::filesystem::copy_file(folder / "kept.shx", folder / "six.shx");
        host.questions.clear();
        host.yesNo = {true};
        EXPECT_EQ(Import(path), 1);
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0], "DBF file \"" + table +
                                         "\" is corruprted, or in wrong format. Do you want to import only the "
                                         "geometry of the SHP file (ignoring all the values) ?\n\nThe table cannot be "
                                         "opened: " +
                                         c.reason + ".");
        ExpectSix(*host.layers.back(), 0);
        host.layers.pop_back();
        std::filesystem::remove(folder / "six.dbf");
        std::filesystem::remove(folder / "six.shx");

        // The index, beside the table.
        std::filesystem::create_symlink(c.path, folder / "six.shx");
        std::filesystem::copy_file(folder / "kept.dbf", folder / "six.dbf");
        host.questions.clear();
        host.chooseSeveral = {0, 1};
        EXPECT_EQ(Import(path), 1);
        ExpectSix(*host.layers.back(), 6);
        EXPECT_TRUE(host.questions.empty());
        host.layers.pop_back();
        std::filesystem::remove(folder / "six.dbf");
        std::filesystem::remove(folder / "six.shx");
    });
}

// An index that lists the records backwards, or names one record many
// times, would put rows on other shapes, and one cut short would leave
// shapes out: it is not used, and the shapes come in their order in the
// main file with their own rows.
TEST_F(ImportTest, AnIndexThatDoesNotFitIsNamedAndEveryShapeKeepsItsRow) {
    const auto path = MakeSix();
    const std::vector<std::uint8_t> good = Bytes(folder / "six.shx");
    ASSERT_EQ(good.size(), 100u + 6 * 8);
    auto entry = [&](std::size_t i) {
        return std::vector<std::uint8_t>(good.begin() + 100 + 8 * i, good.begin() + 108 + 8 * i);
    };
    const struct Case {
        std::vector<std::size_t> order;
        std::string fault;
    } cases[] = {
        {{5, 4, 3, 2, 1, 0}, "entry 1 points at record 6"},
        {{0, 0, 0, 0, 0, 0}, "entry 2 points at record 1"},
        // Cut short: the header still gives six entries.
        {{0, 1, 2, 3},
         "it has 4 entries, but the shape file holds record 5 at byte " +
             std::to_string(2 * shapebytes::Int32BE(good.data() + 100 + 8 * 4))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::vector<std::uint8_t> index(good.begin(), good.begin() + 100);
        for (const std::size_t i : c.order) {
            const auto e = entry(i);
            index.insert(index.end(), e.begin(), e.end());
        }
        WriteBytes(folder / "six.shx", index);
        host.messages.clear();
        host.chooseOne = 0;
        host.chooseSeveral = {0, 1};
        EXPECT_EQ(Import(path), 1);
        ExpectSix(*host.layers.back(), 6);
        EXPECT_EQ(Errors(), std::vector<std::string>{
                                "The index file \"" + (folder / "six.shx").string() + "\" is not used: " + c.fault +
                                ". The shapes are read in their order in \"" + path.string() + "\"."});
        host.layers.pop_back();
    }
}

TEST_F(ImportTest, ABreakWhileReadingLeavesTheProjectAsItWas) {
    const auto path = MakeWells();
    host.chooseOne = 0;
    host.chooseSeveral = {0};
    host.breakAfterSteps = 1;
    const std::size_t layers = host.layers.size();
    EXPECT_EQ(Import(path), 0);
    EXPECT_EQ(host.layers.size(), layers);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.progressOpen, 0);
}

TEST_F(ImportTest, RefusedObjectsAreAskedAbout) {
    const auto path = MakeWells();
    current->refuseAfter = 1;
    host.chooseOne = 2;  // the current layer
    host.chooseSeveral = {};
    host.yesNo = {false};
    EXPECT_EQ(Import(path), 0);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "Some objects intersected themselves or other. Those objects cannot be imported.\n"
              "Do you want to import the rest of the objects?");
    current->refuseAfter = 1;
    host.yesNo = {true};
    host.questions.clear();
    EXPECT_EQ(Import(path), 1);
}

// Fields go to the current layer's parameters of their names, in any
// letter case or as an export cut them; a field without a parameter is
// asked about: added to the layer, or left out.
TEST_F(ImportTest, FieldsGoToTheParametersOfTheirNames) {
    const auto path = MakeWells();
    current->parameters = {{"KF", 16, kVLMReal}, {"Name", 16, kVLMString}, {"COUNT", 16, kVLMInteger}};
    host.chooseOne = 2;  // the current layer
    host.chooseSeveral = {0, 1, 2};
    host.yesNo = {false};
    EXPECT_EQ(Import(path), 1);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0], "The layer \"Current\" has no parameter for the field LEVEL of \"wells.shp\".\n"
                                 "Add it to the layer as a parameter? (No leaves its values out.)");
    ASSERT_EQ(current->objects.size(), 2u);
    EXPECT_EQ(current->objects[1].setParameters, (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(current->objects[1].setValues, (std::vector<FakeValue>{std::string("south"), -2.0}));
    EXPECT_EQ(current->parameters.size(), 3u);

    // Added: the level comes in as a fourth parameter.
    current->objects.clear();
    host.questions.clear();
    host.yesNo = {true};
    EXPECT_EQ(Import(path), 1);
    ASSERT_EQ(current->parameters.size(), 4u);
    EXPECT_EQ(current->parameters[3].name, "LEVEL");
    EXPECT_EQ(current->parameters[3].valueType, kVLMReal);
    EXPECT_EQ(current->objects[1].setParameters, (std::vector<std::int16_t>{3, 1, 2}));
    EXPECT_EQ(current->objects[1].setValues, (std::vector<FakeValue>{-3.25, std::string("south"), -2.0}));
}

TEST(FieldMatching, FieldsMeetTheParametersOfTheirNames) {
    const std::vector<std::string> parameters = {"Pumping rate of the well", "NAME", "Level", "LEVEL", "kf"};
    // The fields of an export of these parameters (names cut to ten bytes,
    // the second "level" counted up), in another letter case, and one more.
    EXPECT_EQ(MatchFieldsToParameters({"KF", "name", "Pumping ra", "Level", "LEVEL1", "Q"}, parameters),
              (std::vector<std::int32_t>{4, 1, 0, 2, 3, -1}));
    EXPECT_EQ(MatchFieldsToParameters({"NAME", "NAME"}, parameters), (std::vector<std::int32_t>{1, -1}));
    EXPECT_EQ(MatchFieldsToParameters({"A"}, {}), (std::vector<std::int32_t>{-1}));
}

// A set's projection stays with the layer it is imported into.
TEST_F(ImportTest, TheSetsProjectionIsKeptWithTheLayer) {
    const auto path = MakeWells();
    const std::string wkt = "PROJCS[\"ETRS89 / UTM zone 32N\"]";
    WriteBytes(folder / "wells.PRJ", std::vector<std::uint8_t>(wkt.begin(), wkt.end()));
    host.chooseOne = 0;
    host.chooseSeveral = {};
    EXPECT_EQ(Import(path), 1);
    ASSERT_NE(host.Find("wells"), nullptr);
    EXPECT_EQ(host.Find("wells")->tags["PRJ"], wkt);
}

// Sets that pyshp writes, of the kinds other tools write.
class PyshpImportTest : public ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped()) return;
        python = testsupport::PythonWithModule("shapefile");
        if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with pyshp (python3-pyshp)";
    }
    // Runs the script with the set's path (without extension) as `path`.
    std::filesystem::path Write(const std::string& name, const std::string& script) {
        const auto path = folder / name;
        int status = 0;
        const std::string out =
            RunCommand(python + " -c \"import shapefile\npath='" + path.string() + "'\n" + script + "\"", &status);
        EXPECT_EQ(status, 0) << out;
        return folder / (name + ".shp");
    }
    // Writes the set, and has the next import take it into a new
    // information layer with its first field, nothing told yet.
    std::filesystem::path WriteForNewLayer(const std::string& name, const std::string& script) {
        host.messages.clear();
        host.chooseOne = 0;
        host.chooseSeveral = {0};
        return Write(name, script);
    }
    std::string python;
};

// A missing measurement is no zero: a field without a value (NULL) leaves
// the contour's parameter without one, and the new layer's parameters of
// such fields have none of their own ("$N/A").
TEST_F(PyshpImportTest, NullsComeInWithoutAValue) {
    const auto path = Write("nulls",
                            "w=shapefile.Writer(path, shapeType=shapefile.POINT)\n"
                            "w.field('Q','N',10,2)\nw.field('DEPTH','N',5,0)\nw.field('WET','L')\n"
                            "w.field('DRILLED','D')\nw.field('NAME','C',10)\n"
                            "w.point(1,1)\nw.record(2.5,10,True,'20240101','a')\n"
                            "w.point(2,2)\nw.record(None,None,None,None,'b')\n"
                            "w.close()\n");
    host.chooseOne = 0;
    host.chooseSeveral = {0, 1, 2, 3, 4};
    EXPECT_EQ(Import(path), 1);
    FakeLayer* layer = host.Find("nulls");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->objects.size(), 2u);
    EXPECT_EQ(layer->objects[0].setParameters, (std::vector<std::int16_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(layer->objects[1].setParameters, (std::vector<std::int16_t>{4}));
    EXPECT_EQ(layer->objects[1].setValues, (std::vector<FakeValue>{std::string("b")}));
    for (const char* block : {"Name: \"Q\"\n\t\tUnits: \"\"\n\t\tValue Type: Real\n\t\tValue: \"$N/A\"",
                              "Name: \"DEPTH\"\n\t\tUnits: \"\"\n\t\tValue Type: Integer\n\t\tValue: \"$N/A\"",
                              "Name: \"WET\"\n\t\tUnits: \"\"\n\t\tValue Type: Boolean\n\t\tValue: \"$N/A\"",
                              "Name: \"NAME\"\n\t\tUnits: \"\"\n\t\tValue Type: String\n\t\tValue: \"\\\"\\\"\"\n"}) {
        EXPECT_NE(layer->createdFrom.find(block), std::string::npos) << block;
    }
}

// What the layer does not hold as the set had it is said once, after the
// import: records split into their parts (each part with the record's
// values), holes that became contours without values (a hole filled by a
// record of its own is left out), z and m values.
TEST_F(PyshpImportTest, WhatTheLayerDoesNotHoldAsTheSetHadItIsSaidOnce) {
    const std::string square = "[[0,0],[0,1],[1,1],[1,0],[0,0]]";
    const std::string apart = "[[2,0],[2,1],[3,1],[3,0],[2,0]]";
    const std::string field = "[[5,0],[5,9],[14,9],[14,0],[5,0]]";
    const std::string hole = "[[7,2],[9,2],[9,4],[7,4],[7,2]]";
    const std::string pond = "[[10,5],[12,5],[12,7],[10,7],[10,5]]";
    const std::string lake = "[[10,5],[10,7],[12,7],[12,5],[10,5]]";
    const std::string xyOnly = ": the layer holds x and y only.";
    const struct Case {
        const char* name;
        std::string script;
        std::vector<bool> valued;  // each object made: whether it got its record's values
        std::string message;
    } cases[] = {
        {"parts", "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\nw.field('ID','N',5,0)\n"
                  "w.poly([" + square + "," + apart + "])\nw.record(1)\nw.poly([" + field + "])\nw.record(2)\n",
         {true, true, true},
         "1 record of several parts was split: each of its parts is a contour of its own with its record's values."},
        {"lines", "w=shapefile.Writer(path, shapeType=shapefile.POLYLINE)\nw.field('ID','N',5,0)\n"
                  "w.line([[[0,0],[1,1]],[[2,2],[3,3]]])\nw.record(1)\nw.line([[[0,0],[1,1]],[[2,2],[3,3]],"
                  "[[4,4],[5,5]]])\nw.record(2)\n",
         {true, true, true, true, true},
         "2 records of several parts were split: each of their parts is a contour of its own with its record's "
         "values."},
        {"holes", "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\nw.field('ID','N',5,0)\n"
                  "w.poly([" + field + "," + hole + "," + pond + "])\nw.record(1)\nw.poly([" + lake +
                      "])\nw.record(2)\n",
         {true, false, true},
         "1 hole of a polygon is a contour without values of its own: inside it the layer gives its parameters' "
         "own values, not the polygon's, and an export writes it as a record of those values."},
        {"polygonz", "w=shapefile.Writer(path, shapeType=shapefile.POLYGONZ)\nw.field('ID','N',5,0)\n"
                     "w.polyz([[[0,0,1],[0,1,2],[1,1,3],[1,0,4],[0,0,1]]])\nw.record(1)\n"
                     "w.polyz([[[2,0,1],[2,1,2],[3,1,3],[3,0,4],[2,0,1]]])\nw.record(2)\n",
         {true, true}, "The z values of 2 shapes were not imported" + xyOnly},
        {"linem", "w=shapefile.Writer(path, shapeType=shapefile.POLYLINEM)\nw.field('ID','N',5,0)\n"
                  "w.linem([[[0,0,5],[1,1,6]]])\nw.record(1)\nw.linem([[[0,0,None],[1,1,None]]])\nw.record(2)\n",
         {true, true}, "The m values of 1 shape were not imported" + xyOnly},
        {"pointzm", "w=shapefile.Writer(path, shapeType=shapefile.POINTZ)\nw.field('ID','N',5,0)\n"
                    "w.pointz(1,1,2)\nw.record(1)\nw.pointz(2,2,3,m=4)\nw.record(2)\n",
         {true, true}, "The z values of 2 shapes and the m values of 1 shape were not imported" + xyOnly},
        {"plain", "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\nw.field('ID','N',5,0)\n"
                  "w.poly([" + square + "])\nw.record(1)\n",
         {true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteForNewLayer(c.name, c.script + "w.close()\n");
        EXPECT_EQ(Import(path), 1);
        FakeLayer* layer = host.Find(c.name);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->objects.size(), c.valued.size());
        for (std::size_t i = 0; i < c.valued.size(); ++i) {
            EXPECT_EQ(!layer->objects[i].setValues.empty(), c.valued[i]) << i;
        }
        EXPECT_EQ(host.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

// A shape reaching farther out than a project keeps coordinates (or with a
// coordinate that is no number) refuses the file, naming its record, the
// point and the limit; nothing is made.  Within the limit, far out as it
// may be, a polygon keeps its hole, and nothing is asked.
TEST_F(PyshpImportTest, FarCoordinatesAreRefusedNamingTheRecordAndTheLimit) {
    const std::string keeps = "a project keeps no coordinate larger than 4.49423e+307";
    const struct Case {
        const char* name;
        std::string script;
        std::string error;
    } cases[] = {
        {"point", "w=shapefile.Writer(path, shapeType=shapefile.POINT)\nw.field('ID','N',5,0)\n"
                  "w.point(5e307,0)\nw.record(1)\n",
         "record 1 reaches (5e+307, 0), and " + keeps},
        {"polygon", "w=shapefile.Writer(path, shapeType=shapefile.POLYGON)\nw.field('ID','N',5,0)\n"
                    "w.poly([[[0,0],[0,1],[1,1],[1,0],[0,0]]])\nw.record(1)\n"
                    "w.poly([[[0,0],[0,1],[-1e308,1],[0,0]]])\nw.record(2)\n",
         "record 2 reaches (-1e+308, 1), and " + keeps},
        {"notanumber", "w=shapefile.Writer(path, shapeType=shapefile.POINT)\nw.field('ID','N',5,0)\n"
                       "w.point(1,2)\nw.record(1)\nw.point(float('nan'),2)\nw.record(2)\n",
         "record 2 reaches (nan, 2), and " + keeps},
        {"beyond", "import sys,math\nw=shapefile.Writer(path, shapeType=shapefile.POINT)\nw.field('ID','N',5,0)\n"
                   "w.point(0,-math.nextafter(sys.float_info.max/4,math.inf))\nw.record(1)\n",
         "record 1 reaches (0, -4.49423283715579e+307), and " + keeps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = WriteForNewLayer(c.name, c.script + "w.close()\n");
        const std::size_t layers = host.layers.size();
        EXPECT_EQ(Import(path), 0);
        EXPECT_EQ(Errors(), std::vector<std::string>{"Shape file \"" + path.string() +
                                                     "\" reaches farther out than a project keeps coordinates: " +
                                                     c.error + ". Import aborted."});
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(host.layers.size(), layers);
    }
    // At the limit itself a point comes in.
    const auto limit = WriteForNewLayer("limit", "import sys\nw=shapefile.Writer(path, shapeType=shapefile.POINT)\n"
                                                 "w.field('ID','N',5,0)\n"
                                                 "w.point(sys.float_info.max/4,-sys.float_info.max/4)\n"
                                                 "w.record(1)\nw.close()\n");
    EXPECT_EQ(Import(limit), 1);
    ASSERT_NE(host.Find("limit"), nullptr);
    EXPECT_EQ(host.Find("limit")->objects.size(), 1u);
    EXPECT_TRUE(Errors().empty());
    // A park with its hole at 1e200 (and at 1e-200): one contour with the
    // record's values, the hole one without; no part split off.
    for (const char* scale : {"1e200", "1e-200"}) {
        SCOPED_TRACE(scale);
        const std::string name = std::string("far") + (scale[2] == '-' ? "small" : "large");
        const auto path = WriteForNewLayer(name, std::string("s=") + scale +
                                                     "\nw=shapefile.Writer(path, shapeType=shapefile.POLYGON)\n"
                                                     "w.field('ID','N',5,0)\n"
                                                     "w.poly([[[0,0],[0,4*s],[4*s,4*s],[4*s,0],[0,0]],"
                                                     "[[s,s],[2*s,s],[2*s,2*s],[s,2*s],[s,s]]])\nw.record(7)\n"
                                                     "w.close()\n");
        EXPECT_EQ(Import(path), 1);
        EXPECT_TRUE(host.questions.empty());
        FakeLayer* layer = host.Find(name);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->objects.size(), 2u);
        EXPECT_EQ(layer->objects[0].setValues, std::vector<FakeValue>{7.0});
        EXPECT_TRUE(layer->objects[1].setValues.empty());
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].rfind("1 hole of a polygon is a contour", 0), 0u) << host.messages[0];
    }
}

// Numbers that give no finite value ("1e400", "-1e400", "inf", "nan") come
// in as missing values, as NULLs do, and the note names their records and
// fields; the others keep theirs.
TEST_F(PyshpImportTest, NumbersThatGiveNoFiniteValueAreLeftOutAndNamed) {
    // Texts in a C field, whose type byte is then made N(12,2) and F(12,0).
    const auto path = Write("infinite", "w=shapefile.Writer(path, shapeType=shapefile.POINT)\n"
                                        "w.field('KF','C',12)\nw.field('Q','C',12)\n"
                                        "rows=[('1e400','2'),('-1e400','inf'),('2.5','nan'),('inf','-3')]\n"
                                        "for i,(a,b) in enumerate(rows):\n"
                                        "  w.point(i,i)\n  w.record(a,b)\n"
                                        "w.close()\n");
    const auto table = folder / "infinite.dbf";
    std::vector<std::uint8_t> bytes = Bytes(table);
    bytes[32 + 11] = 'N';
    bytes[32 + 17] = 2;
    bytes[64 + 11] = 'F';
    bytes[64 + 16] = 12;
    bytes[64 + 17] = 0;
    WriteBytes(table, bytes);
    host.chooseOne = 0;
    host.chooseSeveral = {0, 1};
    EXPECT_EQ(Import(path), 1);
    FakeLayer* layer = host.Find("infinite");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->objects.size(), 4u);
    const std::vector<std::vector<FakeValue>> values = {{2.0}, {}, {2.5}, {-3.0}};
    const std::vector<std::vector<std::int16_t>> parameters = {{1}, {}, {0}, {1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layer->objects[i].setValues, values[i]) << i;
        EXPECT_EQ(layer->objects[i].setParameters, parameters[i]) << i;
    }
    // Neither field's parameter has a value of its own.
    EXPECT_NE(layer->createdFrom.find("Name: \"KF\"\n\t\tUnits: \"\"\n\t\tValue Type: Real\n\t\tValue: \"$N/A\""),
              std::string::npos) << layer->createdFrom;
    EXPECT_NE(layer->createdFrom.find("Name: \"Q\"\n\t\tUnits: \"\"\n\t\tValue Type: Real\n\t\tValue: \"$N/A\""),
              std::string::npos) << layer->createdFrom;
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"5 numbers of \"" + table.string() +
                                       "\" give no finite value, which a layer cannot hold, and were left out as a "
                                       "missing value: record 1, field KF (1e400); record 2, field KF (-1e400); "
                                       "record 2, field Q (inf); record 3, field Q (nan) and record 4, field KF "
                                       "(inf)."});
}

// Notes of several kinds come in one message, a line each.
TEST_F(PyshpImportTest, NotesOfSeveralKindsComeInOneMessage) {
    const auto path = Write("several", "w=shapefile.Writer(path, shapeType=shapefile.POLYGONZ)\nw.field('ID','N',5,0)\n"
                                       "w.polyz([[[0,0,1],[0,4,1],[4,4,1],[4,0,1],[0,0,1]],[[1,1,1],[2,1,1],[2,2,1],"
                                       "[1,2,1],[1,1,1]],[[5,0,1],[5,1,1],[6,1,1],[6,0,1],[5,0,1]]])\nw.record(1)\n"
                                       "w.close()\n");
    host.chooseOne = 1;  // a new maps layer
    host.chooseSeveral = {0};
    EXPECT_EQ(Import(path), 1);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"1 record of several parts was split: each of its parts is a polygon of its "
                                       "own with its record's values.\n1 hole of a polygon is a polygon of its own.\n"
                                       "The z values of 1 shape were not imported: the layer holds x and y only."});
}

TEST_F(PyshpImportTest, AMultipointIsPoints) {
    const auto path = Write("scatter",
                            "w=shapefile.Writer(path, shapeType=shapefile.MULTIPOINT)\nw.field('ID','N',5,0)\n"
                            "w.multipoint([[1,2],[3,4],[5,6]])\nw.record(7)\nw.close()\n");
    host.chooseOne = 0;
    host.chooseSeveral = {0};
    EXPECT_EQ(Import(path), 1);
    EXPECT_EQ(host.fieldTitle, "Import Shape File [Multi-Points]");
    FakeLayer* layer = host.Find("scatter");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->objects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(layer->objects[i].xy, (std::vector<double>{2.0 * i + 1, 2.0 * i + 2}));
        EXPECT_EQ(layer->objects[i].setValues, (std::vector<FakeValue>{7.0}));
    }
}

// Texts come in as UTF-8 from what the set declares: its ".cpg", else the
// table's language driver byte; undeclared text that is no UTF-8 is read as
// Windows-1252.
TEST_F(PyshpImportTest, TextsAreReadAsTheSetDeclaresThemAndHeldAsUtf8) {
    const struct Case {
        const char* name;
        const char* encoding;  // pyshp's
        const char* codePage;  // the ".cpg", or none
        std::uint8_t driver;
    } cases[] = {
        {"utf8", "utf-8", "UTF-8", 0},       {"latin1", "latin1", "ISO-8859-1", 0}, {"ansi", "cp1252", "1252", 0},
        {"driver", "cp1252", nullptr, 0x57}, {"undeclared", "latin1", nullptr, 0},  {"cp850", "cp850", "850", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write(c.name, std::string("w=shapefile.Writer(path, shapeType=shapefile.POINT, encoding='") +
                                            c.encoding + "')\nw.field('STRASSE','C',20)\n"
                                            "w.point(1,1)\nw.record(u'M\\u00fcllerstra\\u00dfe')\nw.close()\n");
        std::filesystem::remove(folder / (std::string(c.name) + ".cpg"));
        if (c.codePage != nullptr) {
            const std::string text = c.codePage;
            WriteBytes(folder / (std::string(c.name) + ".cpg"), std::vector<std::uint8_t>(text.begin(), text.end()));
        }
        std::vector<std::uint8_t> table = Bytes(folder / (std::string(c.name) + ".dbf"));
        table[29] = c.driver;
        WriteBytes(folder / (std::string(c.name) + ".dbf"), table);
        host.chooseOne = 0;
        host.chooseSeveral = {0};
        EXPECT_EQ(Import(path), 1);
        FakeLayer* layer = host.Find(c.name);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->objects.size(), 1u);
        EXPECT_EQ(layer->objects[0].setValues, (std::vector<FakeValue>{std::string("M\u00fcllerstra\u00dfe")}));
    }
}

TEST_F(ImportTest, NamesAreQuotedInTheLayerDescription) {
    const auto path = MakeWells("we\"ll\\s");
    host.chooseOne = 0;
    host.chooseSeveral = {};
    EXPECT_EQ(Import(path), 1);
    ASSERT_EQ(host.layers.size(), 2u);
    EXPECT_NE(host.layers[1]->createdFrom.find("Name: \"we\\\"ll\\\\s\"\n"), std::string::npos)
        << host.layers[1]->createdFrom;
}

}  // namespace

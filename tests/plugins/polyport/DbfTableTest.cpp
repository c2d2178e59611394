// The attribute table: field names, sizes and record texts as written, the
// reader's conversions and refusals, and what dbfread and shapelib's dbfdump
// make of the tables we write.
#include "plugins/polyport/DbfTable.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;

struct Column {
    std::string name;
    std::int32_t type;
    std::vector<double> numbers;
    std::vector<std::string> texts;
};

// Writes the columns as a table file and answers its bytes.
std::vector<std::uint8_t> WriteTable(const std::filesystem::path& file, const std::vector<Column>& columns,
                                     DbfTable* out = nullptr) {
    DbfTable table;
    for (const Column& c : columns) EXPECT_TRUE(table.AddField(c.name, c.type));
    const std::size_t rows = columns[0].numbers.empty() ? columns[0].texts.size() : columns[0].numbers.size();
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            if (c.type == dbfvalue::kText) {
                table.AppendValue(i, c.texts[r].c_str());
            } else if (c.type == dbfvalue::kReal) {
                table.AppendValue(i, &c.numbers[r]);
            } else {
                const auto v = static_cast<std::int32_t>(c.numbers[r]);
                table.AppendValue(i, &v);
            }
        }
    }
    table.SizeFields();
    ShapeStream stream;
    stream.OpenForWriting(file.string());
    table.WriteHeader(stream, 2026, 12, 13);
    table.WriteRecords(stream);
    stream.Close();
    EXPECT_TRUE(stream.IsGood());
    if (out != nullptr) *out = table;
    return Bytes(file);
}

// Record r's text of a written table (without the deletion flag).
std::string RecordText(const std::vector<std::uint8_t>& bytes, std::size_t r) {
    const std::size_t header = bytes[8] | (bytes[9] << 8);
    const std::size_t length = bytes[10] | (bytes[11] << 8);
    const std::size_t at = header + r * length;
    EXPECT_EQ(bytes[at], ' ');
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
}

TEST(DbfFieldNames, CollidingNamesAreCountedUpWithinTenLetters) {
    struct Case {
        std::vector<std::string> earlier;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {{"LEVEL"}, "Level", "Level1"},
        {{"LEVEL", "Level1"}, "level", "level2"},
        {{"WELL9"}, "WELL9", "WELL10"},
        {{"ABCDEFGHIJ"}, "ABCDEFGHIJKLM", "ABCDEFGHI1"},
        {{"ABCDEFGHIJ", "ABCDEFGHI1", "ABCDEFGHI2", "ABCDEFGHI3", "ABCDEFGHI4", "ABCDEFGHI5", "ABCDEFGHI6",
          "ABCDEFGHI7", "ABCDEFGHI8", "ABCDEFGHI9"},
         "ABCDEFGHIJ",
         "ABCDEFGH10"},
        {{"HEAD"}, "Conductivity", "Conductivi"},
    };
    for (const Case& c : cases) {
        std::vector<DbfField> fields;
        for (const std::string& n : c.earlier) {
            DbfField field;
            field.name = n;
            fields.push_back(field);
        }
        EXPECT_EQ(DbfTable::UniqueFieldName(c.name, fields), c.expected) << c.name;
    }
}

TEST(DbfWriter, WithoutChosenParametersEveryRecordHoldsTheIdZero) {
    const auto folder = FreshFolder("dbf-id");
    DbfTable table;
    table.AddIdField();
    for (int i = 0; i < 3; ++i) table.AppendIdRow();
    table.SizeFields();
    ShapeStream stream;
    stream.OpenForWriting((folder / "id.dbf").string());
    table.WriteHeader(stream, 2026, 12, 13);
    table.WriteRecords(stream);
    stream.Close();
    const auto bytes = Bytes(folder / "id.dbf");
    ASSERT_EQ(bytes.size(), 65u + 3 * 3 + 1);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 34), "ID");
    EXPECT_EQ(bytes[32 + 11], 'N');
    EXPECT_EQ(bytes[32 + 16], 2);
    EXPECT_EQ(bytes[32 + 17], 0);
    EXPECT_EQ(bytes[64], 0x0D);
    for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(RecordText(bytes, r), " 0");
    EXPECT_EQ(bytes.back(), 0x1A);
}

TEST(DbfWriter, NumberFieldsAreSizedByTheirLargestMagnitude) {
    const auto folder = FreshFolder("dbf-sizes");
    const auto bytes = WriteTable(folder / "n.dbf", {{"COUNT", dbfvalue::kInteger, {0, 999, -1000}, {}},
                                                     {"RATE", dbfvalue::kReal, {0.25, 12.5, 0}, {}},
                                                     {"ZERO", dbfvalue::kReal, {0, 0, 0}, {}},
                                                     {"NOTE", dbfvalue::kText, {}, {"", "ab", ""}},
                                                     {"EMPTY", dbfvalue::kText, {}, {"", "", ""}}});
    // Length and decimals of each descriptor.
    const std::pair<int, int> sizes[] = {{5, 0}, {18, 14}, {18, 15}, {2, 0}, {1, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(bytes[32 + 32 * i + 16], sizes[i].first) << i;
        EXPECT_EQ(bytes[32 + 32 * i + 17], sizes[i].second) << i;
    }
    EXPECT_EQ(RecordText(bytes, 0), "    0  0.25000000000000 0.000000000000000   ");
    EXPECT_EQ(RecordText(bytes, 1), "  999 12.50000000000000 0.000000000000000ab ");
    EXPECT_EQ(RecordText(bytes, 2), "-1000  0.00000000000000 0.000000000000000   ");
}

TEST(DbfWriter, RealsTooLargeForTheirDigitsStayWithinTheField) {
    for (const double v : {1.5e17, 123456789012345678.0, -9.87654321e25, 1e300, -1.5e18}) {
        const std::string text = DbfTable::FormatReal(v, 18, 0);
        EXPECT_EQ(text.size(), 18u) << text;
        EXPECT_NEAR(std::stod(text), v, std::fabs(v) * 1e-10) << text;
    }
    EXPECT_EQ(DbfTable::FormatInteger(-2147483647 - 1, 11), "-2147483648");
}

// Reads the first field of every record of a written table.
std::vector<DbfValue> ReadColumn(const std::filesystem::path& file) {
    ShapeStream in;
    EXPECT_TRUE(in.OpenForReading(file.string()));
    DbfTable table;
    EXPECT_TRUE(table.ReadHeader(in));
    std::vector<DbfValue> values;
    while (table.ReadNextRecord(in)) {
        DbfValue v;
        EXPECT_TRUE(table.ReadValue(0, v));
        values.push_back(v);
    }
    return values;
}

TEST(DbfWriter, RealColumnsOfAnyMagnitudeReadBackAsReals) {
    // A real field keeps at least one decimal, so that it is not taken for
    // an integer field: from 16 digits before the point it is 24 wide.
    struct Case {
        std::vector<double> values;
        int length;
        int decimals;
    };
    const Case cases[] = {
        {{123456789012345.5, -1}, 18, 1},
        {{0.9999999999999999, -0.5}, 18, 15},
        {{1e15, -2.5, 0.125}, 24, 6},
        {{-1234567890123456789.0, 7.5}, 24, 3},
        {{1.5e21, 1}, 24, 1},  // no room for the decimal: "1500...0."
        {{-9.87654321e25, 3.25}, 24, 2},  // decimals that show 3.25
        {{1e300, -1.7976931348623157e308, 0}, 24, 1},
    };
    const auto folder = FreshFolder("dbf-large-reals");
    for (const Case& c : cases) {
        const auto bytes = WriteTable(folder / "r.dbf", {{"BIG", dbfvalue::kReal, c.values, {}}});
        EXPECT_EQ(bytes[32 + 16], c.length) << c.values[0];
        EXPECT_EQ(bytes[32 + 17], c.decimals) << c.values[0];
        const auto back = ReadColumn(folder / "r.dbf");
        ASSERT_EQ(back.size(), c.values.size());
        for (std::size_t r = 0; r < back.size(); ++r) {
            EXPECT_EQ(RecordText(bytes, r).size(), static_cast<std::size_t>(c.length));
            EXPECT_EQ(back[r].type, dbfvalue::kReal) << RecordText(bytes, r);
            const double largest = std::fabs(c.values[0]);
            EXPECT_LE(std::fabs(back[r].real - c.values[r]), 1e-15 * largest) << RecordText(bytes, r);
        }
    }
}

// A real column of whole numbers that reach beyond 32 bits (a field of such
// numbers read back) is a field of whole numbers again, as wide as they
// need; any other real column stays real.
TEST(DbfWriter, WholeRealsBeyond32BitsAreWrittenAsWholeNumbers) {
    struct Case {
        std::vector<double> values;
        int length;
        int decimals;
        const char* first;  // the first record's text
    };
    const Case cases[] = {
        {{3000000000.0, 12}, 11, 0, " 3000000000"},
        {{-3000000000.0, 1}, 11, 0, "-3000000000"},
        {{123456789012345678.0, 5}, 19, 0, " 123456789012345680"},
        {{2147483647.0, 1}, 18, 6, " 2147483647.000000"},       // within 32 bits
        {{3000000000.0, 0.5}, 18, 6, " 3000000000.000000"},      // not whole
        {{1e19, 1}, 24, 2, " 10000000000000000000.00"},        // beyond 64 bits
    };
    const auto folder = FreshFolder("dbf-whole-reals");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const auto bytes = WriteTable(folder / "w.dbf", {{"COUNT", dbfvalue::kReal, c.values, {}}});
        EXPECT_EQ(bytes[32 + 11], 'N');
        EXPECT_EQ(bytes[32 + 16], c.length);
        EXPECT_EQ(bytes[32 + 17], c.decimals);
        EXPECT_EQ(RecordText(bytes, 0), c.first);
        const auto back = ReadColumn(folder / "w.dbf");
        ASSERT_EQ(back.size(), c.values.size());
        for (std::size_t r = 0; r < back.size(); ++r) {
            const double value = back[r].type == dbfvalue::kReal ? back[r].real : back[r].integer;
            EXPECT_EQ(value, c.values[r]);
        }
    }
}

// A text column of dates ("YYYYMMDD") and of empty texts (no date) is a date
// field whose empty rows are NULL; one other text keeps it a text field.
TEST(DbfWriter, DatesAreWrittenAsADateField) {
    struct Case {
        std::vector<std::string> texts;
        char type;
        int length;
    };
    const Case cases[] = {
        {{"20240131", "", "20000229"}, 'D', 8},
        {{"20240131", "x"}, 'C', 8},
        {{"20230229"}, 'C', 8},   // no such day
        {{"2024013"}, 'C', 7},
        {{"", ""}, 'C', 1},
    };
    const auto folder = FreshFolder("dbf-dates");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[0]);
        const auto bytes = WriteTable(folder / "d.dbf", {{"WHEN", dbfvalue::kText, {}, c.texts}});
        EXPECT_EQ(bytes[32 + 11], c.type);
        EXPECT_EQ(bytes[32 + 16], c.length);
        ShapeStream in;
        ASSERT_TRUE(in.OpenForReading((folder / "d.dbf").string()));
        DbfTable table;
        ASSERT_TRUE(table.ReadHeader(in));
        for (const std::string& text : c.texts) {
            ASSERT_TRUE(table.ReadNextRecord(in));
            DbfValue value;
            ASSERT_TRUE(table.ReadValue(0, value));
            EXPECT_EQ(value.text, text);
            EXPECT_EQ(value.null, c.type == 'D' && text.empty());
        }
    }
}

// The fields (name, type, length, decimals) and the rows of a table as
// dbfread reads them, one line each; `status` is Python's exit status.
std::string ReadWithDbfread(const std::string& python, const std::filesystem::path& table, int* status) {
    const std::string script =
        "import dbfread,sys\n"
        "t=dbfread.DBF(sys.argv[1])\n"
        "print(';'.join('%s,%s,%d,%d'%(f.name,f.type,f.length,f.decimal_count) for f in t.fields))\n"
        "for r in t: print(';'.join(repr(v) for v in r.values()))\n";
    return RunCommand(python + " -c \"" + script + "\" " + Quoted(table), status);
}

TEST(DbfWriter, DbfreadReadsLargeRealsAsReals) {
    const std::string python = testsupport::PythonWithModule("dbfread");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with dbfread (scripts/install-deps installs python3-dbfread)";
    const auto folder = FreshFolder("dbf-dbfread-large");
    WriteTable(folder / "big.dbf", {{"BIG", dbfvalue::kReal, {1e15, -2.5, 1e300}, {}}});
    int status = 0;
    const std::string out = ReadWithDbfread(python, folder / "big.dbf", &status);
    ASSERT_EQ(status, 0) << out;
    // 1e300 needs its exponent: a field of type F.
    EXPECT_EQ(out, "BIG,F,24,1\n1000000000000000.0\n-2.5\n1e+300\n");
}

// A real keeps its digits whatever the other values of its field: fixed
// decimals where they keep it, the field as wide as readers make reals
// where that is enough, else its exponent form in a field of type F.
// Nothing becomes zero, nothing loses its digits.
TEST(DbfWriter, SmallRealsBesideLargeOnesKeepTheirDigits) {
    struct Case {
        std::vector<double> values;
        char type;
        int length;
        int decimals;
    };
    const Case cases[] = {
        {{123456.789, 1.5e-12}, 'N', 24, 16},
        {{1e300, 5e-05, 1e-4, 2e-310}, 'F', 24, 22},
        {{-1.5e-12, 2.0}, 'N', 18, 15},
        {{1e-20, 1}, 'N', 24, 21},
        {{1e-30, -1}, 'F', 24, 22},
        {{1.0 / 3.0, 1e6}, 'N', 24, 15},
        {{1e-12, 3.7e-11, 2.5e-13}, 'N', 18, 15},
        {{0.25, 12.5, 0}, 'N', 18, 14},
    };
    const auto folder = FreshFolder("dbf-small-reals");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[0]);
        const auto bytes = WriteTable(folder / "k.dbf", {{"K", dbfvalue::kReal, c.values, {}}});
        EXPECT_EQ(bytes[32 + 11], c.type);
        EXPECT_EQ(bytes[32 + 16], c.length);
        EXPECT_EQ(bytes[32 + 17], c.decimals);
        const auto back = ReadColumn(folder / "k.dbf");
        ASSERT_EQ(back.size(), c.values.size());
        for (std::size_t r = 0; r < back.size(); ++r) {
            const std::string text = RecordText(bytes, r);
            EXPECT_EQ(text.size(), static_cast<std::size_t>(c.length)) << text;
            EXPECT_FALSE(back[r].null) << text;
            EXPECT_LE(std::fabs(back[r].real - c.values[r]), 6e-15 * std::fabs(c.values[r])) << text;
        }
    }
}

// Values of every magnitude from the smallest to the largest, several to
// a field, read back within the rounding of their 15th digit, in fields no
// wider than GDAL's reals.
TEST(DbfWriter, RealsOfEveryMagnitudeReadBackWithinTheirRounding) {
    std::mt19937 random(158);
    std::uniform_int_distribution<int> exponent(-322, 307);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> count(2, 6);
    std::uniform_int_distribution<int> kind(0, 9);
    const auto folder = FreshFolder("dbf-every-magnitude");
    for (int table = 0; table < 300; ++table) {
        std::vector<double> values(static_cast<std::size_t>(count(random)));
        for (double& v : values) {
            const int k = kind(random);
            // Now and then a zero, a plain decimal or a whole number.
            v = k == 0 ? 0.0 : k == 1 ? std::round(mantissa(random) * 1000.0) / 8.0
                                      : mantissa(random) * std::pow(10.0, exponent(random));
            if (kind(random) < 3) v = -v;
        }
        SCOPED_TRACE(testing::PrintToString(values));
        const auto bytes = WriteTable(folder / "m.dbf", {{"M", dbfvalue::kReal, values, {}}});
        EXPECT_LE(bytes[32 + 16], 24);
        const auto back = ReadColumn(folder / "m.dbf");
        ASSERT_EQ(back.size(), values.size());
        for (std::size_t r = 0; r < back.size(); ++r) {
            const std::string text = RecordText(bytes, r);
            ASSERT_EQ(text.size(), bytes[32 + 16]) << text;
            EXPECT_FALSE(back[r].null || back[r].unreadable) << text;
            EXPECT_EQ(back[r].real == 0.0, values[r] == 0.0) << text;
            EXPECT_LE(std::fabs(back[r].real - values[r]), 6e-15 * std::fabs(values[r])) << text;
        }
    }
}

// The same values as dbfread and GDAL read them: each within the rounding
// of its 15th digit.
TEST(DbfWriter, DbfreadAndGdalReadSmallRealsBesideLargeOnes) {
    const std::string python = testsupport::PythonWithModule("dbfread");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with dbfread (scripts/install-deps installs python3-dbfread)";
    const std::vector<Column> columns = {{"KF", dbfvalue::kReal, {123456.789, 1.5e-12, -0.5, 7}, {}},
                                         {"WIDE", dbfvalue::kReal, {1e300, 5e-05, 1e-4, 2e-310}, {}}};
    const auto folder = FreshFolder("dbf-peers-small");
    WriteTable(folder / "k.dbf", columns);
    // Each reader prints a line of values per record.
    const std::string dbfread = "import dbfread,sys\n"
                                "for r in dbfread.DBF(sys.argv[1]): print(' '.join(repr(v) for v in r.values()))\n";
    const std::string osgeo = "from osgeo import ogr\nimport sys\n"
                              "ds=ogr.Open(sys.argv[1])\nl=ds.GetLayer(0)\n"
                              "d=l.GetLayerDefn()\n"
                              "assert all(d.GetFieldDefn(i).GetType()==ogr.OFTReal for i in range(d.GetFieldCount()))\n"
                              "for f in l: print(' '.join(repr(f.GetFieldAsDouble(i)) for i in range(f.GetFieldCount())))\n";
    std::vector<std::pair<std::string, std::string>> readings;
    bool textOnly = false;
    int status = 0;
    readings.emplace_back("dbfread", RunCommand(python + " -c \"" + dbfread + "\" " + Quoted(folder / "k.dbf"), &status));
    ASSERT_EQ(status, 0) << readings.back().second;
    if (const std::string gdal = testsupport::PythonWithModule("osgeo.ogr"); !gdal.empty()) {
        readings.emplace_back("GDAL", RunCommand(gdal + " -c \"" + osgeo + "\" " + Quoted(folder / "k.dbf"), &status));
        ASSERT_EQ(status, 0) << readings.back().second;
    } else if (HaveCommand("ogr2ogr")) {
        // GDAL's text of a real shows it with its field's decimals, in at
        // most 79 characters: 1e300 and 2e-310 are beyond what it can show
        // of any table.
        textOnly = true;
        const std::string out = RunCommand("ogr2ogr -f CSV " + Quoted(folder / "k.csv") + " " + Quoted(folder / "k.dbf"),
                                           &status);
        ASSERT_EQ(status, 0) << out;
        std::string csv = RunCommand("tail -n +2 " + Quoted(folder / "k.csv"));
        std::replace(csv.begin(), csv.end(), ',', ' ');
        readings.emplace_back("GDAL", csv);
    } else {
        ADD_FAILURE() << "neither GDAL's Python module nor ogr2ogr";
    }
    for (const auto& [reader, out] : readings) {
        SCOPED_TRACE(reader + ":\n" + out);
        std::istringstream lines(out);
        for (std::size_t r = 0; r < 4; ++r) {
            for (const Column& column : columns) {
                double value = 0.0;
                ASSERT_TRUE(lines >> value) << column.name << " " << r;
                const double magnitude = std::fabs(column.numbers[r]);
                if (reader == "GDAL" && textOnly && (magnitude > 1e60 || magnitude < 1e-20)) continue;
                EXPECT_LE(std::fabs(value - column.numbers[r]), 6e-15 * std::fabs(column.numbers[r]))
                    << column.name << " " << r;
                EXPECT_NE(value, 0.0);
            }
        }
    }
}

TEST(DbfWriter, TextsAreCutToTheLongestFieldAndTooLongRecordsFail) {
    const auto folder = FreshFolder("dbf-long");
    DbfTable table;
    const std::string long_text(400, 'x');
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(table.AddField("T" + std::to_string(i), dbfvalue::kText));
        table.AppendValue(static_cast<std::size_t>(i), long_text.c_str());
    }
    EXPECT_FALSE(table.AddField("BAD", 77));
    table.SizeFields();
    EXPECT_EQ(table.Fields()[0].length, DbfTable::kLongestText);
    // 300 fields of 254 characters do not fit the 16-bit record length.
    ShapeStream stream;
    stream.OpenForWriting((folder / "long.dbf").string());
    table.WriteHeader(stream, 2026, 12, 13);
    EXPECT_FALSE(stream.IsGood());
}

// A table of one field N(8,2) or of the given descriptor bytes, with records.
std::vector<std::uint8_t> HandMadeTable(const std::vector<std::string>& records, std::uint8_t length = 8,
                                        std::uint8_t decimals = 2, std::uint16_t headerLength = 65,
                                        std::uint16_t offset = 0, std::uint16_t recordLength = 9, char type = 'N') {
    std::vector<std::uint8_t> b(32, 0);
    b[0] = 3;
    b[4] = static_cast<std::uint8_t>(records.size());
    b[8] = static_cast<std::uint8_t>(headerLength);
    b[9] = static_cast<std::uint8_t>(headerLength >> 8);
    b[10] = static_cast<std::uint8_t>(recordLength);
    std::vector<std::uint8_t> d(32, 0);
    d[0] = 'V';
    d[11] = static_cast<std::uint8_t>(type);
    d[12] = static_cast<std::uint8_t>(offset);
    d[16] = length;
    d[17] = decimals;
    b.insert(b.end(), d.begin(), d.end());
    b.push_back(0x0D);
    for (const std::string& r : records) b.insert(b.end(), r.begin(), r.end());
    b.push_back(0x1A);
    return b;
}

TEST(DbfReader, NumbersWithImpliedOrWrittenDecimalsAndDeletedRecords) {
    const auto folder = FreshFolder("dbf-read");
    WriteBytes(folder / "t.dbf", HandMadeTable({"   123456", "*99999999", "   12.345", "       -5"}));
    ShapeStream in;
    ASSERT_TRUE(in.OpenForReading((folder / "t.dbf").string()));
    DbfTable table;
    ASSERT_TRUE(table.ReadHeader(in));
    ASSERT_EQ(table.Fields().size(), 1u);
    EXPECT_STREQ(DbfTable::TypeLabel(table.Fields()[0]), "[Number - Real]");
    table.MarkChosen(0);
    table.MarkChosen(0);
    EXPECT_EQ(table.ChosenCount(), 1);
    const double expected[] = {1234.56, 12.345, -0.05};
    for (const double e : expected) {
        ASSERT_TRUE(table.ReadNextRecord(in));
        std::vector<std::int32_t> types;
        std::vector<const void*> words;
        ASSERT_TRUE(table.ReadChosenValues(in, types, words));
        ASSERT_EQ(types, std::vector<std::int32_t>{dbfvalue::kReal});
        EXPECT_DOUBLE_EQ(*static_cast<const double*>(words[0]), e);
    }
    EXPECT_FALSE(table.ReadNextRecord(in));
}

// The value of a table of one number field and one record holding the
// text right-aligned.
DbfValue ReadOneNumber(const std::filesystem::path& file, char type, std::uint8_t length, std::uint8_t decimals,
                       const std::string& text) {
    const std::string record = " " + std::string(length - text.size(), ' ') + text;
    WriteBytes(file, HandMadeTable({record}, length, decimals, 65, 0, static_cast<std::uint16_t>(length + 1), type));
    ShapeStream in;
    EXPECT_TRUE(in.OpenForReading(file.string()));
    DbfTable table;
    EXPECT_TRUE(table.ReadHeader(in)) << table.Fault();
    EXPECT_TRUE(table.ReadNextRecord(in));
    DbfValue value;
    EXPECT_TRUE(table.ReadValue(0, value));
    return value;
}

// A number written with a point or an exponent is read as written,
// whatever the field's decimals; plain digits of a field with decimals
// take the point before its last decimals, those of a field without stay
// whole.
TEST(DbfReader, NumbersAreReadAsWrittenUnlessPlainDigitsImplyTheirDecimals) {
    const struct Case {
        char type;
        std::uint8_t length;
        std::uint8_t decimals;
        std::string text;
        std::int32_t valueType;
        double value;
    } cases[] = {
        {'N', 24, 15, "5e-05", dbfvalue::kReal, 5e-05},
        {'N', 24, 15, "1E-4", dbfvalue::kReal, 1e-4},
        {'F', 19, 11, "1e-300", dbfvalue::kReal, 1e-300},
        {'F', 19, 11, "-2.5E+02", dbfvalue::kReal, -250.0},
        {'N', 8, 2, "123456", dbfvalue::kReal, 1234.56},
        {'N', 8, 2, "-5", dbfvalue::kReal, -0.05},
        {'N', 8, 2, "12.345", dbfvalue::kReal, 12.345},
        {'N', 10, 0, "1e3", dbfvalue::kReal, 1000.0},
        {'N', 10, 0, "2.5", dbfvalue::kReal, 2.5},
        {'N', 10, 0, "-42", dbfvalue::kInteger, -42.0},
    };
    const auto folder = FreshFolder("dbf-read-written");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.length) + "." + std::to_string(c.decimals) + " " +
                     c.text);
        const DbfValue v = ReadOneNumber(folder / "t.dbf", c.type, c.length, c.decimals, c.text);
        EXPECT_EQ(v.type, c.valueType);
        EXPECT_EQ(v.type == dbfvalue::kInteger ? v.integer : v.real, c.value);
    }
}

// A number text that gives no finite number (beyond the doubles, an
// infinity, a NaN, no number at all) is NULL, marked unreadable, its text
// kept for the message: a layer holds no such value.  One below the
// smallest double is zero, as the other readers read it; a comma stands for
// the point, as dbfread reads it.
TEST(DbfReader, NumbersThatGiveNoFiniteValueAreNullAndMarked) {
    const struct Case {
        char type;
        std::uint8_t decimals;
        std::string text;
        bool unreadable;
        double value;
    } cases[] = {
        {'N', 15, "1e400", true, 0},      {'N', 15, "-1e400", true, 0},   {'F', 15, "inf", true, 0},
        {'F', 15, "-inf", true, 0},       {'N', 15, "nan", true, 0},      {'N', 15, "1.#INF", true, 0},
        {'N', 15, "-1.#IND", true, 0},    {'N', 15, "abc", true, 0},      {'N', 0, "1e400", true, 0},
        {'N', 0, "inf", true, 0},         {'N', 15, "1e-400", false, 0},  {'N', 15, "2e-310", false, 2e-310},
        {'F', 15, "1,5", false, 1.5},     {'N', 15, "1E+300", false, 1e300},
    };
    const auto folder = FreshFolder("dbf-read-not-finite");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " " + c.text);
        const DbfValue v = ReadOneNumber(folder / "t.dbf", c.type, 24, c.decimals, c.text);
        EXPECT_EQ(v.unreadable, c.unreadable);
        EXPECT_EQ(v.null, c.unreadable);
        if (c.unreadable) {
            EXPECT_EQ(v.text, c.text);
        } else {
            EXPECT_EQ(v.type, dbfvalue::kReal);
            EXPECT_EQ(v.real, c.value);
        }
    }
}

// Every record comes in its place, a deleted one marked as such, so that
// record i goes with shape i; the rows held are those the file holds,
// whatever its header claims.
TEST(DbfReader, RowsComeInTheirPlacesWithTheirDeletionMarks) {
    const auto folder = FreshFolder("dbf-rows");
    std::vector<std::uint8_t> claimsMore = HandMadeTable({"   123456", "*  654321", "     -500"});
    claimsMore[4] = 5;
    for (const auto& bytes : {HandMadeTable({"   123456", "*  654321", "     -500"}), claimsMore}) {
        WriteBytes(folder / "t.dbf", bytes);
        ShapeStream in;
        ASSERT_TRUE(in.OpenForReading((folder / "t.dbf").string()));
        DbfTable table;
        ASSERT_TRUE(table.ReadHeader(in));
        EXPECT_EQ(table.RowsHeld(), 3);
        const std::pair<bool, double> rows[] = {{false, 1234.56}, {true, 6543.21}, {false, -5.0}};
        for (const auto& [deleted, value] : rows) {
            ASSERT_TRUE(table.ReadNextRow(in));
            EXPECT_EQ(table.RowDeleted(), deleted);
            DbfValue v;
            ASSERT_TRUE(table.ReadValue(0, v));
            EXPECT_EQ(v.real, value);
        }
        EXPECT_FALSE(table.ReadNextRow(in));
        EXPECT_FALSE(table.RowDeleted());
    }
}

// A whole number that 32 bits cannot hold comes as a real, as exact as a
// double holds it; the others stay integers.
TEST(DbfReader, WholeNumbersBeyond32BitsAreReadAsReals) {
    const auto folder = FreshFolder("dbf-read-wide");
    WriteBytes(folder / "w.dbf", HandMadeTable({"           3000000000", "   123456789012345678",
                                                "          -2147483648", "                   12"},
                                               20, 0, 65, 0, 21));
    ShapeStream in;
    ASSERT_TRUE(in.OpenForReading((folder / "w.dbf").string()));
    DbfTable table;
    ASSERT_TRUE(table.ReadHeader(in));
    const struct {
        std::int32_t type;
        double value;
    } expected[] = {{dbfvalue::kReal, 3000000000.0},
                    {dbfvalue::kReal, 123456789012345678.0},
                    {dbfvalue::kInteger, -2147483648.0},
                    {dbfvalue::kInteger, 12.0}};
    for (const auto& e : expected) {
        ASSERT_TRUE(table.ReadNextRecord(in));
        DbfValue v;
        ASSERT_TRUE(table.ReadValue(0, v));
        EXPECT_EQ(v.type, e.type);
        EXPECT_EQ(v.type == dbfvalue::kReal ? v.real : v.integer, e.value);
    }
}

// A table whose fields leave its records, or which would be read shifted
// by a header or record length that does not fit its fields, is refused
// with the cause.
TEST(DbfReader, RefusesTablesWhoseFieldsLeaveTheRecordOrWhoseLengthsDoNotFit) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"field longer than the record", HandMadeTable({"   123456"}, 8, 2, 65, 0, 5),
         "Field V of the table runs to byte 9 of records of 5 bytes."},
        {"offset past the record", HandMadeTable({"   123456"}, 8, 2, 65, 4, 9),
         "Field V of the table runs to byte 13 of records of 9 bytes."},
        {"header shorter than its fields", HandMadeTable({"   123456"}, 8, 2, 40, 0, 9),
         "The table's header says it is 40 bytes long, but its 1 field makes it 65."},
        {"header a byte longer than its fields", HandMadeTable({"   123456", "     -500"}, 8, 2, 66, 0, 9),
         "The table's header says it is 66 bytes long, but its 1 field makes it 65."},
        {"records a byte longer than their fields", HandMadeTable({"   123456 ", "     -500 "}, 8, 2, 65, 0, 10),
         "The table's header says each record is 10 bytes long, but its field makes it 9."},
        {"zero-length field", HandMadeTable({"   123456"}, 0, 0, 65, 0, 9), "Field V of the table has no length."},
        {"no record length", HandMadeTable({}, 8, 2, 65, 0, 0),
         "Field V of the table runs to byte 9 of records of 0 bytes."},
        {"cut short", std::vector<std::uint8_t>(20, 3), "The table ends inside its header, at byte 20."},
    };
    const auto folder = FreshFolder("dbf-refused");
    for (const Case& c : cases) {
        WriteBytes(folder / "t.dbf", c.bytes);
        ShapeStream in;
        ASSERT_TRUE(in.OpenForReading((folder / "t.dbf").string()));
        DbfTable table;
        EXPECT_FALSE(table.ReadHeader(in)) << c.what;
        EXPECT_FALSE(in.IsGood()) << c.what;
        EXPECT_EQ(table.Fault(), c.fault) << c.what;
    }
}

// Between the descriptors and the records some writers leave zeros, and
// Visual FoxPro the link to its database: the header length says so, and
// the records are read where it says.  Visual FoxPro also gives each
// field's displacement counted from the deletion flag.
TEST(DbfReader, HeadersThatKnownWritersPadAreRead) {
    const std::vector<std::uint8_t> plain = HandMadeTable({"   123456", "     -500"});
    std::vector<std::uint8_t> padded = HandMadeTable({"   123456", "     -500"}, 8, 2, 66);
    padded.insert(padded.begin() + 65, 0);
    std::vector<std::uint8_t> foxPro = HandMadeTable({"   123456", "     -500"}, 8, 2, 65 + 263, 1);
    foxPro[0] = 0x30;
    std::vector<std::uint8_t> link(263, 0);
    const std::string database = "..\\data\\wells.dbc";
    std::copy(database.begin(), database.end(), link.begin());
    foxPro.insert(foxPro.begin() + 65, link.begin(), link.end());
    const auto folder = FreshFolder("dbf-padded");
    for (const auto& bytes : {plain, padded, foxPro}) {
        WriteBytes(folder / "t.dbf", bytes);
        ShapeStream in;
        ASSERT_TRUE(in.OpenForReading((folder / "t.dbf").string()));
        DbfTable table;
        ASSERT_TRUE(table.ReadHeader(in)) << table.Fault();
        std::vector<double> values;
        DbfValue value;
        while (table.ReadNextRecord(in) && table.ReadValue(0, value)) values.push_back(value.real);
        EXPECT_EQ(values, (std::vector<double>{1234.56, -5.0}));
    }
}

// Each record begins with its deletion flag; one that does not is out of
// step, and the header's count ends the records.
TEST(DbfReader, ARecordOutOfStepOrPastTheCountEndsTheRecordsWithItsCause) {
    std::vector<std::uint8_t> moreThanCounted = HandMadeTable({"   123456", "   654321"});
    moreThanCounted[4] = 1;
    std::vector<std::uint8_t> fewerThanCounted = HandMadeTable({"   123456", "   654321"});
    fewerThanCounted[4] = 3;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int records;
        const char* fault;
    };
    const Case cases[] = {
        {"a record out of step", HandMadeTable({"   123456", "X  654321", "   111111"}), 1,
         "Record 2 of the table begins with \"X\" where a blank or \"*\" belongs."},
        {"a record past the count", moreThanCounted, 1, "The table holds 1 record."},
        {"fewer records than counted", fewerThanCounted, 2,
         "The table ends after 2 of the 3 records its header gives."},
        {"a deleted record", HandMadeTable({"   123456", "*  654321"}), 1, "The table holds 2 records."},
    };
    const auto folder = FreshFolder("dbf-records");
    for (const Case& c : cases) {
        WriteBytes(folder / "t.dbf", c.bytes);
        ShapeStream in;
        ASSERT_TRUE(in.OpenForReading((folder / "t.dbf").string()));
        DbfTable table;
        ASSERT_TRUE(table.ReadHeader(in)) << c.what;
        int records = 0;
        while (table.ReadNextRecord(in)) ++records;
        EXPECT_EQ(records, c.records) << c.what;
        EXPECT_EQ(table.Fault(), c.fault) << c.what;
    }
}

TEST(DbfReader, ConvertsEveryTypeLetterOrRefusesIt) {
    const auto folder = FreshFolder("dbf-types");
    // Fields C(3) D(8) L(1) N(4,0) F(6,1) X(1).
    std::vector<std::uint8_t> b(32, 0);
    b[0] = 3;
    b[4] = 1;
    const std::pair<char, std::pair<int, int>> fields[] = {
        {'C', {3, 0}}, {'D', {8, 0}}, {'L', {1, 0}}, {'N', {4, 0}}, {'F', {6, 1}}, {'X', {1, 0}}};
    const std::uint16_t header = 32 + 32 * 6 + 1;
    b[8] = static_cast<std::uint8_t>(header);
    b[10] = 1 + 3 + 8 + 1 + 4 + 6 + 1;
    for (const auto& [type, size] : fields) {
        std::vector<std::uint8_t> d(32, 0);
        d[0] = 'F';
        d[1] = static_cast<std::uint8_t>(type);
        d[11] = static_cast<std::uint8_t>(type);
        d[16] = static_cast<std::uint8_t>(size.first);
        d[17] = static_cast<std::uint8_t>(size.second);
        b.insert(b.end(), d.begin(), d.end());
    }
    b.push_back(0x0D);
    const std::string record = " ab 20261213y -42  3.25?";
    b.insert(b.end(), record.begin(), record.end());
    WriteBytes(folder / "t.dbf", b);

    ShapeStream in;
    ASSERT_TRUE(in.OpenForReading((folder / "t.dbf").string()));
    DbfTable table;
    ASSERT_TRUE(table.ReadHeader(in));
    ASSERT_TRUE(table.ReadNextRecord(in));
    const char* labels[] = {"[Char]", "[Date]", "[Logical]", "[Number - Integer]", "[Number - Real]", "[Unknown]"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_STREQ(DbfTable::TypeLabel(table.Fields()[i]), labels[i]);
    DbfValue v;
    ASSERT_TRUE(table.ReadValue(0, v));
    EXPECT_EQ(v.type, dbfvalue::kText);
    EXPECT_EQ(v.text, "ab");
    ASSERT_TRUE(table.ReadValue(1, v));
    EXPECT_EQ(v.text, "20261213");
    ASSERT_TRUE(table.ReadValue(2, v));
    EXPECT_EQ(v.type, dbfvalue::kBoolean);
    EXPECT_EQ(v.integer, 1);
    ASSERT_TRUE(table.ReadValue(3, v));
    EXPECT_EQ(v.type, dbfvalue::kInteger);
    EXPECT_EQ(v.integer, -42);
    ASSERT_TRUE(table.ReadValue(4, v));
    EXPECT_EQ(v.type, dbfvalue::kReal);
    EXPECT_DOUBLE_EQ(v.real, 3.25);
    EXPECT_FALSE(table.ReadValue(5, v));
    // A chosen field that cannot be converted stops the table.
    table.MarkChosen(0);
    table.MarkChosen(5);
    std::vector<std::int32_t> types;
    std::vector<const void*> words;
    EXPECT_FALSE(table.ReadChosenValues(in, types, words));
    EXPECT_FALSE(in.IsGood());
}

// The columns of the cross-check: every type, negative and large values.
std::vector<Column> MixedColumns() {
    return {{"LEVEL", dbfvalue::kReal, {0.25, -12.5, 1234567.875, 0}, {}},
            {"Level", dbfvalue::kInteger, {0, 999, -1000, 7}, {}},
            {"WET", dbfvalue::kBoolean, {1, 0, 1, 0}, {}},
            {"NAME", dbfvalue::kText, {}, {"well", "", "a b c", "x"}}};
}

TEST(DbfWriter, DbfreadReadsOurTablesAsWritten) {
    const std::string python = testsupport::PythonWithModule("dbfread");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with dbfread (scripts/install-deps installs python3-dbfread)";
    const auto folder = FreshFolder("dbf-dbfread");
    WriteTable(folder / "mixed.dbf", MixedColumns());
    int status = 0;
    const std::string out = ReadWithDbfread(python, folder / "mixed.dbf", &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out,
              "LEVEL,N,18,9;Level1,N,5,0;WET,L,1,0;NAME,C,5,0\n"
              "0.25;0;True;'well'\n"
              "-12.5;999;False;''\n"
              "1234567.875;-1000;True;'a b c'\n"
              "0.0;7;False;'x'\n");
}

TEST(DbfWriter, ShapelibDbfdumpReadsOurTablesAsWritten) {
    if (!HaveCommand("dbfdump")) VELMO_SKIP_WITHOUT_TOOL() << "shapelib's dbfdump is not installed";
    const auto folder = FreshFolder("dbf-dbfdump");
    WriteTable(folder / "mixed.dbf", MixedColumns());
    int status = 0;
    const std::string out = RunCommand("dbfdump -h -r -m " + Quoted(folder / "mixed.dbf"), &status);
    ASSERT_EQ(status, 0) << out;
    for (const char* line : {"Field 0: Type=N/Double, Title=`LEVEL', Width=18, Decimals=9",
                             "Field 1: Type=N/Integer, Title=`Level1', Width=5, Decimals=0",
                             "Title=`WET', Width=1, Decimals=0",
                             "Field 3: Type=C/String, Title=`NAME', Width=5, Decimals=0",
                             "LEVEL: -12.500000000 ", "LEVEL: 0.250000000 ", "LEVEL: 1234567.875000000",
                             "Level1: -1000", "Level1: 0 ", "WET: T\n", "WET: F\n", "NAME: a b c\n",
                             "NAME: well \n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
}

}  // namespace

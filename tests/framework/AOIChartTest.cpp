/*
 * Checks how chart information is stored and how it moves to and from a kit chart. The record
 * tests write a record through a stream into a memory file, cut off the stream's header and
 * compare the bytes or read them back, also with old or damaged input. The chart tests attach a
 * wrapper to a kit chart, then apply a record and look at the kit's side, or set the kit's side
 * and read a record from it. Labels, bounds and part locations are counted differently on the two
 * sides, which several expectations depend on.
 */
#include "framework/AOIChart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/APictOIChartInformationRecord.h"
#include "framework/base/AStream.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/chart.h"
#include "tests/framework/base/StreamTestSupport.h"

namespace {

using Record = APictOIChartInformationRecord;

// A file that cannot be opened gives an empty string, so missing test data shows as a mismatch
// with the written bytes.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The record's bytes after the stream's header, in the binary sub-mode.
std::string WrittenBody(Record& record, int binary = 1) {
    MemoryFile file;
    const std::int32_t header = streamtest::WriteThrough(file, binary, [&](AStream& out) { WriteObject(out, record); });
    return file.bytes.substr(static_cast<std::size_t>(header));
}

// Writes an empty stream to get a valid header, keeps just that header and appends the body.
// binary must be the value the body was written with, because header and body have to be in the
// same sub-mode.
void ReadBack(const std::string& body, Record& record, int binary = 1) {
    MemoryFile file;
    const std::int32_t header = streamtest::WriteThrough(file, binary, [](AStream&) {});
    file.bytes = file.bytes.substr(0, static_cast<std::size_t>(header)) + body;
    streamtest::ReadThrough(file, binary, [&](AStream& in) { ReadObject(in, record); });
}

TEST(ChartRecordTest, ADefaultRecordWritesTheStoredBytes) {
    Record record;
    EXPECT_EQ(WrittenBody(record), ReadBytes(windows_test::DataPath("ChartRecordDefault.bin")));
}

TEST(ChartRecordTest, ValuesRoundTripInBothSubModes) {
    for (int binary : {0, 1}) {
        Record written;
        written.format = {0, -1, 99, -100, 2, 7};
        written.options = 0x1C012;
        written.columnCount = 3;
        written.rowCount = 2;
        // The two ends of the 16-bit range and a -1. Among the bounds below, 1e300 is too large
        // for a float, so a value narrowed on the way would not come back.
        written.partLocations[2] = {-1, 32767, -32768};
        written.bounds[1] = {1.5, -2.25, 1e300, 0.0, -0.0};
        written.title = "Heads";
        written.yAxisLabel = "";
        for (const char* label : {"Jan", "", "Mar"}) written.columnLabels.InsertAt(label);
        // One label against a rowCount of 2: the label arrays carry their own counts and need not
        // agree with the record's.
        written.rowLabels.InsertAt("well 1");
        for (double value : {1.0, -3.5}) written.valueList.InsertAt(value);
        Record read;
        // Reading must replace what the record held. Appending would leave four column labels
        // instead of three.
        read.columnLabels.InsertAt("stale");
        ReadBack(WrittenBody(written, binary), read, binary);
        EXPECT_EQ(read.format, written.format) << "a 16-bit -1 is written as the int -1 and read back";
        EXPECT_EQ(read.options, written.options);
        EXPECT_EQ(read.partLocations, written.partLocations);
        EXPECT_EQ(read.bounds, written.bounds);
        EXPECT_EQ(read.title, "Heads");
        EXPECT_EQ(read.yAxisLabel, "");
        ASSERT_EQ(read.columnLabels.Count(), 3);
        EXPECT_EQ(read.columnLabels[2], "Mar");
        ASSERT_EQ(read.rowLabels.Count(), 1);
        ASSERT_EQ(read.valueList.Count(), 2);
        EXPECT_EQ(read.valueList[1], -3.5);
    }
}

TEST(ChartRecordTest, AMinusOneIsWrittenAsAFullInt) {
    Record record;
    record.format[0] = -1;
    const std::string body = WrittenBody(record);
    // format[0] takes bytes 4 to 7 of the body. Four FF bytes are -1 in either byte order, while a
    // 16-bit value would fill only two of them.
    EXPECT_EQ(body.substr(4, 4), std::string(4, '\xFF'));
}

TEST(ChartRecordTest, AStreamOlderThanFormat66ReadsNothing) {
    MemoryFile file(streamtest::Header(65) + "rest");
    Record record;
    record.title = "kept";
    std::int32_t before = 0, after = 0;
    streamtest::ReadThrough(file, 0, [&](AStream& in) {
        // Both positions are taken inside the callback, right around Read, so reading the header
        // does not count. The "rest" behind the header gives a Read that went too far something to
        // consume.
        before = in.GetPosition();
        record.Read(in);
        after = in.GetPosition();
    });
    EXPECT_EQ(after, before);
    EXPECT_EQ(record.title, "kept");
}

// A label count that is negative or larger than what the stream holds is
// refused like every count of the stream.
TEST(ChartRecordTest, LabelCountsAreChecked) {
    Record record;
    std::string body = WrittenBody(record);
    // A default record has no labels and no values, so its three 4-byte counts stand together
    // before the final "*". The column count thus begins 13 bytes from the end; a default label
    // would move it.
    const std::size_t columnCount = body.size() - 1 - 12;  // before the three counts and "*"
    for (std::int32_t bad : {-1, 1000000}) {
        std::string broken = body;
        broken.replace(columnCount, 4, std::string(reinterpret_cast<const char*>(&bad), 4));
        Record read;
        streamtest::ExpectRefused(streamtest::ErrorOf([&] { ReadBack(broken, read); }), "Bad file format.");
    }
}

// A kit chart with its wrapper.
class AOIChartTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kitChart = CHART_Create();
        chart = new AOIChart();
        chart->AttachKitWidget(nullptr, nullptr, kitChart);
    }
    void TearDown() override {
        // The wrapper goes first, while the widget it is attached to still exists. The test
        // created the widget and terminates it itself.
        delete chart;
        WGT_Terminate(kitChart);
        WindowsTest::TearDown();
    }
    kit::Widget* kitChart = nullptr;
    AOIChart* chart = nullptr;
};

TEST_F(AOIChartTest, TheYLabelGoesStackedAndComesBackOnOneLine) {
    struct Case {
        const char* label;
        const char* onChart;
        const char* readBack;
    };
    // Each character gets a line of its own, and a line break counts as a character: "AB\nCD" has
    // three breaks between B and C. Reading back drops the breaks except one in first place, so
    // that label returns as "ABCD" while "\nAB" survives.
    for (const Case& c : {Case{"Heads", "H\ne\na\nd\ns", "Heads"}, Case{"K", "K", "K"}, Case{"", "", ""},
                          Case{"AB\nCD", "A\nB\n\n\nC\nD", "ABCD"}, Case{"\nAB", "\n\nA\nB", "\nAB"}}) {
        Record record;
        record.yAxisLabel = c.label;
        chart->ApplyInformation(record);
        EXPECT_EQ(CHART_GetYAxisLabel(kitChart), c.onChart);
        EXPECT_EQ(record.yAxisLabel, c.label) << "the record keeps its own label";
        Record read;
        chart->ReadInformation(read);
        EXPECT_EQ(read.yAxisLabel, c.readBack);
    }
}

TEST_F(AOIChartTest, TheRangeBitsDecideWhichBoundsApply) {
    const kit::ChartBounds untouched{-9, -9, -9, -9, -9};
    // Bit 0x8000 lets bounds[0] through and 0x4000 bounds[1]; the four values cover neither, each
    // alone and both. The chart is shared by all rounds, so its bounds are reset each time or an
    // earlier round's would still be there.
    for (std::int32_t options : {18, 18 + 0x8000, 18 + 0x4000, 18 + 0xC000}) {
        CHART_SetBounds(kitChart, 0, untouched);
        CHART_SetBounds(kitChart, 1, untouched);
        Record record;
        record.options = options;
        record.bounds[0] = {1, 2, 3, 4, 5};
        record.bounds[1] = {6, 7, 8, 9, 10};
        chart->ApplyInformation(record);
        EXPECT_EQ(CHART_QueryBounds(kitChart, 0), (options & 0x8000) != 0 ? record.bounds[0] : untouched) << options;
        EXPECT_EQ(CHART_QueryBounds(kitChart, 1), (options & 0x4000) != 0 ? record.bounds[1] : untouched) << options;
        EXPECT_EQ(CHART_GetOptions(kitChart), static_cast<std::uint32_t>(options));
    }
}

TEST_F(AOIChartTest, ReadingGivesOneLabelPerColumnAndRow) {
    chart->SetNumColumns(3);
    chart->SetNumRows(2);
    // The kit numbers columns and rows from 1 and the record from 0, so column 2 is read back as
    // columnLabels[1].
    CHART_SetColumnLabel(kitChart, 2, "Feb");
    CHART_SetRowLabel(kitChart, 1, "well 1");
    CHART_SetPartLocation(kitChart, 9, {1, 2, 3});
    Record record;
    // Five old labels for three columns: reading has to shorten the array, not just overwrite its
    // start.
    for (int i = 0; i < 5; ++i) record.columnLabels.InsertAt("old");
    record.valueList.InsertAt(4.0);
    chart->ReadInformation(record);
    EXPECT_EQ(record.columnCount, 3);
    EXPECT_EQ(record.rowCount, 2);
    ASSERT_EQ(record.columnLabels.Count(), 3);
    EXPECT_EQ(record.columnLabels[1], "Feb");
    ASSERT_EQ(record.rowLabels.Count(), 2);
    EXPECT_EQ(record.rowLabels[0], "well 1");
    EXPECT_EQ(record.partLocations[4], (std::array<std::int16_t, 3>{1, 2, 3})) << "part 9 is the fifth";
    EXPECT_EQ(record.valueList.Count(), 1) << "the values are the owner's";
}

// A record whose label arrays are shorter than its counts labels only the
// columns and rows that have labels.
TEST_F(AOIChartTest, ShortLabelArraysLabelOnlyWhatTheyHold) {
    Record record;
    record.columnCount = 3;
    record.rowCount = 2;
    record.columnLabels.InsertAt("Jan");
    chart->ApplyInformation(record);
    EXPECT_EQ(CHART_GetColumnLabel(kitChart, 1), "Jan");
    EXPECT_EQ(CHART_GetColumnLabel(kitChart, 3), "");
    EXPECT_EQ(chart->GetNumColumns(), 3);
    EXPECT_EQ(chart->GetNumRows(), 2);
}

// Gives each argument a different weight. With data 2, series 2 and point 3 it answers 2 * 2 * 10
// + 3 = 43; with series and point swapped it would be 62.
double Product(std::intptr_t data, std::int32_t series, std::int32_t point) {
    return static_cast<double>(data) * series * 10 + point;
}

TEST_F(AOIChartTest, ValueRequestsGoToTheValueFunction) {
    auto* kit = dynamic_cast<kit::Chart*>(kitChart);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->Value(2, 3), 0.0) << "without a function nothing is stored";
    chart->SetValueFunction(2, &Product);
    EXPECT_EQ(kit->Value(2, 3), 43.0);
}

}  // namespace

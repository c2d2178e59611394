/*
 * Writes charts to memory files and reads them back to check what survives the trip: the rectangle
 * and colour of a bare chart, and the settings as well once ApplyChartSettings has given it some.
 * Writing goes through WriteObjectRef and reading through ReadOwnedObjectRef, and the object read
 * belongs to the test, which deletes it. The last test exports a container instead and compares
 * its text with what the other shapes in it write on their own.
 */
#include "picture/APictOIChart.h"

#include "framework/APictOIChartInformationRecord.h"
#include "framework/base/AStream.h"
#include "picture/APictContainer.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictShapesSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

TEST(PictOIChart, AChartReadsBackAsARectangleOfTheSamePlace) {
    APictOIChart chart(nullptr, ARealRect(1.0, 2.0, 30.0, 20.0));
    chart.SetColorIndex(5);
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &chart); });
    APictOIChart* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadOwnedObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Rect(), ARealRect(1.0, 2.0, 30.0, 20.0));
    EXPECT_EQ(read->GetColorIndex(), 5);
    // Read back it has no chart widget; its settings are left alone.
    EXPECT_EQ(read->GetChart(), nullptr);
    APictOIChartInformationRecord record;
    // No expectation follows these two calls. They are here to run on a chart that has neither a
    // widget nor settings.
    read->ReadChartSettings(record);
    read->ApplyChartSettings(record);
    delete read;
}

// A chart that was given settings saves them after its rectangle, marked
// in its flags word, and reads them back with its values; one without
// settings writes only its rectangle, as before, and a record cut short is
// refused.
TEST(PictOIChart, TheSettingsFollowTheRectangleWhenTheChartHasThem) {
    // Declared outside the block because the bytes serve twice: as the size to compare with, and
    // further down as a stream without settings to read.
    std::string plainBytes;
    {
        APictOIChart plain(nullptr, ARealRect(1.0, 2.0, 30.0, 20.0));
        MemoryFile file;
        streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &plain); });
        plainBytes = file.bytes;
        EXPECT_EQ(plain.TestUserFlag(APictOIChart::kSettingsFollowFlag), 0);
    }
    APictOIChart chart(nullptr, ARealRect(1.0, 2.0, 30.0, 20.0));
    APictOIChartInformationRecord settings;
    settings.title = "Heads";
    settings.columnCount = 2;
    settings.rowCount = 3;
    for (double v : {1.5, -2.0, 3.25, 4.0, 5.0, 6.5}) settings.valueList.InsertAt(v, -1);
    chart.ApplyChartSettings(settings);
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &chart); });
    // Six doubles take 48 bytes, and the title and the counts come on top, so the growth must be
    // more than 48.
    EXPECT_GT(file.bytes.size(), plainBytes.size() + 6 * sizeof(double));
    APictOIChart* read = nullptr;
    streamtest::ReadThrough(file, 1, [&](AStream& in) { ReadOwnedObjectRef(in, read); });
    ASSERT_NE(read, nullptr);
    std::unique_ptr<APictOIChart> owned(read);
    EXPECT_EQ(read->Rect(), ARealRect(1.0, 2.0, 30.0, 20.0));
    ASSERT_NE(read->GetChartSettings(), nullptr);
    EXPECT_EQ(read->GetChartSettings()->title, "Heads");
    // Both indexes start at 1. These two are the first and last of the six values, so they hold
    // whether the list runs by rows or by columns.
    EXPECT_EQ(read->ChartValue(1, 1), 1.5);
    EXPECT_EQ(read->ChartValue(3, 2), 6.5);
    EXPECT_EQ(read->ChartValue(3, 3), 0.0) << "past the series' points";

    MemoryFile plainFile(plainBytes);
    APictOIChart* old = nullptr;
    streamtest::ReadThrough(plainFile, 1, [&](AStream& in) { ReadOwnedObjectRef(in, old); });
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetChartSettings(), nullptr);
    delete old;

    MemoryFile cut(file.bytes.substr(0, file.bytes.size() - 12));
    APictOIChart* half = nullptr;
    const kit::ErrorRecord error = streamtest::ErrorOf(
        [&] { streamtest::ReadThrough(cut, 1, [&](AStream& in) { ReadOwnedObjectRef(in, half); }); });
    EXPECT_EQ(error.code, -996);
    // Starts as null, so the delete does nothing if the refused read assigned nothing.
    delete half;
}

TEST(PictOIChart, ChartsAreLeftOutOfDescriptionsAndPlainLists) {
    ALayerManager manager;
    picturetest::RecordingLayer layer(&manager);
    APictContainer container;
    container.AddObject(nullptr, new APictOIChart(nullptr, ARealRect(0.0, 0.0, 5.0, 5.0)));
    std::ostringstream alone;
    container.ExportObjects(alone, &layer, 1, 0);
    EXPECT_EQ(alone.str(), "");
    APictPolygon* square = picturetest::NewSquare(0.0, 0.0);
    container.AddObject(nullptr, square);
    std::ostringstream plain;
    container.ExportObjects(plain, &layer, 1, 0);
    std::ostringstream squareOnly;
    square->ExportPlain(squareOnly, &layer, 0, 0);
    EXPECT_EQ(plain.str(), squareOnly.str());
    // The circle changes the form of the whole export: it now begins with "*", and the square is
    // described too instead of being written plainly.
    auto* circle = new APictCircle(ARealPoint(0.0, 0.0), 1.0);
    container.AddObject(nullptr, circle);
    std::ostringstream described;
    container.ExportObjects(described, &layer, 1, 0);
    std::ostringstream expected;
    expected << "*";
    // The casts give both list elements one type, which the braced list needs.
    for (APictObject* object : {static_cast<APictObject*>(square), static_cast<APictObject*>(circle)}) {
        object->WriteDescriptionBegin(expected);
        object->WriteDescriptionBody(expected);
        object->WriteDescriptionEnd(expected);
    }
    EXPECT_EQ(described.str(), expected.str());
}

}  // namespace

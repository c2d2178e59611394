#include "picture/APictOIChart.h"

#include "framework/APictOIChartInformationRecord.h"
#include "framework/base/AStream.h"
#include "picture/APictContainer.h"
#include "tests/framework/base/StreamTestSupport.h"
#include "tests/picture/PictShapesSupport.h"

#include <gtest/gtest.h>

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
    read->ReadChartSettings(record);
    read->ApplyChartSettings(record);
    delete read;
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
    auto* circle = new APictCircle(ARealPoint(0.0, 0.0), 1.0);
    container.AddObject(nullptr, circle);
    std::ostringstream described;
    container.ExportObjects(described, &layer, 1, 0);
    std::ostringstream expected;
    expected << "*";
    for (APictObject* object : {static_cast<APictObject*>(square), static_cast<APictObject*>(circle)}) {
        object->WriteDescriptionBegin(expected);
        object->WriteDescriptionBody(expected);
        object->WriteDescriptionEnd(expected);
    }
    EXPECT_EQ(described.str(), expected.str());
}

}  // namespace

// The picture description: what each object kind writes reads back as the
// same object, the reader's defaults and mends, and a chart kind that the
// overlays register.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/base/AErrorState.h"
#include "framework/base/AResourceParser.h"
#include "geometry/ARealRectParser.h"
#include "kit/core/err.h"
#include "picture/APictArc.h"
#include "picture/APictChartReaderRegistry.h"
#include "picture/APictCircle.h"
#include "picture/APictDescParser.h"
#include "picture/APictPostProc.h"
#include "picture/APictText.h"
#include "picture/XFramedOverlay.h"
#include "tests/picture/PictDescriptionSupport.h"
#include "tests/picture/PictLayerSupport.h"

namespace {

using picturetest::MapsProjectTest;
using picturetest::NewPolygon;
using picturetest::TestChart;

// Passes picture objects through their description text and back. Objects made by the helpers are
// written by DescriptionOf, or a test spells the text itself; Read then puts the objects into the
// fixture's "Maps" layer, where they become the selection. SelectedDescription can therefore write
// exactly what was just read, and equal texts show that nothing was lost on the way. The chart
// member keeps the test chart's reader registered for the length of each test.
class PictDescriptionTest : public MapsProjectTest {
protected:
    // The description of the layer's selected objects.
    std::string SelectedDescription() {
        std::ostringstream out;
        layer->GetContainer().WriteDescription(out, layer, 1);
        return out.str();
    }
    // The description of one object, as the container writes it alone.
    static std::string DescriptionOf(APictObject& object) {
        std::ostringstream out;
        // The container opens its description with an asterisk, so one is written here too;
        // otherwise the two texts could never compare equal.
        out << "*";
        object.WriteDescriptionBegin(out);
        object.WriteDescriptionBody(out);
        object.WriteDescriptionEnd(out);
        return out.str();
    }
    std::vector<APictObject*> Read(const std::string& description) {
        // ReadInto is given the text without the leading asterisk. An empty string is fine as
        // well: index 0 then yields the terminating null character.
        return APictDescParser::ReadInto(*layer, description.substr(description[0] == '*' ? 1 : 0));
    }
    template <class T>
    T* OnlyRead(const std::string& description) {
        const std::vector<APictObject*> read = Read(description);
        EXPECT_EQ(read.size(), 1u) << description;
        // The expectation above does not end the test, so a wrong count or kind comes back as null
        // and the caller asserts on it.
        return read.size() == 1 ? dynamic_cast<T*>(read[0]) : nullptr;
    }

    // Registers on construction and unregisters on destruction, so no test leaves the reader
    // behind for the next.
    picturetest::ScopedTestChart chart;
};

APictText* FontText() {
    // The quotes and the tab have to be escaped in the description and come back unchanged.
    auto* text = new APictText("Well \"A\"\tnorth", true);
    text->SetFontFamilySpec("Courier");
    text->SetStyle(3);
    text->SetBoundRect(ARealRect(1.0, 2.0, 6.0, 1.5));
    text->SetDrawFrame(true);
    return text;
}

APictText* FittedText() {
    auto* text = new APictText("fit", true);
    // Fit is a horizontal alignment of its own, written as a word beside the vertical one.
    text->SetAlignment(APictText::kFit | APictText::kMiddle);
    text->SetBoundRect(ARealRect(0.0, 0.0, 3.0, 1.0));
    return text;
}

APictText* VectorText() {
    // The backslash is itself the escape sign in this C++ literal: the text holds a single one,
    // which the description must keep.
    auto* text = new APictText("Lake\\Pond", false);
    text->SetStartPoint(ARealPoint(7.0, -8.5));
    text->SetAngle(30.0);
    text->SetHeight(2.5);
    text->SetAlignment(APictText::kTop | APictText::kRight);
    return text;
}

TEST_F(PictDescriptionTest, EveryKindReadsBackAsItWasWritten) {
    const struct {
        const char* name;
        APictObject* (*make)();
    } cases[] = {
        {"closed polygon with a name",
         []() -> APictObject* {
             // The last vertex repeats the first, which closes the polygon; the repeat must
             // survive the reading.
             APictPolygon* p = NewPolygon({{0, 0}, {4, 0}, {4, 3}, {0, 0}});
             p->SetExtraInfo("pond \"deep\"");
             p->SetColorIndex(3);
             return p;
         }},
        {"polyline", []() -> APictObject* { return NewPolygon({{0.5, 1}, {-2, 7.25}, {3, 3}}); }},
        {"point",
         []() -> APictObject* {
             // A very small and a large negative coordinate try the number format, and the colour
             // below tries a negative index.
             APictPolygon* p = NewPolygon({{1e-7, -12345.5}});
             p->SetColorIndex(-6);
             return p;
         }},
        {"arc", []() -> APictObject* { return new APictArc(ARealPoint(2, -3), 1.5, 350.0, 120.0); }},
        {"circle", []() -> APictObject* { return new APictCircle(ARealPoint(10, 9), 0.25); }},
        {"vector text", []() -> APictObject* { return VectorText(); }},
        {"font text with its frame", []() -> APictObject* { return FontText(); }},
        {"fitted text", []() -> APictObject* { return FittedText(); }},
        {"colour-map frame", []() -> APictObject* { return TestChart::NewFrame(nullptr, "Heads", {1, 2, 8, 5}); }},
    };
    for (const auto& c : cases) {
        // The original never enters the layer, so it is freed here while the object read from its
        // text stays in the container.
        std::unique_ptr<APictObject> original(c.make());
        const std::string written = DescriptionOf(*original);
        const std::vector<APictObject*> read = Read(written);
        ASSERT_EQ(read.size(), 1u) << c.name;
        EXPECT_EQ(read[0]->KindCode(), original->KindCode()) << c.name;
        // Objects of earlier rounds are still in the layer, but each reading replaces the
        // selection, so only the newest one is written. Comparing text alone would miss a property
        // that is never written, hence the searches after the loop.
        EXPECT_EQ(SelectedDescription(), written) << c.name;
    }
    // The frame's own lines and the Fit word are in what was compared.
    std::unique_ptr<APictObject> fitted(FittedText());
    EXPECT_NE(DescriptionOf(*fitted).find("HAlignment: Fit\r\n"), std::string::npos);
    std::unique_ptr<APictText> framed(FontText());
    EXPECT_NE(DescriptionOf(*framed).find("Draw Frame: 1\r\n"), std::string::npos);
    // Read once more to check the object itself and not only its text.
    auto* text = OnlyRead<APictText>(DescriptionOf(*framed));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetDrawFrame());
    EXPECT_EQ(text->IsFontText(), 1);
    EXPECT_EQ(text->GetText(), "Well \"A\"\tnorth");
}

TEST_F(PictDescriptionTest, ObjectsOfADescriptionBecomeTheSelectionOnTop) {
    APictPolygon* before = NewPolygon({{0, 0}, {1, 1}});
    layer->AddToContainer(before);
    // Selected beforehand, so that the reading has a selection to replace.
    before->Select(layer);
    // Also the index of the first new object, since new ones are appended on top.
    const std::int32_t count = layer->GetContainer().Count();
    Read("Circle:{Radius: 1}\r\nLine:{Vertex:{x: 0 y: 0} Vertex:{x: 1 y: 0}}");
    APictContainer& container = layer->GetContainer();
    ASSERT_EQ(container.Count(), count + 2);
    EXPECT_EQ(before->IsSelected(), 0);
    EXPECT_EQ(container.GetObject(count)->KindCode(), APictObject::kCircleKind);
    // A "Line" becomes a polygon object; here it has two vertices.
    EXPECT_EQ(container.GetObject(count + 1)->KindCode(), APictObject::kPolygonKind);
    EXPECT_EQ(container.CountSelected(), 2);

    // A description of nothing adds nothing and clears the selection.
    EXPECT_TRUE(Read("*").empty());
    EXPECT_EQ(container.Count(), count + 2);
    // The circle and the line were selected until the empty description was read.
    EXPECT_EQ(container.CountSelected(), 0);
}

TEST_F(PictDescriptionTest, MissingKeysGiveTheNewObjectsValues) {
    // Only the radius is given, so the centre must be that of a new circle.
    auto* circle = OnlyRead<APictCircle>("Circle:{RADIUS: 2}");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Radius(), 2.0);
    EXPECT_EQ(circle->Center(), ARealPoint(0.0, 0.0));

    auto* arc = OnlyRead<APictArc>("arc:{center:{x: 1 y: 2}}");
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->Radius(), 0.0);
    EXPECT_EQ(arc->StartAngle(), 0.0);
    EXPECT_EQ(arc->EndAngle(), 0.0);

    auto* text = OnlyRead<APictText>("Text:{Text: \"a b\"}");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->IsFontText(), 0);
    EXPECT_EQ(text->GetHeight(), 12.0);
    // Only the vertical bits are compared; the horizontal ones are masked out.
    EXPECT_EQ(text->GetAlignment() & APictText::kVerticalMask, APictText::kBaseLine);
    EXPECT_EQ(text->GetText(), "a b");

    // A polygon without vertices, which no project file keeps, is left out
    // and counted.
    std::int32_t leftOut = 0;
    // "Square" is a known word for a polygon, so it is counted as left out and not skipped as
    // unknown.
    EXPECT_TRUE(APictDescParser::ReadInto(*layer, "Square:{}", &leftOut).empty());
    EXPECT_EQ(leftOut, 1);
}

TEST_F(PictDescriptionTest, AStartPointAfterTheBoundRectMovesItsOriginAndClearsItsExtent) {
    // The order of the keys matters. The rectangle is first 1, 2 with extent 5 by 6; the start
    // point then sets the origin to 3, 4 and the extent to 0 by 0.
    auto* text = OnlyRead<APictText>(
        "Text:{Bound Rect: { Origin: { x: 1 y: 2} Extent:{x: 5 y: 6}} Start Point:{ x: 3 y: 4}}");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetBoundRect(), ARealRect(3.0, 4.0, 0.0, 0.0));
    EXPECT_EQ(text->GetStartPoint(), ARealPoint(3.0, 4.0));
}

TEST_F(PictDescriptionTest, UnknownKeysAndWordsAreSkippedAndCaseDoesNotMatter) {
    // The unknown words come after valid ones for the same keys, so the result shows that they
    // leave center and top standing instead of resetting them. The unknown keys include one with a
    // nested block, which must be skipped up to its closing brace.
    auto* text = OnlyRead<APictText>(
        "TEXT:{text: \"x\" SPLINE:{a: 1} halignment: \"center\" valignment: top "
        "VAlignment: Sideways HAlignment: Nowhere coLOR: \"7\" Spline Points: 3}");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetAlignment(), APictText::kCenter | APictText::kTop);
    EXPECT_EQ(text->GetColorIndex(), 7);
    // An unknown object is skipped whole; the next one is read.
    const std::vector<APictObject*> read = Read("Spline:{Vertex:{x: 1 y: 1}}\r\nPoint:{Vertex:{x: 2 y: 3}}");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(dynamic_cast<APictPolygon*>(read[0])->VertexAt(0), ARealPoint(2.0, 3.0));
}

TEST_F(PictDescriptionTest, NumbersPastTheDoublesLeaveTheValuesOfANewObject) {
    // 1e999 is beyond the largest double, about 1.8e308. The centre is dropped as a whole: its x
    // of 1 is readable, yet the point stays at 0, 0.
    auto* circle = OnlyRead<APictCircle>("Circle:{Radius: 1e999 Center:{x: 1 y: 1e999}}");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Radius(), 0.0);
    EXPECT_EQ(circle->Center(), ARealPoint(0.0, 0.0));
    auto* polygon = OnlyRead<APictPolygon>("Line:{Vertex:{x: 1 y: 1} Vertex:{x: -1e999 y: 0}}");
    ASSERT_NE(polygon, nullptr);
    // The vertex with the unreadable x is dropped and the first one is kept.
    EXPECT_EQ(polygon->VertexCount(), 1);
}

TEST_F(PictDescriptionTest, ImagesAndChartWidgetsAreLeftOutOfTheDescription) {
    picturetest::MapsObjects objects;
    ASSERT_NE(picturetest::ShowMapsLayer(*document, objects), nullptr);
    layer->GetContainer().SelectAll(layer);
    const std::string written = SelectedDescription();
    // Counted before the reading, which adds its copies to the same container.
    const std::size_t count = layer->GetContainer().Count();
    const std::vector<APictObject*> read = Read(written);
    // Four shapes of the five objects: the image has no description.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(static_cast<std::size_t>(layer->GetContainer().Count()), count + 4);
    for (APictObject* object : read) EXPECT_NE(object->KindCode(), APictObject::kImageKind);
}

TEST_F(PictDescriptionTest, AChartReaderThatRaisesLeavesTheLayerAsItWas) {
    APictPolygon* before = NewPolygon({{0, 0}, {1, 1}});
    layer->AddToContainer(before);
    before->Select(layer);
    const std::int32_t count = layer->GetContainer().Count();
    // Makes the chart reader raise when it meets this layer name.
    TestChart::raiseOnLayer = "Broken";
    // The polygon precedes the chart, so the error strikes when one object has already been read;
    // the circle after it is never reached.
    const std::string text =
        "Polygon:{Vertex:{x: 0 y: 0}}\r\nColor Map Chart:{Layer: \"Broken\"}\r\nCircle:{Radius: 1}\r\n";
    bool raised = false;
    // The raise leaves Read and ends up in the second function, which notes it and lets the test
    // go on.
    kit::CatchFrame([&] { Read(text); },
                    [&] {
                        raised = true;
                        return kit::FrameEnd::Recover;
                    });
    AErrorState::Clear();
    // Emptied before the expectations, since the static outlives this test and would make later
    // readings of this layer name fail.
    TestChart::raiseOnLayer.clear();
    EXPECT_TRUE(raised);
    EXPECT_EQ(layer->GetContainer().Count(), count);
    // The old selection may be cleared only once the whole text has been read, or this object
    // would have lost its mark.
    EXPECT_EQ(before->IsSelected(), 1);
    // The polygon read before the chart and the frame are freed (the leak
    // checker of the sanitised build sees to that).
}

TEST_F(PictDescriptionTest, AChartOfAKindNobodyRegisteredIsSkipped) {
    // No reader is registered for "3D Chart", so its block is passed over and the circle behind it
    // is still read.
    const std::vector<APictObject*> read = Read("3D Chart:{Layer: \"Mesh\"}\r\nCircle:{Radius: 1}");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->KindCode(), APictObject::kCircleKind);
    // The upper-case name still finds the reader registered as "Color Map Chart".
    auto* frame = OnlyRead<APictPostProc>("COLOR MAP CHART:{layer: \"Heads\" Color: \"4\"}");
    ASSERT_NE(frame, nullptr);
    // The common keys are no chart keys: the frame keeps colour 0.
    EXPECT_EQ(frame->GetColorIndex(), 0);
    // The layer name did reach the chart's own reader, although the Color key beside it had no
    // effect.
    EXPECT_EQ(TestChart::Of(*frame).source, "Heads");
}

}  // namespace

/*
 * These tests drive one contour layer the way its callers do: contours are put into the layer's
 * family with override values, and the layer is then asked for values, extremes, table cells,
 * status text and snapped points. Which contour answers a position depends on the interpretation
 * method kept in the layer's info, with the layer's parameter expression as the fallback when no
 * contour governs. The fixture holds the layer and its manager, and tests that need a scale
 * manager attach a local one and detach it before returning. The last tests feed hand-written
 * stream bodies of older versions to the reader and check which fields fall back to defaults.
 */
#include "infolayers/AContourLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "document/layers/AScaleManager.h"
#include "document/layers/ParametersInfoBlock.h"
#include "document/layers/TagList.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "infolayers/AGraphicContour.h"
#include "kit/testing/testing.h"
#include "shell/APIEInterpolate.h"
#include "tests/document/OldLayerStream.h"
#include "tests/infolayers/OldValuesWindowState.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/shell/SamplePlugInFixture.h"

namespace {

using contourtest::NewContour;
using contourtest::Square;

// Integer and real results are brought to a double so that checks compare only the number. A test
// that cares about the type must compare it separately, as the many-positions test does with
// TypeCode.
double Number(const GeneralValue& value) {
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

class InformationLayerTest : public ::testing::Test {
protected:
    // The parameter expressions are deleted while the layer still exists, since the call goes
    // through it. The reset then ends the layer before the manager member is destroyed.
    void TearDown() override {
        layer->DeleteParameterExpressions();
        layer.reset();
    }

    // The expression is looked up on each call instead of being kept, so the fixture holds no
    // pointer that could outlive the layer's own.
    AExpression* Parameter() { return layer->GetParameterExpression(ALayer::kLayerParameters, 0); }

    // The contour is added before its value is set, because a new layer has no family and the
    // value is stored through the family, under the pair of parameter and contour. The returned
    // pointer is for lookup and removal; a test deletes it only after RemoveContour has handed it
    // back.
    AGraphicContour* Add(const APolygon& polygon, double value) {
        AGraphicContour* contour = NewContour(polygon);
        layer->AddContour(contour, true);
        layer->GetContourFamily()->SetContourValue(Parameter(), contour, GeneralValue::Real(value));
        return contour;
    }

    // A square valued 5 around a smaller one valued 7, a point valued 9;
    // the parameter's own value is 1.
    void AddValuedContours() {
        // The value 1 differs from the contours' 5, 7 and 9, so a result of 1 shows that the
        // parameter answered and no contour did.
        Parameter()->SetText("1");
        Add(Square(0, 0, 10), 5);
        Add(Square(2, 2, 2), 7);
        Add(APolygon{{7, 7}}, 9);
    }

    // The method is written into the layer's info and stays there after the call, so a later
    // direct EvaluateAt uses the last one set. A mode of -1 leaves the choice to that method,
    // while 2 forces interpolation; a nonzero ignore bypasses the contours' override values.
    double ValueAt(double x, double y, std::int32_t method, std::int32_t mode = -1, std::int32_t ignore = 0) {
        layer->GetLayerInfo().SetInterpretationMethod(method);
        AEvaluateContext context(x, y, 1);
        context.fMode = mode;
        context.fIgnoreOverrides = ignore;
        GeneralValue out;
        layer->EvaluateAt(out, context);
        return Number(out);
    }

    // The manager is declared before the layer because the layer's constructor receives its
    // address. Members are built in this order and destroyed in reverse.
    ALayerManager manager;
    std::unique_ptr<AContourLayer> layer{new AContourLayer(nullptr, nullptr, {}, "Information", &manager)};
};

TEST_F(InformationLayerTest, ANewLayerHasOneParameterOfZeroAndShowsNamesValuesAndIcons) {
    ASSERT_EQ(layer->CountParameters(ALayer::kLayerParameters), 1);
    std::string text;
    Parameter()->GetText(text);
    EXPECT_EQ(text, "0");
    EXPECT_EQ(layer->GetAllowIntersection(), 0);
    EXPECT_EQ(layer->ShowsContourNames(), 1);
    EXPECT_EQ(layer->ShowsContourValues(), 1);
    EXPECT_EQ(layer->ShowsContourIcons(), 1);
    EXPECT_EQ(layer->DrawsBlackOutline(), 1);
    EXPECT_EQ(layer->FillsClosedContours(), 0);
    // Each of the four answers must be 1 for the sum to reach 4, given that they are 0 or 1 flags.
    EXPECT_EQ(layer->CanExport() + layer->CanCopy() + layer->CanImport() + layer->CanImportDXF(), 4);
    // The family is made on demand, so code that looks it up on a fresh layer must expect null.
    EXPECT_EQ(layer->FindContourFamily(), nullptr);
}

TEST_F(InformationLayerTest, ValuesComeFromTheGoverningContour) {
    // The point (3, 3) lies in both squares and gets the inner one's 7. The point (20, 5) lies in
    // none: the nearest method still gives the outer square's 5, while the exact method falls back
    // to the parameter's 1, and so does the unknown method 7.
    const struct {
        double x, y;
        std::int32_t method;
        double value;
    } cases[] = {
        {3, 3, XLayerContourFamily::kNearest, 7},  {6, 6, XLayerContourFamily::kNearest, 5},
        {7, 7, XLayerContourFamily::kNearest, 9},  {20, 5, XLayerContourFamily::kNearest, 5},
        {3, 3, XLayerContourFamily::kExact, 7},    {7, 7, XLayerContourFamily::kExact, 9},
        {20, 5, XLayerContourFamily::kExact, 1},   {20, 5, 7, 1},
    };
    AddValuedContours();
    for (const auto& c : cases) {
        EXPECT_EQ(ValueAt(c.x, c.y, c.method), c.value) << c.x << "," << c.y << " method " << c.method;
    }
}

// Many positions at once give, in the caller's order, what each position
// gives alone: by every method, with the parameter varying over the map and
// contours without override values, on one thread and on several.
TEST_F(InformationLayerTest, ManyPositionsAtOnceGiveWhatEachGivesAlone) {
    AddValuedContours();
    // With a parameter that depends on the position, a result put in the wrong slot shows up: (20,
    // 5) gives 205 and (5, 20) gives 70.
    Parameter()->SetText("X() * 10 + Y()");
    Add(Square(20, 0, 5), 3);
    // This square and the open line after it get no value of their own, so positions they govern
    // must evaluate the parameter at that position, not reuse one result per contour.
    layer->AddContour(NewContour(Square(21, 1, 2)), true);
    layer->AddContour(NewContour(APolygon{{30, 2}, {34, 6}}), true);
    // A ring of many vertices, so that the positions go along the curve.
    APolygon ring;
    for (int i = 0; i < 17000; ++i) {
        const double a = 2 * std::numbers::pi * i / 17000;
        ring.AppendVertex({36 + 2 * std::cos(a), 10 + 2 * std::sin(a)});
    }
    // The first vertex is repeated at the end to close the ring.
    ring.AppendVertex(ring.GetVertex(0));
    Add(ring, 11);
    // A scatter over and around the contours, with vertices and edges hit,
    // enough for several threads.
    std::vector<ARealPoint> all{{7, 7}, {2, 2}};
    // The multipliers scatter the points in steps of 0.01 over x from -3 to 37.99 and y from -3 to
    // 13.99, the same on each run. For i = 1, 7919 % 4100 is 3819, so x is 35.19, and 104729 %
    // 1700 is 1029, so y is 7.29. The products are int: i must stay at or below 20505, or i *
    // 104729 overflows.
    for (int i = 0; i < 9000; ++i) all.emplace_back((i * 7919 % 4100) / 100.0 - 3.0, (i * 104729 % 1700) / 100.0 - 3.0);
    for (std::int32_t method : {0, 1, 2}) {
        layer->GetLayerInfo().SetInterpretationMethod(method);
        // Interpolation runs on one thread whatever the count: a few
        // positions show its order.
        const std::span<const ARealPoint> positions =
            method == 2 ? std::span<const ARealPoint>(all).first(500) : std::span<const ARealPoint>(all);
        AEvaluateContext context(1.5, 2.5, 1);
        std::vector<GeneralValue> alone(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // A copy is moved to each position, so the shared context keeps 1.5 and 2.5 for the
            // batch calls below.
            AEvaluateContext at(context);
            at.fX = positions[i].x;
            at.fY = positions[i].y;
            layer->EvaluateAt(alone[i], at);
        }
        // One thread is asked for explicitly; 0 leaves the number of threads to the layer.
        for (int threads : {1, 0}) {
            std::vector<GeneralValue> together(positions.size());
            layer->EvaluateAtPositions(positions, together, context, Parameter(), threads);
            int differences = 0;
            for (std::size_t i = 0; i < positions.size() && differences < 5; ++i) {
                // The comparison is exact and includes the type code, so an integer 5 and a real 5
                // count as different. The loop ends after five differences to keep a broken run
                // from printing thousands of failures.
                if (Number(together[i]) == Number(alone[i]) && together[i].TypeCode() == alone[i].TypeCode()) continue;
                ++differences;
                ADD_FAILURE() << "method " << method << ", threads " << threads << ", at " << positions[i].x << ","
                              << positions[i].y << ": " << Number(together[i]) << " alone " << Number(alone[i]);
            }
            // The batch call takes one context for all positions and must leave its coordinates as
            // the caller set them.
            EXPECT_EQ(context.fX, 1.5);
            EXPECT_EQ(context.fY, 2.5);
        }
    }
}

TEST_F(InformationLayerTest, WithoutContoursEveryMethodGivesTheParameter) {
    Parameter()->SetText("1");
    for (std::int32_t method : {0, 1, 2}) EXPECT_EQ(ValueAt(3, 3, method), 1) << method;
    // The first loop runs without a family, the second with an empty one; both states must lead to
    // the parameter.
    layer->EnsureContourFamily();
    for (std::int32_t method : {0, 1, 2}) EXPECT_EQ(ValueAt(3, 3, method), 1) << method;
}

TEST_F(InformationLayerTest, DefaultValueLooksNothingUpAndInterpolateForcesInterpolation) {
    AddValuedContours();
    // The inner square would give 7 here, but with overrides ignored the parameter's 1 comes back.
    EXPECT_EQ(ValueAt(3, 3, XLayerContourFamily::kNearest, -1, 1), 1);
    // The strict bounds tell interpolation from the nearest method, which gives exactly 5 at (6,
    // 6). The two checks with mode 2 then show that the context's mode wins over the layer's
    // method.
    const double interpolated = ValueAt(6, 6, XLayerContourFamily::kInterpolate);
    EXPECT_GT(interpolated, 5.0);
    EXPECT_LT(interpolated, 9.0);
    EXPECT_EQ(ValueAt(6, 6, XLayerContourFamily::kNearest, 2), interpolated);
    EXPECT_EQ(ValueAt(6, 6, XLayerContourFamily::kExact, 2), interpolated);
}

TEST_F(InformationLayerTest, AChangedInterpolationNameMakesOneNewInterpolatorAtTheNextInterpolation) {
    AddValuedContours();
    AGraphicContourFamily& family = layer->EnsureContourFamily();
    AInterpolate* first = family.GetInterpolator();
    ValueAt(6, 6, XLayerContourFamily::kInterpolate);
    EXPECT_EQ(family.GetInterpolator(), first);
    // Setting the name replaces nothing by itself. The family compares names when it next
    // interpolates, so the evaluation by the nearest method keeps the old interpolator, the first
    // interpolation after it makes a new one, and the second reuses that.
    layer->GetLayerInfo().SetInterpolationPIE("Other");
    ValueAt(6, 6, XLayerContourFamily::kNearest);
    EXPECT_EQ(family.GetInterpolator(), first) << "only an interpolation makes it";
    ValueAt(6, 6, XLayerContourFamily::kInterpolate);
    AInterpolate* second = family.GetInterpolator();
    EXPECT_NE(second, first);
    EXPECT_EQ(family.GetInterpolationName(), "Other");
    ValueAt(6, 6, XLayerContourFamily::kInterpolate);
    EXPECT_EQ(family.GetInterpolator(), second);
}

TEST_F(InformationLayerTest, APlugInMethodInterpolatesWhenTheLayerNamesIt) {
    // The host is declared first so that the sample's methods are there before the layer names
    // one. It ends with the test body, while the layer lives on until TearDown.
    sampletest::SampleHost host;
    AddValuedContours();
    AGraphicContourFamily& family = layer->EnsureContourFamily();
    layer->GetLayerInfo().SetInterpolationPIE("Plain");
    // The sample's "Plain" answers x + y.
    EXPECT_EQ(ValueAt(6, 7, XLayerContourFamily::kInterpolate), 13);
    AInterpolate* made = family.GetInterpolator();
    EXPECT_TRUE(APIEInterpolate::IsFor(made, "Plain"));
    EXPECT_EQ(ValueAt(1, 2, XLayerContourFamily::kInterpolate), 3);
    EXPECT_EQ(family.GetInterpolator(), made);
    layer->GetLayerInfo().SetInterpolationPIE("");
    // The evaluation has to come before the IsFor check, since the family keeps the plug-in's
    // interpolator until the next interpolation.
    const double builtIn = ValueAt(6, 6, XLayerContourFamily::kInterpolate);
    EXPECT_GT(builtIn, 5.0);
    EXPECT_LT(builtIn, 9.0);
    EXPECT_FALSE(APIEInterpolate::IsFor(family.GetInterpolator(), "Plain"));
}

TEST_F(InformationLayerTest, AContextContourIsTakenOnlyWhenItIsAMember) {
    AddValuedContours();
    layer->GetLayerInfo().SetInterpretationMethod(XLayerContourFamily::kNearest);
    AGraphicContourFamily& family = *layer->GetContourFamily();
    AContour* inner = family.GetContour(1);
    GeneralValue out;
    // The caller located the inner square for a point of the outer one.
    AEvaluateContext located(6, 6, 1);
    // The located contour counts for the layer named beside it. It then answers without a search:
    // (6, 6) lies outside the inner square, yet the result is its 7.
    located.fLocatedLayer = layer.get();
    located.fLocatedContour = inner;
    layer->EvaluateAt(out, located);
    EXPECT_EQ(Number(out), 7);
    // A contour that left the family is never read.
    std::unique_ptr<AGraphicContour> gone(NewContour(Square(30, 30, 1)));
    located.fLocatedContour = gone.get();
    layer->EvaluateAt(out, located);
    // A located contour that is not a member leads to the parameter's 1, not to a new search,
    // which would give 5 by the nearest method.
    EXPECT_EQ(Number(out), 1);
    AEvaluateContext named(30, 30, 1);
    named.SetLayer(layer.get());
    // A contour named by key is treated differently from a located one: when the key matches no
    // member, the usual lookup runs and the nearest contour gives 5.
    named.fKey1 = contourtest::KeyOf(gone.get());
    layer->EvaluateAt(out, named);
    EXPECT_EQ(Number(out), 5);
}

TEST_F(InformationLayerTest, ExtremesAndRangeSkipNothingButSpecialValues) {
    GeneralValue low, high;
    // Without contours there is no extreme to report, so the result is a special value, not a
    // number, and the automatic range falls back to 0 to 100.
    layer->GetParameterMinimum(low, 0);
    EXPECT_EQ(ADataHandler::SpecialValueText(low), "$N/A");
    // Starting from -1 shows that both outputs are really written.
    double minimum = -1, maximum = -1;
    layer->GetAutoRange(minimum, maximum);
    EXPECT_EQ(minimum, 0.0);
    EXPECT_EQ(maximum, 100.0);
    AddValuedContours();
    layer->GetParameterMinimum(low, 0);
    layer->GetParameterMaximum(high, 0);
    // The minimum is taken over the contours' values; the parameter's own 1 would be lower but
    // does not count.
    EXPECT_EQ(Number(low), 5);
    EXPECT_EQ(Number(high), 9);
}

TEST_F(InformationLayerTest, TheValuesTableListsParametersAndContours) {
    AddValuedContours();
    std::string text;
    layer->GetValuesCellText(text, 0, 0, 0);
    EXPECT_EQ(text, "");
    // The third argument counts the contours from 1 and the fourth picks the column: the number in
    // column 0, the value in column 1. Row 2 is therefore the inner square with 7, and row 4 is
    // one past the three contours.
    layer->GetValuesCellText(text, 0, 2, 0);
    EXPECT_EQ(text, "2");
    layer->GetValuesCellText(text, 0, 2, 1);
    EXPECT_EQ(text, "7.");
    layer->GetValuesCellText(text, 0, 4, 1);
    EXPECT_EQ(text, "");
}

TEST_F(InformationLayerTest, IntersectionCannotBeClearedOverCrossingContours) {
    // The flag is switched on first, so that the two crossing squares are added to a layer that
    // permits them.
    EXPECT_EQ(layer->SetAllowIntersection(1, 0), 1);
    Add(Square(0, 0, 4), 1);
    Add(Square(2, 2, 4), 2);
    // The result 0 reports the refusal, and the flag stays on in the layer and in its family,
    // which keep it in step.
    EXPECT_EQ(layer->SetAllowIntersection(0, 0), 0);
    EXPECT_EQ(layer->GetAllowIntersection(), 1);
    EXPECT_EQ(layer->GetContourFamily()->GetAllowIntersection(), 1);
    // The count is asserted, not just expected, because the next line reads the first alert.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "Some contours intersect other contours. Cannot set 'Allow Intersection' flag off.");
    // Through the layer property: quietly.
    EXPECT_EQ(layer->SetLayerProperty("allow intersection", GeneralValue::Integer(0)), 0);
    EXPECT_EQ(kit::testing::Alerts().size(), 1u);
    GeneralValue value;
    // The property name is matched without regard to case.
    EXPECT_EQ(layer->GetLayerProperty("ALLOW INTERSECTION", value), 1);
    EXPECT_EQ(value.IntegerValue(), 1);
    // Without crossings the flag goes off.
    AContour* second = layer->GetContourFamily()->GetContour(1);
    layer->RemoveContour(second, true);
    // Removing the contour returns it to the caller, who must delete it.
    delete second;
    EXPECT_EQ(layer->SetAllowIntersection(0, 0), 1);
    EXPECT_EQ(layer->GetContourFamily()->GetAllowIntersection(), 0);
}

TEST_F(InformationLayerTest, WithIntersectionAllowedAPointerStrictlyNearAVertexSnapsOntoIt) {
    AScaleManager scale;
    // The scale is computed before the layer gets it, since the pick tolerance and the conversions
    // between screen and real coordinates depend on it.
    scale.RecomputeAndNotify();
    layer->SetScaleManager(&scale);
    const ARealPoint tolerance = scale.GetPickTolerance();
    ASSERT_GT(tolerance.x, 0.0);
    const ALocalPoint pointer{40, 30};
    ARealPoint p;
    layer->ScreenToReal(pointer, p);
    // The distances are multiples of the pick tolerance. The case 1.0 pins the strict comparison:
    // a vertex exactly at the tolerance does not attract the pointer.
    const struct {
        double dx;
        std::int32_t allow;
        bool snaps;
    } cases[] = {{0.5, 1, true}, {0.999, 1, true}, {1.0, 1, false}, {1.5, 1, false}, {0.5, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        layer->SetAllowIntersection(c.allow, 1);
        const ARealPoint vertex(p.x + c.dx * tolerance.x, p.y);
        // The vertex lies exactly so far from the pointer.
        ASSERT_EQ(std::fabs(vertex.x - p.x) == tolerance.x, c.dx == 1.0);
        // The second vertex is 50 units away in both directions, meant to leave only the first one
        // in reach.
        AGraphicContour* contour = Add(APolygon{vertex, {vertex.x + 50, vertex.y + 50}}, 1);
        ARealPoint snapped;
        layer->SnapPoint(snapped, pointer, nullptr);
        EXPECT_EQ(snapped == vertex, c.snaps);
        EXPECT_EQ(snapped == p, !c.snaps);
        ALocalPoint moved = pointer;
        layer->MouseMoved(moved, 0, 0, 0, 0);
        ALocalPoint onVertex;
        layer->RealToScreen(vertex, onVertex);
        // Without snapping the two points can still agree, because a vertex so close may round to
        // the pointer's own pixel.
        EXPECT_EQ(moved == onVertex, c.snaps || onVertex == pointer);
        ALocalPoint screen;
        ARealPoint real;
        EXPECT_EQ(layer->SnapToVertex(pointer, screen, real, 0), c.snaps ? 1 : 0);
        // Each case removes its contour, or its vertex would attract the pointer in the next one.
        layer->RemoveContour(contour, true);
        delete contour;
    }
    // The scale manager is a local that ends here, while the layer lives until TearDown, so the
    // layer must let go of it first.
    layer->SetScaleManager(nullptr);
}

TEST_F(InformationLayerTest, TheStatusTextAddsTheLayersValueAtThePointer) {
    AScaleManager scale;
    scale.RecomputeAndNotify();
    layer->SetScaleManager(&scale);
    layer->SetName("Density");
    layer->SetUnits("kg");
    ALocalPoint inside;
    layer->RealToScreen(ARealPoint(0.5, 0.5), inside);
    ALocalPoint outside;
    layer->RealToScreen(ARealPoint(30, 30), outside);
    // The qualified call reaches the base class's text, to which the contour layer appends its own
    // part.
    const std::string plain = layer->ALayer::GetInfoText(inside, nullptr);
    // Without contours the layer has no family and tells nothing more.
    EXPECT_EQ(layer->GetInfoText(inside, nullptr), plain);
    Parameter()->SetText("1");
    Add(Square(0, 0, 1), 5);
    EXPECT_EQ(layer->GetInfoText(inside, nullptr), plain + "Density: 5. [kg]");
    // By the exact method no contour governs the outside point, so the text shows the parameter's
    // 1 instead of the square's 5.
    layer->GetLayerInfo().SetInterpretationMethod(XLayerContourFamily::kExact);
    EXPECT_EQ(layer->GetInfoText(outside, nullptr), layer->ALayer::GetInfoText(outside, nullptr) + "Density: 1. [kg]");
    layer->SetScaleManager(nullptr);
}

// --- Stream ---

// The body of an information layer as a file of that version holds it, with
// no family and every display setting on.
void WriteOldContourLayer(AStream& out, int version, const XSaveable* self) {
    oldlayer::WriteLayerPart(out, version, "cntl", false, self);
    // The information layer's own fields.
    WriteObjectRef(out, nullptr);
    for (int i = 0; i < 5; ++i) out.WriteBool(true);
    // From version 44 on, the flags for intersection and black outline follow. They are written as
    // the opposite of a new layer's defaults, so a reader that skips them is noticed.
    if (version >= 44) {
        out.WriteBool(true);
        out.WriteBool(false);
    }
    oldlayer::WriteValuesWindowState(out, version);
    oldlayer::WriteEnd(out);
}

TEST(ContourLayerStreamTest, OlderFilesReadTheFieldsOfTheirVersion) {
    // The rows stand on both sides of each format change: 43 and 44 for the two flags, 62 and 63
    // for the window's open state and frame, 66 for the record's page. Below its version a field
    // keeps its default.
    const struct {
        int version;
        std::int32_t allow, outline, open;
        std::int16_t frameX;
    } cases[] = {{43, 0, 1, 0, 0}, {44, 1, 0, 0, 0}, {62, 1, 0, 0, 0}, {63, 1, 0, 1, 1}, {66, 1, 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        XSaveable self;
        MemoryFile file =
            oldlayer::OldFile(c.version, [&](AStream& out) { WriteOldContourLayer(out, c.version, &self); });
        std::int32_t after = 0;
        AContourLayer* read = oldlayer::ReadLayer<AContourLayer>(file, after);
        std::unique_ptr<AContourLayer> own(read);
        ASSERT_NE(read, nullptr);
        // The marker behind the layer is read correctly only if the reader consumed exactly the
        // layer's bytes.
        EXPECT_EQ(after, oldlayer::kAfter);
        EXPECT_EQ(read->GetAllowIntersection(), c.allow);
        EXPECT_EQ(read->DrawsBlackOutline(), c.outline);
        EXPECT_EQ(read->ValuesWindowState(0).open, c.open);
        EXPECT_EQ(read->ValuesWindowState(0).frame.origin.x, c.frameX);
        ASSERT_NE(read->ValuesWindowState(0).record, nullptr);
        // The record exists for each version tested, but its page comes from the file only from 66
        // on; before that it is 0.
        EXPECT_EQ(read->ValuesWindowState(0).record->GetCurrentPage(), c.version >= 66 ? 3 : 0);
        EXPECT_EQ(read->FindContourFamily(), nullptr);
    }
}

TEST(ValuesWindowRecordTest, ARecordRoundTripsAndOlderFilesKeepTheDefaults) {
    ADataValuesWindowInformationRecord record;
    // The values set here differ from the defaults, so a field lost on the way cannot pass for one
    // that was read.
    record.SetDataInColumns(0);
    record.SetCurrentPage(2);
    record.SetRange(1, 5);
    record.GetSelectedSeries().InsertAt(4);
    record.GetChart().title = "Heads";
    const std::string body = contourtest::BodyOf(record);
    ADataValuesWindowInformationRecord read;
    contourtest::ReadBody(body, read);
    EXPECT_EQ(read.GetDataInColumns(), 0);
    EXPECT_EQ(read.GetCurrentPage(), 2);
    EXPECT_EQ(read.GetRangeLast(), 5);
    ASSERT_EQ(read.GetSelectedSeries().Count(), 1);
    EXPECT_EQ(read.GetSelectedSeries()[0], 4);
    EXPECT_EQ(read.GetChart().title, "Heads");
    // Writing the copy again and comparing the bytes also covers stored fields that have no check
    // of their own above.
    EXPECT_EQ(contourtest::BodyOf(read), body);
    ADataValuesWindowInformationRecord old;
    // The same bytes are read as version 65, for which the record takes no fields from the stream,
    // so the defaults remain.
    contourtest::ReadBody(body, old, 65);
    EXPECT_EQ(old.GetDataInColumns(), 1);
    EXPECT_EQ(old.GetChart().title, "Title");
}

}  // namespace

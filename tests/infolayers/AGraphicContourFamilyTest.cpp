/*
 * Checks how a contour family judges, nests, finds, moves and drops contours, and how a value set
 * for a contour or for one of its vertices takes the place of a parameter's own. Contours enter
 * through AddLayerContour, after which a test asks the family for a verdict, a lookup or a count.
 * Overrides sit in two tables, one for contours and one for vertices, both addressed by the
 * parameter's expression and the contour's key. The last two tests work on the family a contour
 * layer creates on demand.
 */
#include "infolayers/AGraphicContourFamily.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/ParametersInfoBlock.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "tests/infolayers/ContourTestSupport.h"

using contourtest::Line;
using contourtest::NewContour;
using contourtest::Square;
using contourtest::Vertices;

namespace {

class ContourFamilyTest : public ::testing::Test {
protected:
    // The pointer stays usable while the contour is in the family. Once RemoveLayerContour has
    // taken it out, the caller deletes it.
    AGraphicContour* Add(const APolygon& polygon) {
        AGraphicContour* c = NewContour(polygon);
        family.AddLayerContour(nullptr, c, true);
        return c;
    }

    // The 0 is the same argument PlacementRuleTest varies as allowIntersection, so tests on this
    // fixture run under the strict rule.
    AGraphicContourFamily family{nullptr, 0};
};

struct RuleCase {
    const char* name;
    int allowIntersection;
    bool accepted;
};

class PlacementRuleTest : public ::testing::TestWithParam<RuleCase> {};

// The line from (2, 2) to (3, 3) lies wholly inside the square from 0 to 10 and touches no edge,
// so containment alone decides the answer. The second argument is 0 for open lines and 1 for the
// closed square.
TEST_P(PlacementRuleTest, AnOpenLineInsideAClosedContour) {
    AGraphicContourFamily family(nullptr, GetParam().allowIntersection);
    family.AddLayerContour(nullptr, NewContour(Square(0, 0, 10)), true);
    const APolygon line = Line({{2, 2}, {3, 3}});
    EXPECT_EQ(family.NoContourCrossesPolygon(line, 0, 0), GetParam().accepted);
    // A closed contour that would enclose the line afterwards.
    family.AddLayerContour(nullptr, NewContour(line), true);
    // AddLayerContour took the line in even where the rule refuses it. An invalid arrangement can
    // therefore exist in the family, and NestingIsValid is what reports it.
    EXPECT_EQ(family.NestingIsValid() != 0, GetParam().accepted);
    // This square runs from 1 to 6: it surrounds the line and stays within the outer square
    // without meeting either one.
    EXPECT_EQ(family.NoContourCrossesPolygon(Square(1, 1, 5), 1, 0), GetParam().accepted);
    // Apart from everything, a line is always accepted.
    EXPECT_TRUE(family.NoContourCrossesPolygon(Line({{20, 20}, {30, 30}}), 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementRuleTest,
                         ::testing::Values(RuleCase{"InformationLayer", 0, false},
                                           RuleCase{"AllowingIntersection", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContourFamilyTest, TheBaseAdditionChangesNothing) {
    // The test keeps ownership here, because AddContour leaves the family empty.
    auto contour = std::unique_ptr<AGraphicContour>(NewContour(Square(0, 0, 1)));
    family.AddContour(contour.get(), true);
    EXPECT_EQ(family.ContourCount(), 0);
    AGraphicContour* added = Add(Square(0, 0, 1));
    // RemoveContour likewise leaves the count at 1; RemoveLayerContour is the call that takes the
    // contour out.
    family.RemoveContour(added, true);
    EXPECT_EQ(family.ContourCount(), 1);
    family.RemoveLayerContour(nullptr, added, true);
    EXPECT_EQ(family.ContourCount(), 0);
    delete added;
}

TEST_F(ContourFamilyTest, FindContourNearPrefersTheInnerAndTheSelected) {
    AGraphicContour* outer = Add(Square(0, 0, 10));
    AGraphicContour* inner = Add(Square(2, 2, 4));
    // (4, 4) is inside both squares, and the nearest edge is 2 away, far beyond the tolerance of
    // 0.1. The hit comes from containment, and the inner square wins.
    EXPECT_EQ(family.FindContourNear({4, 4}, 0.1, 0.1), inner);
    EXPECT_EQ(family.FindContourNear({50, 50}, 0.1, 0.1), nullptr);
    // Between the outer's edge (0.6 away) and a line (0.4 away): the nearer
    // wins unless the other is selected.
    AGraphicContour* right = Add(Line({{11, 0}, {11, 10}}));
    EXPECT_EQ(family.FindContourNear({10.6, 5}, 1, 1), right);
    outer->Select(nullptr);
    EXPECT_EQ(family.FindContourNear({10.6, 5}, 1, 1), outer);
    // A point contour is found within the tolerances on both axes.
    AGraphicContour* well = Add(APolygon{{20, 20}});
    EXPECT_EQ(family.FindContourNear({20.2, 19.9}, 0.5, 0.5), well);
    // The x distance of 0.2 fits, but the y distance of 0.6 exceeds 0.5, and one axis out of range
    // is enough to miss.
    EXPECT_EQ(family.FindContourNear({20.2, 19.4}, 0.5, 0.5), nullptr);
}

TEST_F(ContourFamilyTest, ARefusedTransformPutsEveryPolygonBack) {
    AGraphicContour* a = Add(Square(0, 0, 1));
    AGraphicContour* b = Add(Square(3, 0, 1));
    a->Select(nullptr);
    const auto before = Vertices(*a);
    ARealRect bounds;
    // The move would put a at x 2.5 to 3.5 and y 0.1 to 1.1, across the edges of b, which spans 3
    // to 4 and 0 to 1. The family returns 0 and restores the vertices.
    EXPECT_EQ(family.Transform(contourtest::Translation(2.5, 0.1), 1, bounds), 0);
    EXPECT_EQ(Vertices(*a), before);
    EXPECT_EQ(Vertices(*b), Vertices(AGraphicContour(Square(3, 0, 1))));
    // A kept move: new bounds and a sorted family.
    EXPECT_EQ(family.Transform(contourtest::Translation(0, 5), 1, bounds), 1);
    // Only the selected square counts towards the bounds: moved up by 5, it starts at (0, 5) with
    // width and height 1. Including b would have widened them.
    EXPECT_EQ(bounds, ARealRect(0, 5, 1, 1));
    EXPECT_TRUE(family.CheckHierarchy());
    // Moving a contour into another one nests it.
    EXPECT_EQ(family.Transform(contourtest::Translation(0, 0), 0, bounds), 1);
    // The big square runs from -10 to 20 on both axes and so encloses a, which was added earlier.
    // Adding a parent after its child still sets the child's parent.
    AGraphicContour* big = Add(Square(-10, -10, 30));
    EXPECT_EQ(a->GetParent(), big);
}

TEST_F(ContourFamilyTest, DeletingAContourForgetsItsValuesInBothTables) {
    AExpression parameter;
    parameter.SetText("1");
    AGraphicContour* a = Add(Square(0, 0, 1));
    AGraphicContour* b = Add(Square(3, 0, 1));
    family.SetContourValue(&parameter, a, GeneralValue::Real(5));
    family.SetContourValue(&parameter, b, GeneralValue::Real(6));
    family.GetVertexOverrides().SetValue(&parameter, 2, contourtest::KeyOf(a), GeneralValue::Real(7));
    family.GetVertexOverrides().SetValue(&parameter, 3, contourtest::KeyOf(a), GeneralValue::Real(8));
    // Deleting vertices leaves vertex keys at their indices.
    a->SelectVertex(1);
    // The vertices after index 1 move down one place, yet the overrides stay under 2 and 3 and are
    // not renumbered.
    a->DeleteSelectedVertices();
    EXPECT_EQ(family.GetVertexOverrides().IsNotOverridden(&parameter, 2, contourtest::KeyOf(a)), 0);
    EXPECT_EQ(family.GetVertexOverrides().IsNotOverridden(&parameter, 3, contourtest::KeyOf(a)), 0);
    family.RemoveLayerContour(nullptr, a, true);
    delete a;
    // The value of b remains in the contour table, while both vertex values of a are gone: removal
    // clears by contour, not by parameter.
    EXPECT_EQ(family.GetContourOverrides().CountValues(&parameter), 1);
    EXPECT_EQ(family.GetVertexOverrides().CountValues(&parameter), 0);
    EXPECT_EQ(family.ContourValueIsNotOverridden(&parameter, b), 0);
}

TEST(ContourLayerTest, SyncingParametersKeepsValuesOfKeptParametersInBothTables) {
    ALayerManager manager;
    AContourLayer layer(nullptr, nullptr, {}, "Information", &manager);
    AGraphicContourFamily& family = layer.EnsureContourFamily();
    AGraphicContour* contour = NewContour(Square(0, 0, 1));
    family.AddLayerContour(&layer, contour, true);
    AExpression kept, dropped;
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    ParametersInfoBlock parameters, removed;
    for (AExpression* e : {&kept, &dropped}) {
        auto* info = new AParameterInfo(e);
        info->SetHandler(real);
        parameters.InsertAt(info);
    }
    family.SyncParameters(&layer, parameters, nullptr);
    family.SetContourValue(&kept, contour, GeneralValue::Real(1));
    family.GetVertexOverrides().SetValue(&kept, 0, contourtest::KeyOf(contour), GeneralValue::Real(2));
    // A second info object wraps the same expression, so the match with the removed parameter goes
    // by expression and not by info object.
    auto* gone = new AParameterInfo(&dropped);
    removed.InsertAt(gone);
    // The parameter list still holds both expressions. It is the removed block that makes the
    // tables of the dropped one disappear.
    family.SyncParameters(&layer, parameters, &removed);
    for (AOverrideValues* table : {static_cast<AOverrideValues*>(&family.GetContourOverrides()),
                                   static_cast<AOverrideValues*>(&family.GetVertexOverrides())}) {
        EXPECT_EQ(table->CountValues(&kept), 1);
        EXPECT_EQ(table->HasTable(&dropped), 0);
    }
    // The icons stay.
    EXPECT_EQ(family.GetContourOverrides().HasTable(AOverrideValues::ReservedKey(-3)), 1);
    layer.DeleteParameterExpressions();
}

TEST(ContourLayerTest, ValueForTakesTheOverrideOfTheLayersFamily) {
    ALayerManager manager;
    AContourLayer layer(nullptr, nullptr, {}, "Information", &manager);
    AGraphicContourFamily& family = layer.EnsureContourFamily();
    EXPECT_EQ(&family, layer.GetContourFamily());
    AExpression parameter;
    parameter.SetText("2");
    AGraphicContour* contour = NewContour(Square(0, 0, 1));
    family.AddLayerContour(&layer, contour, true);
    AEvaluateContext context;
    context.fQuiet = 1;
    context.SetLayer(&layer);
    // The context carries the expression's address as an integer, the same object that serves as
    // the key for the override below.
    context.fParameter = reinterpret_cast<std::intptr_t>(&parameter);
    GeneralValue out;
    contour->ValueFor(out, context);
    // Without an override the text "2" is evaluated. The result may come back as an integer or a
    // real, so the value is read by its type.
    EXPECT_EQ(out.Type() == valuetype::kInteger ? out.IntegerValue() : out.RealValue(), 2.0);
    family.SetContourValue(&parameter, contour, GeneralValue::Real(4.5));
    contour->ValueFor(out, context);
    EXPECT_EQ(out.RealValue(), 4.5);
    // ValueFor leaves the contour's key in the context, so a caller that reuses a context finds
    // this field changed.
    EXPECT_EQ(context.fKey1, contourtest::KeyOf(contour));
    // The layer's first layer parameter, through the layer's own context.
    family.SetContourValue(layer.GetParameterExpression(ALayer::kLayerParameters, 0), contour,
                           GeneralValue::Real(6.5));
    contour->ValueOfLayerParameter(out, &layer);
    EXPECT_EQ(out.RealValue(), 6.5);
    layer.DeleteParameterExpressions();
}

}  // namespace

// The data container base through the scattered kind: the layer's
// parameters it sets up, the values it answers, the interpolator that
// serves every parameter and follows the layer's "Interpolation PIE", and
// the stream bodies "DtCo" and "ScDC".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/ADataHandlerManager.h"
#include "geometry/AInterpolate.h"
#include "shell/APIEInterpolate.h"
#include "tests/infolayers/ContourTestSupport.h"
#include "tests/infolayers/DataContainerFixture.h"
#include "tests/shell/SamplePlugInFixture.h"
#include "tests/support/ErrorFrame.h"

namespace {

using datatest::ParameterNames;

// Three points (0, 0), (10, 0), (0, 10) with parameter j's value at point
// i = (j + 1) * 10 + i.
struct ThreePoints {
    std::vector<double> x{0.0, 10.0, 0.0};
    std::vector<double> y{0.0, 0.0, 10.0};
    std::vector<std::vector<double>> columns;
    // These point into the storage of the columns, so the columns must not be changed in size or
    // copied away while a container is being filled from them.
    std::vector<const double*> starts;
    // The three index lists hold one corner each of a single triangle over points 0, 1 and 2.
    std::vector<std::int32_t> first{0};
    std::vector<std::int32_t> second{1};
    std::vector<std::int32_t> third{2};

    explicit ThreePoints(int parameters) {
        // For two parameters the columns are 10, 11, 12 and 20, 21, 22. All columns are built
        // before their addresses are taken in the next loop, as a pointer table needs settled
        // storage.
        for (int j = 0; j < parameters; ++j) columns.push_back({(j + 1) * 10.0, (j + 1) * 10.0 + 1, (j + 1) * 10.0 + 2});
        for (const auto& column : columns) starts.push_back(column.data());
    }
    // Null names mean that the container takes the layer's existing parameter names in order. The
    // literal 3 and 1 are the numbers of points and triangles and must match the arrays above.
    void StoreInto(AScatteredDataCont& container, ALayer* layer, const std::vector<std::string>* names = nullptr) {
        container.SetTriangulatedData(layer, 3, x.data(), y.data(), static_cast<std::int32_t>(columns.size()), names,
                                      starts.data(), 1, first.data(), second.data(), third.data(), nullptr);
    }
};

using DataContainerTest = datatest::DataContainerTest;

struct SetUpCase {
    // This becomes part of the generated test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::vector<std::string> before;
    int count;
    std::vector<std::string> given;  // empty: no names
    std::vector<std::string> after;
    // Which of the parameters after the set-up carry values.
    std::vector<bool> valued;
};

class ParameterSetUp : public DataContainerTest, public testing::WithParamInterface<SetUpCase> {};

// Unnamed data takes the layer's parameters from the front and adds "Imported Parameter" with a
// number for each one missing: three columns into A and B give "Imported Parameter3". Named data
// moves its parameters to the front, so B into A, B, C gives B, A, C. Parameters beyond the data
// stay in the layer without values.
TEST_P(ParameterSetUp, KeepsOrReusesTheLayersNames) {
    const SetUpCase& c = GetParam();
    NameParameters(c.before);
    ThreePoints points(c.count);
    AScatteredDataCont container;
    points.StoreInto(container, layer, c.given.empty() ? nullptr : &c.given);
    EXPECT_EQ(ParameterNames(*layer), c.after);
    ASSERT_EQ(container.CountParameters(), c.count);
    for (std::size_t p = 0; p < c.valued.size(); ++p) {
        const auto j = static_cast<std::int32_t>(p);
        // Point 1 lies at (10, 0), so a parameter with data gives (j + 1) * 10 + 1 there, such as
        // 21 for j = 1, both from the stored array and through the interpolator. One without data
        // gives 0.
        const double expected = c.valued[p] ? (j + 1) * 10.0 + 1 : 0.0;
        EXPECT_EQ(container.GetValue(j, 1), expected) << "parameter " << p;
        EXPECT_EQ(ValueAt(container, j, 10.0, 0.0), expected) << "parameter " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterSetUp,
    testing::Values(SetUpCase{"ThreeUnnamedIntoTwo", {"A", "B"}, 3, {}, {"A", "B", "Imported Parameter3"}, {true, true, true}},
                    SetUpCase{"OneNamedIntoThree", {"A", "B", "C"}, 1, {"B"}, {"B", "A", "C"}, {true, false, false}},
                    SetUpCase{"TwoUnnamedIntoFour", {"A", "B", "C", "D"}, 2, {}, {"A", "B", "C", "D"},
                              {true, true, false, false}},
                    SetUpCase{"NoneBefore", {}, 2, {}, {"Imported Parameter1", "Imported Parameter2"}, {true, true}}),
    [](const testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

TEST_F(DataContainerTest, ValuesOutsideTheArraysAnswerZeroAndAreNotStored) {
    ThreePoints points(2);
    AScatteredDataCont container;
    points.StoreInto(container, layer);
    // These writes go one step past each end of both indices. They must be dropped without growing
    // the arrays or touching a neighbour.
    container.SetValue(0, 3, 99.0);
    container.SetValue(0, -1, 99.0);
    container.SetValue(2, 0, 99.0);
    container.SetValue(-1, 0, 99.0);
    for (auto [parameter, index] : {std::pair{0, 3}, {0, -1}, {2, 0}, {-1, 0}, {1, 1 << 30}}) {
        EXPECT_EQ(container.GetValue(parameter, index), 0.0) << parameter << " " << index;
    }
    // The second parameter now holds 20, 21 and 7.5, so its range is 7.5 to 21: the range follows
    // a changed value.
    container.SetValue(1, 2, 7.5);
    EXPECT_EQ(container.GetValue(1, 2), 7.5);
    double min = -1.0;
    double max = -1.0;
    container.GetValueRange(1, min, max);
    EXPECT_EQ(min, 7.5);
    EXPECT_EQ(max, 21.0);
    // The variables still hold the previous range, so the zeros show that an unknown parameter
    // overwrites both.
    container.GetValueRange(2, min, max);
    EXPECT_EQ(min, 0.0);
    EXPECT_EQ(max, 0.0);
}

TEST_F(DataContainerTest, TwoParametersAlternatelyGiveTheirOwnValuesWithoutARebuild) {
    ThreePoints points(2);
    AScatteredDataCont container;
    points.StoreInto(container, layer);
    // The container must be ready first, so that the build count taken next already includes the
    // first interpolator.
    ASSERT_EQ(container.IsReady(), 1);
    const std::int64_t builds = container.InterpolatorBuilds();
    const AInterpolate* interpolator = container.GetInterpolator();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(ValueAt(container, 0, 0.0, 10.0), 12.0);
        EXPECT_EQ(ValueAt(container, 1, 0.0, 10.0), 22.0);
        const double first = ValueAt(container, 0, 3.0, 3.0);
        const double second = ValueAt(container, 1, 3.0, 3.0);
        EXPECT_GT(first, 10.0);
        EXPECT_LT(first, 12.0);
        // The second column is the first plus 10 at each point, and the interpolation weights sum
        // to 1, so the results differ by 10 as well. The comparison leaves room for rounding in
        // the last bits.
        EXPECT_DOUBLE_EQ(second, first + 10.0);
    }
    EXPECT_EQ(container.InterpolatorBuilds(), builds);
    EXPECT_EQ(container.GetInterpolator(), interpolator);
}

TEST_F(DataContainerTest, TheLayersInterpolationMethodSwitchesToThePlugInAndBack) {
    // The sample is declared before the container and so destroyed after it, which keeps the
    // plug-in there as long as the container may hold its interpolator.
    sampletest::SampleHost sample;
    ThreePoints points(1);
    AScatteredDataCont container;
    points.StoreInto(container, layer);
    const double builtIn = ValueAt(container, 0, 6.0, 1.0);
    EXPECT_EQ(APIEInterpolate::IsFor(container.GetInterpolator(), "NN2D"), false);

    layer->GetLayerInfo().SetInterpolationPIE("NN2D");
    // The sample's NN2D answers the nearest point's value.
    EXPECT_EQ(ValueAt(container, 0, 6.0, 1.0), 11.0);
    EXPECT_TRUE(APIEInterpolate::IsFor(container.GetInterpolator(), "NN2D"));
    EXPECT_EQ(container.GetInterpolatorMethod(), "NN2D");
    // The plug-in has been prepared once for the points, and not again by the checks in between.
    EXPECT_EQ(sample.State().prepares, 1);

    layer->GetLayerInfo().SetInterpolationPIE("");
    EXPECT_EQ(ValueAt(container, 0, 6.0, 1.0), builtIn);
    // The cast gives null for an interpolator that does not come from a plug-in at all, which says
    // more than IsFor with one name.
    EXPECT_EQ(dynamic_cast<const APIEInterpolate*>(container.GetInterpolator()), nullptr);
}

TEST_F(DataContainerTest, NotReadyOrAForeignExpressionGivesZero) {
    NameParameters({"A"});
    AScatteredDataCont empty;
    // Attaching alone does not make a container ready; it also needs points.
    empty.AttachToLayer(layer);
    EXPECT_EQ(empty.IsReady(), 0);
    EXPECT_EQ(ValueAt(empty, 0, 0.0, 0.0), 0.0);

    ThreePoints points(1);
    AScatteredDataCont container;
    points.StoreInto(container, layer);
    ADataHandler* real = ADataHandlerManager::FindByName("Real");
    // This expression belongs to the same layer but is not one of its parameters, so the container
    // finds no value column for it.
    AExpression foreign(layer, real);
    AEvaluateContext context(0.0, 0.0, 1);
    context.SetParameterExpression(&foreign);
    EXPECT_EQ(container.Evaluate(context), 0.0);
    // The real parameter gives 10 at the same place, so the 0 above comes from the foreign
    // expression and not from the container's state.
    EXPECT_EQ(ValueAt(container, 0, 0.0, 0.0), 10.0);
}

TEST_F(DataContainerTest, ClearingKeepsNothingAndAnswersZero) {
    ThreePoints points(2);
    AScatteredDataCont container;
    points.StoreInto(container, layer);
    // The layer is passed in because the triangulation lives in its topology, which has to be
    // emptied together with the container's arrays.
    container.ClearValues(layer);
    EXPECT_EQ(container.CountPoints(), 0);
    EXPECT_EQ(container.CountParameters(), 0);
    EXPECT_EQ(container.HasData(), 0);
    EXPECT_EQ(container.IsReady(), 0);
    EXPECT_EQ(layer->Topology().VertexCount(), 0);
    const ARealRect bounds = container.Bounds();
    // An empty container has bounds of negative size, which keeps it apart from one with a single
    // point, whose width and height would be 0.
    EXPECT_LT(bounds.width, 0.0);
    EXPECT_LT(bounds.height, 0.0);
}

// The fields of a scattered body of three points with one parameter and
// one triangle whose third corner is given.
void ScatteredFields(AStream& out, std::int32_t thirdCorner) {
    // The value arrays come first, laid out as in a "DtCo" body: the number of arrays, then for
    // each its length and its values.
    out.WriteLong(1).WriteLong(3).WriteDouble(1.0).WriteDouble(2.0).WriteDouble(3.0);
    out.WriteInt(1).WriteInt(3);
    for (double v : {0.0, 0.0, 10.0, 0.0, 0.0, 10.0}) out.WriteDouble(v);
    out.WriteInt(1).WriteInt(0).WriteInt(1).WriteInt(thirdCorner);
}

TEST_F(DataContainerTest, TheValueArraysRoundTripByteForByte) {
    contourtest::RawObject written("DtCo", [](AStream& out) {
        out.WriteLong(2);
        // Negative zero compares equal to zero, so only the comparison of bytes notices a lost
        // sign. The second array is empty, and reading from it gives 0.
        out.WriteLong(3).WriteDouble(1.5).WriteDouble(-0.0).WriteDouble(1e300);
        out.WriteLong(0);
    });
    const std::string body = contourtest::BodyOf(written);
    ADataContainer back;
    contourtest::ReadBody(body, back);
    EXPECT_EQ(contourtest::BodyOf(back), body);
    EXPECT_EQ(back.CountValueArrays(), 2);
    EXPECT_EQ(back.GetValue(0, 2), 1e300);
    EXPECT_EQ(back.GetValue(1, 0), 0.0);
}

TEST_F(DataContainerTest, AScatteredContainerRoundTripsAndComesBackReadyWhenAttached) {
    ThreePoints points(2);
    AScatteredDataCont container;
    points.StoreInto(container, layer);
    const double inside = ValueAt(container, 1, 3.0, 2.0);
    const std::string body = contourtest::BodyOf(container);

    AScatteredDataCont back;
    contourtest::ReadBody(body, back);
    EXPECT_EQ(contourtest::BodyOf(back), body);
    // The stream restores points, values and triangles, but the interpolator is made only when the
    // container is attached to a layer, so a caller must attach before evaluating.
    EXPECT_EQ(back.IsReady(), 0);
    back.AttachToLayer(layer);
    EXPECT_EQ(back.IsReady(), 1);
    ASSERT_NE(back.GetInterpolator(), nullptr);
    EXPECT_EQ(back.CountPoints(), 3);
    EXPECT_EQ(back.CountTriangles(), 1);
    // The result must match exactly, as the coordinates and values come back bit for bit.
    EXPECT_EQ(ValueAt(back, 1, 3.0, 2.0), inside);
    EXPECT_EQ(layer->Topology().TriangleCount(), 1);
}

TEST_F(DataContainerTest, AStoredTriangleCornerOutsideThePointsOrTwiceIsABadFile) {
    // With corners 0 and 1 fixed, 2 completes a valid triangle, 3 is one past the last point, -1
    // is below the first, and 0 repeats a corner.
    for (std::int32_t corner : {2, 3, -1, 0}) {
        contourtest::RawObject written("ScDC", [corner](AStream& out) { ScatteredFields(out, corner); });
        AScatteredDataCont back;
        const auto raised = testsupport::RaisedBy([&] { contourtest::ReadBody(contourtest::BodyOf(written), back); });
        if (corner == 2) {
            EXPECT_FALSE(raised.has_value());
            EXPECT_EQ(back.CountTriangles(), 1);
        } else {
            // The assertion stops the test before the next line reads an error that was not
            // raised.
            ASSERT_TRUE(raised.has_value()) << corner;
            EXPECT_EQ(raised->code, -996);
        }
    }
}

}  // namespace

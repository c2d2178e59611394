// Interpolation by the sample plug-in's methods: preparing once per
// parameter, handles kept and freed, methods without prepare, and method
// names that no plug-in offers exactly.
#include "shell/APIEInterpolate.h"

#include "expression/AEvaluateContext.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A point's value is its source index, times 100 for parameter word 2.
double SourceValue(void*, std::int32_t source, AEvaluatePosition& context) {
    // The cast is by reference, so a context of another type would throw and not give a wrong
    // value.
    const auto& full = dynamic_cast<AEvaluateContext&>(context);
    // Source 3 gives 3 for parameter word 1 and 300 for word 2, so a result tells both the point
    // picked and the parameter used.
    return source * (full.GetParameterWord() == 2 ? 100.0 : 1.0);
}

class APIEInterpolateTest : public ::testing::Test {
protected:
    std::unique_ptr<APIEInterpolate> Make(const std::string& name, std::int32_t segmentFlag = 0) {
        auto interpolator = std::make_unique<APIEInterpolate>(name, segmentFlag);
        // Only the middle callback is set; it supplies the points' values through SourceValue.
        interpolator->SetCallbacks(nullptr, &SourceValue, nullptr);
        return interpolator;
    }
    // Three points: (0, 0) of source 1, (10, 0) of 2, (0, 10) of 3.
    void AddPoints(APIEInterpolate& interpolator) {
        interpolator.AppendPoint({0.0, 0.0}, 1);
        interpolator.AppendPoint({10.0, 0.0}, 2);
        interpolator.AppendPoint({0.0, 10.0}, 3);
    }
    double At(APIEInterpolate& interpolator, double x, double y, std::intptr_t parameter) {
        AEvaluateContext context(x, y, 1);
        // The parameter word decides which prepared handle is used, so it has to be set before
        // ValueAt.
        context.SetParameterWord(parameter);
        return interpolator.ValueAt(context);
    }

    sampletest::SampleHost sample;
};

// The sample's Plain method returns x + y, whatever the points and the parameter: 2 + 3 gives 5
// and 4 + 3 gives 7.
TEST_F(APIEInterpolateTest, MethodWithoutPrepareEvaluatesWithHandleZeroAndIsNeverFreed) {
    {
        auto plain = Make("Plain");
        ASSERT_NE(plain->GetMethodRecord(), nullptr);
        AddPoints(*plain);
        EXPECT_EQ(At(*plain, 2.0, 3.0, 1), 5.0);
        EXPECT_EQ(At(*plain, 4.0, 3.0, 2), 7.0);
        EXPECT_EQ(sample.State().lastHandle, nullptr);
        plain->MarkDirty();
        EXPECT_EQ(At(*plain, 1.0, 1.0, 1), 2.0);
    }
    EXPECT_EQ(sample.State().prepares, 0);
    EXPECT_EQ(sample.State().evaluates, 3);
    EXPECT_EQ(sample.State().frees, 0);
}

// NN2D gives the value of the nearest point. (9, 1) lies next to (10, 0), source 2, so parameter 1
// gives 2 and parameter 2 gives 200.
TEST_F(APIEInterpolateTest, TwoParametersKeepTwoHandlesUntilMarkedDirty) {
    auto nn = Make("NN2D");
    AddPoints(*nn);
    EXPECT_EQ(At(*nn, 9.0, 1.0, 1), 2.0);
    void* first = sample.State().lastHandle;
    EXPECT_EQ(At(*nn, 9.0, 1.0, 2), 200.0);
    void* second = sample.State().lastHandle;
    EXPECT_EQ(At(*nn, 1.0, 9.0, 1), 3.0);
    EXPECT_EQ(sample.State().lastHandle, first);
    EXPECT_EQ(At(*nn, 1.0, 9.0, 2), 300.0);
    EXPECT_EQ(sample.State().lastHandle, second);
    EXPECT_NE(first, second);
    // Four evaluations but two prepares: the second call for each parameter took the handle kept
    // from the first.
    EXPECT_EQ(sample.State().prepares, 2);
    EXPECT_EQ(sample.State().lastPreparedCount, 3);

    nn->MarkDirty();
    // MarkDirty frees both handles at once and doesn't wait for the next evaluation.
    EXPECT_EQ(sample.State().frees, 2);
    EXPECT_TRUE(nn->PreparedHandles().empty());
    EXPECT_EQ(At(*nn, 1.0, 1.0, 1), 1.0);
    EXPECT_EQ(At(*nn, 1.0, 1.0, 2), 100.0);
    EXPECT_EQ(sample.State().prepares, 4);

    // Adding a point marks the interpolator dirty; destruction frees the rest.
    nn->AppendPoint({5.0, 5.0}, 4);
    // The two handles made after MarkDirty were freed by the new point: 2 + 2 gives 4.
    EXPECT_EQ(sample.State().frees, 4);
    EXPECT_EQ(At(*nn, 5.0, 6.0, 1), 4.0);
    EXPECT_EQ(sample.State().lastPreparedCount, 4);
    nn.reset();
    // Only parameter 1 was evaluated since the last point, so destruction has one handle left to
    // free.
    EXPECT_EQ(sample.State().frees, 5);
}

// An empty set of points is no reason to skip the plug-in: prepare is still called, with a count
// of 0.
TEST_F(APIEInterpolateTest, WithoutPointsThePlugInIsPreparedWithNone) {
    auto nn = Make("NN2D");
    EXPECT_EQ(At(*nn, 1.0, 1.0, 1), 0.0);
    EXPECT_EQ(sample.State().prepares, 1);
    EXPECT_EQ(sample.State().lastPreparedCount, 0);
}

TEST_F(APIEInterpolateTest, NameOfferedOnlyInAnotherLetterCaseGivesNaNAndCallsNothing) {
    // The names differ from NN2D by letter case or by a space at the end, or match no method at
    // all.
    for (const char* name : {"nn2d", "NN2D ", "Unknown", ""}) {
        auto other = Make(name);
        EXPECT_EQ(other->GetMethodRecord(), nullptr) << name;
        AddPoints(*other);
        EXPECT_TRUE(std::isnan(At(*other, 1.0, 1.0, 1))) << name;
        other->MarkDirty();
    }
    // None of the counts can be negative, so a sum of 0 means that each is 0, even after
    // MarkDirty.
    EXPECT_EQ(sample.State().prepares + sample.State().evaluates + sample.State().frees, 0);
}

TEST_F(APIEInterpolateTest, SegmentsAddTheirStartOnlyWithoutTheSegmentFlag) {
    auto starts = Make("NN2D", 0);
    auto sampled = Make("NN2D", 1);
    for (APIEInterpolate* interpolator : {starts.get(), sampled.get()}) {
        interpolator->SetSpacing(1.0);
        interpolator->AddSegmentPoints({0.0, 0.0}, {10.0, 0.0}, 1, 2);
    }
    EXPECT_EQ(starts->PointCount(), 1);
    // With a spacing of 1 the segment of length 10 is sampled at 0, 1 and so on up to 10, both
    // ends included, which makes 11 points.
    EXPECT_EQ(sampled->PointCount(), 11);
}

TEST_F(APIEInterpolateTest, IsForNamesTheMethodExactly) {
    auto nn = Make("NN2D");
    // A plain AInterpolate carries no method name, so IsFor must refuse it, as it must a null
    // pointer.
    AInterpolate builtIn;
    EXPECT_TRUE(APIEInterpolate::IsFor(nn.get(), "NN2D"));
    EXPECT_FALSE(APIEInterpolate::IsFor(nn.get(), "Plain"));
    EXPECT_FALSE(APIEInterpolate::IsFor(&builtIn, "NN2D"));
    EXPECT_FALSE(APIEInterpolate::IsFor(nullptr, "NN2D"));
}

}  // namespace

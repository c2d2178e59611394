// The generator's entries and stage driver, with stand-ins for the stages
// that return chosen codes or ask to break off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/ACommandHandler.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AErrorState.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "meshgen/AQuendAMG.h"
#include "tests/framework/WindowsTestSupport.h"

namespace {

using Trace = std::vector<std::string>;

// What the run's progress dialog was told.
struct ProgressLog {
    // Kept outside the dialog because the tests read it after the dialog has been deleted.
    std::string title;
    // Shares and ranges are appended by the same SetRange call, so equal indexes describe the same
    // phase.
    std::vector<double> shares;
    std::vector<std::pair<double, double>> ranges;
    int opened = 0;
    // Counted in the dialog's destructor, so a 1 here means the object itself was destroyed, not
    // merely hidden.
    int closed = 0;
};

// Forwards to the real dialog after noting each call, so the bar still behaves normally. The log
// is held by reference and must outlive the dialog, since the destructor writes to it.
class RecordingProgress : public AProgressDialog {
public:
    RecordingProgress(const std::string& title, ProgressLog& log) : AProgressDialog(title, 1, 0), log_(log) {
        log_.title = title;
        ++log_.opened;
    }
    ~RecordingProgress() override { ++log_.closed; }
    void SetRange(double minimum, double maximum, double share) override {
        log_.ranges.emplace_back(minimum, maximum);
        log_.shares.push_back(share);
        AProgressDialog::SetRange(minimum, maximum, share);
    }

private:
    ProgressLog& log_;
};

// Every stage records its name; one may answer a code, and one may set the
// abort flag as a "Break" during it would.
class StageDoubles : public AQuendAMG {
public:
    Trace trace;
    // Stage name to the code it should answer; a stage without an entry answers kDone. Stages that
    // return void, and EstimateElementCount, drop the code, so an entry for them has no effect.
    std::map<std::string, std::int32_t> codes;
    std::string breakIn;
    ProgressLog progress;
    // Set when FreeResultArrays runs. The tests ask only whether it holds a value; the state it
    // points to may already be gone, so don't dereference it after a run.
    std::optional<AMGState*> lastState;

    // The name is recorded before the flag is set and the code is still returned, so a break never
    // stops the stage that caused it. The driver notices the flag at its next poll.
    std::int32_t Stage(const std::string& name) {
        trace.push_back(name);
        if (name == breakIn) gAbortRequested = 1;
        const auto found = codes.find(name);
        return found != codes.end() ? found->second : kDone;
    }

    AProgressDialog* NewProgressDialog(const std::string& title) override {
        return new RecordingProgress(title, progress);
    }
    // Records the poll and then runs the real step, so the trace shows where the driver looks for
    // a break and the real answer still decides whether the run goes on.
    std::int32_t StepMeshProgress(AMGState& s, std::int32_t value) override {
        trace.push_back("poll");
        return AQuendAMG::StepMeshProgress(s, value);
    }
    // The real allocation comes first so that the run has tables to free. A genuine failure is
    // passed on without a trace entry, which would show up as a missing stage.
    std::int32_t AllocateArrays(AMGState& s) override {
        const std::int32_t r = AQuendAMG::AllocateArrays(s);
        return r != 0 ? r : Stage("AllocateArrays");
    }
    // Like the other plain doubles, this leaves the state untouched, so the run carries on with
    // empty contours and no nodes or triangles.
    std::int32_t ReadGeometryContours(AMGState&) override { return Stage("ReadGeometryContours"); }
    std::int32_t RemoveCollinearPoints(AMGState&) override { return Stage("RemoveCollinearPoints"); }
    std::int32_t CopyOutline(AMGState&) override { return Stage("CopyOutline"); }
    std::int32_t OrientContours(AMGState&) override { return Stage("OrientContours"); }
    std::int32_t BridgeHoles(AMGState&) override { return Stage("BridgeHoles"); }
    // Supplies one well with size 0.5, which BuildSizeGrid and EstimateElementCount read back at
    // index 0. Without it both reads would go past the end of an empty table.
    std::int32_t LoadWells(AMGState& s) override {
        s.wells.New(sizeof(WellRecord));
        s.wells.Append(WellRecord{1, 1, 0.5});
        s.wellCount = 1;
        return Stage("LoadWells");
    }
    // The result is a size, not a code: a negative entry in codes reaches the driver as a negative
    // size, which it must treat as a failure.
    double ComputeMinimalSize(AMGState&, const ASizeTerms& terms) override {
        seenTerms = terms;
        return Stage("ComputeMinimalSize");
    }
    void FreeContourArrays(AMGState&) override { Stage("FreeContourArrays"); }
    std::int32_t BuildDensityGrid(AMGState& s) override {
        // A grid of one cell, which the estimate reads.
        s.sizeGrid.New(sizeof(double));
        s.gridMask.New(sizeof(std::int32_t));
        s.sizeGrid.Append(1.0);
        s.gridMask.Append<std::int32_t>(0);
        s.cellSize = cellSize;
        return Stage("BuildDensityGrid");
    }
    void ShiftToLocalOrigin(AMGState&) override { Stage("ShiftToLocalOrigin"); }
    std::int32_t ReadGeometryContoursRaw(AMGState&) override { return Stage("ReadGeometryContoursRaw"); }
    void ShiftContoursToLocalOrigin(AMGState&) override { Stage("ShiftContoursToLocalOrigin"); }
    // Captures the well's size while it should still be 0.5; EstimateElementCount captures it
    // again once the driver should have cleared it.
    std::int32_t BuildSizeGrid(AMGState& s, const ASizeTerms&) override {
        wellSizeBefore = s.wells.At<WellRecord>(0).s;
        return Stage("BuildSizeGrid");
    }
    // Runs the real estimate on the single cell made by BuildDensityGrid, so the count depends on
    // cellSize alone.
    std::int32_t EstimateElementCount(const AMGState& s) override {
        wellSizeAfter = s.wells.At<WellRecord>(0).s;
        Stage("EstimateElementCount");
        return AQuendAMG::EstimateElementCount(s);
    }
    // The real question is run even when a code is set, so the bar gets its range either way. A
    // nonzero code then overrides the user's answer.
    std::int32_t ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) override {
        confirmedCount = n;
        const std::int32_t code = Stage("ConfirmElementCount");
        const std::int32_t asked = AQuendAMG::ConfirmElementCount(s, n, quads);
        return code != 0 ? code : asked;
    }
    std::int32_t DiscretiseBoundary(AMGState&) override { return Stage("DiscretiseBoundary"); }
    std::int32_t AllocateFront(AMGState&) override { return Stage("AllocateFront"); }
    void ComputeFrontAngles(AMGState&) override { Stage("ComputeFrontAngles"); }
    std::int32_t AdvanceFront(AMGState& s) override {
        // A marker value no boundary here produces. DiscretiseBoundary's double adds nothing, so
        // CheckTriangles must find 0 again if the driver restored the length.
        s.frontLength = 99;
        return Stage("AdvanceFront");
    }
    std::int32_t MarkFreeNodes(AMGState&) override { return Stage("MarkFreeNodes"); }
    std::int32_t JoinBridgeNodes(AMGState&) override { return Stage("JoinBridgeNodes"); }
    std::int32_t ConvertToQuads(AMGState&) override { return Stage("ConvertToQuads"); }
    std::int32_t CheckTriangles(AMGState& s) override {
        frontLengthAfterFront = s.frontLength;
        return Stage("CheckTriangles");
    }
    std::int32_t MarkUsedNodes(AMGState&) override { return Stage("MarkUsedNodes"); }
    // Without a code the real builder runs on the empty tables. It sets the ranges for building
    // and smoothing, yet adds no poll to the trace.
    std::int32_t BuildTriMesh(AMGState& s) override {
        const std::int32_t code = Stage("BuildTriMesh");
        return code != 0 ? code : AQuendAMG::BuildTriMesh(s);
    }
    std::int32_t BuildQuadMesh(AMGState& s) override {
        const std::int32_t code = Stage("BuildQuadMesh");
        return code != 0 ? code : AQuendAMG::BuildQuadMesh(s);
    }
    // Every run ends with no table held.
    void FreeResultArrays(AMGState& s) override {
        // Frees first and records afterwards, so lastState is set only if the real clean-up
        // returned.
        AQuendAMG::FreeResultArrays(s);
        lastState = &s;
    }

    ASizeTerms seenTerms;
    // At 1.0 the estimate is about 0.85 / 0.433, roughly 2 elements, far below the 2500 limit, so
    // ordinary runs raise no question and need no prepared answer.
    double cellSize = 1.0;
    double wellSizeBefore = -1.0;
    double wellSizeAfter = -1.0;
    std::int32_t confirmedCount = -1;
    // Starts at -1 so that a run which never reached CheckTriangles can't be mistaken for one with
    // the length restored to 0.
    std::int32_t frontLengthAfterFront = -1;
};

// The stages of a triangle run in order, with the polls between them.
const Trace& FullTriangleRun() {
    // Positions matter as well as names: the break test looks up the next "poll" after a stage in
    // this list. A stage or poll added to the driver must be added here too.
    static const Trace trace = {
        "poll", "AllocateArrays", "poll", "ReadGeometryContours", "poll", "RemoveCollinearPoints", "CopyOutline",
        "poll", "OrientContours", "poll", "BridgeHoles", "poll", "LoadWells", "ComputeMinimalSize",
        "FreeContourArrays", "BuildDensityGrid", "ShiftToLocalOrigin", "FreeContourArrays",
        "ReadGeometryContoursRaw", "RemoveCollinearPoints", "OrientContours", "poll", "ShiftContoursToLocalOrigin",
        "BuildSizeGrid", "poll",
        "EstimateElementCount", "ConfirmElementCount", "DiscretiseBoundary", "AllocateFront", "poll",
        "ComputeFrontAngles", "poll", "AdvanceFront", "poll", "MarkFreeNodes", "JoinBridgeNodes", "poll",
        "CheckTriangles", "MarkUsedNodes", "BuildTriMesh"};
    return trace;
}

// The abort flag and the error state are global, so both are cleared before and after each test; a
// leftover flag would end the next run at its first poll.
class MeshGeneratorDriverTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        gAbortRequested = 0;
        AErrorState::Clear();
    }
    void TearDown() override {
        gAbortRequested = 0;
        AErrorState::Clear();
        WindowsTest::TearDown();
    }
    AAMGInput Input() {
        AAMGInput input;
        input.prefs = &prefs;
        input.domainName = "\"West\"";
        return input;
    }
    // Runs the triangle entry: true when it ended without an error.
    bool RunEntry(StageDoubles& g, bool quads = false) {
        // Cleared first so that whatever the test reads afterwards was raised by this run.
        AErrorState::Clear();
        const AAMGInput input = Input();
        return kit::CatchFrame([&] { quads ? g.MeshQuads(input) : g.MeshTriangles(input); });
    }
    APreferences prefs;
};

TEST_F(MeshGeneratorDriverTest, AFullRunCallsEveryStageInOrderAndHoldsNoTableAfter) {
    StageDoubles g;
    EXPECT_TRUE(RunEntry(g));
    EXPECT_EQ(g.trace, FullTriangleRun());
    ASSERT_TRUE(g.lastState.has_value());
    EXPECT_EQ(g.progress.title, "Meshing \"West\"...");
    EXPECT_EQ(g.progress.opened, 1);
    EXPECT_EQ(g.progress.closed, 1);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
    // The preferences' switches and the weights reach the minimal size.
    EXPECT_EQ(g.seenTerms.wells, 1);
    EXPECT_EQ(g.seenTerms.weights[2], 0.6);
    // Wells lose their sizes once the size grid is built; the front length
    // is the boundary's again after the front advanced.
    EXPECT_EQ(g.wellSizeBefore, 0.5);
    EXPECT_EQ(g.wellSizeAfter, 0.0);
    EXPECT_EQ(g.frontLengthAfterFront, 0);
}

TEST_F(MeshGeneratorDriverTest, TheBarIsSharedOutInPhases) {
    StageDoubles g;
    // Inverts the estimate for one cell of size 1: cellSize squared is 0.433 * 400 / 0.85, about
    // 203.8, and 203.8 * 0.85 / 0.433 gives 400. The tiny addition keeps floating-point error from
    // landing just under 400 and being cut to 399.
    g.cellSize = std::sqrt(0.433 * 400.0 / 0.85) + 1e-9;  // an estimate of 400
    prefs.numSmoothIterations = 3;
    EXPECT_TRUE(RunEntry(g));
    EXPECT_EQ(g.confirmedCount, 400);
    // 10 before the question, 45 for the front, 15 for building, 30 for the
    // smoothing passes together.
    EXPECT_EQ(g.progress.shares, (std::vector<double>{10, 45, 15, 10, 10, 10}));
    EXPECT_EQ(g.progress.ranges[0], (std::pair<double, double>{0, 100}));
    EXPECT_EQ(g.progress.ranges[1], (std::pair<double, double>{0, 400}));
    // Quadrilaterals: half the estimate, a front range of three times it.
    StageDoubles q;
    q.cellSize = g.cellSize;
    EXPECT_TRUE(RunEntry(q, true));
    // 400 / 2 = 200 quadrilaterals, and the front's range is 3 * 200 = 600.
    EXPECT_EQ(q.confirmedCount, 200);
    EXPECT_EQ(q.progress.ranges[1], (std::pair<double, double>{0, 600}));
    EXPECT_NE(std::find(q.trace.begin(), q.trace.end(), "ConvertToQuads"), q.trace.end());
    EXPECT_NE(std::find(q.trace.begin(), q.trace.end(), "BuildQuadMesh"), q.trace.end());
    EXPECT_EQ(std::find(q.trace.begin(), q.trace.end(), "CheckTriangles"), q.trace.end());
}

TEST_F(MeshGeneratorDriverTest, ResultsBecomeTheErrorsTheUserSees) {
    struct Case {
        const char* stage;
        std::int32_t code;
        std::int32_t severity;
        std::int32_t error;
        std::int32_t message;
    };
    // The outcome depends on the stage as well as the code: -1 from BridgeHoles gives message
    // 2018, but -1 from ConfirmElementCount is a cancel. Codes -2 and -5 share message 2019.
    const Case cases[] = {
        {"BridgeHoles", -1, 3, 2004, 2018},
        {"AdvanceFront", -2, 3, 2004, 2019},
        {"CheckTriangles", -5, 3, 2004, 2019},
        {"DiscretiseBoundary", -9, 0, -998, 0},
        {"ComputeMinimalSize", -2, 3, 2004, 2019},
        // A declined element count is a silent cancel, a front that cannot
        // be had a lack of memory, whatever code they answer.
        {"ConfirmElementCount", -1, 0, -998, 0},
        {"AllocateFront", 1, 3, 2004, 2018},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        kit::testing::Reset();
        StageDoubles g;
        g.codes[c.stage] = c.code;
        EXPECT_FALSE(RunEntry(g));
        EXPECT_EQ(AErrorState::Severity(), c.severity);
        EXPECT_EQ(AErrorState::Code(), c.error);
        EXPECT_EQ(AErrorState::MessageId(), c.message);
        // This also requires that clean-up after a failure calls no recorded stage and makes no
        // further poll.
        EXPECT_EQ(g.trace.back(), c.stage) << "the run ends at the stage";
        EXPECT_TRUE(g.lastState.has_value()) << "the tables are freed";
        EXPECT_EQ(g.progress.closed, 1);
        EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
        EXPECT_TRUE(kit::testing::Alerts().empty()) << "the entry raises; the main loop shows it";
        // A second run at once goes through.
        StageDoubles again;
        // Uses a new generator but the same process, so it would fail if the broken-off run left
        // global state behind that blocks another.
        EXPECT_TRUE(RunEntry(again));
        EXPECT_EQ(again.trace, FullTriangleRun());
    }
}

TEST_F(MeshGeneratorDriverTest, ABreakDuringAnyStageEndsTheRunAtTheNextPoll) {
    const Trace& full = FullTriangleRun();
    for (std::size_t k = 0; k < full.size(); ++k) {
        if (full[k] == "poll") continue;
        SCOPED_TRACE(full[k] + " at " + std::to_string(k));
        StageDoubles g;
        // The stage's first call in the run (OrientContours and
        // FreeContourArrays run twice).
        const auto first = std::find(full.begin(), full.end(), full[k]);
        // breakIn matches by name and so fires at the first call; a later repeat of the same stage
        // can't be tested separately and is skipped.
        if (static_cast<std::size_t>(first - full.begin()) != k) continue;
        g.breakIn = full[k];
        AMGState s;
        s.input = Input();
        // Called directly rather than through the entry, so that the result code is visible and
        // the state is still here to be checked for tables.
        const std::int32_t result = g.RunMeshGenerator(s, &prefs, AMGState::kTriangles);
        // For example, a break in RemoveCollinearPoints at index 5 still lets CopyOutline run; the
        // poll at index 7 ends the run, leaving the first eight entries as the trace.
        const auto poll = std::find(full.begin() + static_cast<std::ptrdiff_t>(k), full.end(), "poll");
        // True from CheckTriangles onwards. With empty tables the builder has nothing to step
        // through, so the flag goes unnoticed and the run completes.
        if (poll == full.end()) {
            // The last stages poll inside themselves.
            EXPECT_EQ(result, AQuendAMG::kDone);
        } else {
            EXPECT_EQ(result, AQuendAMG::kCancelled);
            EXPECT_EQ(g.trace, Trace(full.begin(), poll + 1));
        }
        EXPECT_FALSE(s.HoldsAnyTable());
        // The double sets the flag but doesn't reset it; left at 1, it would end the next
        // iteration at its first poll.
        gAbortRequested = 0;
    }
    // A break before the run starts ends it at the first poll, before any
    // table is made.
    StageDoubles g;
    gAbortRequested = 1;
    AMGState s;
    EXPECT_EQ(g.RunMeshGenerator(s, &prefs, AMGState::kTriangles), AQuendAMG::kCancelled);
    EXPECT_EQ(g.trace, Trace{"poll"});
    // Through the entry the cancel is silent.
    StageDoubles entry;
    entry.breakIn = "BridgeHoles";
    EXPECT_FALSE(RunEntry(entry));
    EXPECT_TRUE(AErrorState::IsSilentCancel());
    EXPECT_TRUE(kit::testing::Alerts().empty());
}

TEST_F(MeshGeneratorDriverTest, AnErrorRaisedInsideAStageStillFreesEverything) {
    class Raising : public StageDoubles {
        std::int32_t BuildTriMesh(AMGState&) override {
            // Raise doesn't return, so no result follows. The error leaves through the driver, and
            // the dialog must still be closed on that path.
            AErrorState::Raise(AErrorState::kCritical, 2004, 2018);
        }
    } g;
    EXPECT_FALSE(RunEntry(g));
    EXPECT_EQ(AErrorState::MessageId(), 2018);
    EXPECT_EQ(g.progress.closed, 1);
    EXPECT_EQ(WIN_FindOpen("dProgressDBox"), nullptr);
}

TEST_F(MeshGeneratorDriverTest, MoreThan2500ElementsAreConfirmedFirst) {
    // The count is rounded to the nearest thousand with halves going up: 2499 shows 2000, 2500
    // shows 3000 and 12345 shows 12000.
    EXPECT_EQ(AQuendAMG::ElementCountQuestion(2499),
              "Auto Mesh Generator is about to create a mesh with approxematly 2000 elements.\n"
              "Are you sure you want to continue?");
    EXPECT_NE(AQuendAMG::ElementCountQuestion(2500).find(" 3000 elements"), std::string::npos);
    AQuendAMG& g = TheQuendAMG();
    // This state is given no progress dialog, so the question has to work without a bar to update.
    AMGState s;
    EXPECT_EQ(g.ConfirmElementCount(s, 2500, 0), 0) << "exactly 2500 asks nothing";
    EXPECT_TRUE(kit::testing::Alerts().empty());
    EXPECT_EQ(g.ConfirmElementCount(s, 2501, 0), -1) << "declined";
    // Prepares the accepting answer for the next alert; the call before had none prepared and so
    // counted as declined.
    kit::testing::AnswerAlert(4);
    EXPECT_EQ(g.ConfirmElementCount(s, 12345, 0), 0);
    // One alert each for 2501 and 12345. The call with exactly 2500 added none, so index 1 is the
    // question for 12345.
    ASSERT_EQ(kit::testing::Alerts().size(), 2u);
    EXPECT_NE(kit::testing::Alerts()[1].text.find(" 12000 elements"), std::string::npos);
}

}  // namespace

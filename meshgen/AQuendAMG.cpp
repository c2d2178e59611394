/*
 * Drives a meshing run from the public entries to the built mesh layer. Each entry fills a new
 * AMGState, RunInFrame opens the progress dialog around the run, and RunMeshGenerator reads the
 * settings, turns away contours that meet and lets StageRun call the stages in order. Stages
 * report through return codes, and the first one other than kDone ends the run; RunInFrame turns
 * it into a raised error once the tables are freed. The same state also carries the details for
 * the error text and the bar's current maximum.
 */
#include "meshgen/AQuendAMG.h"

#include <algorithm>
#include <vector>

#include "document/layers/APreferences.h"
#include "framework/ACommandHandler.h"
#include "framework/AProgressDialog.h"
#include "framework/Alerts.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AScopeGuard.h"
#include "framework/base/NumberText.h"
#include "infolayers/AGraphicContour.h"
#include "meshgen/LostWells.h"
#include "meshlayers/AMeshLayer.h"

// Built on the first call and shared by all callers; Mesh keeps its run data in a local state, not
// in the generator.
AQuendAMG& TheQuendAMG() {
    static AQuendAMG generator;
    return generator;
}

// ---------------------------------------------------------------- entries

void AQuendAMG::MeshTriangles(const AAMGInput& input) { Mesh(input, AMGState::kTriangles); }

void AQuendAMG::MeshQuads(const AAMGInput& input) { Mesh(input, AMGState::kQuads); }

void AQuendAMG::Mesh(const AAMGInput& input, std::int32_t kind) {
    AMGState s;
    CopyInput(s, input);
    RunInFrame(s, kind);
}

// The two matrices are copied by value when given, else the state's defaults stand. Other pointers
// in the record, such as the contours and preferences, still lead to the caller's objects, which
// must last for the run.
void AQuendAMG::CopyInput(AMGState& s, const AAMGInput& input) {
    s.input = input;
    if (input.toLocal != nullptr) s.toLocal = *input.toLocal;
    if (input.toReal != nullptr) s.toReal = *input.toReal;
}

void AQuendAMG::RunInFrame(AMGState& s, std::int32_t kind) {
    const AAMGInput& input = s.input;
    const auto closeProgress = [&s] {
        if (AProgressDialog* dialog = s.progress) {
            // Cleared before the dialog closes, so that nothing steps a closed dialog and a second
            // call does nothing.
            s.progress = nullptr;
            dialog->Close(0);
        }
    };
    kit::CatchFrame(
        [&] {
            s.progress = NewProgressDialog("Meshing " + input.domainName + "...");
            if (s.progress != nullptr) SetBarPhase(s, 100.0, 10.0);
            if (kind == AMGState::kQuads && input.prefs != nullptr) s.quadriClear = input.prefs->quadriClear ? 1 : 0;
            const std::int32_t result = RunMeshGenerator(s, input.prefs, kind);
            // Raises inside the frame, so the handler below closes the dialog and passes the error
            // on; the plain close after this line is reached only on success.
            if (result != kDone) RaiseResult(s, result);
            closeProgress();
        },
        [&] {
            closeProgress();
            return kit::FrameEnd::Propagate;
        });
}

// The cases have no break: they rely on Raise not coming back.
void AQuendAMG::RaiseResult(std::int32_t result) {
    switch (result) {
        case kNoMemory:
            AErrorState::Raise(AErrorState::kCritical, kErrorCode, kNoMemoryMessage);
        case kCancelled:
            AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
        default:
            AErrorState::Raise(AErrorState::kCritical, kErrorCode, kCannotMeshMessage);
    }
}

// Picks the message with the most detail the state can fill in. A code whose details are missing,
// such as kWellLost with an empty list, falls through to the plain message for the code.
void AQuendAMG::RaiseResult(const AMGState& s, std::int32_t result) {
    if (result == kWellLost && !s.lostWells.empty()) {
        const std::size_t n = s.lostWells.size();
        std::string indices;
        // Wells 3 and 7 give the text "3 7" and the count "2 wells"; the place is that of the
        // first one only.
        for (const std::int32_t i : s.lostWells) indices += (indices.empty() ? "" : " ") + std::to_string(i);
        const std::string place =
            "(" + numtext::PrintMeasure(s.lostWellAt.x) + ", " + numtext::PrintMeasure(s.lostWellAt.y) + ")";
        const std::string wells = n == 1 ? std::string("a well") : std::to_string(n) + " wells";
        AErrorState::Raise(AErrorState::kCritical, kErrorCode, kWellLostMessage, wells, std::string(), place, indices);
    }
    if (result == kInvalidMesh && !s.invalidMesh.empty()) {
        AErrorState::Raise(AErrorState::kCritical, kErrorCode, kInvalidMeshMessage, s.invalidMesh);
    }
    // This call does not return, so below here the meeting is known to be filled in.
    if (result != kContoursMeet || !s.meeting.Found()) RaiseResult(result);
    const crossingcontours::Meeting& m = s.meeting;
    const std::string place = "(" + numtext::PrintMeasure(m.at.x) + ", " + numtext::PrintMeasure(m.at.y) + ")";
    // Equal indices mean one contour that crosses itself, which needs one label instead of two.
    if (m.first == m.second) {
        AErrorState::Raise(AErrorState::kCritical, kErrorCode, kContourCrossesItselfMessage, ContourLabel(s, m.first),
                           std::string(), place);
    }
    AErrorState::Raise(AErrorState::kCritical, kErrorCode, kContoursMeetMessage, ContourLabel(s, m.first),
                       ContourLabel(s, m.second), place);
}

// Puts a contour's own name in quotes. Without a name, or with an index outside the list, index 0
// reads as the domain outline and others as a contour without a name.
std::string AQuendAMG::ContourLabel(const AMGState& s, std::int32_t i) {
    const AGraphicContourPtrBlock* contours = s.input.geometryContours;
    if (contours != nullptr && i >= 0 && i < contours->Count() && !(*contours)[i]->GetName().empty()) {
        return "\"" + (*contours)[i]->GetName() + "\"";
    }
    return i == 0 ? "the domain outline" : "a contour without a name";
}

std::int32_t AQuendAMG::CheckContoursApart(AMGState& s) {
    s.meeting = crossingcontours::Meeting{};
    if (s.input.geometryContours == nullptr) return kDone;
    std::vector<const APolygon*> contours;
    // Each contour is passed on in list order, so the indices in the meeting can be looked up
    // again by ContourLabel.
    for (const AGraphicContour* contour : *s.input.geometryContours) contours.push_back(&contour->GetPolygon());
    s.meeting = crossingcontours::Find(contours);
    return s.meeting.Found() ? kContoursMeet : kDone;
}

// Must run while the wells table still exists, as both the search and the reported place read it.
std::int32_t AQuendAMG::CheckWellsPlaced(AMGState& s) {
    s.lostWells.clear();
    const std::vector<std::int32_t> lost = lostwells::Find(s);
    if (lost.empty()) return kDone;
    for (const std::int32_t i : lost) {
        const auto at = static_cast<std::size_t>(i);
        // The search answers places in the wells table, which differ from the command's list once
        // wells have left the table; wellSource translates them. An index beyond it is kept as it
        // is.
        s.lostWells.push_back(at < s.wellSource.size() ? s.wellSource[at] : i);
    }
    const WellRecord& first = s.wells.At<WellRecord>(lost.front());
    // Table positions are relative to the local origin, so the origin is added before the mapping:
    // a well at (2, 3) with origin (10, 20) is mapped from (12, 23).
    s.lostWellAt = s.toReal.MapPoint(ARealPoint{first.x + s.originX, first.y + s.originY});
    return kWellLost;
}

AProgressDialog* AQuendAMG::NewProgressDialog(const std::string& title) { return new AProgressDialog(title, 1, 0); }

std::int32_t AQuendAMG::StepMeshProgress(AMGState& s, std::int32_t value) {
    if (s.progress != nullptr) s.progress->SetValue(std::min(static_cast<double>(value), s.barMaximum), 0);
    // The abort request is read even when there is no dialog, so a run without a bar can still be
    // cancelled.
    return gAbortRequested != 0 ? 1 : 0;
}

// ---------------------------------------------------------------- driver

namespace {

// The stages in their order; kDone when all ran, else the code that ended
// the run.
class StageRun {
public:
    StageRun(AQuendAMG& generator, AMGState& s) : g_(generator), s_(s) {}

    // The order matters: stages read tables that earlier ones filled, and some tables change
    // meaning on the way. Between stages the run asks for a cancel, and whichever way it ends
    // early, the caller's guard frees the tables.
    std::int32_t Run() {
        // Taken once, so that the minimal size and the size grid work from the same terms.
        const ASizeTerms terms = ASizeTerms::Of(s_);
        const bool quads = s_.meshKind == AMGState::kQuads;
        std::int32_t r = AQuendAMG::kDone;

        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = g_.AllocateArrays(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = g_.ReadGeometryContours(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if (s_.removePoints != 0 && (r = g_.RemoveCollinearPoints(s_)) != 0) return r;
        if ((r = g_.CopyOutline(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = g_.OrientContours(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = g_.BridgeHoles(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = g_.LoadWells(s_)) != 0) return r;

        const double minimal = g_.ComputeMinimalSize(s_, terms);
        // The size and the error code share one return value: a negative number is a code, so -1.0
        // leaves as -1, while 0 counts as a size.
        if (minimal < 0.0) return static_cast<std::int32_t>(minimal);
        s_.minimalSize = minimal;

        g_.FreeContourArrays(s_);
        if ((r = g_.BuildDensityGrid(s_)) != 0) return r;
        g_.ShiftToLocalOrigin(s_);
        g_.FreeContourArrays(s_);
        // The contours are loaded a second time after ShiftToLocalOrigin has run, so they have to
        // be oriented again and then shifted on their own below.
        if ((r = g_.ReadGeometryContoursRaw(s_)) != 0) return r;
        // The size sources see the contours as the boundary does: the
        // vertices the removal took away set no size.
        if (s_.removePoints != 0 && (r = g_.RemoveCollinearPoints(s_)) != 0) return r;
        if ((r = g_.OrientContours(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        g_.ShiftContoursToLocalOrigin(s_);
        if ((r = g_.BuildSizeGrid(s_, terms)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        g_.ReleaseHeldWells(s_);
        if (s_.wells.IsAllocated()) {
            // Must wait until the size grid is built, since until then this field holds the
            // element size the grid needs; from here on 0 marks a well without a node.
            for (std::int32_t i = 0; i < s_.wellCount; ++i) s_.wells.At<WellRecord>(i).s = 0.0;
        }

        std::int32_t estimate = g_.EstimateElementCount(s_);
        // A quadrilateral takes the place of two triangles, so an estimate of 5001 becomes 2500.
        if (quads) estimate /= 2;
        s_.estimatedElements = estimate;
        if (g_.ConfirmElementCount(s_, estimate, quads ? 1 : 0) != 0) return AQuendAMG::kCancelled;
        if ((r = g_.DiscretiseBoundary(s_)) != 0) return r;
        if (g_.AllocateFront(s_) != 0) return AQuendAMG::kNoMemory;
        if (Cancelled()) return AQuendAMG::kCancelled;
        g_.ComputeFrontAngles(s_);
        if (Cancelled()) return AQuendAMG::kCancelled;
        // Advancing changes frontLength, but the later stages need the number of boundary nodes
        // there. It is put back before the result is tested, so a failed advance leaves it
        // restored too.
        const std::int32_t boundaryNodes = s_.frontLength;
        r = g_.AdvanceFront(s_);
        s_.frontLength = boundaryNodes;
        if (r != 0) return r;
        if ((r = g_.CheckWellsPlaced(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = g_.MarkFreeNodes(s_)) != 0) return r;
        if ((r = g_.JoinBridgeNodes(s_)) != 0) return r;
        if (Cancelled()) return AQuendAMG::kCancelled;
        if ((r = quads ? g_.ConvertToQuads(s_) : g_.CheckTriangles(s_)) != 0) return r;

        // Marking and building read only the result tables, so the work tables need not take up
        // memory while the layer is built.
        g_.FreeWorkArrays(s_);
        if ((r = g_.MarkUsedNodes(s_)) != 0) return r;
        if ((r = quads ? g_.BuildQuadMesh(s_) : g_.BuildTriMesh(s_)) != 0) return r;
        g_.FreeResultArrays(s_);
        return AQuendAMG::kDone;
    }

private:
    // Each cancel test also moves the bar to the present triangle count.
    bool Cancelled() { return g_.StepMeshProgress(s_, s_.triangleCount) != 0; }

    AQuendAMG& g_;
    AMGState& s_;
};

}  // namespace

std::int32_t AQuendAMG::RunMeshGenerator(AMGState& s, APreferences* prefs, std::int32_t kind) {
    // Whatever the way out, a raised error included, no table outlives the
    // run.
    AScopeGuard freeTables([this, &s] {
        FreeWorkArrays(s);
        FreeResultArrays(s);
    });
    // A state that has been used before starts without its old tables.
    FreeWorkArrays(s);
    FreeResultArrays(s);
    s.meshKind = kind;
    if (prefs == nullptr) return kNoMemory;
    ReadRunSettings(s, *prefs, kind);
    // Done before the stages allocate their tables, so contours that meet cost little and are
    // reported with their place.
    const std::int32_t apart = CheckContoursApart(s);
    if (apart != kDone) return apart;
    FindWellsOnLines(s);
    return StageRun(*this, s).Run();
}

void AQuendAMG::ReadRunSettings(AMGState& s, const APreferences& prefs, std::int32_t kind) {
    s.meshKind = kind;
    s.wellToWell = prefs.w2wDistanceAffectDensity;
    s.contourToWell = prefs.c2wDistanceAffectDensity;
    s.contourToContour = prefs.c2cDistanceAffectDensity;
    s.smallSegments = prefs.smallSegmentsAffectDensity;
    s.removePoints = prefs.removePoints;
    // A setting of 0 gives a growth of 1.1 and one of 20 gives 1.3.
    s.growth = 1.1 + 0.01 * prefs.maxEdgeGrowth;
    s.qualityFactor = kind == AMGState::kQuads ? 1.5 : 1.0;
    // The first cancel test reports this count to the bar before AllocateArrays resets it.
    s.triangleCount = 0;
}

// ---------------------------------------------------------------- tables

void AQuendAMG::FreeWorkArrays(AMGState& s) { s.FreeWorkArrays(); }

void AQuendAMG::FreeResultArrays(AMGState& s) { s.FreeResultArrays(); }

// Zeroes the counts along with making the tables, as a count left from before would point past an
// empty table. Tables not listed here, such as the wells and the size grid, are not made at this
// point.
std::int32_t AQuendAMG::AllocateArrays(AMGState& s) {
    s.frontNodeCount = 0;
    s.nodeCount = 0;
    s.triangleCount = 0;
    s.bridgeCount = 0;
    s.originX = 0.0;
    s.originY = 0.0;
    return NewTables({{&s.boundaryPoints, sizeof(MeshPoint)},
                      {&s.outlinePoints, sizeof(MeshPoint)},
                      {&s.front, sizeof(std::int32_t)},
                      {&s.frontEdgeTriangle, sizeof(std::int32_t)},
                      {&s.boundaryFirstNode, sizeof(std::int32_t)},
                      {&s.nodes, sizeof(MeshPoint)},
                      {&s.frontActive, sizeof(std::int32_t)},
                      {&s.triangles, sizeof(TriangleNodes)},
                      {&s.triangleFlags, sizeof(std::int32_t)},
                      {&s.triangleNeighbours, sizeof(TriangleNeighbours)}});
}

std::int32_t AQuendAMG::NewTables(std::initializer_list<ATableSpec> tables) {
    std::int32_t result = kDone;
    for (const ATableSpec& t : tables) {
        // A failure does not stop the loop; the remaining tables are still tried, and one failure
        // is enough for kNoMemory.
        if (*t.table->New(t.size) == nullptr) result = kNoMemory;
    }
    return result;
}

// ---------------------------------------------------------------- the element-count question and phases

std::string AQuendAMG::ElementCountQuestion(std::int32_t n) {
    // Rounds to the nearest thousand: 12499 gives 12000 and 12500 gives 13000. The sum is made in
    // 64 bits so that adding 500 cannot overflow for a very large estimate.
    const std::int64_t shifted = static_cast<std::int64_t>(n) + 500;
    const std::int64_t rounded = shifted - shifted % 1000;
    return "Auto Mesh Generator is about to create a mesh with approxematly " + std::to_string(rounded) +
           " elements.\nAre you sure you want to continue?";
}

std::int32_t AQuendAMG::ConfirmElementCount(AMGState& s, std::int32_t n, std::int32_t quads) {
    if (s.progress != nullptr) {
        // For quadrilaterals n is already half the triangle estimate, so with n = 1000 the
        // triangles alone take the bar to about 2000 of its 3000.
        SetBarPhase(s, quads != 0 ? 3.0 * n : static_cast<double>(n), 45.0);
        s.progress->SetMinLabel("0");
        s.progress->SetMaxLabel("approx. " + std::to_string(n));
    }
    // The question is put only above the limit. A refusal answers -1, which the run treats as a
    // cancel.
    if (n > kConfirmAbove && !WarningAlert(ElementCountQuestion(n))) return -1;
    return kDone;
}

void AQuendAMG::BeginSmoothingPass(AMGState& s, std::int32_t nodes, std::int32_t elements, std::int32_t passes) {
    if (s.progress == nullptr) return;
    s.progress->SetTitle("Smoothing " + s.input.domainName + "...");
    s.progress->SetMaxLabel(std::to_string(elements));
    // The 30 percent is split by whole-number division: 4 passes get 7 each, and more than 30
    // passes get 0. Without a pass count the phase takes the full 30.
    SetBarPhase(s, static_cast<double>(nodes), passes > 0 ? static_cast<double>(30 / passes) : 30.0);
}

void AQuendAMG::EndSmoothingPass(AMGState& s) {
    if (s.progress != nullptr) s.progress->Refresh();
}

void AQuendAMG::BeginBuildPhase(AMGState& s, std::int32_t nodes, std::int32_t elements) {
    if (s.progress == nullptr) return;
    s.progress->SetTitle("Building data structure " + s.input.domainName + "...");
    // With 500 nodes and 900 elements the phase runs to 2300; the sum is made in double, so large
    // counts do not overflow.
    SetBarPhase(s, static_cast<double>(nodes) + 2.0 * elements, 15.0);
}

// The caller must have checked that there is a dialog. The maximum is stored here as well because
// StepMeshProgress caps its values at it, so the two have to change together. The shares passed in
// this file, 10, 45, 30 and 15, add up to 100.
void AQuendAMG::SetBarPhase(AMGState& s, double maximum, double share) {
    s.barMaximum = maximum;
    s.progress->SetRange(0.0, maximum, share);
}

/*
 * Fills contour domains with mesh elements as a command that leaves the layer as it was when it
 * fails. DoIt runs MeshDomain on the given outline, or lets MeshAllDomains run it on each outline
 * found, with the choices made in AskAllDomains standing in for questions. MeshDomain gathers
 * contours, densities and wells into index-matched lists, settles what to do about zero densities
 * and existing elements, then hands the lists to a generator. Errors raised on the way unwind to
 * the frame in DoIt, which restores the layer before raising them again. Old elements are only
 * marked in replaced_ at first, and go when the generator asks for room or has finished.
 */
#include "meshgen/AAMGCommand.h"

#include <cassert>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/layers/ALayerInfo.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ACommandHandler.h"
#include "framework/ADialogBox.h"
#include "framework/Alerts.h"
#include "framework/DialogFrame.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ArgumentText.h"
#include "framework/base/NumberText.h"
#include "geometry/AXformMatrix.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourDensity.h"
#include "kit/events/event.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AMeshRestorePoint.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/WellsOnLines.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AGraphicNode.h"
#include "meshlayers/AMeshLayer.h"

namespace {

constexpr const char* kModule = "Mesh";
constexpr const char* kAllDomainsDialog = "dMeshAllDBox";
constexpr const char* kElementsExistAlert = "aElementsExist";
constexpr const char* kZeroDensityText = "sAMGZeroDensity";
constexpr const char* kStoppedText = "sAMGStopped";
constexpr const char* kDeleteOver = "DeleteOver*TButton";
constexpr const char* kDeleteAll = "DeleteAll*TButton";

// The mesh layers post the command through this maker.
const bool gMakerInstalled = (AMeshLayer::SetAMGCommandMaker(&AAMGCommand::Make), true);

[[noreturn]] void RaiseCannotMesh() {
    AErrorState::Raise(AErrorState::kCritical, AAMGCommand::kErrorCode, AAMGCommand::kCannotMeshMessage);
}

// The silent kind lets a refused question end the command through the same unwinding as an error,
// so DoIt still restores the layer.
[[noreturn]] void RaiseCancel() { AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0); }

}  // namespace

// The lists go together because their indices match: density[i] belongs to densityValues[i], and
// entry i of the three well lists is one well.
void AMGLists::Clear() {
    geometry.Clear();
    density.Clear();
    densityValues.Clear();
    wellPositions.Clear();
    wellSizes.Clear();
    wellContours.clear();
}

// A null domainContour leaves domainContour_ null, which Ask and DoIt read as the request to mesh
// every outline.
AAMGCommand::AAMGCommand(std::int32_t number, ACommandHandler* context, AMeshLayer* layer, AContour* domainContour,
                         std::int32_t generateTriangles)
    : meshLayer_(layer),
      domainContour_(dynamic_cast<AGraphicContour*>(domainContour)),
      generateTriangles_(generateTriangles != 0 ? 1 : 0),
      plainGenerator_(&TheQuendAMG()),
      intersectingGenerator_(&TheQuendMWAMG()) {
    assert(layer != nullptr);
    InitCommand(number, context, false, true, context);
}

ACommand* AAMGCommand::Make(std::int32_t number, ACommandHandler* context, AMeshLayer* layer, AContour* domainContour,
                            std::int32_t generateTriangles) {
    if (layer == nullptr) return nullptr;
    return new AAMGCommand(number, context, layer, domainContour, generateTriangles);
}

// The pointers are stored as given and MeshDomain calls through one of them, so both must be
// non-null and outlive the run of the command.
void AAMGCommand::SetGenerators(AMeshGeneratorGlue* plain, AMeshGeneratorGlue* intersecting) {
    plainGenerator_ = plain;
    intersectingGenerator_ = intersecting;
}

// ---------------------------------------------------------------- DoIt

bool AAMGCommand::Ask() {
    // One domain asks nothing; every domain asks "dMeshAllDBox".
    return domainContour_ != nullptr || AskAllDomains();
}

void AAMGCommand::DoIt() {
    if (!Confirmed()) return;
    AMeshLayer* layer = meshLayer_;
    // Paired with kResumeAndNotify below. Both outcomes reach that call because the frame's
    // handler recovers instead of propagating.
    layer->Changed(kSuspend);
    AMGLists lists;
    // However the command ends short, the layer is left as it found it.
    AMeshRestorePoint restore(layer->GetGraphicMesh(), layer);
    // While this is set, RemoveAllElements and RemoveElementsInside take elements out through the
    // restore point. It is reset right after the frame, as the object lives only as long as this
    // call.
    restore_ = &restore;
    bool broken = false;
    kit::ErrorRecord error;
    const bool done = kit::CatchFrame(
        [&] {
            if (domainContour_ != nullptr) {
                allDomains_ = 0;
                MeshDomain(lists, "in progress");
            } else {
                MeshAllDomains(lists);
            }
        },
        [&] {
            // Read here, while the error is still pending; the record is copied for the same
            // reason, since Clear wipes it before the layer is restored.
            broken = AErrorState::IsSilentCancel() && gAbortRequested != 0;
            error = AErrorState::Record();
            return kit::FrameEnd::Recover;
        });
    restore_ = nullptr;
    if (!done) {
        // The error is set aside while the layer comes back: with it pending
        // every value drawn meanwhile (under the word below, say) would be
        // the empty one.
        AErrorState::Clear();
        restore.Restore();
    }
    restore.DropChangedValues();
    // Triangles count as news only when quads were asked for and the run succeeded; otherwise the
    // count stays 0 and no warning follows.
    const std::int32_t triangles = done && generateTriangles_ == 0 ? restore.AddedTriangles() : 0;
    layer->Changed(kResumeAndNotify);
    if (done) {
        if (triangles > 0) TellTrianglesInQuadMesh(triangles);
        return;
    }
    if (broken) {
        // The user asked for the stop: say what it left.
        InfoAlertResource(kModule, kStoppedText);
    }
    // Puts the saved error back and fails with it, so the caller sees the original failure, but
    // only once the layer is restored and notified.
    AErrorState::Record() = error;
    AErrorState::Fail();
}

// Fills the first argument of the message with the count and its noun: 1 gives "1 triangle", 3
// gives "3 triangles". A message without text falls back to an empty string.
void AAMGCommand::TellTrianglesInQuadMesh(std::int32_t triangles) {
    const std::string count = std::to_string(triangles) + (triangles == 1 ? " triangle" : " triangles");
    const std::string args[4] = {count, {}, {}, {}};
    WarningOkAlert(ReplaceArguments(ErrorMessageText(kTrianglesInQuadMeshMessage).value_or(std::string()), args));
}

// Returns true only if the dialog closes with 1. The choices land in ignoreZeroDensity_ and
// removeElements_, which later steps consult instead of asking again for each domain.
bool AAMGCommand::AskAllDomains() {
    bool accepted = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kModule, kAllDomainsDialog), [&](ADialogBox& dialog) {
        // Each pair of radio buttons keeps one of its two on.
        for (const auto& [one, other] : {std::pair{"SkipOnZeroDens", "IgnoreZeroDens"},
                                         std::pair{"IgnoreZeroDens", "SkipOnZeroDens"},
                                         std::pair{"SkipOnElems", "RemoveElems"},
                                         std::pair{"RemoveElems", "SkipOnElems"}}) {
            // The handler runs later, inside RunModal, when the loop variables are gone, so it
            // captures its own copy of the partner's name.
            const std::string partner = other;
            dialog.SetChildHandler(
                std::string(one) + "*TButton", &dialog,
                AChildAction([&dialog, partner](AOIWidget*, std::intptr_t) { dialog.SetButtonSelected(partner, 0); }),
                AOIWidget::kChildClick);
        }
        dialog.SetButtonSelected("SkipOnZeroDens", 0);
        dialog.SetButtonSelected("IgnoreZeroDens", 1);
        dialog.SetButtonSelected("SkipOnElems", 0);
        dialog.SetButtonSelected("RemoveElems", 1);
        // These match the buttons preset above. They also stay in place when the dialog is
        // dismissed, as the lambda then returns before reading the buttons.
        ignoreZeroDensity_ = 1;
        removeElements_ = 1;
        allDomains_ = 1;
        if (dialog.RunModal() != 1) return;
        accepted = true;
        ignoreZeroDensity_ = dialog.IsButtonSelected("IgnoreZeroDens") != 0 ? 1 : 0;
        removeElements_ = dialog.IsButtonSelected("RemoveElems") != 0 ? 1 : 0;
    });
    return accepted;
}

void AAMGCommand::MeshAllDomains(AMGLists& lists) {
    AGraphicContourFamily* family = DomainLayer()->GetContourFamily();
    // The outlines first, as the family holds them now: meshing adds no
    // contour, but the list is taken before any domain runs.  Only a closed
    // contour bounds a domain: a well or a line that no outline holds (one
    // on an outline's edge, say) is no domain of its own.
    std::vector<AGraphicContour*> outlines;
    for (int i = 0; i < family->ContourCount(); ++i) {
        AGraphicContour* contour = family->GraphicContourAt(i);
        if (contour != nullptr && contour->GetParent() == nullptr && IsDomainOutline(*contour)) {
            outlines.push_back(contour);
        }
    }
    std::int32_t unnamed = 0;
    withoutDensity_.clear();
    for (AGraphicContour* outline : outlines) {
        domainContour_ = outline;
        MeshDomain(lists, DomainName(*outline, unnamed));
        // GatherLists only appends, and later code takes entry 0 for the current outline, so the
        // lists must be empty before the next domain.
        lists.Clear();
    }
    // Reached only if no domain raised an error. MeshDomain has noted the names in
    // withoutDensity_, so the user gets one alert instead of one per domain.
    TellDomainsWithoutDensity();
}

void AAMGCommand::TellDomainsWithoutDensity() {
    if (withoutDensity_.empty()) return;
    // The message that meshing one of them alone raises, for each of them.
    const std::string message = ErrorMessageText(kOutlineDensityMessage).value_or(std::string());
    std::string text;
    for (const std::string& name : withoutDensity_) text += (text.empty() ? "" : "\n") + name + ": " + message;
    WarningOkAlert(text);
}

// Three vertices or fewer are refused even when the contour is closed.
bool AAMGCommand::IsDomainOutline(const AContour& contour) {
    return !contour.IsPoint() && contour.VertexCount() > 3 && contour.IsClosed();
}

// Only unnamed outlines advance the counter: an unnamed one, "North" and another unnamed one
// become Domain Outline 1, "North" and Domain Outline 2.
std::string AAMGCommand::DomainName(const AGraphicContour& contour, std::int32_t& unnamedCount) {
    if (contour.GetName().empty()) return "Domain Outline " + std::to_string(++unnamedCount);
    return "\"" + contour.GetName() + "\"";
}

// ---------------------------------------------------------------- one domain

AContourLayer* AAMGCommand::DomainLayer() const {
    auto* layer = AContourLayer::Of(meshLayer_->GetLayerInfo().GetDomainLayer());
    if (layer == nullptr) RaiseCannotMesh();
    return layer;
}

// Having no density layer is allowed and gives null, which GatherLists accepts; a link to
// something other than a contour layer raises an error.
AContourLayer* AAMGCommand::DensityLayer() const {
    XLayerInfoOwner* link = meshLayer_->GetLayerInfo().GetDensityLayer();
    if (link == nullptr) return nullptr;
    auto* layer = AContourLayer::Of(link);
    if (layer == nullptr) RaiseCannotMesh();
    return layer;
}

// Builds a pair of opposite scalings about origin that even out the ratio r while keeping both
// toLocal factors at most 1. With r = 0.5, toLocal scales x by 0.5 and toReal by 2. With r = 4, r
// becomes 0.25, so toLocal scales y by 0.25 and toReal by 4.
void AAMGCommand::BuildScaling(double r, const ARealPoint& origin, AXformMatrix& toLocal, AXformMatrix& toReal) {
    // The negated test also catches NaN, so zero, negative, NaN and infinite ratios all fall back
    // to no scaling.
    if (!(r > 0.0) || !std::isfinite(r)) r = 1.0;
    const AHomogeneousPoint centre = AHomogeneousPoint::AHomogeneousPointXY(origin.x, origin.y);
    if (r <= 1.0) {
        toLocal.SetBasis({r, 1.0, 1.0, 1.0}, centre);
        toReal.SetBasis({1.0 / r, 1.0, 1.0, 1.0}, centre);
    } else {
        r = 1.0 / r;
        toLocal.SetBasis({1.0, r, 1.0, 1.0}, centre);
        toReal.SetBasis({1.0, 1.0 / r, 1.0, 1.0}, centre);
    }
}

// Expects empty lists and puts the outline at index 0 of geometry, density and densityValues,
// where SettleZeroDensities looks for it. Contours lying apart from the domain are left out.
void AAMGCommand::GatherLists(AMGLists& lists, AContourLayer& domainLayer, AContourLayer* densityLayer) {
    AGraphicContour& domain = *domainContour_;
    AGraphicContourFamily* family = domainLayer.GetContourFamily();
    std::vector<AGraphicContour*> near;
    for (int i = 0; i < family->ContourCount(); ++i) {
        AGraphicContour* contour = family->GraphicContourAt(i);
        if (contour == nullptr || contour == &domain) continue;
        if (contour->RelationToContour(domain) != AContour::kApart) near.push_back(contour);
    }
    // A: the outline, then the inner contours; the points are wells (D, E).
    lists.geometry.InsertAt(&domain);
    for (AGraphicContour* contour : near) {
        if (contour->IsPoint()) {
            ARealPoint first;
            contour->GetVertex(first, 0);
            // The three well lists grow together, so an index into wellPositions also finds the
            // contour whose name goes into an error message.
            lists.wellSizes.InsertAt(ContourDensity(*contour, domainLayer));
            lists.wellPositions.InsertAt(first);
            lists.wellContours.push_back(contour);
        } else {
            lists.geometry.InsertAt(contour);
        }
    }
    // B and C: the outline with its density, then every valued contour.
    lists.density.InsertAt(&domain);
    lists.densityValues.InsertAt(ContourDensity(domain, domainLayer));
    // This pass covers wells too, so a well with a value is entered both as a well and as a
    // density contour.
    for (AGraphicContour* contour : near) {
        const double value = ContourDensity(*contour, domainLayer);
        // An inner contour with exactly 0 simply has no density of its own. Zeros of the outline
        // and of the density layer's contours are entered all the same, and SettleZeroDensities
        // deals with them.
        if (value == 0.0) continue;
        lists.density.InsertAt(contour);
        lists.densityValues.InsertAt(value);
    }
    if (densityLayer == nullptr) return;
    AGraphicContourFamily* densities = densityLayer->GetContourFamily();
    for (int i = 0; i < densities->ContourCount(); ++i) {
        AGraphicContour* contour = densities->GraphicContourAt(i);
        if (contour == nullptr || domain.RelationToContour(*contour) == AContour::kApart) continue;
        lists.density.InsertAt(contour);
        lists.densityValues.InsertAt(ContourDensity(*contour, *densityLayer));
    }
}

// Returns false when the domain is to be skipped, which happens only when all domains are meshed;
// for a single domain, refusal raises an error instead.
bool AAMGCommand::SettleZeroDensities(AMGLists& lists) {
    // Written as a negation so that NaN counts as no density, along with zero and negative values.
    if (!(lists.densityValues[0] > 0.0)) {
        if (allDomains_ != 0) return false;
        AErrorState::Raise(AErrorState::kCritical, kErrorCode, kOutlineDensityMessage);
    }
    bool confirmed = false;
    // Runs from the end so that RemoveAt does not shift entries still to be visited: values 5, 0,
    // 2, 0 lose index 3, then index 1, leaving 5, 2. The outline at index 0 was found positive
    // above and is never removed.
    for (int i = lists.densityValues.Count() - 1; i >= 0; --i) {
        if (lists.densityValues[i] > 0.0) continue;
        if (allDomains_ != 0) {
            if (ignoreZeroDensity_ == 0) return false;
        } else if (!confirmed) {
            // Asked at the first zero only; confirmed lets one yes cover the remaining ones.
            const bool yes = WarningAlertResource(kModule, kZeroDensityText);
            EVENT_Update();
            if (!yes) RaiseCancel();
            confirmed = true;
        }
        lists.densityValues.RemoveAt(i);
        lists.density.RemoveAt(i);
    }
    return true;
}

// Runs before any question is asked or element removed. The extent of the domain's bounds is
// passed along as the measure of size, and only the first pair found is reported.
void AAMGCommand::RefuseWellsOnOneSpot(const AMGLists& lists) const {
    const std::vector<AGraphicContour*>& wells = lists.wellContours;
    ARealRect box;
    domainContour_->Bounds(box);
    const std::vector<ARealPoint> positions(lists.wellPositions.begin(), lists.wellPositions.end());
    const auto pairs = wellsonlines::PairsOnOneSpot(positions, box.width + box.height);
    if (pairs.empty()) return;
    const auto [first, second] = pairs.front();
    const ARealPoint& p = positions[first];
    const std::string place = "(" + numtext::PrintMeasure(p.x) + ", " + numtext::PrintMeasure(p.y) + ")";
    AErrorState::Raise(AErrorState::kCritical, kErrorCode, kWellsOnOneSpotMessage, WellLabel(*wells[first]),
                       WellLabel(*wells[second]), place);
}

std::string AAMGCommand::WellLabel(const AGraphicContour& well) {
    const std::string& name = well.GetName();
    return name.empty() ? std::string("a well without a name") : "\"" + name + "\"";
}

// Turns well indices in the pending error into names. Argument 4 holds them as blank-separated
// numbers that index wellContours, so the lists must still be those the generator was given. Other
// messages are left untouched.
void AAMGCommand::NameLostWells(const AMGLists& lists) {
    if (AErrorState::MessageId() != AQuendAMG::kWellLostMessage) return;
    std::vector<std::string> names;
    std::istringstream indices(AErrorState::Argument(4));
    for (std::int64_t i = 0; indices >> i;) {
        // Indices outside the list are passed over; if none remains, argument 1 keeps what it
        // held.
        if (i >= 0 && static_cast<std::size_t>(i) < lists.wellContours.size()) {
            names.push_back(WellLabel(*lists.wellContours[static_cast<std::size_t>(i)]));
        }
    }
    if (names.empty()) return;
    // The first few by name, then how many more.
    constexpr std::size_t kNamed = 5;
    std::string text;
    for (std::size_t k = 0; k < names.size() && k < kNamed; ++k) text += (k == 0 ? "" : ", ") + names[k];
    // Seven lost wells give five names followed by " (and 2 more wells)"; six give " (and 1 more
    // well)".
    if (names.size() > kNamed) {
        const std::size_t more = names.size() - kNamed;
        text += " (and " + std::to_string(more) + (more == 1 ? " more well)" : " more wells)");
    }
    AErrorState::SetArgument(1, text);
}

// Going through the restore point lets DoIt bring the elements back after a failure; without one
// they leave the mesh directly.
void AAMGCommand::RemoveAllElements() {
    if (restore_ != nullptr) {
        restore_->RemoveAll();
    } else {
        meshLayer_->GetGraphicMesh().RemoveAll();
    }
}

void AAMGCommand::RemoveElementsInside(const APolygon& polygon) {
    AGraphicMesh& mesh = meshLayer_->GetGraphicMesh();
    if (restore_ != nullptr) {
        restore_->Remove(mesh.CollectElementsInside(polygon));
        return;
    }
    for (AGraphicElement* element : mesh.CollectElementsInside(polygon)) {
        // The nodes are noted first because the element is deleted before they are examined.
        std::vector<AGraphicNode*> nodes;
        for (std::int16_t i = 0; i < element->GetElement()->NodeCount(); ++i) nodes.push_back(element->GetGraphicNode(i));
        mesh.RemoveElement(element);
        element->DeleteElement();
        // A node that only this element used left the mesh with it.
        for (AGraphicNode* node : nodes) {
            if (node->ElementCount() == 0 && !node->InMesh()) delete node;
        }
    }
}

// Only decides and records the decision in replaced_; RemoveReplaced does the removing. Returns
// true if meshing may go on, false if this domain is to be skipped.
bool AAMGCommand::SettleExistingElements() {
    const APolygon& polygon = domainContour_->GetPolygon();
    if (meshLayer_->GetGraphicMesh().AnyElementInside(polygon) == 0) return true;
    Removal removal = Removal::kNone;
    if (allDomains_ != 0) {
        if (removeElements_ != 0) removal = Removal::kInside;
    } else {
        // An answer other than the two delete buttons leaves kNone, which cancels the command
        // below.
        const std::string answer = RunAlertWindow(kModule, kElementsExistAlert);
        if (answer == kDeleteOver) removal = Removal::kInside;
        if (answer == kDeleteAll) removal = Removal::kAll;
    }
    if (removal == Removal::kNone) {
        if (allDomains_ != 0) return false;
        RaiseCancel();
    }
    replaced_ = removal;
    return true;
}

void AAMGCommand::RemoveReplaced() {
    // Taking the value and resetting it in one step makes a second call do nothing, which matters
    // because both the generator and MeshDomain call this.
    const Removal removal = std::exchange(replaced_, Removal::kNone);
    if (removal == Removal::kNone) return;
    EVENT_Update();
    meshLayer_->SetSelectionShown(0);
    if (removal == Removal::kAll) {
        RemoveAllElements();
    } else {
        RemoveElementsInside(domainContour_->GetPolygon());
    }
}

// The checks that can refuse or skip the domain come before the generator starts, so a skipped
// domain keeps its elements. The name is used in the generator's input and in the list of outlines
// without density.
void AAMGCommand::MeshDomain(AMGLists& lists, const std::string& name) {
    AContourLayer* domainLayer = DomainLayer();
    AContourLayer* densityLayer = DensityLayer();

    AXformMatrix toLocal;
    AXformMatrix toReal;
    ARealPoint origin;
    double r = 1.0;
    if (AScaleManager* scale = domainLayer->GetScaleManager()) {
        const ARealPoint point = scale->ScreenToRealDistance({1, 1});
        // The ratio of real height to real width of one screen unit. The sign is dropped, as the
        // axes may run in opposite directions: a distance of (2, -6) gives 3.
        r = std::fabs(point.y / point.x);
        origin = scale->GetOrigin();
    }
    BuildScaling(r, origin, toLocal, toReal);

    GatherLists(lists, *domainLayer, densityLayer);
    RefuseWellsOnOneSpot(lists);
    if (!SettleZeroDensities(lists)) {
        // False has two causes. Only an outline without density is noted for the closing alert; a
        // skip because of other zero densities leaves entry 0 positive and is not listed.
        if (!(lists.densityValues[0] > 0.0)) withoutDensity_.push_back(name);
        return;
    }
    if (!SettleExistingElements()) return;

    meshLayer_->SetSelectionShown(0);
    // The selection shows again however the generator ends.
    kit::CatchFrame(
        [&] {
            auto* document = dynamic_cast<AMeshDocument*>(meshLayer_->GetDocument());
            if (document == nullptr) RaiseCannotMesh();
            AMeshGeneratorGlue* generator =
                domainLayer->GetAllowIntersection() != 0 ? intersectingGenerator_ : plainGenerator_;
            // Most of its fields point at lists and matrices local to this run, so the generator
            // must not keep them after it returns.
            AAMGInput input;
            input.meshLayer = meshLayer_;
            input.prefs = &document->GetPreferences();
            input.geometryContours = &lists.geometry;
            input.densityContours = &lists.density;
            input.densityValues = &lists.densityValues;
            input.wellPositions = &lists.wellPositions;
            input.wellSizes = &lists.wellSizes;
            input.domainName = name;
            input.toLocal = &toLocal;
            input.toReal = &toReal;
            // Puts off removal until the generator asks, so if it fails before that the old
            // elements have not been touched.
            input.makeRoom = [this] { RemoveReplaced(); };
            if (generateTriangles_ != 0) {
                generator->MeshTriangles(input);
            } else {
                generator->MeshQuads(input);
            }
            // A generator that built nothing never asked: the elements settled
            // on go all the same.
            RemoveReplaced();
        },
        [&] {
            // Drops a removal still waiting, so that it cannot be carried out for a later domain.
            replaced_ = Removal::kNone;
            meshLayer_->SetSelectionShown(1);
            // The names go in while the error is still pending, before it travels on to DoIt,
            // where the record is saved.
            NameLostWells(lists);
            return kit::FrameEnd::Propagate;
        });
    meshLayer_->SetSelectionShown(1);
}

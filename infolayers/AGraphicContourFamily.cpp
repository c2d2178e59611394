/*
 * Keeps a layer's contours together with their contour and vertex override tables, and decides
 * where a contour may lie. A polygon to be placed passes from NoContourCrossesPolygon through the
 * bounds filter MembersMeeting to FindPlacementConflict, which compares it with the members left.
 * Transform changes the geometry first, then tests crossings and nesting, and puts the polygons
 * back on failure. Both tables point back to the family and are registered with its contours, so
 * construction links them and destruction detaches them. Write and Read share one order of fields,
 * with Read branching on the stream version.
 */
#include "infolayers/AGraphicContourFamily.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ParametersInfoBlock.h"
#include "expression/AEvaluateContext.h"
#include "geometry/Predicates.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "framework/base/GeneralValue.h"
#include "geometry/ARealRect.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/ContourOverrideKeys.h"

namespace {

XSaveable* MakeFamily() { return new AGraphicContourFamily; }
// Initializing this constant performs the registration. The tag must equal the one StreamTag
// returns, or a written family would not find its factory when read.
const int gRegistered = RegisterStreamFactory(&MakeFamily, AStreamTag("gcfm"));

AExpression* IconKey() { return AOverrideValues::ReservedKey(AGraphicContourFamily::kIconParameter); }

ADataHandler* RealType() { return ADataHandlerManager::FindByName("Real"); }

// Integers and reals come out as one double, so the icon code needs a single range check for both
// kinds.
double NumberOf(const GeneralValue& value) {
    return value.Type() == valuetype::kInteger ? value.IntegerValue() : value.RealValue();
}

// How far beyond the pick tolerance, on each axis, a contour found near a
// point can lie: a point contour within the tolerance on both axes is up
// to the square root of two of it away.
constexpr double kPickReach = 1.5;

}  // namespace

// Creates no icon table, unlike the other constructor: Read creates it for old streams or takes
// the contour table from the stream.
AGraphicContourFamily::AGraphicContourFamily() : XGraphicObject(false, false, false) {
    SetSelectionData(1);
    contourTable_.SetFamily(this);
    vertexTable_.SetFamily(this);
}

AGraphicContourFamily::AGraphicContourFamily(ALayer* layer, std::int32_t allowIntersection)
    : AContourFamily(allowIntersection),
      XGraphicObject(false, false, false),
      contourTable_(layer),
      vertexTable_(layer) {
    SetSelectionData(1);
    contourTable_.SetFamily(this);
    vertexTable_.SetFamily(this);
    contourTable_.CreateTable(IconKey(), RealType());
}

AGraphicContourFamily::~AGraphicContourFamily() {
    // The contours die with the base; their notices must not reach tables
    // that are already gone.  Last first: each leaves the end of the
    // tables' lists.
    for (int i = ContourCount(); i-- > 0;) {
        GetContour(i)->RemoveDependent(&contourTable_);
        GetContour(i)->RemoveDependent(&vertexTable_);
    }
}

// The cast is unchecked: a contour handed to AddLayerContour must be an AGraphicContour, as those
// from NewContour and Read are.
AGraphicContour* AGraphicContourFamily::Member(int i) const { return static_cast<AGraphicContour*>(GetContour(i)); }

bool AGraphicContourFamily::IsMember(const AContour* contour) const { return PositionOf(contour) >= 0; }

// Empty on purpose, as is RemoveContour: a call through the base interface would change the list
// without the layer hearing of it.
void AGraphicContourFamily::AddContour(AContour*, bool) {}

void AGraphicContourFamily::RemoveContour(AContour*, bool) {}

// The qualified call is needed, since an unqualified AddContour would reach the empty override
// above. A null layer is allowed and means that no notice is sent, which Read uses.
void AGraphicContourFamily::AddLayerContour(ALayer* layer, AContour* contour, bool rearrange) {
    AContourFamily::AddContour(contour, rearrange);
    if (layer != nullptr) layer->Changed(kContourAdded);
}

// The notice follows the removal, so the layer is told when the contour has already left the
// family.
void AGraphicContourFamily::RemoveLayerContour(ALayer* layer, AContour* contour, bool rearrange) {
    AContourFamily::RemoveContour(contour, rearrange);
    if (layer != nullptr) layer->Changed(kContourRemoved);
}

// With intersections allowed the answer is known before any bounds are compared. The members that
// MembersMeeting drops lie apart from the polygon, and a contour lying apart breaks none of the
// rules, so the shorter list gives the same answer.
bool AGraphicContourFamily::NoContourCrossesPolygon(const APolygon& polygon, int closed, int point) const {
    if (GetAllowIntersection() != 0) return true;
    std::vector<AContour*> members;
    MembersMeeting(polygon, members);
    return NoContourCrossesPolygonAmong(polygon, closed, point, members);
}

// Replaces the contents of out. Members without vertices are skipped, as they have no extent to
// compare; the others are kept in family order, which decides the conflict reported first.
void AGraphicContourFamily::MembersMeeting(const APolygon& polygon, std::vector<AContour*>& out) const {
    out.clear();
    const std::array<double, 4> reach = RelationReach(polygon);
    for (int i = 0; i < ContourCount(); ++i) {
        AContour* member = GetContour(i);
        if (member->VertexCount() > 0 && ReachesMeet(reach, RelationReach(member->GetPolygon()))) {
            out.push_back(member);
        }
    }
}

std::array<double, 4> AGraphicContourFamily::RelationReach(const APolygon& polygon) {
    const ARealRect box = polygon.Bounds();
    const double magnitude =
        std::max({std::fabs(box.x), std::fabs(box.y), std::fabs(box.x + box.width), std::fabs(box.y + box.height)});
    // The margin adds a share of the size, a fixed tolerance and a rounding allowance that grows
    // with the coordinates. A box from (0, 0) to (100, 50) gets 1e-4 * 150 = 0.015 from the first
    // term; a single point gets nothing from it and relies on the other two. Too small a margin
    // would drop members that the exact test would find touching.
    const double grow = 1e-4 * (box.width + box.height) + 4.0 * geo::kAbsoluteTolerance +
                        64.0 * std::numeric_limits<double>::epsilon() * magnitude;
    return {box.x - grow, box.y - grow, box.x + box.width + grow, box.y + box.height + grow};
}

// Comparisons with NaN are false and would report the boxes as apart, so a value that is not
// finite answers true and leaves the decision to the exact test. Boxes that share just an edge
// meet as well.
bool AGraphicContourFamily::ReachesMeet(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    for (const double v : {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]}) {
        if (!std::isfinite(v)) return true;
    }
    return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

bool AGraphicContourFamily::NoContourCrossesPolygonAmong(const APolygon& polygon, int closed, int point,
                                                         std::span<AContour* const> candidates) const {
    return FindPlacementConflict(polygon, closed, point, candidates).reason == kNoConflict;
}

// Stops at the first candidate that breaks a rule, so the order of candidates decides which
// conflict is reported. The relation is that of the member to the polygon: kInside means that the
// member lies in the polygon. For example, an open line (closed 0, point 0) inside a closed member
// crosses nothing, but its relation is not kApart, so it gives kLineMeetsContour.
AGraphicContourFamily::PlacementConflict AGraphicContourFamily::FindPlacementConflict(
    const APolygon& polygon, int closed, int point, std::span<AContour* const> candidates) const {
    if (GetAllowIntersection() != 0) return {};
    for (const AContour* c : candidates) {
        const int r = c->RelationToPolygon(polygon);
        // The exemption holds when either side is a point, and only if PointsNeverCross says so.
        const bool pointLiesOn = PointsNeverCross() && (point != 0 || c->IsPoint());
        if (r == AContour::kCrossing && !pointLiesOn) return {kCrossesContour, c};
        // A domain family stops here for each candidate: crossing is the one rule it keeps in this
        // method.
        if (domain_ != 0) continue;
        if (closed == 0 && point == 0) {
            if (r != AContour::kApart) return {kLineMeetsContour, c};
        } else if (closed != 0 && point == 0 && polygon.IsClosed() != 0) {
            if (!c->IsClosed() && !c->IsPoint() && r == AContour::kInside) return {kEnclosesLine, c};
        }
    }
    return {};
}

int AGraphicContourFamily::HasClosedContour() const {
    for (int i = 0; i < ContourCount(); ++i) {
        if (GetContour(i)->IsClosed()) return 1;
    }
    return 0;
}

// The caller owns the result, which is not yet a member. Being virtual, it lets a derived family
// supply its own contour type.
AGraphicContour* AGraphicContourFamily::NewContour(const APolygon& polygon) const {
    return new AGraphicContour(polygon);
}

// Reads the stored owners and computes none, so after a change of geometry UpdateHierarchy must
// run first, as in Transform.
int AGraphicContourFamily::NestingIsValid() const {
    if (GetAllowIntersection() != 0 || domain_ != 0) return 1;
    for (int i = 0; i < ContourCount(); ++i) {
        const AContour* c = GetContour(i);
        if (!c->IsClosed() && !c->IsPoint() && c->GetParent() != nullptr) return 0;
    }
    return 1;
}

// Searches selected contours first, then the others, carrying the best one over. Distances are
// negative inside a contour. With tx = 5, a contour at -40 is taken because it holds the point,
// one at -12 replaces it as the inner one, and an edge at 3 replaces that because it is within the
// tolerance and nearer.
AGraphicContour* AGraphicContourFamily::FindContourNear(const ARealPoint& p, double tx, double ty) {
    AGraphicContour* best = nullptr;
    double bestDistance = tx;
    const ARealPoint scale(tx, ty);
    // Only the contours that hold p or come within the tolerance of it can
    // be found.
    std::vector<int> near;
    MembersNear(p, kPickReach * tx, kPickReach * ty, near);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i : near) {
            AGraphicContour* c = Member(i);
            // Pass 0 skips the unselected contours and pass 1 the selected ones, so each is
            // examined once.
            if ((c->IsSelected() != 0) != (pass == 0)) continue;
            const double d = c->ScaledDistance(p, scale, true, tx);
            if (c->IsPoint()) {
                ARealPoint v;
                c->GetVertex(v, 0);
                // A point contour is tested on each axis separately and, when hit, replaces
                // whatever was found so far, even a nearer edge.
                if (std::fabs(p.x - v.x) < tx && std::fabs(p.y - v.y) < ty) {
                    best = c;
                    bestDistance = d;
                }
            } else if ((best == nullptr && d < 0) || (std::fabs(d) < tx && std::fabs(d) < std::fabs(bestDistance)) ||
                       (bestDistance < -tx && d < 0 && d > bestDistance)) {
                best = c;
                bestDistance = d;
            }
        }
        // A selected contour wins outright only if its edge or point was hit. One that merely
        // holds the point, with its edge farther than tx, still competes with the unselected
        // contours, so those inside it can be picked.
        if (pass == 0 && best != nullptr && bestDistance >= -tx) return best;
    }
    return best;
}

// The context receives a bare pointer to a member of the family, so the family must outlive the
// context's use of it.
void AGraphicContourFamily::BindOverrides(AEvaluateContext& context) { context.fOverrides = &contourTable_; }

std::int32_t AGraphicContourFamily::GetContourIcon(AContour* contour) {
    const std::int64_t key = contourkeys::KeyOf(contour);
    if (contourTable_.IsNotOverridden(IconKey(), 0, key) != 0) return 0;
    GeneralValue value;
    contourTable_.LookupOrEvaluate(IconKey(), 0, key, nullptr, value, 0);
    if (value.IsSpecial()) return 0;
    // Truncation toward zero is defined only within the int range.
    const double icon = std::trunc(NumberOf(value));
    // Written as a negated test so that NaN, which fails both comparisons, also gives 0. A stored
    // 3.7 gives 3, and 3e9 gives 0.
    if (!(icon >= std::numeric_limits<std::int32_t>::min() && icon <= std::numeric_limits<std::int32_t>::max())) {
        return 0;
    }
    return static_cast<std::int32_t>(icon);
}

void AGraphicContourFamily::SetIconOfSelected(ALayer* layer, std::int32_t icon) {
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* c = Member(i);
        if (c->IsSelected() == 0) continue;
        // Invalidated before and after the change, so that the areas covered with the old and with
        // the new icon are both redrawn.
        c->InvalidateBounds(layer);
        SetContourIcon(c, icon);
        c->InvalidateBounds(layer);
    }
}

void AGraphicContourFamily::SyncParameters(ALayer* layer, const ParametersInfoBlock& parameters,
                                           const ParametersInfoBlock* removed) {
    if (layer == nullptr) return;
    layer->SyncOverrideTable(parameters, contourTable_, removed);
    layer->SyncOverrideTable(parameters, vertexTable_, removed);
}

// Parameters are created and removed in both tables together to keep them in step. The icon key is
// the exception: the constructor creates it in the contour table alone.
void AGraphicContourFamily::CreateTable(AExpression* parameter, ADataHandler* valueType) {
    contourTable_.CreateTable(parameter, valueType);
    vertexTable_.CreateTable(parameter, valueType);
}

void AGraphicContourFamily::RemoveParameter(AExpression* parameter) {
    contourTable_.RemoveTable(parameter);
    vertexTable_.RemoveTable(parameter);
}

void AGraphicContourFamily::AddParameters(ParametersInfoBlock& parameters) {
    contourTable_.EnsureTables(parameters);
    vertexTable_.EnsureTables(parameters);
}

int AGraphicContourFamily::ContourValueIsNotOverridden(AExpression* parameter, AContour* contour) {
    return contourTable_.IsNotOverriddenFor(parameter, contour);
}

void AGraphicContourFamily::SetContourValue(AExpression* parameter, AContour* contour, const GeneralValue& value) {
    contourTable_.SetValueFor(parameter, contour, value);
}

void AGraphicContourFamily::SetValueCaching(std::int32_t on) { contourTable_.SetCaching(on); }

void AGraphicContourFamily::ClearCachedValues() { contourTable_.ClearCaches(); }

// Each contour supplies its own restorer, and the returned function runs them all before one
// ContourChanged, so nothing is derived from half-restored geometry. It holds a bare pointer to
// the family and must not be called after the family is gone.
std::function<void()> AGraphicContourFamily::KeepShape(int selectedOnly) {
    std::vector<std::function<void()>> kept;
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* c = Member(i);
        if (selectedOnly != 0 && c->IsSelected() == 0) continue;
        kept.push_back(c->KeepShape(0));
    }
    return [this, kept = std::move(kept)] {
        for (const std::function<void()>& shape : kept) shape();
        // Owners, orientation and the interpolator's samples follow the
        // geometry put back.
        ContourChanged(nullptr);
    };
}

int AGraphicContourFamily::Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) {
    newBounds = ARealRect();
    ARealRect bounds;
    // When everything moves by the same matrix, no placement test is made and the answer is always
    // 1.
    if (selectedOnly == 0) {
        for (int i = 0; i < ContourCount(); ++i) {
            Member(i)->Transform(matrix, 0, bounds);
            newBounds.IncludeRect(bounds);
        }
        ContourChanged(nullptr);
        return 1;
    }
    struct Saved {
        AGraphicContour* contour;
        APolygon polygon;
        std::string marks;
    };
    std::vector<Saved> saved;
    AContourBlock moved, still, none;
    for (int i = 0; i < ContourCount(); ++i) {
        AGraphicContour* c = Member(i);
        if (c->IsSelected() == 0) {
            still.InsertAt(c, -1);
            continue;
        }
        // Copied before Transform overwrites the contour; the selection marks are kept too, so
        // that a refused move also leaves the selected vertices as they were.
        saved.push_back({c, c->GetPolygon(), c->GetSelectionMarks()});
        c->Transform(matrix, 0, bounds);
        newBounds.IncludeRect(bounds);
        moved.InsertAt(c, -1);
    }
    bool kept = NoCrossingsAmong(still, none, moved);
    if (kept) {
        // NestingIsValid looks at owners, which still describe the old positions until this call.
        // It is skipped after a crossing, since the move is then refused anyway.
        UpdateHierarchy(nullptr);
        kept = NestingIsValid() != 0;
    }
    if (!kept) {
        for (const Saved& s : saved) {
            s.contour->SetPolygon(s.polygon);
            s.contour->SetSelectionMarks(s.marks);
        }
        // After a refusal the caller gets empty bounds with the answer 0, not the bounds of the
        // rejected position.
        newBounds = ARealRect();
    }
    // Owners, orientation and the interpolator's samples follow the
    // geometry, kept or put back.
    ContourChanged(nullptr);
    return kept ? 1 : 0;
}

// Owners follow in a second run, after all contours, because an owner may stand later in the list
// than the contour it holds. Read depends on this order.
void AGraphicContourFamily::Write(AStream& stream) {
    stream.WriteBool(GetAllowIntersection() != 0);
    stream.WriteInt(ContourCount());
    for (int i = 0; i < ContourCount(); ++i) ::WriteObjectRef(stream, Member(i));
    for (int i = 0; i < ContourCount(); ++i) {
        ::WriteObjectRef(stream, dynamic_cast<XSaveable*>(GetContour(i)->GetParent()));
    }
    ::WriteObject(stream, contourTable_);
    ::WriteObject(stream, vertexTable_);
}

// Each version limit adds or drops a step. A version 35 stream, for example, has no intersection
// flag (taken as 0), no owners (worked out by ContourChanged) and no vertex table (built from the
// contour table's keys), but its icons are already checked.
void AGraphicContourFamily::Read(AStream& stream) {
    const int version = stream.GetVersion().DataVersion();
    bool allow = false;
    if (version >= kFirstVersionWithIntersectionFlag) stream.ReadBool(allow);
    SetAllowIntersection(allow ? 1 : 0);
    if (version <= kLastVersionWithoutIconTable) contourTable_.CreateTable(IconKey(), RealType());
    std::int32_t count = 0;
    stream.ReadCount(count);
    // A contour read twice, or already a member, makes the file bad (asked
    // of a set, not of the family, whose index every addition renews).
    std::unordered_set<const AContour*> members;
    for (int i = 0; i < ContourCount(); ++i) members.insert(GetContour(i));
    for (std::int32_t i = 0; i < count; ++i) {
        AGraphicContour* contour = nullptr;
        ::ReadOwnedObjectRef(stream, contour, [](AGraphicContour* half) { delete half; });
        if (contour == nullptr || !members.insert(contour).second) AStream::FailBadFormat();
        // No layer is told, and the contours are not rearranged: the owners below are matched to
        // contours by index, which needs the stream's order.
        AddLayerContour(nullptr, contour, false);
    }
    if (version >= kFirstVersionWithOwners) {
        for (std::int32_t i = 0; i < count; ++i) {
            AGraphicContour* owner = nullptr;
            // An owner names a member; one that this reference brought in
            // belongs to nobody, and the stream frees it with the refusal.
            ::ReadObjectRef(stream, owner);
            AContour* contour = GetContour(i);
            if (owner != nullptr && !IsMember(owner)) AStream::FailBadFormat();
            // A contour that owned itself would make a walk up the owners endless.
            if (owner == contour) AStream::FailBadFormat();
            contour->SetParent(owner);
        }
        // The owners came from the stream, so they are not worked out again as they are for older
        // streams.
        MarkDirty();
    } else {
        ContourChanged(nullptr);
    }
    ::ReadObject(stream, contourTable_);
    if (version < kFirstVersionWithVertexTable) {
        // The layer comes from the contour table, so that table must have been read before this
        // step.
        vertexTable_.SetLayer(contourTable_.GetLayer());
        for (AExpression* key : contourTable_.ListTables()) vertexTable_.CreateTable(key, RealType());
    } else {
        ::ReadObject(stream, vertexTable_);
    }
    // Icons outside 0 to kHighestIcon become 0: 12 and -1 are reset, 10 stays. The values are
    // gathered before CreateTable is called again for the key, then stored as reals; contours
    // without an override stay without one.
    if (version <= kLastVersionWithUncheckedIcons && contourTable_.HasTable(IconKey()) != 0) {
        std::vector<std::pair<AContour*, double>> icons;
        for (int i = 0; i < ContourCount(); ++i) {
            AContour* c = GetContour(i);
            if (contourTable_.IsNotOverriddenFor(IconKey(), c) != 0) continue;
            GeneralValue value;
            contourTable_.LookupOrEvaluate(IconKey(), 0, contourkeys::KeyOf(c), nullptr, value, 0);
            const double icon = NumberOf(value);
            icons.emplace_back(c, icon < 0 || icon > kHighestIcon ? 0.0 : icon);
        }
        contourTable_.CreateTable(IconKey(), RealType());
        for (const auto& [c, icon] : icons) contourTable_.SetValueFor(IconKey(), c, GeneralValue::Real(icon));
    }
}

AStreamTag AGraphicContourFamily::StreamTag() const { return AStreamTag("gcfm"); }

/*
 * Keeps a set of contours nested by enclosure, finds which of them holds a point or lies nearest
 * to it, and feeds their vertices to an interpolator. Where crossings are barred, each contour
 * points to the innermost one around it and the block runs breadth first, parents ahead of
 * children; where they are allowed, an order by area replaces the nesting. Point lookups go
 * through a grid index and values through the interpolator, and each is rebuilt on its first use
 * after a change. A contour that is altered therefore needs ContourChanged, which renews the
 * nesting and marks both as stale.
 */
#include "geometry/AContourFamily.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "geometry/AInterpolate.h"
#include "geometry/Predicates.h"

namespace {

// The longest segment that no contour can have: the shortest segment length
// starts here.
constexpr double kNoSegment = 1e50;
// How far beyond the pick tolerance a contour can still be picked: a point
// contour found within the tolerance on both axes lies up to the square
// root of two of it away, and sets how near the next contour must come.
constexpr double kToleranceReach = 1.5;
// Fraction of the contours' extent below which the sampling spacing never
// goes.
constexpr double kSpacingShare = 0.05;

// The void pointer must be one that SetCallbacks was given as an AContourFamily pointer, since the
// cast back is unchecked.
double FamilyValue(void* family, std::int32_t source, AEvaluatePosition& context) {
    return static_cast<AContourFamily*>(family)->ContourValue(source, context);
}

int FamilySameSource(void* family, std::int32_t a, std::int32_t b) {
    return static_cast<AContourFamily*>(family)->SameContour(a, b);
}

// Whether the point lies within the box, borders included.
bool InBox(const ARealRect& box, const ARealPoint& p) {
    // A NaN coordinate fails the comparisons, so such a point lies in no box.
    return p.x >= box.x && p.x <= box.x + box.width && p.y >= box.y && p.y <= box.y + box.height;
}

bool Finite(const ARealPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether the point contour c lies within 1e-6 of p on both axes.
bool AtPoint(const AContour* c, const ARealPoint& p) {
    ARealPoint v;
    c->GetVertex(v, 0);
    return std::fabs(p.x - v.x) < geo::kAbsoluteTolerance && std::fabs(p.y - v.y) < geo::kAbsoluteTolerance;
}

// The FindContour kind of a contour found within the tolerance.
int KindOf(const AContour* c) {
    // The point test comes first, so a point contour is reported as one whatever IsClosed says of
    // it.
    if (c->IsPoint()) return AContourFamily::kPointContour;
    return c->IsClosed() ? AContourFamily::kClosedContour : AContourFamily::kOpenContour;
}


}  // namespace

// The family owns its interpolator from here on. The callbacks carry this object's address, so the
// interpolator must not be evaluated after the family is gone.
AContourFamily::AContourFamily(std::int32_t allowIntersection)
    : contours_(8), interpolator_(new AInterpolate), allowIntersection_(allowIntersection) {
    interpolator_->SetCallbacks(this, FamilyValue, FamilySameSource);
}

// Members are owned and go with the family; a contour taken out by RemoveContour is no longer
// among them.
AContourFamily::~AContourFamily() {
    contours_.DeleteAll();
    delete interpolator_;
}

// Packs a contour's value index and a vertex number into one source number: contour 3, vertex 5
// gives 3 * 65536 + 5 = 196613. The extremes, -32768 with vertex 0 and 32767 with vertex 65535,
// just fill the 32 bits, so nothing overflows.
std::int32_t AContourFamily::SourceIndex(std::int16_t k, int j) {
    // The vertex part stays in the low 16 bits, so a point of a contour of
    // more than 65535 vertices never names another contour.
    return static_cast<std::int32_t>(k) * 65536 + std::clamp(j, 0, 65535);
}

// Without notify only the index is invalidated: parents, order and the interpolator's points stay
// as they were. A caller that adds many contours can so renew the nesting once at the end, but
// must do it before relying on lookups.
void AContourFamily::AddContour(AContour* contour, bool notify) {
    // A contour is a member once (checked where the search is cheap: an
    // import of hundreds of thousands would take quadratic time).
    assert(contour != nullptr && (contours_.Count() > kCheckedMembers || contours_.IndexOf(contour) < 0));
    // Each addition hands out a fresh value index, so a contour that is removed and added again
    // comes back under another one.
    contour->SetValueIndex(NextValueIndex());
    contours_.InsertAt(contour, -1);
    InvalidateIndex();
    if (notify) ContourChanged(contour);
}

// The contour is not deleted: the caller has to keep or free it. Without notify its former
// children still name it as their parent, so it must outlive them or the hierarchy must be updated
// before it is freed.
void AContourFamily::RemoveContour(AContour* contour, bool notify) {
    const int i = contours_.IndexOf(contour);
    if (i < 0) return;
    contours_.RemoveAt(i);
    InvalidateIndex();
    if (notify) ContourChanged(contour);
}

// Null stands for a change to all contours and renews the whole nesting. A contour just removed
// may be passed too: its children then find new parents and its own parent is cleared.
void AContourFamily::ContourChanged(AContour* contour) {
    UpdateHierarchy(contour);
    MarkDirty();
}

// Nests one contour by looking at the candidates alone instead of the whole family, so these must
// include its possible parents and the siblings it may enclose. The block's order is left as it
// is, while ContourAt counts on parents standing before their children.
void AContourFamily::NestAddedAmong(AContour* contour, std::span<AContour* const> candidates) {
    assert(contour != nullptr);
    contour->MakeCounterClockwise();
    // Where contours may cross, nothing is nested.
    if (allowIntersection_ != 0) {
        MarkDirty();
        return;
    }
    AContour* parent = nullptr;
    for (AContour* t : candidates) {
        if (t == contour || !t->IsClosed()) continue;
        if (contour->FirstVertexRelation(*t) != AContour::kInside) continue;
        // Keeps the innermost candidate whatever their order. With A around B and both around the
        // contour, A is replaced by B when A comes first, and B stays when it comes first, as A
        // does not lie inside B.
        if (parent == nullptr || t->FirstVertexRelation(*parent) == AContour::kInside) parent = t;
    }
    contour->SetParent(parent);
    for (AContour* t : candidates) {
        // Only contours with the same parent can move under the new one. Those nested deeper keep
        // their parent and move along with it.
        if (t != contour && t->GetParent() == parent && contour->FirstVertexRelation(*t) == AContour::kContains) {
            t->SetParent(contour);
        }
    }
    MarkDirty();
}

int AContourFamily::ContourCount() const { return contours_.Count(); }

AContour* AContourFamily::GetContour(int i) const {
    // The range is checked by the assertion alone, so callers must stay within ContourCount.
    assert(i >= 0 && i < contours_.Count());
    return contours_[i];
}

AContour* AContourFamily::MemberAt(int i) const { return GetContour(i); }

std::int32_t AContourFamily::GetAllowIntersection() const { return allowIntersection_; }

int AContourFamily::QueryContour(AContour* /*contour*/) { return 0; }

// Where crossings are allowed the answer is true without any test, as in the other crossing checks
// below.
bool AContourFamily::NoContourCrossesSegment(const ARealSegment& segment) const {
    if (allowIntersection_ != 0) return true;
    for (const AContour* c : contours_) {
        if (c->ClassifySegment(segment) == AContour::kSegmentTouches) return false;
    }
    return true;
}

bool AContourFamily::PointsNeverCross() const { return false; }

// The pair test shared by the checks between contours. Only a real crossing counts: one contour
// lying inside the other passes.
bool AContourFamily::Cross(const AContour& a, const AContour& b) const {
    if (PointsNeverCross() && (a.IsPoint() || b.IsPoint())) return false;
    return a.RelationToContour(b) == AContour::kCrossing;
}

bool AContourFamily::NoContourCrossesPolygon(const APolygon& polygon) const {
    if (allowIntersection_ != 0) return true;
    // A polygon of one vertex is treated like a point contour, so that PointsNeverCross exempts it
    // as well.
    const bool point = polygon.VertexCount() == 1;
    for (const AContour* c : contours_) {
        if (PointsNeverCross() && (point || c->IsPoint())) continue;
        if (c->RelationToPolygon(polygon) == AContour::kCrossing) return false;
    }
    return true;
}

// Tests every member, including the contour itself if it belongs to the family; CrossesNoOther is
// the variant that leaves it out.
bool AContourFamily::NoContourCrossesContour(const AContour& contour) const {
    if (allowIntersection_ != 0) return true;
    for (const AContour* c : contours_) {
        if (Cross(contour, *c)) return false;
    }
    return true;
}

bool AContourFamily::CrossesNoOther(const AContour& contour) const {
    if (allowIntersection_ != 0) return true;
    for (const AContour* c : contours_) {
        if (c != &contour && Cross(contour, *c)) return false;
    }
    return true;
}

// Tests a against b, and c against b, a and itself. Pairs within a and pairs within b are not
// tested, so the caller must already know that those do not cross. With 2, 3 and 2 contours in a,
// b and c that makes 6 + 6 + 4 + 1 = 17 tests at most.
bool AContourFamily::NoCrossingsAmong(const AContourBlock& a, const AContourBlock& b,
                                      const AContourBlock& c) const {
    if (allowIntersection_ != 0) return true;
    auto crosses = [this](const AContour* s, const AContour* t) { return Cross(*s, *t); };
    for (const AContour* s : a) {
        for (const AContour* t : b) {
            if (crosses(s, t)) return false;
        }
    }
    for (int i = 0; i < c.Count(); ++i) {
        for (const AContour* t : b) {
            if (crosses(c[i], t)) return false;
        }
        for (const AContour* t : a) {
            if (crosses(c[i], t)) return false;
        }
        // Starting at i + 1 meets each pair within c once and keeps a contour from being tested
        // against itself.
        for (int j = i + 1; j < c.Count(); ++j) {
            if (crosses(c[i], c[j])) return false;
        }
    }
    return true;
}

// Compares every pair once, n (n - 1) / 2 in all, so 1000 contours take up to 499500 tests.
bool AContourFamily::NoContoursCross() const {
    if (allowIntersection_ != 0) return true;
    for (int i = 0; i < contours_.Count(); ++i) {
        for (int j = i + 1; j < contours_.Count(); ++j) {
            if (Cross(*contours_[i], *contours_[j])) return false;
        }
    }
    return true;
}

// Returns the innermost contour that holds p. When there is none, insideOnly yields null, and
// otherwise the nearest outermost contour that is not a point is returned, which may be null as
// well.
AContour* AContourFamily::ContourAt(const ARealPoint& p, bool insideOnly, int* edge, double* position) {
    if (contours_.IsEmpty()) return nullptr;
    // The grid's cell arithmetic needs finite coordinates, so any other point is taken through the
    // plain walk.
    if (!Finite(p)) return ContourAtByScan(p, insideOnly, edge, position);
    const AContourBoundsIndex& index = Index();
    // Parents precede their children, so the walk descends into the
    // innermost contour that contains p; a contour whose box misses p
    // cannot hold it and is left out of the walk.
    AContour* r = nullptr;
    for (int i : index.At(p)) {
        // The cell's contours whose boxes miss p are passed over before
        // their contours are touched.
        if (!index.BoxHolds(i, p)) continue;
        AContour* c = contours_[i];
        // One pass is enough: once r is set, its siblings no longer match and only its children
        // can follow. This holds only while the block has parents before children, since a child
        // met before its parent would be passed over for good.
        if (c->GetParent() != r) continue;
        if (c->IsPoint() ? AtPoint(c, p) : c->ClassifyPoint(p, edge, position) != AContour::kPointOutside) r = c;
    }
    if (r != nullptr || insideOnly) return r;
    double best = 0.0;
    // Nearest relies on distances that are not below the gap to the contour's box, or it would
    // stop too early. Among equal distances it takes the lowest position, which is what the strict
    // comparison in ContourAtByScan gives.
    const int nearest = index.Nearest(
        p,
        [&](int i) { return contours_[i]->GetParent() == nullptr && !contours_[i]->IsPoint(); },
        [&](int i) { return contours_[i]->SquaredDistance(p, false, 0.0); }, best);
    return nearest >= 0 ? contours_[nearest] : nullptr;
}

// The same search as ContourAt without the index. The two must be changed together, or finite and
// non-finite points would follow different rules.
AContour* AContourFamily::ContourAtByScan(const ARealPoint& p, bool insideOnly, int* edge, double* position) {
    AContour* r = nullptr;
    for (AContour* c : contours_) {
        if (c->GetParent() != r) continue;
        if (c->IsPoint() ? AtPoint(c, p) : c->ClassifyPoint(p, edge, position) != AContour::kPointOutside) r = c;
    }
    if (r != nullptr || insideOnly) return r;
    double best = 0.0;
    for (AContour* c : contours_) {
        if (c->GetParent() != nullptr || c->IsPoint()) continue;
        const double d = c->SquaredDistance(p, false, 0.0);
        // r is null on entry to this loop, so the first candidate is taken whatever its distance,
        // even NaN, and a later one must be strictly nearer.
        if (r == nullptr || d < best) {
            r = c;
            best = d;
        }
    }
    return r;
}

// The sign of tx chooses the search. Negative takes the nearest contour at any distance, zero only
// one that holds p, and positive one within the tolerance, measured by scale when tx and ty
// differ. For tx of zero or less ContourAt runs first and its result is handed on to Scan.
AContour* AContourFamily::FindContour(const ARealPoint& p, double tx, double ty, int* kind, int* edge,
                                      double* position) {
    AContour* r = nullptr;
    if (tx < 0.0) {
        r = ContourAt(p, false, edge, position);
    } else if (tx == 0.0) {
        r = ContourAt(p, true, edge, position);
    } else if (tx > 0.0 && tx != ty) {
        return FindContourScaled(p, tx, ty, kind, edge, position);
    }
    // The edge outputs of the contour found inside stand.
    if (r != nullptr && (edge != nullptr || position != nullptr)) {
        if (kind != nullptr) *kind = KindOf(r);
        return r;
    }
    return Scan(p, tx, ty, nullptr, r, kind, edge, position);
}

// Passing the tolerances as the scale is what makes Scan measure with ScaledDistance. No contour
// is handed in as a starting answer.
AContour* AContourFamily::FindContourScaled(const ARealPoint& p, double tx, double ty, int* kind, int* edge,
                                            double* position) {
    const ARealPoint scale(tx, ty);
    return Scan(p, tx, ty, &scale, nullptr, kind, edge, position);
}

// Walks the contours with two results in hand: r, the contour picked within the tolerance, and f,
// the innermost one that merely encloses p. r wins over f, and kind tells the caller which of them
// was returned. The edge outputs are written when a contour is taken by its distance or as the
// enclosing one, but not for a point contour.
AContour* AContourFamily::Scan(const ARealPoint& p, double tx, double ty, const ARealPoint* scale, AContour* r,
                               int* kind, int* edge, double* position) {
    AContour* f = nullptr;
    double best = tx;
    auto take = [&](int e, double t) {
        if (edge != nullptr) *edge = e;
        if (position != nullptr) *position = t;
    };
    auto visit = [&](AContour* c) {
        int e = 0;
        double t = 0.0;
        // The distance is signed: its magnitude competes for the pick, while zero or less marks a
        // contour that encloses p.
        const double d = scale != nullptr ? c->ScaledDistance(p, *scale, true, 0.0, &e, &t)
                                          : c->Distance(p, true, &e, &t);
        if (c->IsPoint()) {
            ARealPoint v;
            c->GetVertex(v, 0);
            // A point contour is judged on each axis by itself and not against best, so it
            // displaces a nearer contour met earlier. Its distance then becomes the new limit,
            // even a larger one: with tolerances of 1 and offsets of 0.9 on both axes, best rises
            // from 1 to about 1.27.
            if (std::fabs(p.x - v.x) < tx && std::fabs(p.y - v.y) < ty) {
                r = c;
                f = c;
                best = d;
            }
        } else if (std::fabs(d) < best || best < 0.0) {
            // With a negative tolerance best starts below zero, so the first contour that is not a
            // point is taken at any distance. From then on best is not negative and only a nearer
            // contour replaces it.
            best = std::fabs(d);
            r = c;
            take(e, t);
        }
        // f moves inward only while nothing is picked. Once r is set this step is skipped, so the
        // edge outputs of the pick are not overwritten by an enclosing contour.
        if (r == nullptr && d <= 0.0 && (f == nullptr || c->FirstVertexRelation(*f) == AContour::kInside)) {
            f = c;
            take(e, t);
        }
    };
    // Only a contour that holds p, or comes within the tolerance of it (a
    // point contour found may stretch that by up to the square root of two),
    // changes the answer: the others are left out.  A negative tolerance
    // takes the nearest contour however far, and walks them all.
    if (tx == 0.0 || (tx > 0.0 && ty > 0.0)) {
        const double reach = tx == 0.0 ? 0.0 : kToleranceReach;
        std::vector<int> near;
        // The positions come in ascending order, so contours are visited in the block's order and
        // ties fall as in the full walk below.
        MembersNear(p, reach * tx, reach * ty, near);
        for (int i : near) visit(contours_[i]);
    } else {
        for (AContour* c : contours_) visit(c);
    }
    if (kind != nullptr) *kind = r != nullptr ? KindOf(r) : f != nullptr ? kEnclosing : kNothing;
    return r != nullptr ? r : f;
}

// The points are rebuilt at the first evaluation after a change, so a run of changes costs one
// rebuild. Unlike Index this takes no lock: while the family is dirty, evaluations must not run at
// the same time.
double AContourFamily::InterpolateAt(AEvaluatePosition& context) {
    if (interpolator_ == nullptr) return 0.0;
    if (dirty_ != 0) RebuildInterpolator();
    return interpolator_->ValueAt(context);
}

void AContourFamily::MarkDirty() {
    dirty_ = 1;
    InvalidateIndex();
}

// Several threads may ask for the index at once. The acquire load pairs with the release store, so
// a thread that sees the flag set also sees the finished index, without locking. The reference
// returned must not be used across a change to the family, and changes must not run alongside
// lookups.
const AContourBoundsIndex& AContourFamily::Index() const {
    if (!indexValid_.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(indexMutex_);
        // Checked again under the lock, since another thread may have built the index while this
        // one waited.
        if (!indexValid_.load(std::memory_order_relaxed)) {
            index_.Build(contours_);
            indexValid_.store(true, std::memory_order_release);
        }
    }
    return index_;
}

int AContourFamily::PositionOf(const AContour* contour) const {
    if (contour == nullptr) return -1;
    return Index().PositionOf(contour);
}

int AContourFamily::PositionOfValueIndex(std::int16_t valueIndex) const {
    return Index().PositionOfValueIndex(valueIndex);
}

// Gives a superset in ascending order: callers still test each contour themselves. A point or
// margin that is not finite, or a negative margin, lists every member, so that no contour is lost
// where the grid cannot tell.
void AContourFamily::MembersNear(const ARealPoint& p, double mx, double my, std::vector<int>& out) const {
    if (!Finite(p) || !(mx >= 0.0 && my >= 0.0 && std::isfinite(mx) && std::isfinite(my))) {
        out.resize(static_cast<std::size_t>(contours_.Count()));
        for (int i = 0; i < contours_.Count(); ++i) out[static_cast<std::size_t>(i)] = i;
        return;
    }
    Index().Near(p, mx, my, out);
}

// Does the deferred work up front. Until the next change Index then returns without taking its
// lock.
void AContourFamily::PrepareLookups() const {
    Index();
    for (const AContour* c : contours_) {
        c->GetPolygon().EnsureCaches(APolygon::kEdgeCaches | APolygon::kClosedCache | APolygon::kAreaCache);
    }
}

// Finds the innermost closed contour around the first vertex of s, or null. Parents already set
// play no part, so contours may be processed in any order. The index must have been built from
// contours_ in its present order, as its positions are used directly on the block.
AContour* AContourFamily::EnclosingContour(const AContour& s, const AContourBoundsIndex& index) const {
    if (s.VertexCount() == 0) return nullptr;
    ARealPoint first;
    s.GetVertex(first, 0);
    AContour* parent = nullptr;
    for (int i : index.At(first)) {
        AContour* t = contours_[i];
        // A contour can hold the first vertex only within its bounds.
        if (t == &s || !t->IsClosed()) continue;
        ARealRect bounds;
        t->Bounds(bounds);
        if (!InBox(bounds, first)) continue;
        if (s.FirstVertexRelation(*t) != AContour::kInside) continue;
        if (parent == nullptr || t->FirstVertexRelation(*parent) == AContour::kInside) parent = t;
    }
    return parent;
}

// Renews the nesting after a change to one contour, or for all of them when given null. It alters
// parents and order but does not mark the interpolator dirty; ContourChanged does both.
void AContourFamily::UpdateHierarchy(AContour* contour) {
    InvalidateIndex();
    if (contour != nullptr) {
        contour->MakeCounterClockwise();
    } else {
        for (AContour* c : contours_) c->MakeCounterClockwise();
    }

    if (allowIntersection_ != 0) {
        if (contour != nullptr) {
            const int i = contours_.IndexOf(contour);
            // A contour just removed from the family has no place in the order, and the others
            // keep theirs.
            if (i < 0) return;
            contours_.RemoveAt(i);
            const double area = contour->Area();
            int at = 0;
            for (int j = 0; j < contours_.Count(); ++j) {
                // Ends up behind the last contour that is not larger, so equal areas keep the
                // newcomer last: an area of 4 put into 1, 4, 4, 9 goes to position 3. The removal
                // above comes first so that the contour is not compared with itself.
                if (!(contours_[j]->Area() > area)) at = j + 1;
            }
            contours_.InsertAt(contour, at);
        } else {
            for (AContour* c : contours_) c->SetParent(nullptr);
            std::vector<double> areas;
            std::vector<int> order;
            for (int i = 0; i < contours_.Count(); ++i) {
                areas.push_back(contours_[i]->Area());
                order.push_back(i);
            }
            // The stable sort leaves contours of equal area in their present order, so repeating
            // the update changes nothing.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return areas[a] < areas[b]; });
            AContourBlock sorted(contours_.Count());
            for (int i : order) sorted.InsertAt(contours_[i], -1);
            for (int i = 0; i < sorted.Count(); ++i) contours_[i] = sorted[i];
        }
        return;
    }

    // A local index is built from the present order. New parents change neither bounds nor
    // positions, so it stays valid until the reordering, which therefore has to come last.
    const AContourBoundsIndex boxes(contours_);
    if (contour == nullptr) {
        for (AContour* c : contours_) c->SetParent(EnclosingContour(*c, boxes));
    } else {
        // The former children are placed first, as the contour may have moved away from them.
        // Those it still encloses find it again, unless it was removed and so is not in the index.
        for (AContour* c : contours_) {
            if (c->GetParent() == contour) c->SetParent(EnclosingContour(*c, boxes));
        }
        if (contours_.IndexOf(contour) >= 0) {
            contour->SetParent(EnclosingContour(*contour, boxes));
            // Siblings that the contour now encloses become its children.
            AContour* parent = contour->GetParent();
            for (AContour* t : contours_) {
                if (t != contour && t->GetParent() == parent &&
                    contour->FirstVertexRelation(*t) == AContour::kContains) {
                    t->SetParent(contour);
                }
            }
        } else {
            // A contour taken out of the family belongs to no nesting.
            contour->SetParent(nullptr);
        }
    }
    ReorderBreadthFirst();
}

// Puts the roots first, then their children, level by level, keeping the present order among
// siblings. If the contours at 0, 1 and 2 are a child of 2, a root and a root, the new order is 1,
// 2, 0.
void AContourFamily::ReorderBreadthFirst() {
    const int n = contours_.Count();
    std::unordered_map<const AContour*, int> index;
    index.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) index.emplace(contours_[i], i);
    std::vector<std::vector<int>> children(static_cast<std::size_t>(n));
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    std::vector<char> placed(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        auto parent = index.find(contours_[i]->GetParent());
        // A contour without a parent, or whose parent is not a member, counts as a root.
        if (parent == index.end()) {
            order.push_back(i);
            placed[i] = 1;
        } else {
            children[parent->second].push_back(i);
        }
    }
    // order serves as the queue and grows while it is walked, so it is read by index: a push_back
    // may move its storage and would invalidate an iterator.
    for (std::size_t h = 0; h < order.size(); ++h) {
        for (int child : children[order[h]]) {
            order.push_back(child);
            placed[child] = 1;
        }
    }
    // Parents that enclose each other in a ring (crossing contours) leave
    // contours unreached: they keep their current order at the end.
    for (int i = 0; i < n; ++i) {
        if (placed[i] == 0) order.push_back(i);
    }
    // The new order is gathered apart first, since writing it straight into the block would
    // overwrite pointers still to be read.
    std::vector<AContour*> sorted;
    sorted.reserve(order.size());
    for (int i : order) sorted.push_back(contours_[i]);
    for (int i = 0; i < n; ++i) contours_[i] = sorted[i];
    InvalidateIndex();
}

double AContourFamily::ContourValue(std::int32_t /*source*/, AEvaluatePosition& /*context*/) { return 0.0; }

int AContourFamily::SameContour(std::int32_t /*a*/, std::int32_t /*b*/) { return 0; }

// Only the mode changes here. Parents and order follow the former mode until UpdateHierarchy is
// run for all contours.
void AContourFamily::SetAllowIntersection(std::int32_t allow) {
    allowIntersection_ = allow;
    InvalidateIndex();
}

// Splits the polygon's area among the innermost contours that hold it; rest receives what lies in
// none. A share of a root is stored negative, so callers must take its magnitude. For an area of
// 10 wholly inside root P, with 4 of it in P's child C, C gets 4, P gets -(10 - 4) = -6, and rest
// ends at 0.
int AContourFamily::AreaShares(const APolygon& polygon, AContourBlock& contours, ABlock<double>& shares,
                               double& rest) {
    contours.SetCount(0);
    shares.SetCount(0);
    const double total = polygon.Area();
    rest = total;
    // The contours met as parents and the area already given to their
    // children.
    std::vector<const AContour*> listed;
    std::vector<double> attributed;
    auto find = [&](const AContour* c) {
        auto it = std::find(listed.begin(), listed.end(), c);
        return it == listed.end() ? -1 : static_cast<int>(it - listed.begin());
    };
    auto attribute = [&](const AContour* c, double a, bool replace) {
        const int i = find(c);
        if (i < 0) {
            listed.push_back(c);
            attributed.push_back(a);
        } else {
            attributed[i] = replace ? a : attributed[i] + a;
        }
    };
    // Only the members near the polygon's bounds can share its area; a
    // parent of one that does encloses it and is near too.  Children come
    // after their parents, so walking backwards meets every child before
    // its parent.
    const ARealRect box = polygon.Bounds();
    std::vector<int> near;
    MembersNear(ARealPoint(box.x + box.width / 2.0, box.y + box.height / 2.0), box.width / 2.0, box.height / 2.0,
                near);
    for (auto position = near.rbegin(); position != near.rend(); ++position) {
        AContour* c = contours_[*position];
        AContour* parent = c->GetParent();
        const int at = find(c);
        if (at >= 0 && attributed[at] == total) {
            // The polygon lies wholly inside one of c's children.
            if (parent != nullptr) attribute(parent, total, true);
            continue;
        }
        const double a = polygon.IntersectionArea(c->GetPolygon());
        // Written so that a NaN area is dropped along with zero.
        if (!(a > 0.0)) continue;
        const double share = at >= 0 ? a - attributed[at] : a;
        if (share > 0.0) {
            contours.InsertAt(c, -1);
            shares.InsertAt(parent != nullptr ? share : -share, -1);
            rest -= share;
        }
        // The parent is charged with the whole a and not only the share, because the parts given
        // to c's own children lie within the parent as well.
        if (parent != nullptr) attribute(parent, a, false);
    }
    return 1;
}

AInterpolate* AContourFamily::GetInterpolator() const { return interpolator_; }

// Takes ownership of the interpolator and deletes the former one, unless it is the same object.
// Null is allowed and makes InterpolateAt return 0. The contours have not changed, so the grid
// index stays valid and only dirty_ is set.
void AContourFamily::SetInterpolator(AInterpolate* interpolator) {
    if (interpolator != interpolator_) delete interpolator_;
    interpolator_ = interpolator;
    if (interpolator_ != nullptr) interpolator_->SetCallbacks(this, FamilyValue, FamilySameSource);
    dirty_ = 1;
}

std::int16_t AContourFamily::NextValueIndex() {
    const std::int16_t index = nextValueIndex_;
    // Counting in unsigned arithmetic avoids signed overflow: 32767 is followed by -32768, and -1
    // by 0. After 65536 additions the indices repeat.
    nextValueIndex_ = static_cast<std::int16_t>(static_cast<std::uint16_t>(index) + 1u);
    return index;
}

// Two passes are needed: the spacing depends on all segments and is set before the first point is
// added.
void AContourFamily::RebuildInterpolator() {
    if (interpolator_ == nullptr) {
        dirty_ = 0;
        return;
    }
    interpolator_->ClearPoints();

    // The spacing of the samples: the shortest segment, but no less than a
    // twentieth of the extent of all segments.
    double shortest = kNoSegment;
    ARealRect box;
    int total = 0;
    for (const AContour* c : contours_) {
        const ARealPointBlock& v = c->GetPolygon().Vertices();
        total += v.Count();
        if (box.IsEmpty() && v.Count() > 0) box = ARealRect(v[0].x, v[0].y, 0.0, 0.0);
        for (int j = 0; j + 1 < v.Count(); ++j) {
            const double length = std::sqrt(v[j].SquaredDistance(v[j + 1]));
            // Repeated vertices give a length of 0 and are left out, or they would hide the true
            // shortest segment.
            if (length > 0.0 && length < shortest) shortest = length;
            box.IncludePoint(v[j]);
            box.IncludePoint(v[j + 1]);
        }
    }
    const double width = box.IsEmpty() ? 0.0 : box.width;
    const double height = box.IsEmpty() ? 0.0 : box.height;
    // With a shortest segment of 3 and an extent of 200 by 100 the spacing is max(3, 10, 5) = 10.
    // When no contour has a segment of positive length, it stays at kNoSegment.
    interpolator_->SetSpacing(std::max({shortest, kSpacingShare * width, kSpacingShare * height}));
    interpolator_->Reserve(total);

    for (const AContour* c : contours_) {
        const ARealPointBlock& v = c->GetPolygon().Vertices();
        const int n = v.Count();
        const std::int16_t k = c->GetValueIndex();
        for (int j = 0; j + 1 < n; ++j) {
            interpolator_->AddSegmentPoints(v[j], v[j + 1], SourceIndex(k, j), SourceIndex(k, j + 1));
        }
        // A closed contour's last vertex repeats its first.
        if (n > 0 && !c->IsClosed()) interpolator_->AppendPoint(v[n - 1], SourceIndex(k, n - 1));
    }
    dirty_ = 0;
}

// Tells whether parents and order are what UpdateHierarchy for all contours would leave, working
// the parents out anew from the geometry. It changes nothing.
bool AContourFamily::CheckHierarchy() const {
    const int n = contours_.Count();
    if (allowIntersection_ != 0) {
        for (int i = 0; i < n; ++i) {
            if (contours_[i]->GetParent() != nullptr) return false;
            if (i > 0 && contours_[i]->Area() < contours_[i - 1]->Area()) return false;
        }
        return true;
    }
    // Breadth first: the roots, then children in the order of their
    // parents' positions.
    const AContourBoundsIndex boxes(contours_);
    int lastParent = -1;
    for (int i = 0; i < n; ++i) {
        const AContour* c = contours_[i];
        if (c->GetParent() != EnclosingContour(*c, boxes)) return false;
        int parent = -1;
        if (c->GetParent() != nullptr) {
            parent = contours_.IndexOf(c->GetParent());
            if (parent < 0 || parent >= i) return false;
        }
        // Parent positions must not decrease, with -1 for roots: -1, -1, 0, 0, 1 passes, while -1,
        // 0, -1 fails because a root follows a child.
        if (parent < lastParent) return false;
        lastParent = parent;
    }
    return true;
}

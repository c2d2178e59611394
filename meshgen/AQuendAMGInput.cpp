// The generator's inputs: the contour lists into point tables in the scaled
// space, the outline copy, the wells, the removal of nearly collinear
// vertices, the contours' orientation, the local origin, and the run's
// minimal element size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "geometry/Predicates.h"
#include "infolayers/AGraphicContour.h"
#include "meshgen/AClearanceIndex.h"
#include "meshgen/ClearanceRule.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/ContourTables.h"
#include "meshgen/FrontGeometry.h"
#include "meshgen/SizeGrid.h"
#include "meshgen/WellsOnLines.h"

namespace {

// Two directions closer than this (radians, not wrapped at 2 pi) make the
// vertex between them collinear.
constexpr double kCollinearAngle = 0.05;
// The minimal size before any term lowers it.
constexpr double kNoSize = 1e19;
// An open contour's short segments weigh this much less.
constexpr double kOpenSegmentFactor = 0.4;
// What the clearances answer when no segment counts.
constexpr double kNoGap = 1e10;
// A removal's chord is at most this many local sizes long.
constexpr double kLongestChord = 8.0;

bool SamePoint(const MeshPoint& a, const MeshPoint& b) { return a.x == b.x && a.y == b.y; }

// A contour's table is closed when its first and last points are equal.
bool IsClosedTable(const AMGState& s, std::int32_t c) {
    const std::int32_t n = s.ContourPointCount(c);
    return n > 1 && SamePoint(s.ContourPoint(c, 0), s.ContourPoint(c, n - 1));
}

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The local size at every vertex of the geometry contours, as the size grid
// will give it there from everything but the contours' own vertices: the
// density contours' densities, each graded from its edge into its
// surroundings at the run's growth; the wells' sizes (their own, half a
// quarter of the gap to the nearest well or contour) graded alike; and
// across a narrow gap the gap.  A gap is one to another contour, or to the
// contour's own stretch when the contour runs at least three times the gap
// between (ClearanceRule::kAcross), not its next stretch along a curve or a
// wiggle, which is what a removal may take away.
std::vector<std::vector<double>> LocalSizes(const AMGState& s, const ASizeTerms& terms) {
    // Sizes grow away from their source by about ln g per unit of distance
    // (g^(h/w) per cell of side h at size w); the smaller of that and g - 1.
    const double slope = std::min(std::log(std::max(s.growth, 1.0 + 1e-9)), s.growth - 1.0);
    // The density contours other than the outline, in the scaled space,
    // with their boxes.
    struct Zone {
        std::vector<MeshPoint> ring;
        double density = 0.0;
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    };
    std::vector<Zone> zones;
    double outline = kNoSize;
    if (s.input.densityContours != nullptr && s.input.densityValues != nullptr) {
        const AGraphicContourPtrBlock& contours = *s.input.densityContours;
        const ARealBlock& values = *s.input.densityValues;
        for (std::int32_t i = 0; i < contours.Count() && i < values.Count(); ++i) {
            if (!(values[i] > 0.0)) continue;
            if (i == 0) {
                outline = values[i];
                continue;
            }
            const ARealPointBlock& vertices = contours[i]->GetPolygon().Vertices();
            if (vertices.Count() < 2) continue;
            Zone zone;
            zone.density = values[i];
            zone.x0 = zone.y0 = kNoSize;
            zone.x1 = zone.y1 = -kNoSize;
            for (const ARealPoint& v : vertices) {
                const ARealPoint p = s.toLocal.MapPoint(v);
                zone.ring.push_back(MeshPoint{p.x, p.y, 0.0});
                zone.x0 = std::min(zone.x0, p.x);
                zone.y0 = std::min(zone.y0, p.y);
                zone.x1 = std::max(zone.x1, p.x);
                zone.y1 = std::max(zone.y1, p.y);
            }
            zones.push_back(std::move(zone));
        }
    }
    const auto holds = [](const Zone& zone, const MeshPoint& p) {
        if (zone.ring.size() < 4 || p.x < zone.x0 || p.x > zone.x1 || p.y < zone.y0 || p.y > zone.y1) return false;
        bool inside = false;
        const std::vector<MeshPoint>& r = zone.ring;
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            if ((r[i].y > p.y) != (r[j].y > p.y) &&
                p.x < r[i].x + (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y)) {
                inside = !inside;
            }
        }
        return inside;
    };
    // A zone's size at a point outside it, graded from its edge; `below` is
    // the size to beat, so that a far zone is not measured at all.
    const auto graded = [slope](const Zone& zone, const MeshPoint& p, double below) {
        const double dx = std::max({zone.x0 - p.x, 0.0, p.x - zone.x1});
        const double dy = std::max({zone.y0 - p.y, 0.0, p.y - zone.y1});
        if (zone.density + slope * std::hypot(dx, dy) >= below) return below;
        double nearest = kNoSize;
        for (std::size_t i = 0; i + 1 < zone.ring.size(); ++i) {
            const MeshPoint& a = zone.ring[i];
            const MeshPoint& b = zone.ring[i + 1];
            nearest = std::min(nearest, frontgeometry::NearestPointOnSegment(p.x, p.y, a.x, a.y, b.x, b.y).squaredDistance);
        }
        return std::min(below, zone.density + slope * std::sqrt(nearest));
    };
    const AClearanceIndex index(s);
    // The wells' sizes, as their sources stamp them.
    struct WellSize {
        double x, y, size;
    };
    std::vector<WellSize> wells;
    if (s.input.wellPositions != nullptr) {
        const ARealPointBlock& positions = *s.input.wellPositions;
        const double q = s.qualityFactor;
        const auto& [a, b, c, e] = terms.weights;
        std::vector<ARealPoint> places;
        for (std::int32_t i = 0; i < positions.Count(); ++i) places.push_back(s.toLocal.MapPoint(positions[i]));
        for (std::size_t i = 0; i < places.size(); ++i) {
            double size = kNoSize;
            const ARealBlock* sizes = s.input.wellSizes;
            if (terms.wells != 0 && sizes != nullptr && static_cast<std::int32_t>(i) < sizes->Count() &&
                (*sizes)[static_cast<std::int32_t>(i)] > 0.0) {
                size = (*sizes)[static_cast<std::int32_t>(i)];
            }
            for (std::size_t j = 0; terms.wellToWell != 0 && j < places.size(); ++j) {
                const double gap = Distance(places[i].x, places[i].y, places[j].x, places[j].y);
                if (j != i && gap > 0.0) size = std::min(size, a * gap / q);
            }
            bool onLine = false;
            for (const wellsonlines::LineWell& w : s.lineWells) onLine = onLine || w.well == static_cast<std::int32_t>(i);
            if (terms.contourToWell != 0 && !onLine) {
                const double gap = index.Distance(places[i].x, places[i].y, size * q / b);
                if (gap > 0.0 && gap < kNoGap) size = std::min(size, b * gap / q);
            }
            wells.push_back({places[i].x, places[i].y, size});
        }
    }
    const ClearanceRule::ArcLengths arcs = ClearanceRule::ArcLengthsOf(s);
    std::vector<std::vector<double>> sizes(static_cast<std::size_t>(s.contourCount));
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        const std::int32_t n = s.ContourPointCount(c);
        std::vector<double>& own = sizes[static_cast<std::size_t>(c)];
        own.resize(static_cast<std::size_t>(std::max(n, 0)));
        for (std::int32_t d = 0; d < n; ++d) {
            const MeshPoint& p = s.ContourPoint(c, d);
            double size = outline;
            for (const Zone& zone : zones) {
                if (zone.density >= size) continue;
                size = holds(zone, p) ? zone.density : graded(zone, p, size);
            }
            // A well's size grows away from it, but a chord never passes
            // nearer to a well than the well lies to the vertex.
            for (const WellSize& w : wells) {
                const double gap = Distance(p.x, p.y, w.x, w.y);
                size = std::min({size, w.size + slope * gap, gap});
            }
            // Across a narrow gap the gap is the size: a chord keeps clear of
            // what lies across, whether or not the gap refines the grid.
            const double gap = index.ClearanceAcross(p.x, p.y, c, d, arcs, size);
            if (gap < kNoGap) size = std::min(size, gap);
            own[static_cast<std::size_t>(d)] = size;
        }
    }
    return sizes;
}

}  // namespace

namespace contourtables {

void ReportEmptyContour() {
    std::fputs("Error: pointsCount = 0!\n", stdout);
    std::fflush(stdout);
}

std::int32_t AppendContour(AMGState& s, const APolygon& polygon) {
    if (s.contourPointCounts.Append<std::int32_t>(0) != 0) return -1;
    s.contourPoints.emplace_back();
    AMGArray& table = s.contourPoints.back();
    if (*table.New(sizeof(MeshPoint)) == nullptr) return -1;
    const ARealPointBlock& vertices = polygon.Vertices();
    const std::int32_t n = vertices.Count();
    if (n == 0) ReportEmptyContour();
    if (table.SetCount(n + 1) != 0) return -1;
    s.contourPointCounts.At<std::int32_t>(s.contourPointCounts.Count() - 1) = n;
    for (std::int32_t i = 0; i < n; ++i) {
        const ARealPoint p = s.toLocal.MapPoint(vertices[i]);
        table.At<MeshPoint>(i) = MeshPoint{p.x, p.y, 0.0};
    }
    table.At<MeshPoint>(n) = MeshPoint{};
    return 0;
}

std::int32_t NewContourTables(AMGState& s) {
    s.contourPoints.clear();
    s.contourCount = 0;
    return *s.contourPointCounts.New(sizeof(std::int32_t)) == nullptr ? -1 : 0;
}

std::int32_t ReadDensityTables(AMGState& s) {
    if (s.input.densityContours == nullptr || s.input.densityValues == nullptr) return -1;
    if (NewContourTables(s) != 0 || *s.densities.New(sizeof(double)) == nullptr) return -1;
    double smallest = 1e19;
    // The finest density of an area: a point's (a well's) is no size the
    // grid's cells are made for, its size grows away from the point.
    double smallestArea = 1e19;
    const AGraphicContourPtrBlock& contours = *s.input.densityContours;
    const ARealBlock& values = *s.input.densityValues;
    for (std::int32_t i = 0; i < contours.Count(); ++i) {
        const APolygon& polygon = contours[i]->GetPolygon();
        if (AppendContour(s, polygon) != 0) return -1;
        const double density = i < values.Count() ? values[i] : 0.0;
        if (s.densities.Append(density) != 0) return -1;
        smallest = std::min(smallest, density);
        if (i == 0 || polygon.VertexCount() != 1) smallestArea = std::min(smallestArea, density);
    }
    s.contourCount = contours.Count();
    s.smallestDensity = smallestArea;
    if (smallest < s.minimalSize) s.minimalSize = smallest;
    return 0;
}

}  // namespace contourtables


std::int32_t AQuendAMG::ReadGeometryContoursRaw(AMGState& s) {
    if (s.input.geometryContours == nullptr) return kNoMemory;
    if (contourtables::NewContourTables(s) != 0) return kNoMemory;
    std::int32_t c = 0;
    for (const AGraphicContour* contour : *s.input.geometryContours) {
        // A well on one of its edges splits the edge.
        const APolygon polygon = wellsonlines::WithWells(contour->GetPolygon(), s.lineWells, c++);
        if (contourtables::AppendContour(s, polygon) != 0) return kNoMemory;
    }
    s.contourCount = s.input.geometryContours->Count();
    return kDone;
}

void AQuendAMG::FindWellsOnLines(AMGState& s) {
    s.lineWells.clear();
    if (s.input.geometryContours == nullptr || s.input.wellPositions == nullptr) return;
    std::vector<const APolygon*> contours;
    for (const AGraphicContour* contour : *s.input.geometryContours) contours.push_back(&contour->GetPolygon());
    const ARealPointBlock& positions = *s.input.wellPositions;
    s.lineWells = wellsonlines::Find(contours, std::vector<ARealPoint>(positions.begin(), positions.end()));
}

bool AQuendAMG::IsWellHeld(const AMGState& s, std::int32_t i) {
    return static_cast<std::size_t>(i) < s.wellHeld.size() && s.wellHeld[static_cast<std::size_t>(i)] != AMGState::kFreeWell;
}

bool AQuendAMG::IsWellOnWell(const AMGState& s, std::int32_t i) {
    return static_cast<std::size_t>(i) < s.wellHeld.size() && s.wellHeld[static_cast<std::size_t>(i)] == AMGState::kWellOnWell;
}

void AQuendAMG::ReleaseHeldWells(AMGState& s) {
    if (!s.wells.IsAllocated()) return;
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        if (IsWellHeld(s, i)) continue;
        if (static_cast<std::size_t>(i) < s.wellSource.size()) {
            s.wellSource[static_cast<std::size_t>(kept)] = s.wellSource[static_cast<std::size_t>(i)];
        }
        s.wells.At<WellRecord>(kept++) = s.wells.At<WellRecord>(i);
    }
    s.wellCount = kept;
    s.wellSource.resize(std::min(s.wellSource.size(), static_cast<std::size_t>(kept)));
    s.wells.SetCount(kept);
    s.wellHeld.assign(static_cast<std::size_t>(kept), 0);
}

std::int32_t AQuendAMG::ReadGeometryContours(AMGState& s) {
    const std::int32_t r = ReadGeometryContoursRaw(s);
    if (r != kDone) return r;
    if (*s.bridges.New(sizeof(BridgeRecord)) == nullptr || s.bridges.SetCount(s.contourCount) != 0) return kNoMemory;
    if (*s.contourJoined.New(sizeof(std::int32_t)) == nullptr || s.contourJoined.SetCount(s.contourCount) != 0) {
        return kNoMemory;
    }
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        s.bridges.At<BridgeRecord>(c) = BridgeRecord{};
        s.contourJoined.At<std::int32_t>(c) = 0;
    }
    return kDone;
}

std::int32_t AQuendAMG::ReadDensityContours(AMGState& s) {
    if (contourtables::ReadDensityTables(s) != 0) return kNoMemory;
    double minX = 1e10;
    double minY = 1e10;
    double maxX = -1e19;
    double maxY = -1e19;
    for (std::int32_t k = 0; s.contourCount > 0 && k < s.ContourPointCount(0); ++k) {
        const MeshPoint& p = s.ContourPoint(0, k);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (maxX < minX || maxY < minY) {  // an outline without vertices: a box at the origin
        minX = maxX = 0.0;
        minY = maxY = 0.0;
    }
    s.outlineWidth = maxX - minX;
    const double height = maxY - minY;
    s.originX = minX - 0.01 * s.outlineWidth;
    s.originY = minY - 0.01 * height;
    const double width = 1.02 * s.outlineWidth;
    const double tall = 1.02 * height;
    // The raster of a huge domain with a tiny size coarsens to fit; the
    // minimal size itself stays.
    s.cellSize = sizegrid::CappedCellSize(width, tall, sizegrid::RasterSize(s, s.minimalSize) * 3.0, sizegrid::CellCap(s));
    s.gridColumns = static_cast<std::int32_t>(sizegrid::LineCount(width, s.cellSize));
    s.gridRows = static_cast<std::int32_t>(sizegrid::LineCount(tall, s.cellSize));

    // The grid sees the outline as the generator does, without the
    // collinear vertices removed.
    if (s.contourCount > 0 && s.outlinePoints.IsAllocated()) {
        AMGArray& outline = s.contourPoints[0];
        if (outline.SetCount(s.outlinePointCount + 1) != 0) return kNoMemory;
        for (std::int32_t k = 0; k < s.outlinePointCount; ++k) {
            const MeshPoint& p = s.outlinePoints.At<MeshPoint>(k);
            outline.At<MeshPoint>(k) = MeshPoint{p.x, p.y, 0.0};
        }
        s.contourPointCounts.At<std::int32_t>(0) = s.outlinePointCount;
    }
    return kDone;
}

void AQuendAMG::FreeContourArrays(AMGState& s) {
    s.contourPoints.clear();
    s.contourPointCounts.Dispose();
    s.contourCount = 0;
}

std::int32_t AQuendAMG::CopyOutline(AMGState& s) {
    const std::int32_t n = s.contourCount > 0 ? s.ContourPointCount(0) : 0;
    if (!s.outlinePoints.IsAllocated() && *s.outlinePoints.New(sizeof(MeshPoint)) == nullptr) return kNoMemory;
    if (s.outlinePoints.SetCount(n) != 0) return kNoMemory;
    for (std::int32_t k = 0; k < n; ++k) {
        const MeshPoint& p = s.ContourPoint(0, k);
        s.outlinePoints.At<MeshPoint>(k) = MeshPoint{p.x, p.y, 0.0};
    }
    s.outlinePointCount = n;
    return kDone;
}

std::int32_t AQuendAMG::RemoveCollinearPoints(AMGState& s) {
    std::int32_t longest = 0;
    for (std::int32_t c = 0; c < s.contourCount; ++c) longest = std::max(longest, s.ContourPointCount(c));
    AMGArray kept;
    if (*kept.New(sizeof(MeshPoint)) == nullptr || kept.SetCount(longest) != 0) return kNoMemory;
    // Every vertex's local size, taken before any vertex goes.
    std::vector<std::vector<double>> local;
    const ASizeTerms terms = ASizeTerms::Of(s);
    try {
        local = LocalSizes(s, terms);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // The vertices that hold wells stay.
    std::vector<std::pair<double, double>> wellVertices;
    for (const wellsonlines::LineWell& w : s.lineWells) {
        const ARealPoint p = s.toLocal.MapPoint(w.at);
        wellVertices.emplace_back(p.x, p.y);
    }
    std::sort(wellVertices.begin(), wellVertices.end());
    const auto holdsWell = [&wellVertices](const MeshPoint& p) {
        return std::binary_search(wellVertices.begin(), wellVertices.end(), std::pair<double, double>(p.x, p.y));
    };
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        const std::int32_t n = s.ContourPointCount(c);
        if (n < 3 || !IsClosedTable(s, c)) continue;
        const auto point = [&s, c](std::int32_t i) -> MeshPoint& { return s.ContourPoint(c, i); };
        const std::vector<double>& sizes = local[static_cast<std::size_t>(c)];
        point(0).w = 0.0;
        point(n) = MeshPoint{point(1).x, point(1).y, 0.0};  // the spare record closes the walk
        for (std::int32_t k = 0; k <= n - 2; ++k) {
            point(k + 1).w = 0.0;
            std::int32_t back = k;
            while (back > 0 && point(back).w == 1.0) --back;
            const MeshPoint& from = point(back);
            const MeshPoint& at = point(k + 1);
            const MeshPoint& to = point(k + 2);
            if (holdsWell(at)) continue;
            // Where no size is known, only a vertex where the direction turns
            // by less than the collinear angle goes; where one is, any vertex
            // goes that the chord from the last kept vertex passes near, so
            // that an outline digitised finely, its noise with it, keeps
            // only the vertices that shape it at the element's scale.
            bool near = true;
            for (std::int32_t j = back + 1; j <= k + 1 && near; ++j) near = sizes[static_cast<std::size_t>(j)] < kNoSize;
            if (!near) {
                const double in = frontgeometry::DirectionAngle(from.x, from.y, at.x, at.y);
                const double out = frontgeometry::DirectionAngle(at.x, at.y, to.x, to.y);
                if (!(in - out < kCollinearAngle && in - out > -kCollinearAngle)) continue;
                near = true;
            }
            // The vertices before were near the chord to this one; a chord
            // that only runs on along the same line stays as near them.
            if (geo::OrientationSign(from.x, from.y, at.x, at.y, to.x, to.y) == 0 &&
                geo::DotProductSign(at.x, at.y, from.x, from.y, to.x, to.y) < 0) {
                point(k + 1).w = 1.0;
                continue;
            }
            // A chord many sizes long keeps its end: its vertices would cost
            // the check of every one of them at every step, and the boundary
            // gets nodes that far apart anyway.
            if (Distance(from.x, from.y, to.x, to.y) > kLongestChord * sizes[static_cast<std::size_t>(back)]) continue;
            // The chord that would replace the vertices from `back` on must
            // stay near each of them.
            for (std::int32_t j = back + 1; j <= k + 1 && near; ++j) {
                const MeshPoint& v = point(j);
                const double away = std::sqrt(
                    frontgeometry::NearestPointOnSegment(v.x, v.y, from.x, from.y, to.x, to.y).squaredDistance);
                near = away == 0.0 || away <= kOutlineDeviationShare * sizes[static_cast<std::size_t>(j)];
            }
            if (near) point(k + 1).w = 1.0;
        }
        // When the start vertex goes, the chord from the last kept vertex to
        // the first one after the start replaces the vertices the walk
        // judged from the start: it must pass near them too, else the start
        // stays.
        if (point(n - 1).w == 1.0) {
            std::int32_t last = n - 2;
            while (last > 0 && point(last).w == 1.0) --last;
            std::int32_t first = 1;
            while (first < n - 1 && point(first).w == 1.0) ++first;
            const MeshPoint& from = point(last);
            const MeshPoint& to = point(first);
            for (std::int32_t j = last + 1; j < n + first && point(n - 1).w == 1.0; ++j) {
                const std::int32_t i = j < n ? j : j - n + 1;
                const MeshPoint& v = point(i);
                const double size = sizes[static_cast<std::size_t>(i)];
                if (!(size < kNoSize)) continue;
                const double away = std::sqrt(
                    frontgeometry::NearestPointOnSegment(v.x, v.y, from.x, from.y, to.x, to.y).squaredDistance);
                if (away > kOutlineDeviationShare * size) point(n - 1).w = 0.0;
            }
        }
        std::int32_t m = 0;
        for (std::int32_t k = 0; k < n; ++k) {
            if (point(k).w != 1.0) kept.At<MeshPoint>(m++) = point(k);
        }
        if (point(n - 1).w == 1.0 && m > 0) kept.At<MeshPoint>(0) = kept.At<MeshPoint>(m - 1);
        for (std::int32_t k = 0; k < m; ++k) {
            point(k).x = kept.At<MeshPoint>(k).x;
            point(k).y = kept.At<MeshPoint>(k).y;
        }
        s.contourPointCounts.At<std::int32_t>(c) = m;
    }
    return kDone;
}

std::int32_t AQuendAMG::IsClockwise(const AMGState& s, std::int32_t i) {
    const std::int32_t n = s.ContourPointCount(i);
    if (n < 2) return 1;
    std::int32_t left = 0;
    for (std::int32_t k = 1; k < n; ++k) {
        const MeshPoint& p = s.ContourPoint(i, k);
        const MeshPoint& best = s.ContourPoint(i, left);
        if (p.x < best.x || (p.x == best.x && p.y < best.y)) left = k;
    }
    const MeshPoint& p = s.ContourPoint(i, left);
    const MeshPoint& previous = s.ContourPoint(i, left == 0 ? n - 2 : left - 1);
    const MeshPoint& next = s.ContourPoint(i, left >= n - 2 ? 0 : left + 1);
    const double turn = (previous.x - p.x) * (next.y - p.y) - (next.x - p.x) * (previous.y - p.y);
    return turn >= 0.0 ? 1 : 0;
}

void AQuendAMG::ReverseContour(AMGState& s, std::int32_t i) {
    const std::int32_t n = s.ContourPointCount(i);
    for (std::int32_t j = 0; j < n / 2; ++j) {
        MeshPoint& a = s.ContourPoint(i, j);
        MeshPoint& b = s.ContourPoint(i, n - 1 - j);
        std::swap(a.x, b.x);
        std::swap(a.y, b.y);
    }
}

std::int32_t AQuendAMG::OrientContours(AMGState& s) {
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        const std::int32_t clockwise = IsClockwise(s, c);
        if ((c == 0 && clockwise == 0) || (c != 0 && clockwise == 1)) ReverseContour(s, c);
    }
    return kDone;
}

std::int32_t AQuendAMG::LoadWells(AMGState& s) {
    if (s.input.wellPositions == nullptr) {
        s.wellCount = 0;
        return kNoMemory;
    }
    const ARealPointBlock& positions = *s.input.wellPositions;
    const std::int32_t n = positions.Count();
    if (*s.wells.New(sizeof(WellRecord)) == nullptr || s.wells.SetCount(n) != 0) return kNoMemory;
    // A well on a line goes where the line's vertex is.
    std::vector<ARealPoint> places(positions.begin(), positions.end());
    try {
        s.wellHeld.assign(static_cast<std::size_t>(n), AMGState::kFreeWell);
        s.wellSource.resize(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) s.wellSource[static_cast<std::size_t>(i)] = i;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    for (const wellsonlines::LineWell& w : s.lineWells) {
        if (w.well < 0 || w.well >= n) continue;
        places[static_cast<std::size_t>(w.well)] = w.at;
        s.wellHeld[static_cast<std::size_t>(w.well)] = AMGState::kWellOnLine;
    }
    // A well on the spot of an earlier one is that one's node: its gap to
    // it would be no size at all.
    double extent = 0.0;
    if (s.input.geometryContours != nullptr && s.input.geometryContours->Count() > 0) {
        const ARealRect box = (*s.input.geometryContours)[0]->GetPolygon().Bounds();
        extent = box.width + box.height;
    }
    for (const auto& [earlier, later] : wellsonlines::PairsOnOneSpot(places, extent)) {
        s.wellHeld[later] = AMGState::kWellOnWell;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const ARealPoint p = s.toLocal.MapPoint(places[static_cast<std::size_t>(i)]);
        const ARealBlock* sizes = s.input.wellSizes;
        const double size = sizes != nullptr && i < sizes->Count() ? (*sizes)[i] : 0.0;
        s.wells.At<WellRecord>(i) = WellRecord{p.x, p.y, size};
    }
    s.wellCount = n;
    return kDone;
}

void AQuendAMG::ShiftToLocalOrigin(AMGState& s) {
    for (std::int32_t i = 0; i < s.boundaryPointCount; ++i) {
        MeshPoint& p = s.BoundaryPoint(i);
        p.x -= s.originX;
        p.y -= s.originY;
    }
    for (std::int32_t i = 0; i < s.wellCount; ++i) {
        WellRecord& w = s.wells.At<WellRecord>(i);
        w.x -= s.originX;
        w.y -= s.originY;
    }
}

void AQuendAMG::ShiftContoursToLocalOrigin(AMGState& s) {
    for (std::int32_t c = 0; c < s.contourCount; ++c) {
        for (std::int32_t k = 0; k < s.ContourPointCount(c); ++k) {
            MeshPoint& p = s.ContourPoint(c, k);
            p.x -= s.originX;
            p.y -= s.originY;
        }
    }
}

double AQuendAMG::ComputeMinimalSize(AMGState& s, const ASizeTerms& terms) {
    const auto cancelled = [this, &s] {
        if (StepMeshProgress(s, s.triangleCount) == 0) return false;
        FreeWorkArrays(s);
        FreeResultArrays(s);
        return true;
    };
    const double q = s.qualityFactor;
    const auto& [a, b, c, e] = terms.weights;
    double m = kNoSize;
    if (cancelled()) return kCancelled;
    // A well's size counts when it is a size at all: a negative one would
    // read as a stage's error code.
    for (std::int32_t i = 0; terms.wells != 0 && i < s.wellCount; ++i) {
        const double size = s.wells.At<WellRecord>(i).s;
        if (size > 0.0) m = std::min(m, size);
    }
    if (cancelled()) return kCancelled;
    for (std::int32_t i = 0; terms.wellToWell != 0 && i < s.wellCount; ++i) {
        if (IsWellOnWell(s, i)) continue;
        const WellRecord& w1 = s.wells.At<WellRecord>(i);
        for (std::int32_t j = i + 1; j < s.wellCount; ++j) {
            if (IsWellOnWell(s, j)) continue;
            const WellRecord& w2 = s.wells.At<WellRecord>(j);
            m = std::min(m, a * Distance(w1.x, w1.y, w2.x, w2.y) / q);
        }
    }
    if (cancelled()) return kCancelled;
    for (std::int32_t i = 0; terms.contourToWell != 0 && i < s.wellCount; ++i) {
        if (IsWellHeld(s, i)) continue;
        const WellRecord& w = s.wells.At<WellRecord>(i);
        const double distance = BoundaryDistance(s, w.x, w.y, -1);
        if (distance != -1.0) m = std::min(m, b * distance / q);
    }
    if (cancelled()) return kCancelled;
    if (terms.contourToContour != 0) {
        const AClearanceIndex index(s);
        for (std::int32_t k = 0; k < s.contourCount; ++k) {
            if (cancelled()) return kCancelled;
            const std::int32_t n = s.ContourPointCount(k);
            if (n < 2) continue;
            for (std::int32_t d = 0; d < n; ++d) {
                const MeshPoint& p = s.ContourPoint(k, d);
                // Only a clearance that lowers the size is wanted.
                m = std::min(m, c * IndexedContourPointClearance(s, index, p.x, p.y, k, d, m * q / c) / q);
            }
        }
    }
    for (std::int32_t k = 0; terms.smallSegments != 0 && k < s.contourCount; ++k) {
        const double factor = IsClosedTable(s, k) ? 1.0 : kOpenSegmentFactor;
        for (std::int32_t j = 0; j + 1 < s.ContourPointCount(k); ++j) {
            const MeshPoint& p = s.ContourPoint(k, j);
            const MeshPoint& r = s.ContourPoint(k, j + 1);
            m = std::min(m, e * Distance(p.x, p.y, r.x, r.y) * factor);
        }
    }
    return m;
}

std::int32_t AQuendAMG::IsOnOpenContour(const AMGState& s, const ARealPoint& p) {
    if (s.input.geometryContours == nullptr) return 0;
    for (const AGraphicContour* contour : *s.input.geometryContours) {
        if (contour->IsClosed()) continue;
        if (contour->ClassifyPoint(p) == AContour::kOnEdge) return 1;
    }
    return 0;
}

double AQuendAMG::IndexedContourPointClearance(const AMGState&, const AClearanceIndex& index, double x, double y,
                                               std::int32_t c, std::int32_t d, double limit) {
    return index.Clearance(x, y, c, d, limit);
}

// Meshing a hard domain into a project's layer at the preferences' defaults
// and judging the result with the validity check: the local size the check
// measures against is the domain's density, narrowed near a contour by its
// clearance to the other contours (or to its own far parts).
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "meshgen/MeshValidity.h"
#include "tests/meshgen/HardDomains.h"

namespace meshgentest {

// The contours of the domain as the check numbers them, with the local
// sizes it asks for.
class HardDomainSizes {
public:
    explicit HardDomainSizes(const HardDomain& d) : d_(d) {
        contours_.push_back(&d.outline);
        for (const auto& island : d.islands) contours_.push_back(&island);
        for (const auto& slit : d.slits) contours_.push_back(&slit);
        for (const auto* points : contours_) {
            std::vector<double> along{0.0};
            for (std::size_t i = 0; i + 1 < points->size(); ++i) {
                along.push_back(along.back() + harddomain::Distance((*points)[i], (*points)[i + 1]));
            }
            arc_.push_back(along);
        }
    }

    // The density, and near contour c the clearance of the point to the
    // other contours and to the parts of c that are far along it.
    double operator()(const ARealPoint& p, int contour) const {
        const double density = d_.DensityAt(p);
        if (contour < 0) return density;
        return std::min(density, Clearance(p, contour));
    }

    meshvalidity::Domain CheckedDomain() const {
        meshvalidity::Domain domain;
        domain.outline = d_.outline;
        domain.islands = d_.islands;
        domain.slits = d_.slits;
        domain.wells = d_.wells;
        return domain;
    }

private:
    static ARealPoint Nearest(const ARealPoint& p, const ARealPoint& a, const ARealPoint& b) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double l2 = dx * dx + dy * dy;
        const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        return {a.x + t * dx, a.y + t * dy};
    }
    double Clearance(const ARealPoint& p, int contour) const {
        const auto c = static_cast<std::size_t>(contour);
        // The position of the point along its own contour: its nearest
        // segment's.
        double best = std::numeric_limits<double>::infinity();
        double at = 0.0;
        const std::vector<ARealPoint>& own = *contours_[c];
        for (std::size_t i = 0; i + 1 < own.size(); ++i) {
            const double distance = harddomain::SegmentDistance(p, own[i], own[i + 1]);
            if (distance < best) {
                best = distance;
                at = arc_[c][i] + harddomain::Distance(own[i], Nearest(p, own[i], own[i + 1]));
            }
        }
        const double total = arc_[c].back();
        const bool closed = contour < static_cast<int>(1 + d_.islands.size());
        double clearance = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < contours_.size(); ++k) {
            const std::vector<ARealPoint>& points = *contours_[k];
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                const double distance = harddomain::SegmentDistance(p, points[i], points[i + 1]);
                if (distance >= clearance) continue;
                if (k == c) {
                    // Own segments count only across a gap: far along the
                    // contour compared with the distance across.
                    const ARealPoint near = Nearest(p, points[i], points[i + 1]);
                    double apart = std::fabs(arc_[c][i] + harddomain::Distance(points[i], near) - at);
                    if (closed) apart = std::min(apart, total - apart);
                    if (apart < 3.0 * distance + 1e-9) continue;
                }
                clearance = distance;
            }
        }
        return clearance;
    }

    const HardDomain& d_;
    std::vector<const std::vector<ARealPoint>*> contours_;
    std::vector<std::vector<double>> arc_;
};

}  // namespace meshgentest

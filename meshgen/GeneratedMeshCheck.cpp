/*
 * Turns a generator's input into the domain it draws and holds the finished elements against that
 * domain. FirstFault is the entry: it wraps the elements in an ElementView, builds the domain with
 * DomainOf, takes the tolerance from OutsideSlack and asks the structural check for one fault. The
 * view copies nothing, so the elements and their nodes must stay alive and unchanged while the
 * check runs. Contour 0 of the input is the outline, and the later ones become islands, slits or
 * nothing.
 */
#include "meshgen/GeneratedMeshCheck.h"

#include <algorithm>
#include <cmath>

#include "geometry/APolygon.h"
#include "infolayers/AGraphicContour.h"
#include "geometry/AXformMatrix.h"
#include "meshgen/AAMGInput.h"
#include "geometry/AElement.h"
#include "geometry/ANode.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/StructuralFaults.h"
#include "meshgen/WellsOnLines.h"

namespace generatedmesh {

namespace {

// The share of the largest size the point removal may cut off the drawn
// lines, taken twice over.
constexpr double kRemovalMargin = 2.0;

// One place more than the vertices is reserved, so closing the ring later with its first point
// needs no new allocation.
std::vector<ARealPoint> PointsOf(const APolygon& polygon) {
    std::vector<ARealPoint> points;
    points.reserve(static_cast<std::size_t>(polygon.VertexCount()) + 1);
    for (int i = 0; i < polygon.VertexCount(); ++i) points.push_back(polygon.GetVertex(i));
    return points;
}

// The elements as the structural check reads them: each node's own list
// of its elements, each node met once through the first element on it.
class ElementView {
public:
    using Element = const AElement*;
    using Node = const ANode*;

    explicit ElementView(const std::vector<const AElement*>& elements) : elements_(elements) {}
    template <class F>
    void ForEachElement(F&& f) const {
        for (const AElement* element : elements_) f(element);
    }
    int CornerCount(Element e) const { return e->NodeCount(); }
    Node Corner(Element e, int k) const { return e->GetNode(static_cast<std::int16_t>(k)); }
    bool Valid(Node n) const { return n != nullptr; }
    const ARealPoint& At(Node n) const { return n->Position(); }
    template <class F>
    void ForElementsAt(Node n, F&& f) const {
        const std::int32_t count = n->ElementCount();
        for (std::int32_t i = 0; i < count; ++i) f(static_cast<Element>(n->GetElement(i)));
    }
    template <class F>
    void ForEachNode(F&& f) const {
        for (const AElement* element : elements_) {
            for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
                const ANode* node = element->GetNode(k);
                // A node that lists elements 7 and 9 is passed on at 7 and skipped at 9, so no set
                // of visited nodes is needed. It relies on the first listed element being among
                // elements_.
                if (node != nullptr && node->ElementCount() > 0 && node->GetElement(0) == element) f(node);
            }
        }
    }

private:
    // Held by reference: the caller's vector has to outlive the view.
    const std::vector<const AElement*>& elements_;
};

bool CarriesDensity(const AAMGInput& input, const AGraphicContour* contour) {
    if (input.densityContours == nullptr) return false;
    const AGraphicContourPtrBlock& density = *input.densityContours;
    // Contours are matched by address, not by shape.
    return std::find(density.begin(), density.end(), contour) != density.end();
}

}  // namespace

meshvalidity::Domain DomainOf(const AAMGInput& input) {
    meshvalidity::Domain domain;
    // Without an outline the domain stays wholly empty, wells included.
    if (input.geometryContours == nullptr || input.geometryContours->Count() == 0) return domain;
    const AGraphicContourPtrBlock& contours = *input.geometryContours;
    const APolygon& outline = contours[0]->GetPolygon();
    domain.outline = PointsOf(outline);
    if (!domain.outline.empty() && !(domain.outline.front() == domain.outline.back())) {
        domain.outline.push_back(domain.outline.front());
    }
    std::vector<const APolygon*> islands;
    for (int i = 1; i < contours.Count(); ++i) {
        const AGraphicContour* contour = contours[i];
        const APolygon& polygon = contour->GetPolygon();
        // A contour of fewer than two points draws no segment, and front() and back() below need
        // at least one point.
        if (polygon.VertexCount() < 2) continue;
        std::vector<ARealPoint> points = PointsOf(polygon);
        if (!contour->IsClosed()) {
            // Openness is asked first, so an open contour with a density is still a slit; a closed
            // one with a density adds nothing to the domain.
            domain.slits.push_back(std::move(points));
        } else if (!CarriesDensity(input, contour)) {
            if (!(points.front() == points.back())) points.push_back(points.front());
            domain.islands.push_back(std::move(points));
            islands.push_back(&polygon);
        }
    }
    if (input.wellPositions != nullptr) {
        // A well on a drawn line by the geometry's tolerance is held by the
        // line's node at its foot, not at the well's own place.
        std::vector<ARealPoint> wells(input.wellPositions->begin(), input.wellPositions->end());
        std::vector<const APolygon*> lines;
        for (const AGraphicContour* contour : contours) lines.push_back(&contour->GetPolygon());
        for (const wellsonlines::LineWell& onLine : wellsonlines::Find(lines, wells)) {
            // The well field indexes the copied list, so the tests below see the foot on the line.
            wells[static_cast<std::size_t>(onLine.well)] = onLine.at;
        }
        for (const ARealPoint& well : wells) {
            // Wells on the outline stay, and so do wells on an island's edge, since below only
            // kInside drops them.
            if (outline.ClassifyPoint(well) == APolygon::kOutside) continue;
            const bool inIsland = std::any_of(islands.begin(), islands.end(), [&well](const APolygon* island) {
                return island->ClassifyPoint(well) == APolygon::kInside;
            });
            if (!inIsland) domain.wells.push_back(well);
        }
    }
    return domain;
}

double OutsideSlack(const AAMGInput& input) {
    double largest = 0.0;
    for (const ARealBlock* sizes : {input.densityValues, input.wellSizes}) {
        if (sizes == nullptr) continue;
        for (const double size : *sizes) {
            // An infinite size would make the slack infinite as well, so only finite ones count.
            if (std::isfinite(size)) largest = std::max(largest, size);
        }
    }
    // The longest a unit of the generator's coordinates becomes in real
    // ones.
    double stretch = 1.0;
    if (input.toReal != nullptr) {
        const ARealPoint origin = input.toReal->MapPoint(ARealPoint{0.0, 0.0});
        for (const ARealPoint& unit : {ARealPoint{1.0, 0.0}, ARealPoint{0.0, 1.0}}) {
            // Subtracting the mapped origin removes the shift: mapping (x, y) to (3x + 10, 2y)
            // gives lengths 3 and 2, so the stretch is 3. Having started at 1, it never falls
            // below 1.
            const ARealPoint p = input.toReal->MapPoint(unit);
            stretch = std::max(stretch, std::hypot(p.x - origin.x, p.y - origin.y));
        }
    }
    return kRemovalMargin * AQuendAMG::kOutlineDeviationShare * largest * stretch;
}

std::string FirstFault(const std::vector<const AElement*>& elements, const AAMGInput& input) {
    const std::vector<std::string> faults =
        meshvalidity::detail::FindStructuralFaults(ElementView(elements), DomainOf(input), OutsideSlack(input), 1);
    return faults.empty() ? std::string() : faults.front();
}

}  // namespace generatedmesh

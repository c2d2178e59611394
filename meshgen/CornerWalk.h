// Where a region's boundary walk puts its nodes next to a narrow corner:
// two boundary lines that meet at a small angle (two contours crossing, or
// a contour bending sharply) leave a wedge too narrow for a node inside,
// so its triangles join nodes of the two lines alone.  Such a triangle,
// with two corners on one line at distances a and a' > a from the tip and
// one on the other at distance b, keeps the wedge's angle only while
// a' <= 2 b cos(angle).  A plain walk of equal steps gives a' = 2 b and a
// triangle below the wedge's angle; at a narrow corner the first node is
// therefore one size from the tip on either line, and the second nearer
// than twice that.
#pragma once

#include <map>
#include <utility>
#include <vector>

namespace cornerwalk {

// Corners narrower than this (radians) have their nodes placed here.
constexpr double kNarrowCorner = 30.0 * 3.14159265358979323846 / 180.0;
// The second node's distance from the tip as a share of the largest one
// that keeps the wedge's angle.
constexpr double kSecondNodeShare = 0.97;
// A segment's walk between the stations of its two ends needs at least
// this share of the first station's distance.
constexpr double kLeastRoom = 0.5;

// Every boundary point of the regions with the directions (radians) of the
// boundary edges that leave it, over all regions, each direction once.
class CornerDirections {
public:
    // The edge from (x, y) toward (toX, toY).
    void Add(double x, double y, double toX, double toY);
    // The smallest angle between the edge from (x, y) toward (toX, toY) and
    // any other edge that leaves the point: pi when there is none.
    double NarrowestAngle(double x, double y, double toX, double toY) const;
    void Clear() { directions_.clear(); }

private:
    std::map<std::pair<double, double>, std::vector<double>> directions_;
};

// The distances from the tip of the nodes next to a corner of the angle,
// nearest first, where `size` is the element size at the tip: none when
// the corner is not narrow.
std::vector<double> CornerStations(double size, double angle);

}  // namespace cornerwalk

// 4x4 homogeneous transforms of doubles and the points they act on.
//
// Points are row vectors written left of the matrix: p' = p * M.  The
// translation therefore sits in the fourth row, and a product A * B applies
// A first, then B.  Only affine use occurs: nothing divides by w.
#pragma once

#include <iosfwd>

#include "framework/base/ABlock.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

class AStream;
class AXformMatrix;

// A point (x, y, z, w); a new point is (0, 0, 0, 1).
struct AHomogeneousPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    constexpr AHomogeneousPoint() = default;
    constexpr AHomogeneousPoint(double px, double py, double pz, double pw)
        : x(px), y(py), z(pz), w(pw) {}

    // (x, y, z, 1) and (x, y, 0, 1).
    static constexpr AHomogeneousPoint AHomogeneousPointXYZ(double x, double y, double z) {
        return {x, y, z, 1.0};
    }
    static constexpr AHomogeneousPoint AHomogeneousPointXY(double x, double y) {
        return {x, y, 0.0, 1.0};
    }

    constexpr bool operator==(const AHomogeneousPoint&) const = default;

    // The point times the matrix; w is carried through, not divided by.
    AHomogeneousPoint Transformed(const AXformMatrix& matrix) const;
};

// Growable array of points; new slots hold (0, 0, 0, 1).
using AHomogeneousPointBlock = ABlock<AHomogeneousPoint>;

class AXformMatrix {
public:
    // All sixteen elements 0 (not the identity).
    AXformMatrix() = default;
    AXformMatrix(const AXformMatrix&) = default;
    AXformMatrix& operator=(const AXformMatrix&) = default;
    virtual ~AXformMatrix() = default;

    bool operator==(const AXformMatrix& other) const;

    // Element of row r and column c, both from 0 to 3.
    double At(int r, int c) const { return fM[r][c]; }
    double& At(int r, int c) { return fM[r][c]; }

    // this * other: the transform that applies this one first.
    AXformMatrix Multiply(const AXformMatrix& other) const;

    // Each Set... replaces the whole matrix.
    void SetIdentity();
    // Scaling by (sx, sy, sz) about the origin.
    void SetScaling(double sx, double sy, double sz);
    // Rotations by a radians, counter-clockwise about the axis seen from its
    // positive end.
    void SetRotationX(double a);
    void SetRotationY(double a);
    void SetRotationZ(double a);
    // The identity with row 3 = (-a, -b, -c, 1): moves (a, b, c) to the
    // origin.
    void SetTranslationTo(double a, double b, double c);
    // Scaling by (scale.x, scale.y, scale.z) that keeps the centre fixed.
    void SetScalingAbout(const AHomogeneousPoint& scale, const AHomogeneousPoint& centre);
    // The same scaling about a centre, under the name the mesh and grid code
    // use for it.
    void SetBasis(const AHomogeneousPoint& scale, const AHomogeneousPoint& centre) {
        SetScalingAbout(scale, centre);
    }
    // The scaling (sx, sy, 1) and translation that carry the rectangle `from`
    // onto `to`: origin onto origin, corner onto corner.  A zero extent of
    // `from` scales that axis by 1.
    void SetScalingOnto(const ARealRect& from, const ARealRect& to);
    // The shear along z that makes the direction (a, b, c) parallel to the z
    // axis: x' = x - z a / c, y' = y - z b / c.  Dropping z afterwards
    // projects along (a, b, c) onto the plane z = 0.  c must not be 0.
    void SetObliqueProjection(double a, double b, double c);

    // 1 when the determinant of the upper-left 3x3 part lies within 1e-5 of
    // 1, else 0.
    int IsUnitDeterminant() const;

    // The plane point taken as (x, y, 0, 1) times the matrix.
    ARealPoint MapPoint(const ARealPoint& point) const;
    // The box around the images of the box's four corners, which holds the
    // image of every point within it (ARealRect::IncludeReach: an image
    // that is no finite number shows); an empty box stays empty.
    ARealRect MapBox(const ARealRect& box) const;

private:
    double fM[4][4] = {};
};

// The sixteen elements row by row as doubles of the object stream.
AStream& WriteXformMatrix(AStream& stream, const AXformMatrix& matrix);
AStream& ReadXformMatrix(AStream& stream, AXformMatrix& matrix);
// x, y, z and w as doubles of the object stream.
AStream& WriteHomogeneousPoint(AStream& stream, const AHomogeneousPoint& point);
AStream& ReadHomogeneousPoint(AStream& stream, AHomogeneousPoint& point);

// Four lines of four numbers, row by row, a tab after each number but the
// last of a line, which a line feed follows.  The numbers take the stream's
// precision and fixed or scientific flag, always in the "C" notation.
std::ostream& PrintXformMatrix(std::ostream& out, const AXformMatrix& matrix);
// Reads sixteen numbers separated by white space, row by row.  When any is
// missing or not a number the stream fails and the matrix stays as it was.
std::istream& ParseXformMatrix(std::istream& in, AXformMatrix& matrix);

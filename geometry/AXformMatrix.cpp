/*
 * Carries points through 4 by 4 matrices as row vectors, so the point stands on the left and
 * translation sits in row 3. In a product the left factor therefore acts first, and the composed
 * setters build their matrices in reading order: move to the origin, scale, move out again. Each
 * setter replaces the whole matrix, so setters do not accumulate; combining needs Multiply. The
 * stream pair and the text pair both go row by row, and each reader depends on its writer's order.
 */
#include "geometry/AXformMatrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include "framework/base/AStream.h"

AHomogeneousPoint AHomogeneousPoint::Transformed(const AXformMatrix& matrix) const {
    const double p[4] = {x, y, z, w};
    double r[4];
    for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int k = 0; k < 4; ++k) sum += p[k] * matrix.At(k, c);
        r[c] = sum;
    }
    return {r[0], r[1], r[2], r[3]};
}

// Exact comparison without tolerance: matrices that differ by rounding are unequal, and one
// holding a NaN is unequal even to itself.
bool AXformMatrix::operator==(const AXformMatrix& other) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (fM[r][c] != other.fM[r][c]) return false;
        }
    }
    return true;
}

// The sums go to a separate result, so a matrix may be multiplied by itself.
AXformMatrix AXformMatrix::Multiply(const AXformMatrix& other) const {
    AXformMatrix result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += fM[r][k] * other.fM[k][c];
            result.fM[r][c] = sum;
        }
    }
    return result;
}

void AXformMatrix::SetIdentity() {
    SetScaling(1.0, 1.0, 1.0);
}

// Entries not written here keep the default constructor's values, so this and SetIdentity are
// right only while those are zero.
void AXformMatrix::SetScaling(double sx, double sy, double sz) {
    *this = AXformMatrix();
    fM[0][0] = sx;
    fM[1][1] = sy;
    fM[2][2] = sz;
    fM[3][3] = 1.0;
}

void AXformMatrix::SetRotationX(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    *this = AXformMatrix();
    fM[0][0] = 1.0;
    fM[1][1] = c;
    fM[1][2] = s;
    fM[2][1] = -s;
    fM[2][2] = c;
    fM[3][3] = 1.0;
}

// The minus sign sits above the diagonal, unlike in the X and Z rotations, because a positive
// angle turns z towards x.
void AXformMatrix::SetRotationY(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    *this = AXformMatrix();
    fM[0][0] = c;
    fM[0][2] = -s;
    fM[1][1] = 1.0;
    fM[2][0] = s;
    fM[2][2] = c;
    fM[3][3] = 1.0;
}

// A positive angle turns x towards y: a quarter turn takes (1, 0) to (0, 1).
void AXformMatrix::SetRotationZ(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    *this = AXformMatrix();
    fM[0][0] = c;
    fM[0][1] = s;
    fM[1][0] = -s;
    fM[1][1] = c;
    fM[2][2] = 1.0;
    fM[3][3] = 1.0;
}

// Takes the point (a, b, c) to the origin, hence the minus signs; to move by an offset, pass it
// negated.
void AXformMatrix::SetTranslationTo(double a, double b, double c) {
    SetIdentity();
    fM[3][0] = -a;
    fM[3][1] = -b;
    fM[3][2] = -c;
}

// The centre stays put: with scale 2 and centre 3, x = 5 goes to 2, then 4, then 7.
void AXformMatrix::SetScalingAbout(const AHomogeneousPoint& scale, const AHomogeneousPoint& centre) {
    // Move the centre to the origin, scale, move it back.
    AXformMatrix toOrigin;
    toOrigin.SetTranslationTo(centre.x, centre.y, centre.z);
    AXformMatrix scaling;
    scaling.SetScaling(scale.x, scale.y, scale.z);
    AXformMatrix back;
    back.SetTranslationTo(-centre.x, -centre.y, -centre.z);
    *this = toOrigin.Multiply(scaling).Multiply(back);
}

void AXformMatrix::SetScalingOnto(const ARealRect& from, const ARealRect& to) {
    // A side of zero length keeps scale 1, which avoids the division and still moves its origin
    // onto the target's. From x 2, width 4 to x 10, width 8, the point 3 goes to 1, then 2, then
    // 12.
    const double sx = from.width == 0.0 ? 1.0 : to.width / from.width;
    const double sy = from.height == 0.0 ? 1.0 : to.height / from.height;
    AXformMatrix toOrigin;
    toOrigin.SetTranslationTo(from.x, from.y, 0.0);
    AXformMatrix scaling;
    scaling.SetScaling(sx, sy, 1.0);
    AXformMatrix onto;
    onto.SetTranslationTo(-to.x, -to.y, 0.0);
    *this = toOrigin.Multiply(scaling).Multiply(onto);
}

// Shears x and y in proportion to z, so (a, b, c) lands on (0, 0, c); z is kept. c must not be
// zero.
void AXformMatrix::SetObliqueProjection(double a, double b, double c) {
    SetIdentity();
    fM[2][0] = -a / c;
    fM[2][1] = -b / c;
}

int AXformMatrix::IsUnitDeterminant() const {
    // Expanded along row 0.
    double det = 0.0;
    for (int k = 0; k < 3; ++k) {
        // Cyclic column indices give each cofactor its sign, so no alternating factor is needed.
        // Only the upper left 3 by 3 part counts; a mirroring, with determinant -1, answers 0.
        const int k1 = (k + 1) % 3;
        const int k2 = (k + 2) % 3;
        det += fM[0][k] * (fM[1][k1] * fM[2][k2] - fM[1][k2] * fM[2][k1]);
    }
    return std::fabs(det - 1.0) < 1e-5 ? 1 : 0;
}

ARealPoint AXformMatrix::MapPoint(const ARealPoint& point) const {
    const AHomogeneousPoint p = AHomogeneousPoint::AHomogeneousPointXY(point.x, point.y).Transformed(*this);
    // z and w are dropped without dividing by w.
    return {p.x, p.y};
}

ARealRect AXformMatrix::MapBox(const ARealRect& box) const {
    if (box.IsEmpty()) return box;
    ARealRect image;
    // All four corners are needed, since under a rotation or shear any of them can become an
    // extreme.
    for (const ARealPoint& corner : {box.Origin(), ARealPoint(box.x + box.width, box.y),
                                     ARealPoint(box.x, box.y + box.height), box.Corner()}) {
        image.IncludeReach(MapPoint(corner));
    }
    return image;
}

AStream& WriteXformMatrix(AStream& stream, const AXformMatrix& matrix) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) stream.WriteDouble(matrix.At(r, c));
    }
    return stream;
}

AStream& ReadXformMatrix(AStream& stream, AXformMatrix& matrix) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) stream.ReadDouble(matrix.At(r, c));
    }
    return stream;
}

AStream& WriteHomogeneousPoint(AStream& stream, const AHomogeneousPoint& point) {
    return stream.WriteDouble(point.x).WriteDouble(point.y).WriteDouble(point.z).WriteDouble(point.w);
}

AStream& ReadHomogeneousPoint(AStream& stream, AHomogeneousPoint& point) {
    return stream.ReadDouble(point.x).ReadDouble(point.y).ReadDouble(point.z).ReadDouble(point.w);
}

std::ostream& PrintXformMatrix(std::ostream& out, const AXformMatrix& matrix) {
    const std::ios_base::fmtflags field = out.flags() & std::ios_base::floatfield;
    // Stays general when neither or both of the float flags are set, so hexfloat output is not
    // produced.
    std::chars_format format = std::chars_format::general;
    if (field == std::ios_base::fixed) format = std::chars_format::fixed;
    if (field == std::ios_base::scientific) format = std::chars_format::scientific;
    // Seventeen significant digits already read back exactly.
    const int precision = static_cast<int>(std::clamp<std::streamsize>(out.precision(), 0, 100));
    std::string text;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            char buffer[512];  // 309 digits and 100 decimals at most
            const std::to_chars_result result =
                std::to_chars(buffer, buffer + sizeof buffer, matrix.At(r, c), format, precision);
            // The clamped precision keeps even the longest fixed number within the buffer, so the
            // conversion's error code needs no check.
            text.append(buffer, result.ptr);
            text += c == 3 ? '\n' : '\t';
        }
    }
    return out << text;
}

std::istream& ParseXformMatrix(std::istream& in, AXformMatrix& matrix) {
    AXformMatrix read;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            std::string word;
            if (!(in >> word)) return in;
            const char* end = word.data() + word.size();
            // The whole word must be a number in range: "1.5x", "+1" and "1e999" all set failbit.
            const std::from_chars_result result = std::from_chars(word.data(), end, read.At(r, c));
            if (result.ec != std::errc() || result.ptr != end) {
                in.setstate(std::ios_base::failbit);
                return in;
            }
        }
    }
    // Assigned only after all sixteen numbers are read, so a failed parse leaves the caller's
    // matrix untouched.
    matrix = read;
    return in;
}

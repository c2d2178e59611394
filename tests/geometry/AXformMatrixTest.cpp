/*
 * Pins down the conventions of AXformMatrix and AHomogeneousPoint: a point is a row vector
 * multiplied from the left, so translations sit in the fourth row and the left factor of a product
 * acts first. The tests build matrices with the Set methods, send points through Transformed or
 * MapPoint, and compare with hand-worked results. The later ones take matrices through printed
 * text and through AFileStream and back, in text and binary mode.
 */
#include "geometry/AXformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "framework/base/AFileStream.h"
#include "kit/core/err.h"
#include "tests/framework/base/MemoryFile.h"
#include "tests/support/ParamName.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Gives each cell its own nonzero value, such as 23.5 at row 2, column 3, so a swapped, lost or
// overwritten cell shows up in a comparison.
AXformMatrix Filled() {
    AXformMatrix m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) m.At(r, c) = 10 * r + c + 0.5;
    }
    return m;
}

void ExpectPointNear(const AHomogeneousPoint& actual, const AHomogeneousPoint& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
    EXPECT_NEAR(actual.w, expected.w, 1e-12);
}

TEST(AXformMatrixTest, NewMatricesAreZeroAndNewPointsAreTheOrigin) {
    const AXformMatrix zero;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(zero.At(r, c), 0.0);
    }
    EXPECT_EQ(AHomogeneousPoint(), AHomogeneousPoint(0, 0, 0, 1));
    EXPECT_EQ(AHomogeneousPoint::AHomogeneousPointXY(2, 3), AHomogeneousPoint(2, 3, 0, 1));
    EXPECT_EQ(AHomogeneousPoint::AHomogeneousPointXYZ(2, 3, 4), AHomogeneousPoint(2, 3, 4, 1));
    AHomogeneousPointBlock block;
    block.SetCount(2);
    // Elements made by SetCount must be origins with w = 1, not four zeros.
    EXPECT_EQ(block[1], AHomogeneousPoint(0, 0, 0, 1));
}

TEST(AXformMatrixTest, ProductsApplyTheLeftFactorFirst) {
    const AXformMatrix m = Filled();
    EXPECT_EQ(m.Multiply(AXformMatrix()), AXformMatrix());
    EXPECT_EQ(AXformMatrix().Multiply(m), AXformMatrix());
    AXformMatrix identity;
    identity.SetRotationZ(0);
    EXPECT_EQ(m.Multiply(identity), m);
    EXPECT_EQ(identity.Multiply(m), m);

    // Move (1, 0, 0) to the origin, and scale by 2: in either order.
    AXformMatrix move;
    move.SetTranslationTo(1, 0, 0);
    AXformMatrix twice;
    twice.SetScaling(2, 2, 2);
    const AHomogeneousPoint p(3, 1, 0, 1);
    // Moving first takes (3, 1) to (2, 1) and then doubles it to (4, 2); scaling first gives (6,
    // 2) and then (5, 2).
    ExpectPointNear(p.Transformed(move.Multiply(twice)), {4, 2, 0, 1});
    ExpectPointNear(p.Transformed(twice.Multiply(move)), {5, 2, 0, 1});
    ExpectPointNear(p.Transformed(move.Multiply(twice)), p.Transformed(move).Transformed(twice));
}

TEST(AXformMatrixTest, RotationsTurnCounterClockwiseAboutTheirAxis) {
    const double a = 0.3;
    const double c = std::cos(a);
    const double s = std::sin(a);
    AXformMatrix m;
    m.SetRotationZ(a);
    ExpectPointNear(AHomogeneousPoint(1, 0, 0, 1).Transformed(m), {c, s, 0, 1});
    // The images of the unit vectors are the rows of the matrix, so (-s, c) here is row 1; a
    // transposed rotation would flip the sign of s.
    ExpectPointNear(AHomogeneousPoint(0, 1, 0, 1).Transformed(m), {-s, c, 0, 1});
    m.SetRotationX(a);
    ExpectPointNear(AHomogeneousPoint(0, 1, 0, 1).Transformed(m), {0, c, s, 1});
    m.SetRotationY(a);
    ExpectPointNear(AHomogeneousPoint(0, 0, 1, 1).Transformed(m), {s, 0, c, 1});
    // Each rotation replaces the whole matrix.
    AXformMatrix replaced = Filled();
    replaced.SetRotationZ(kPi / 2);
    EXPECT_EQ(replaced.At(3, 0), 0.0);
    EXPECT_EQ(replaced.At(2, 2), 1.0);
    EXPECT_EQ(replaced.At(3, 3), 1.0);
}

TEST(AXformMatrixTest, TranslationsScalingsAndProjections) {
    AXformMatrix m;
    m.SetTranslationTo(1, 2, 3);
    EXPECT_EQ(AHomogeneousPoint(1, 2, 3, 1).Transformed(m), AHomogeneousPoint(0, 0, 0, 1));
    // w is carried through: the translation counts twice for w = 2.
    EXPECT_EQ(AHomogeneousPoint(5, 5, 5, 2).Transformed(m), AHomogeneousPoint(3, 1, -1, 2));

    // The centre (1, 1) stays fixed: y = 2 goes to 1 + 2 * (2 - 1) = 3, while x = 1 does not move.
    m.SetScalingAbout({2, 2, 1, 1}, {1, 1, 0, 1});
    EXPECT_EQ(AHomogeneousPoint(1, 2, 0, 1).Transformed(m), AHomogeneousPoint(1, 3, 0, 1));
    AXformMatrix basis;
    basis.SetBasis({2, 2, 1, 1}, {1, 1, 0, 1});
    EXPECT_EQ(basis, m);

    // The point slides along (1, 0, 1) until that direction falls on the z axis: x becomes 1 - 1 *
    // 1 / 1 = 0 and z is kept. A direction already along z therefore gives the identity.
    m.SetObliqueProjection(1, 0, 1);
    EXPECT_EQ(AHomogeneousPoint(1, 0, 1, 1).Transformed(m), AHomogeneousPoint(0, 0, 1, 1));
    m.SetObliqueProjection(0, 0, 1);
    AXformMatrix identity;
    identity.SetIdentity();
    EXPECT_EQ(m, identity);

    EXPECT_EQ(identity.MapPoint({2.5, -1}), ARealPoint(2.5, -1));
    m.SetRotationZ(kPi / 2);
    const ARealPoint turned = m.MapPoint({2, 1});
    EXPECT_NEAR(turned.x, -1, 1e-12);
    EXPECT_NEAR(turned.y, 2, 1e-12);
}

TEST(AXformMatrixTest, ScalingOntoCarriesOneRectangleOntoAnother) {
    AXformMatrix m;
    // Rectangles are given as x, y, width, height. The scales are 2 / 4 = 0.5 in x and 6 / 2 = 3
    // in y, so (3, 3) goes to (-10 + 0.5 * 2, 0 + 3 * 1) = (-9, 3).
    m.SetScalingOnto(ARealRect(1, 2, 4, 2), ARealRect(-10, 0, 2, 6));
    EXPECT_EQ(m.MapPoint({1, 2}), ARealPoint(-10, 0));
    EXPECT_EQ(m.MapPoint({5, 4}), ARealPoint(-8, 6));
    EXPECT_EQ(m.MapPoint({3, 3}), ARealPoint(-9, 3));
    // A zero width keeps the x scale: the origins still meet.
    m.SetScalingOnto(ARealRect(1, 2, 0, 2), ARealRect(4, 0, 3, 1));
    // The x scale is 1 here, so x = 2 lands one past the target's origin, at 5; y still scales by
    // 1 / 2.
    EXPECT_EQ(m.MapPoint({1, 4}), ARealPoint(4, 1));
    EXPECT_EQ(m.MapPoint({2, 4}), ARealPoint(5, 1));
}

TEST(AXformMatrixTest, UnitDeterminant) {
    AXformMatrix m;
    for (double a : {0.0, 0.7, -2.0, kPi}) {
        m.SetRotationX(a);
        EXPECT_EQ(m.IsUnitDeterminant(), 1) << a;
        m.SetRotationY(a);
        EXPECT_EQ(m.IsUnitDeterminant(), 1) << a;
        m.SetRotationZ(a);
        EXPECT_EQ(m.IsUnitDeterminant(), 1) << a;
    }
    AXformMatrix rx, ry, rz;
    rx.SetRotationX(-kPi / 3);
    ry.SetRotationY(-0.35);
    rz.SetRotationZ(-0.17);
    // The product of three rotations carries rounding errors, so the check needs a tolerance
    // rather than equality with 1.
    EXPECT_EQ(rx.Multiply(ry).Multiply(rz).IsUnitDeterminant(), 1);
    // Translation and the fourth row and column do not count.
    m.SetTranslationTo(5, 6, 7);
    m.At(3, 3) = 9;
    m.At(0, 3) = 4;
    EXPECT_EQ(m.IsUnitDeterminant(), 1);
    EXPECT_EQ(AXformMatrix().IsUnitDeterminant(), 0);
    m.SetScaling(2, 2, 2);
    EXPECT_EQ(m.IsUnitDeterminant(), 0);
    // The determinant is -1, so the sign counts and not just the size.
    m.SetScaling(1, 1, -1);  // a reflection
    EXPECT_EQ(m.IsUnitDeterminant(), 0);
    // These two cases bracket the tolerance: a determinant off by 0.9e-5 passes and one off by
    // 1.1e-5 does not.
    m.SetScaling(1, 1, 1 + 0.9e-5);
    EXPECT_EQ(m.IsUnitDeterminant(), 1);
    m.SetScaling(1, 1, 1 + 1.1e-5);
    EXPECT_EQ(m.IsUnitDeterminant(), 0);
}

TEST(AXformMatrixTest, PrintsFourLinesOfFourAndParsesThemBack) {
    AXformMatrix m;
    m.SetRotationZ(0.5);
    m.At(3, 0) = -1234.5;
    std::ostringstream out;
    // The digits come from the caller's stream settings, here six significant ones, which is why
    // the values read back below are compared only to within 1e-6.
    out.precision(6);
    PrintXformMatrix(out, m);
    EXPECT_EQ(out.str(),
              "0.877583\t0.479426\t0\t0\n"
              "-0.479426\t0.877583\t0\t0\n"
              "0\t0\t1\t0\n"
              "-1234.5\t0\t0\t1\n");
    AXformMatrix back;
    std::istringstream in(out.str());
    EXPECT_TRUE(ParseXformMatrix(in, back));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(back.At(r, c), m.At(r, c), 1e-6);
    }
    // Seventeen digits read back exactly; any white space separates.
    std::ostringstream exact;
    exact.precision(17);
    PrintXformMatrix(exact, m);
    std::string text = exact.str();
    for (char& ch : text) {
        if (ch == '\t') ch = ' ';
    }
    std::istringstream exactIn("\n  " + text);
    EXPECT_TRUE(ParseXformMatrix(exactIn, back));
    EXPECT_EQ(back, m);
    std::ostringstream fixed;
    fixed.precision(2);
    // The fixed flag must be respected as well: the same cells now show two decimals.
    fixed << std::fixed;
    PrintXformMatrix(fixed, m);
    EXPECT_EQ(fixed.str().substr(0, 10), "0.88\t0.48\t");
}

TEST(AXformMatrixTest, ParseFailsWithoutSixteenNumbers) {
    const AXformMatrix original = Filled();
    // The cases are too few numbers, a word in the sixteenth place, letters glued to the last
    // number, and empty text. A failed parse must leave the target untouched, even when fifteen
    // numbers were good.
    for (const char* text : {"1 2 3", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 x",
                             "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16abc", ""}) {
        AXformMatrix m = original;
        std::istringstream in(text);
        EXPECT_FALSE(ParseXformMatrix(in, m)) << text;
        EXPECT_EQ(m, original) << text;
    }
}

// The parameter goes to SetBinary: 0 for text, 1 for binary. The error state is cleared on both
// sides of each test so that none carries over.
class AXformMatrixStreamTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }
};

TEST_P(AXformMatrixStreamTest, MatricesAndPointsRoundTrip) {
    AXformMatrix m;
    m.SetRotationY(1.0 / 3.0);
    m.At(3, 1) = -7.25;
    const AHomogeneousPoint point(1.5, -2, 1e-300, 2);
    MemoryFile file;
    std::int32_t header = 0;
    {
        AFileStream stream(file, AStream::kWriteMode);
        // Opening for writing may already put bytes in the file, so this position is subtracted
        // when the payload is measured.
        header = stream.GetPosition();
        stream.SetBinary(GetParam());
        // Each write function returns the stream, so the inner call runs first: the matrix
        // precedes the point, and the reading below must nest the same way.
        WriteHomogeneousPoint(WriteXformMatrix(stream, m), point);
        stream.Flush();
    }
    if (GetParam() != 0) {
        // Sixteen cells and four coordinates make 20 doubles of 8 bytes, 160 in all, with nothing
        // between them.
        EXPECT_EQ(file.bytes.size() - static_cast<std::size_t>(header), 8u * 20);
    }
    AXformMatrix back;
    AHomogeneousPoint p;
    // Writing moved the position, so the file is rewound; the reading stream then starts at the
    // header and must be set to the same mode.
    file.position = 0;
    {
        AFileStream stream(file, AStream::kReadMode);
        stream.SetBinary(GetParam());
        ReadHomogeneousPoint(ReadXformMatrix(stream, back), p);
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (GetParam() != 0) {
                EXPECT_EQ(back.At(r, c), m.At(r, c));
            } else {
                // Text mode may round sines and cosines, but the short values -7.25 and 1e-300
                // must return exactly in both modes.
                EXPECT_NEAR(back.At(r, c), m.At(r, c), 1e-9);
            }
        }
    }
    EXPECT_EQ(back.At(3, 1), -7.25);
    EXPECT_EQ(p, point);
}

INSTANTIATE_TEST_SUITE_P(TextAndBinary, AXformMatrixStreamTest, testing::Values(0, 1), testsupport::SubModeName);

}  // namespace

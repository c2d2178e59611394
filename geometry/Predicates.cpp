#include "geometry/Predicates.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

// The exact signs are the signs of polynomials in the coordinates, summed as
// integers.  Every finite double is m 2^e with an integer |m| < 2^53 and
// -1074 <= e - 53 <= 971, so a product of four of them is an integer of at
// most 212 bits times a power of two, and the sum of such products is an
// integer times the smallest of those powers: a fixed-point sum with no
// rounding at all, whatever the magnitudes.

// A double as sign, integer mantissa and exponent.
struct Split {
    std::uint64_t mantissa = 0;  // 0 for zero
    int exponent = 0;
    bool negative = false;
};

Split SplitOf(double v) {
    Split s;
    if (v == 0.0) return s;
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);  // 0.5 <= f < 1
    s.mantissa = static_cast<std::uint64_t>(std::ldexp(f, 53));
    s.exponent = e - 53;
    s.negative = v < 0.0;
    return s;
}

constexpr int kMaxDegree = 4;
constexpr int kTermLimbs = 4;  // 4 * 53 bits
// Exponents of products of four doubles span 4 * 2045 binades, plus the
// product's 212 bits and room for the carries of the terms and the sign.
constexpr int kSumLimbs = (4 * 2045 + 64 * kTermLimbs + 16) / 64 + 2;

// One product of coordinates with its sign.
struct Monomial {
    Split factors[kMaxDegree];
    int degree = 0;
    bool negative = false;
};

// A product as a multi-limb integer times 2^exponent; false for zero.
bool Multiply(const Monomial& term, std::uint64_t limbs[kTermLimbs], int& exponent,
              bool& negative) {
    for (int i = 0; i < kTermLimbs; ++i) limbs[i] = 0;
    limbs[0] = 1;
    exponent = 0;
    negative = term.negative;
    for (int f = 0; f < term.degree; ++f) {
        const Split& s = term.factors[f];
        if (s.mantissa == 0) return false;
        exponent += s.exponent;
        negative = negative != s.negative;
        unsigned __int128 carry = 0;
        for (int i = 0; i < kTermLimbs; ++i) {
            const unsigned __int128 p = static_cast<unsigned __int128>(limbs[i]) * s.mantissa + carry;
            limbs[i] = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
        assert(carry == 0);
    }
    return true;
}

// The sign of the sum of the terms, exactly.
int ExactSumSign(const Monomial* terms, int count) {
    std::uint64_t products[64][kTermLimbs];
    int exponents[64];
    bool negatives[64];
    bool present[64];
    assert(count <= 64);
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (int t = 0; t < count; ++t) {
        present[t] = Multiply(terms[t], products[t], exponents[t], negatives[t]);
        if (!present[t]) continue;
        lowest = exponents[t] < lowest ? exponents[t] : lowest;
        highest = exponents[t] > highest ? exponents[t] : highest;
    }
    if (lowest > highest) return 0;
    // Two's complement over just the limbs the terms reach.
    const int used = (highest - lowest + 64 * kTermLimbs + 16) / 64 + 2;
    assert(used <= kSumLimbs);
    std::uint64_t sum[kSumLimbs];
    for (int i = 0; i < used; ++i) sum[i] = 0;
    for (int t = 0; t < count; ++t) {
        if (!present[t]) continue;
        const int shift = exponents[t] - lowest;
        const int at = shift / 64;
        const int bits = shift % 64;
        // The product shifted into place: kTermLimbs + 1 limbs from `at`.
        std::uint64_t shifted[kTermLimbs + 1];
        for (int i = 0; i <= kTermLimbs; ++i) {
            const std::uint64_t low = i < kTermLimbs ? products[t][i] << bits : 0;
            const std::uint64_t high =
                i > 0 && bits != 0 ? products[t][i - 1] >> (64 - bits) : 0;
            shifted[i] = low | high;
        }
        if (!negatives[t]) {
            std::uint64_t carry = 0;
            for (int i = at; i < used; ++i) {
                const std::uint64_t add = i - at <= kTermLimbs ? shifted[i - at] : 0;
                if (i - at > kTermLimbs && carry == 0) break;
                const std::uint64_t s1 = sum[i] + add;
                const std::uint64_t c1 = s1 < add ? 1 : 0;
                const std::uint64_t s2 = s1 + carry;
                const std::uint64_t c2 = s2 < carry ? 1 : 0;
                sum[i] = s2;
                carry = c1 + c2;
            }
        } else {
            std::uint64_t borrow = 0;
            for (int i = at; i < used; ++i) {
                const std::uint64_t sub = i - at <= kTermLimbs ? shifted[i - at] : 0;
                if (i - at > kTermLimbs && borrow == 0) break;
                const std::uint64_t d1 = sum[i] - sub;
                const std::uint64_t b1 = sum[i] < sub ? 1 : 0;
                const std::uint64_t d2 = d1 - borrow;
                const std::uint64_t b2 = d1 < borrow ? 1 : 0;
                sum[i] = d2;
                borrow = b1 + b2;
            }
        }
    }
    if ((sum[used - 1] >> 63) != 0) return -1;
    for (int i = 0; i < used; ++i) {
        if (sum[i] != 0) return 1;
    }
    return 0;
}

Monomial Term(bool negative, double a, double b) {
    Monomial m;
    m.negative = negative;
    m.degree = 2;
    m.factors[0] = SplitOf(a);
    m.factors[1] = SplitOf(b);
    return m;
}

// Coordinate differences as integers, where that is cheap and exact.  Data
// on a grid or read from text with few digits have differences that are
// small multiples of one power of two; their polynomials are then worked
// out in 128-bit integers at a fraction of the cost of the sum above.
// Answers false, leaving `out` unspecified, unless every difference a - b
// comes out of the subtraction exactly and all of them are integers times a
// common 2^q below 2^bits times it in magnitude.
template <int Count>
bool SmallLattice(const double (&a)[Count], const double (&b)[Count], int bits, std::int64_t (&out)[Count]) {
    double d[Count];
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (int i = 0; i < Count; ++i) {
        d[i] = a[i] - b[i];
        // The rounding error of the subtraction (zero when it is exact; not
        // a number when it overflows).
        const double bv = a[i] - d[i];
        const double av = d[i] + bv;
        if ((a[i] - av) + (bv - b[i]) != 0.0) return false;
        if (d[i] == 0.0) continue;
        const auto u = std::bit_cast<std::uint64_t>(d[i]);
        const int biased = static_cast<int>((u >> 52) & 0x7ff);
        if (biased == 0) return false;  // Subnormal: left to the sum.
        const std::uint64_t mantissa = (u & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        const int unit = biased - 1075;  // d = mantissa 2^unit
        lowest = std::min(lowest, unit + std::countr_zero(mantissa));
        highest = std::max(highest, unit + 52);
    }
    if (lowest > highest) {
        for (std::int64_t& v : out) v = 0;
        return true;
    }
    if (highest - lowest >= bits) return false;
    for (int i = 0; i < Count; ++i) {
        if (d[i] == 0.0) {
            out[i] = 0;
            continue;
        }
        const auto u = std::bit_cast<std::uint64_t>(d[i]);
        const int unit = static_cast<int>((u >> 52) & 0x7ff) - 1075;
        const std::uint64_t mantissa = (u & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
        // d / 2^lowest = mantissa 2^(unit - lowest); a shift to the right
        // drops only trailing zeros, as lowest <= unit + those zeros, and
        // one to the left stays below 2^bits.
        const int shift = unit - lowest;
        const auto magnitude = static_cast<std::int64_t>(shift >= 0 ? mantissa << shift : mantissa >> -shift);
        out[i] = (u >> 63) != 0 ? -magnitude : magnitude;
    }
    return true;
}

int SignOf(__int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool AllFinite(std::initializer_list<double> values) {
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

int geo::ExactOrientationSign(double x1, double y1, double x2, double y2, double x0, double y0,
                             int rounded) {
    if (!AllFinite({x1, y1, x2, y2, x0, y0})) return rounded;
    // Products of two differences below 2^61 and their difference fit.
    std::int64_t d[4];
    if (SmallLattice<4>({x2, y0, x0, y2}, {x1, y1, x1, y1}, 61, d)) {
        return SignOf(static_cast<__int128>(d[0]) * d[1] - static_cast<__int128>(d[2]) * d[3]);
    }
    return ExactOrientationSignOfTerms(x1, y1, x2, y2, x0, y0, rounded);
}

int geo::ExactOrientationSignOfTerms(double x1, double y1, double x2, double y2, double x0, double y0,
                                     int rounded) {
    if (!AllFinite({x1, y1, x2, y2, x0, y0})) return rounded;
    // (x2 - x1)(y0 - y1) - (x0 - x1)(y2 - y1) multiplied out.
    const Monomial terms[6] = {Term(false, x2, y0), Term(true, x2, y1), Term(true, x1, y0),
                               Term(true, x0, y2), Term(false, x0, y1), Term(false, x1, y2)};
    return ExactSumSign(terms, 6);
}

int geo::ExactDotProductSign(double x1, double y1, double x2, double y2, double x0, double y0) {
    if (!AllFinite({x1, y1, x2, y2, x0, y0})) return 0;
    std::int64_t d[4];
    if (SmallLattice<4>({x2, x0, y2, y0}, {x1, x1, y1, y1}, 61, d)) {
        return SignOf(static_cast<__int128>(d[0]) * d[1] + static_cast<__int128>(d[2]) * d[3]);
    }
    // (x2 - x1)(x0 - x1) + (y2 - y1)(y0 - y1) multiplied out.
    const Monomial terms[8] = {Term(false, x2, x0), Term(true, x2, x1), Term(true, x1, x0),
                               Term(false, x1, x1), Term(false, y2, y0), Term(true, y2, y1),
                               Term(true, y1, y0),  Term(false, y1, y1)};
    return ExactSumSign(terms, 8);
}

int geo::ExactInCircleSign(double ax, double ay, double bx, double by, double cx, double cy,
                          double dx, double dy) {
    if (!AllFinite({ax, ay, bx, by, cx, cy, dx, dy})) return 0;
    // Differences from d below 2^30: lifts below 2^61, and the determinant
    // of the differences below 2^124.
    std::int64_t e[6];
    if (SmallLattice<6>({ax, ay, bx, by, cx, cy}, {dx, dy, dx, dy, dx, dy}, 30, e)) {
        using Wide = __int128;
        const Wide alift = Wide{e[0]} * e[0] + Wide{e[1]} * e[1];
        const Wide blift = Wide{e[2]} * e[2] + Wide{e[3]} * e[3];
        const Wide clift = Wide{e[4]} * e[4] + Wide{e[5]} * e[5];
        const Wide bc = Wide{e[2]} * e[5] - Wide{e[4]} * e[3];
        const Wide ca = Wide{e[4]} * e[1] - Wide{e[0]} * e[5];
        const Wide ab = Wide{e[0]} * e[3] - Wide{e[2]} * e[1];
        return SignOf(alift * bc + blift * ca + clift * ab);
    }
    return ExactInCircleSignOfTerms(ax, ay, bx, by, cx, cy, dx, dy);
}

int geo::ExactInCircleSignOfTerms(double ax, double ay, double bx, double by, double cx, double cy,
                                  double dx, double dy) {
    if (!AllFinite({ax, ay, bx, by, cx, cy, dx, dy})) return 0;
    const double xs[4] = {ax, bx, cx, dx};
    const double ys[4] = {ay, by, cy, dy};
    // The determinant of the rows (x, y, x^2 + y^2, 1) of the four points,
    // by its permutations: the row in column 0 gives x, the one in column 1
    // y, the one in column 2 its lift (two terms); column 3 holds 1.
    Monomial terms[48];
    int count = 0;
    int perm[4] = {0, 1, 2, 3};
    // Heap's algorithm flips the sign of the permutation with every swap.
    int c[4] = {0, 0, 0, 0};
    bool odd = false;
    auto emit = [&] {
        // perm[column] = row.
        const Split x = SplitOf(xs[perm[0]]);
        const Split y = SplitOf(ys[perm[1]]);
        const Split lx = SplitOf(xs[perm[2]]);
        const Split ly = SplitOf(ys[perm[2]]);
        for (const Split& l : {lx, ly}) {
            Monomial& m = terms[count++];
            m.negative = odd;
            m.degree = 4;
            m.factors[0] = x;
            m.factors[1] = y;
            m.factors[2] = l;
            m.factors[3] = l;
        }
    };
    emit();
    int i = 0;
    while (i < 4) {
        if (c[i] < i) {
            if (i % 2 == 0) {
                std::swap(perm[0], perm[i]);
            } else {
                std::swap(perm[c[i]], perm[i]);
            }
            odd = !odd;
            emit();
            ++c[i];
            i = 0;
        } else {
            c[i] = 0;
            ++i;
        }
    }
    assert(count == 48);
    return ExactSumSign(terms, count);
}

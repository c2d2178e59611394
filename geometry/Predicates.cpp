#include "geometry/Predicates.h"

#include <cmath>

int geo::ExactOrientationSign(double x1, double y1, double x2, double y2, double x0, double y0,
                             int rounded) {
    // (x2 - x1)(y0 - y1) - (x0 - x1)(y2 - y1) multiplied out: six products,
    // each exactly the sum of two doubles, summed without rounding into an
    // expansion of nonoverlapping parts of increasing magnitude.
    const double factors[6][2] = {{x2, y0}, {-x2, y1}, {-x1, y0}, {-x0, y2}, {x0, y1}, {x1, y2}};
    double parts[12];
    int count = 0;
    for (const auto& f : factors) {
        double terms[2];
        TwoProduct(f[0], f[1], terms[0], terms[1]);
        for (double q : terms) {
            int kept = 0;
            for (int i = 0; i < count; ++i) {
                double s;
                double e;
                TwoSum(q, parts[i], s, e);
                q = s;
                if (e != 0.0) parts[kept++] = e;
            }
            if (q != 0.0) parts[kept++] = q;
            count = kept;
        }
    }
    // The largest part outweighs all the others together.
    const double top = count == 0 ? 0.0 : parts[count - 1];
    if (!std::isfinite(top)) return rounded;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(parts[i])) return rounded;
    }
    return (top > 0.0) - (top < 0.0);
}

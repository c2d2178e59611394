#include "geometry/AkimaDerivatives.h"

namespace {

double SquaredDistance(double x1, double y1, double x2, double y2) {
    return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

}  // namespace

void FindClosestNodes(const std::int32_t& n, const double x[], const double y[], const std::int32_t& ncp,
                      std::int32_t ipc[]) {
    auto fail = [&] {
        if (n >= 1 && ncp >= 1) ipc[0] = 0;
    };
    if (n < 2 || ncp < 1 || ncp > kMaxClosestNodes || ncp >= n) {
        fail();
        return;
    }
    // Indexed from 1 like the caller's arrays.
    const double* xd = x - 1;
    const double* yd = y - 1;
    std::int32_t* out = ipc - 1;
    double distance[kMaxClosestNodes + 1];
    std::int32_t kept[kMaxClosestNodes + 1];
    for (std::int32_t i = 1; i <= n; ++i) {
        const double x1 = xd[i];
        const double y1 = yd[i];
        // The first ncp other nodes, the farthest (the first of equal ones)
        // at slot jmx.
        std::int32_t j = 0;
        std::int32_t jmx = 1;
        double farthest = 0;
        std::int32_t next = 1;
        for (; next <= n && j < ncp; ++next) {
            if (next == i) continue;
            const double d = SquaredDistance(x1, y1, xd[next], yd[next]);
            ++j;
            distance[j] = d;
            kept[j] = next;
            if (farthest < d) {
                farthest = d;
                jmx = j;
            }
        }
        for (; next <= n; ++next) {
            if (next == i) continue;
            const double d = SquaredDistance(x1, y1, xd[next], yd[next]);
            if (!(d < farthest)) continue;
            distance[jmx] = d;
            kept[jmx] = next;
            farthest = 0;
            for (std::int32_t s = 1; s <= ncp; ++s) {
                if (farthest < distance[s]) {
                    farthest = distance[s];
                    jmx = s;
                }
            }
        }
        // Collinear with the node: replace the farthest by the closest node
        // outside the angle.
        const double dx12 = xd[kept[1]] - x1;
        const double dy12 = yd[kept[1]] - y1;
        auto outside = [&](std::int32_t node, double d) {
            const double dx13 = xd[node] - x1;
            const double dy13 = yd[node] - y1;
            const double cross = dy13 * dx12 - dx13 * dy12;
            return cross * cross / (distance[1] * d) > kCollinearSineSquared;
        };
        bool spread = false;
        for (std::int32_t s = 2; s <= ncp && !spread; ++s) spread = outside(kept[s], distance[s]);
        if (!spread) {
            std::int32_t closest = 0;
            double closestDistance = 0;
            for (std::int32_t node = 1; node <= n; ++node) {
                if (node == i) continue;
                bool isKept = false;
                for (std::int32_t s = 1; s <= ncp && !isKept; ++s) isKept = kept[s] == node;
                if (isKept) continue;
                const double d = SquaredDistance(x1, y1, xd[node], yd[node]);
                if (!outside(node, d)) continue;
                if (closest != 0 && d >= closestDistance) continue;
                closest = node;
                closestDistance = d;
            }
            if (closest == 0) {
                fail();
                return;
            }
            kept[jmx] = closest;
        }
        for (std::int32_t s = 1; s <= ncp; ++s) out[(i - 1) * ncp + s] = kept[s];
    }
}

namespace {

// The sum, over the pairs of closest nodes of node i, of the normals of the
// planes through node i and the pair, each turned upward, for the field that
// `value` gives at a node: (nx, ny, nz), the slopes being -nx/nz and -ny/nz.
template <class Value>
void SumOfNormals(std::int32_t i, const double* xd, const double* yd, const std::int32_t* list,
                  std::int32_t ncp, const Value& value, double& nx, double& ny, double& nz) {
    nx = ny = nz = 0;
    for (std::int32_t c1 = 1; c1 < ncp; ++c1) {
        const std::int32_t p1 = list[c1];
        const double dx1 = xd[p1] - xd[i];
        const double dy1 = yd[p1] - yd[i];
        const double dz1 = value(p1) - value(i);
        for (std::int32_t c2 = c1 + 1; c2 <= ncp; ++c2) {
            const std::int32_t p2 = list[c2];
            const double dx2 = xd[p2] - xd[i];
            const double dy2 = yd[p2] - yd[i];
            double mz = dx1 * dy2 - dy1 * dx2;
            if (mz == 0) continue;
            const double dz2 = value(p2) - value(i);
            double mx = dy1 * dz2 - dz1 * dy2;
            double my = dz1 * dx2 - dx1 * dz2;
            if (mz < 0) {
                mx = -mx;
                my = -my;
                mz = -mz;
            }
            nx += mx;
            ny += my;
            nz += mz;
        }
    }
}

}  // namespace

void EstimatePartialDerivatives(const std::int32_t& n, const double x[], const double y[], const double z[],
                                const std::int32_t& ncp, const std::int32_t ipc[], double pd[]) {
    if (n < 1 || ncp < 2) return;
    const double* xd = x - 1;
    const double* yd = y - 1;
    const double* zd = z - 1;
    const std::int32_t* closest = ipc - 1;
    double* d = pd - 1;
    // First derivatives from the values.
    for (std::int32_t i = 1; i <= n; ++i) {
        double nx, ny, nz;
        SumOfNormals(i, xd, yd, closest + (i - 1) * ncp, ncp, [zd](std::int32_t k) { return zd[k]; }, nx, ny, nz);
        d[5 * i - 4] = -nx / nz;
        d[5 * i - 3] = -ny / nz;
    }
    // Second derivatives the same way from the first ones.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t* list = closest + (i - 1) * ncp;
        double nxx, nxy, nyx, nyy, nz;
        SumOfNormals(i, xd, yd, list, ncp, [d](std::int32_t k) { return d[5 * k - 4]; }, nxx, nxy, nz);
        SumOfNormals(i, xd, yd, list, ncp, [d](std::int32_t k) { return d[5 * k - 3]; }, nyx, nyy, nz);
        d[5 * i - 2] = -nxx / nz;
        d[5 * i - 1] = -(nxy + nyx) / (2 * nz);
        d[5 * i] = -nyy / nz;
    }
}

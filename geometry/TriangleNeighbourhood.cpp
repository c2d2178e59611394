#include "geometry/TriangleNeighbourhood.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

bool Valid(std::int32_t n, const std::int32_t* corners) {
    for (int k = 0; k < 3; ++k) {
        if (corners[k] < 1 || corners[k] > n) return false;
    }
    return true;
}

// The triangles around each node (from 0): those of node i are
// list[start[i]] .. list[start[i + 1] - 1], as numbers from 0.
ANodeNeighbours TrianglesAroundNodes(std::int32_t n, std::int32_t nt, const std::int32_t ipt[]) {
    ANodeNeighbours around;
    around.start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) ++around.start[static_cast<std::size_t>(c[k])];
    }
    for (std::size_t i = 1; i < around.start.size(); ++i) around.start[i] += around.start[i - 1];
    around.list.resize(static_cast<std::size_t>(around.start.back()));
    std::vector<std::int32_t> fill(around.start.begin(), around.start.end() - 1);
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) around.list[static_cast<std::size_t>(fill[static_cast<std::size_t>(c[k] - 1)]++)] = t;
    }
    return around;
}

}  // namespace

ANodeNeighbours FindNodeNeighbours(std::int32_t n, std::int32_t nt, const std::int32_t ipt[]) {
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    ANodeNeighbours neighbours;
    neighbours.start.assign(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::int32_t> mine;
    for (std::int32_t i = 0; i < n; ++i) {
        mine.clear();
        for (std::int32_t p = around.start[static_cast<std::size_t>(i)]; p < around.start[static_cast<std::size_t>(i) + 1];
             ++p) {
            const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(around.list[static_cast<std::size_t>(p)]);
            for (int k = 0; k < 3; ++k) {
                if (c[k] - 1 != i) mine.push_back(c[k] - 1);
            }
        }
        std::sort(mine.begin(), mine.end());
        mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
        neighbours.list.insert(neighbours.list.end(), mine.begin(), mine.end());
        neighbours.start[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(neighbours.list.size());
    }
    return neighbours;
}

std::vector<std::uint8_t> FindHullSides(std::int32_t n, std::int32_t nt, const std::int32_t ipt[],
                                        std::vector<char>* onHull) {
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(std::max(nt, 0)), 0);
    if (onHull != nullptr) onHull->assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c)) continue;
        for (int k = 0; k < 3; ++k) {
            const std::int32_t a = c[(k + 1) % 3];
            const std::int32_t b = c[(k + 2) % 3];
            bool shared = false;
            for (std::int32_t p = around.start[static_cast<std::size_t>(a - 1)];
                 p < around.start[static_cast<std::size_t>(a)] && !shared; ++p) {
                const std::int32_t other = around.list[static_cast<std::size_t>(p)];
                if (other == t) continue;
                const std::int32_t* d = ipt + 3 * static_cast<std::ptrdiff_t>(other);
                shared = d[0] == b || d[1] == b || d[2] == b;
            }
            if (shared) continue;
            marks[static_cast<std::size_t>(t)] |= HullSideBit(k + 1);
            if (onHull != nullptr) {
                (*onHull)[static_cast<std::size_t>(a - 1)] = 1;
                (*onHull)[static_cast<std::size_t>(b - 1)] = 1;
            }
        }
    }
    return marks;
}

namespace {

// Shares of the longest side and of the coordinates' size below which a
// triangle's smallest height counts as none.
constexpr double kFlatShareOfSide = 1e-9;
constexpr double kFlatShareOfPlace = 1e-12;

bool IsFlat(const double* x, const double* y, const std::int32_t* c) {
    const double ax = x[c[0] - 1], ay = y[c[0] - 1];
    const double bx = x[c[1] - 1] - ax, by = y[c[1] - 1] - ay;
    const double dx = x[c[2] - 1] - ax, dy = y[c[2] - 1] - ay;
    const double twiceArea = std::abs(bx * dy - by * dx);
    const double longest = std::sqrt(std::max({bx * bx + by * by, dx * dx + dy * dy,
                                               (dx - bx) * (dx - bx) + (dy - by) * (dy - by)}));
    if (!(longest > 0)) return true;
    const double height = twiceArea / longest;
    const double size = std::abs(ax) + std::abs(ay);
    return !(height > kFlatShareOfSide * longest + kFlatShareOfPlace * size);
}

}  // namespace

std::int32_t DropFlatTrianglesAtTheHull(std::int32_t n, const double x[], const double y[], std::int32_t nt,
                                        std::int32_t ipt[]) {
    if (nt <= 0) return std::max(nt, 0);
    const std::vector<std::uint8_t> hull = FindHullSides(n, nt, ipt);
    const ANodeNeighbours around = TrianglesAroundNodes(n, nt, ipt);
    std::vector<char> flat(static_cast<std::size_t>(nt), 0);
    std::vector<char> dropped(static_cast<std::size_t>(nt), 0);
    std::vector<std::int32_t> reached;
    for (std::int32_t t = 0; t < nt; ++t) {
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        if (!Valid(n, c) || !IsFlat(x, y, c)) continue;
        flat[static_cast<std::size_t>(t)] = 1;
        if (hull[static_cast<std::size_t>(t)] != 0) {
            dropped[static_cast<std::size_t>(t)] = 1;
            reached.push_back(t);
        }
    }
    // Through the sides of dropped triangles to flat ones beyond.
    while (!reached.empty()) {
        const std::int32_t t = reached.back();
        reached.pop_back();
        const std::int32_t* c = ipt + 3 * static_cast<std::ptrdiff_t>(t);
        for (int k = 0; k < 3; ++k) {
            const std::int32_t a = c[(k + 1) % 3];
            const std::int32_t b = c[(k + 2) % 3];
            for (std::int32_t p = around.start[static_cast<std::size_t>(a - 1)];
                 p < around.start[static_cast<std::size_t>(a)]; ++p) {
                const std::int32_t other = around.list[static_cast<std::size_t>(p)];
                if (flat[static_cast<std::size_t>(other)] == 0 || dropped[static_cast<std::size_t>(other)] != 0) continue;
                const std::int32_t* d = ipt + 3 * static_cast<std::ptrdiff_t>(other);
                if (d[0] != b && d[1] != b && d[2] != b) continue;
                dropped[static_cast<std::size_t>(other)] = 1;
                reached.push_back(other);
            }
        }
    }
    std::int32_t kept = 0;
    for (std::int32_t t = 0; t < nt; ++t) {
        if (dropped[static_cast<std::size_t>(t)] != 0) continue;
        if (kept != t) std::copy(ipt + 3 * static_cast<std::ptrdiff_t>(t), ipt + 3 * static_cast<std::ptrdiff_t>(t) + 3,
                                 ipt + 3 * static_cast<std::ptrdiff_t>(kept));
        ++kept;
    }
    return kept;
}

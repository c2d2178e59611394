// The region pre-processor on random arrangements (fixed seeds): star-shaped
// contours crossing each other and the outline, with real coordinates and
// on a coarse lattice (shared vertices, collinear overlaps, touching
// corners).  The checker judges every result, the indexed splitting must
// answer as the full scan, and shapely's faces are the oracle of the
// regions where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "meshgen/RegionCheck.h"
#include "meshgen/RegionPreprocessor.h"
#include "tests/meshgen/RegionTestSupport.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonModule.h"

namespace {

using regiontest::Domain;

struct Arrangement {
    APolygon outline;
    std::vector<APolygon> inner;
};

// A simple star-shaped polygon about (cx, cy); on the lattice its corners
// are whole numbers.
APolygon Star(std::mt19937_64& rng, double cx, double cy, double rmin, double rmax, int corners, bool lattice) {
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi), radius(rmin, rmax);
    for (;;) {
        std::vector<double> angles(static_cast<std::size_t>(corners));
        for (double& a : angles) a = angle(rng);
        std::sort(angles.begin(), angles.end());
        APolygon p;
        for (double a : angles) {
            const double r = radius(rng);
            ARealPoint v{cx + r * std::cos(a), cy + r * std::sin(a)};
            if (lattice) v = {std::round(v.x), std::round(v.y)};
            if (p.VertexCount() > 0 && p.GetVertex(p.VertexCount() - 1) == v) continue;
            p.AppendVertex(v);
        }
        if (p.VertexCount() < 3 || p.GetVertex(0) == p.GetVertex(p.VertexCount() - 1)) continue;
        p.AppendVertex(p.GetVertex(0));
        if (p.IsSimple() != 0 && std::fabs(p.ComputeSignedArea()) > 0.5) return p;
    }
}

// Up to 5 contours of up to 9 corners; dense: up to 12 of up to 24.
Arrangement Random(std::mt19937_64& rng, bool lattice, bool dense = false) {
    std::uniform_int_distribution<int> count(1, dense ? 12 : 5), corners(3, dense ? 24 : 9);
    std::uniform_real_distribution<double> centre(-1.0, 11.0);
    Arrangement a;
    a.outline = Star(rng, 5.0, 5.0, 4.0, 7.0, corners(rng) + 2, lattice);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) a.inner.push_back(Star(rng, centre(rng), centre(rng), 1.0, 4.0, corners(rng), lattice));
    return a;
}

std::vector<APolygon> Sources(const Arrangement& a) {
    std::vector<APolygon> all = a.inner;
    all.push_back(a.outline);
    return all;
}

std::string Words(const APolygon& p) {
    std::ostringstream text;
    text.precision(17);
    for (int i = 0; i < p.VertexCount(); ++i) text << ' ' << p.GetVertex(i).x << ' ' << p.GetVertex(i).y;
    return text.str();
}

class RegionProperty : public testing::TestWithParam<bool> {};

TEST_P(RegionProperty, SplittingLeavesOnlySharedVerticesAndTheIndexAnswersAsTheScan) {
    const bool lattice = GetParam();
    std::mt19937_64 rng(lattice ? 8502 : 8501);
    for (int k = 0; k < 150; ++k) {
        const Arrangement a = Random(rng, lattice);
        regions::RegionWorkspace indexed, scanned;
        scanned.indexedSplitting = false;
        regiontest::SplitOnly(indexed, Sources(a));
        regiontest::SplitOnly(scanned, Sources(a));
        ASSERT_EQ(indexed.result, regions::kDone) << "arrangement " << k;
        EXPECT_EQ(regions::CheckSplitPolygons(regiontest::Pointers(indexed.sourcePolygons)), "") << "arrangement " << k;
        for (std::size_t p = 0; p < indexed.sourcePolygons.size(); ++p) {
            ASSERT_EQ(regiontest::Points(*indexed.sourcePolygons[p]), regiontest::Points(*scanned.sourcePolygons[p]))
                << "arrangement " << k << " polygon " << p;
        }
    }
}

TEST_P(RegionProperty, RegionsAreSoundAndCoverTheOutline) {
    const bool lattice = GetParam();
    std::mt19937_64 rng(lattice ? 8504 : 8503);
    for (int k = 0; k < 150; ++k) {
        const Arrangement a = Random(rng, lattice);
        Domain d(a.outline, a.inner);
        ASSERT_EQ(d.Run(), regions::kDone) << "arrangement " << k;
        double sum = 0.0;
        ASSERT_EQ(d.Check(&sum), "") << "arrangement " << k;
        const double area = std::fabs(a.outline.ComputeSignedArea());
        EXPECT_NEAR(sum, area, 1e-9 * area) << "arrangement " << k;
    }
}

// Open contours too: lines crossing the outline, ending inside it, crossing
// themselves.  A face enclosed by open contours alone is no region, so the
// regions may cover less than the outline, never more.
TEST_P(RegionProperty, OpenContoursLeaveSoundRegions) {
    const bool lattice = GetParam();
    std::mt19937_64 rng(lattice ? 8507 : 8506);
    std::uniform_real_distribution<double> where(-2.0, 12.0);
    std::uniform_int_distribution<int> lines(1, 3), vertices(2, 5);
    for (int k = 0; k < 150; ++k) {
        Arrangement a = Random(rng, lattice);
        const int n = lines(rng);
        for (int i = 0; i < n; ++i) {
            APolygon line;
            const int m = vertices(rng);
            while (line.VertexCount() < m) {
                ARealPoint v{where(rng), where(rng)};
                if (lattice) v = {std::round(v.x), std::round(v.y)};
                if (line.VertexCount() == 0 || line.GetVertex(line.VertexCount() - 1) != v) line.AppendVertex(v);
            }
            if (line.GetVertex(0) == line.GetVertex(m - 1)) continue;
            a.inner.push_back(line);
        }
        regions::RegionWorkspace w;
        regiontest::SplitOnly(w, Sources(a));
        EXPECT_EQ(regions::CheckSplitPolygons(regiontest::Pointers(w.sourcePolygons)), "") << "arrangement " << k;
        Domain d(a.outline, a.inner);
        ASSERT_EQ(d.Run(), regions::kDone) << "arrangement " << k;
        double sum = 0.0;
        ASSERT_EQ(d.Check(&sum), "") << "arrangement " << k;
        const double area = std::fabs(a.outline.ComputeSignedArea());
        EXPECT_LE(sum, area * (1.0 + 1e-9)) << "arrangement " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, RegionProperty, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Lattice" : "Real"; });

TEST(RegionOracle, RegionsAreShapelysFacesInsideTheOutline) {
    const std::string python = testsupport::PythonWithModule("shapely.ops");
    if (python.empty()) VELMO_SKIP_WITHOUT_TOOL() << "no Python with shapely (scripts/install-deps installs python3-shapely)";
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "region-oracle";
    std::filesystem::create_directories(folder);
    const std::filesystem::path input = folder / "cases.txt";
    constexpr int kCases = 120;
    std::vector<std::size_t> counts;
    {
        std::ofstream out(input);
        std::mt19937_64 rng(8505);
        for (int k = 0; k < kCases; ++k) {
            const Arrangement a = Random(rng, k % 3 == 2, k % 4 == 3);
            Domain d(a.outline, a.inner);
            ASSERT_EQ(d.Run(), regions::kDone) << "arrangement " << k;
            out << "case\noutline" << Words(a.outline) << '\n';
            for (const APolygon& p : a.inner) out << "line" << Words(p) << '\n';
            for (int r = 0; r < d.Count(); ++r) out << "region" << Words(d.Region(r)) << '\n';
            counts.push_back(std::size_t(d.Count()));
        }
    }
    const std::string command = python + " " VELMO_SOURCE_DIR "/tests/meshgen/region_oracle.py " + input.string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string answer;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer += buffer;
    ASSERT_EQ(pclose(pipe), 0) << command << "\n" << answer;
    std::istringstream lines(answer);
    std::string line;
    int k = 0;
    for (; std::getline(lines, line); ++k) {
        EXPECT_EQ(line.rfind("ok ", 0), 0u) << "arrangement " << k << ": " << line;
        // No fewer regions than faces (a face with holes is cut in two).
        if (line.rfind("ok ", 0) == 0) {
            EXPECT_GE(counts[std::size_t(k)], std::stoul(line.substr(3))) << k;
        }
    }
    EXPECT_EQ(k, kCases);
    std::filesystem::remove_all(folder);
}

}  // namespace

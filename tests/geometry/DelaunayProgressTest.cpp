/*
 * Checks that attaching a progress dialog to the Delaunay triangulation changes neither its result
 * code nor its neighbour lists. Each test scatters repeatable points, takes a run with a null
 * DelaunayProgress as the reference, and compares the other runs with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/AProgressDialog.h"
#include "geometry/DelaunayTriangulation.h"
#include "kit/core/time.h"
#include "tests/framework/WindowsTestSupport.h"

namespace {

using Ints = std::vector<std::int32_t>;

struct Lists {
    Ints iadj;
    Ints iend;
    // Starts off kDelaunayDone, so a run that leaves the code unset fails the checks.
    std::int32_t ier = -1;
};

// n distinct points in general position, scattered over the unit square.
void Scatter(std::int32_t n, std::vector<double>& x, std::vector<double>& y) {
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, and dividing by 2^24 gives [0, 1) exactly: a state of
        // 0x80000000 yields 0.5.
        return static_cast<double>(state >> 8) / 16777216.0;
    };
    x.clear();
    y.clear();
    for (std::int32_t i = 0; i < n; ++i) {
        x.push_back(next());
        y.push_back(next());
    }
}

// Progress keeps the argument's own type, so a hook, a dialog and a bare nullptr each pick their
// own TriangulateDelaunay call.
template <class Progress>
Lists Triangulate(const std::vector<double>& x, const std::vector<double>& y, Progress progress) {
    const auto n = static_cast<std::int32_t>(x.size());
    Lists lists;
    lists.iadj.assign(static_cast<std::size_t>(6 * n), 0);
    lists.iend.assign(static_cast<std::size_t>(n), 0);
    TriangulateDelaunay(n, x.data(), y.data(), lists.iadj.data(), lists.iend.data(), lists.ier,
                        progress);
    return lists;
}

class DelaunayProgressTest : public windows_test::WindowsTest {};

TEST_F(DelaunayProgressTest, TheDialogFollowsEveryHundredNodesWithoutBeingForced) {
    std::vector<double> x;
    std::vector<double> y;
    Scatter(250, x, y);
    const Lists plain = Triangulate(x, y, static_cast<const DelaunayProgress*>(nullptr));
    ASSERT_EQ(plain.ier, kDelaunayDone);

    auto* dialog = new AProgressDialog("Triangulating...", 0, 0);
    dialog->SetRange(0, 249, 35);
    kit::clock::Advance(500);  // the first report may redraw, the next comes too soon
    const Lists shown = Triangulate(x, y, dialog);
    EXPECT_EQ(shown.ier, kDelaunayDone);
    EXPECT_EQ(shown.iadj, plain.iadj);
    EXPECT_EQ(shown.iend, plain.iend);
    // The value follows both reports, but the clock stands still between them, so the bar stays
    // where node 100 put it.
    EXPECT_EQ(dialog->GetValue(), 200.0);
    const int right = dialog->GetBarBox().x + dialog->GetBarBox().w;
    // Pixels per node when 249 nodes fill 35 percent of the width: node 100 lands at about 14
    // percent.
    const double scale = right * 35.0 * 0.01 / 249.0;
    EXPECT_EQ(dialog->GetBarEnd(), static_cast<std::int32_t>(std::lround(100.0 * scale)));

    // Fewer than a hundred nodes never report.
    dialog->SetRange(0, 98, 65);
    Scatter(99, x, y);
    EXPECT_EQ(Triangulate(x, y, dialog).ier, kDelaunayDone);
    // The earlier 200 must be gone, so this also relies on SetRange resetting the value.
    EXPECT_EQ(dialog->GetValue(), 0.0);
    dialog->Close(0);
}

TEST_F(DelaunayProgressTest, ANullDialogReportsNothing) {
    std::vector<double> x;
    std::vector<double> y;
    Scatter(250, x, y);
    const Lists plain = Triangulate(x, y, static_cast<const DelaunayProgress*>(nullptr));
    const Lists typed = Triangulate(x, y, static_cast<AProgressDialog*>(nullptr));
    const Lists literal = Triangulate(x, y, nullptr);
    for (const Lists* lists : {&typed, &literal}) {
        EXPECT_EQ(lists->ier, kDelaunayDone);
        EXPECT_EQ(lists->iadj, plain.iadj);
        EXPECT_EQ(lists->iend, plain.iend);
    }
}

}  // namespace

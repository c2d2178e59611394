// Generate Mesh in quadrilaterals where a domain narrows to a tip: wedges of
// 1 to 15 degrees with and without a tiny well on the tip, and spikes whose
// sides are digitised every 10 and 50 m, at the origin and at map
// coordinates, with both generators (the second on a domain it cuts into
// regions).  Every quadrilateral the layer takes is a valid element by the
// measures a solver feels, whatever the rounding of its coordinates: no
// corner within 0.1 degree of 180, no edge under a thousandth of its
// longest; triangles are left only in the tip, and Generate Mesh counts
// every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "framework/Alerts.h"
#include "framework/base/ArgumentText.h"
#include "framework/base/AErrorState.h"
#include "kit/core/err.h"
#include "kit/testing/testing.h"
#include "meshgen/AAMGCommand.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/AQuendMWAMG.h"
#include "meshgen/MeshValidity.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/meshgen/DomainFile.h"
#include "tests/meshgen/GenerateMeshFixture.h"
#include "tests/meshgen/HardDomainSupport.h"
#include "tests/meshgen/HardDomains.h"

namespace {

using meshgentest::harddomain::kPi;

using meshgentest::OkToAll;
using meshgentest::Unasked;

// A wedge of the given angle at the origin, its sides 1 500 m long, at a
// density of 20 m; with a share, a well of that share of the density on
// the tip.
meshgentest::HardDomain Wedge(double degrees, double wellShare) {
    meshgentest::HardDomain d;
    d.name = "Wedge";
    d.size = 20.0;
    const double a = degrees * kPi / 180.0;
    d.outline = {{0, 0}, {1500, 0}, {1500 * std::cos(a), 1500 * std::sin(a)}, {0, 0}};
    if (wellShare > 0.0) {
        d.wells = {{0, 0}};
        d.wellSizes = {d.size * wellShare};
    }
    return d;
}

// The tip: the wedge's origin, the spike's far end.
ARealPoint TipOf(const meshgentest::HardDomain& d) {
    if (d.name == "Wedge") return d.outline[0];
    ARealPoint tip = d.outline[0];
    for (const ARealPoint& p : d.outline) {
        if (p.x > tip.x) tip = p;
    }
    return tip;
}

// A density square of the domain's own density: the second generator cuts
// the domain into regions at it.
void AddDensitySquare(meshgentest::HardDomain& d) {
    std::vector<ARealPoint> square;
    if (d.name == "Wedge") {
        // Towards the wide end, well inside the wedge.
        const double x = 0.8 * d.outline[1].x;
        const double width = x * d.outline[2].y / d.outline[2].x;
        const double side = 0.4 * width;
        square = {{x, 0.3 * width}, {x + side, 0.3 * width}, {x + side, 0.3 * width + side}, {x, 0.3 * width + side}};
    } else {
        square = {{600, 400}, {1000, 400}, {1000, 800}, {600, 800}};
    }
    square.push_back(square.front());
    d.densities.push_back({square, d.size});
}

meshgentest::HardDomain Moved(meshgentest::HardDomain d, double dx, double dy) {
    const auto move = [&](std::vector<ARealPoint>& points) {
        for (ARealPoint& p : points) p = {p.x + dx, p.y + dy};
    };
    move(d.outline);
    move(d.wells);
    for (auto& island : d.islands) move(island);
    for (auto& slit : d.slits) move(slit);
    for (auto& [ring, size] : d.densities) move(ring);
    return d;
}

// The inner angle at each corner of a counter-clockwise quadrilateral, in
// degrees (above 180 where it turns inward), and its edge lengths.
struct QuadShape {
    double angle[4];
    double edge[4];
};

QuadShape ShapeOf(const meshvalidity::Mesh& m, const std::vector<std::int32_t>& q) {
    QuadShape shape{};
    for (std::size_t k = 0; k < 4; ++k) {
        const ARealPoint& p = m.nodes[static_cast<std::size_t>(q[k])];
        const ARealPoint& next = m.nodes[static_cast<std::size_t>(q[(k + 1) % 4])];
        const ARealPoint& previous = m.nodes[static_cast<std::size_t>(q[(k + 3) % 4])];
        const double ux = next.x - p.x;
        const double uy = next.y - p.y;
        const double vx = previous.x - p.x;
        const double vy = previous.y - p.y;
        double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / kPi;
        if (angle < 0.0) angle += 360.0;
        shape.angle[k] = angle;
        shape.edge[k] = std::hypot(ux, uy);
    }
    return shape;
}

std::string TrianglesWarning(std::int32_t triangles) {
    const std::string args[4] = {std::to_string(triangles) + (triangles == 1 ? " triangle" : " triangles"), {}, {}, {}};
    return ReplaceArguments(ErrorMessageText(AAMGCommand::kTrianglesInQuadMeshMessage).value_or("?"), args);
}

class QuadShapeTest : public meshgentest::GenerateMeshTest {
protected:
    void SetUp() override {
        GenerateMeshTest::SetUp();
        kit::SetInputSupplier(&okToAll);
        kit::dialogs::ClearRecords();
    }

    // Generate Mesh in quadrilaterals on the drawn domain, with the second
    // generator when `crossing`: true when it ended without an error.
    bool GenerateQuads(const meshgentest::HardDomain& d, bool crossing, std::int32_t maxEdgeGrowth = -1) {
        if (maxEdgeGrowth >= 0) document->GetPreferences().maxEdgeGrowth = maxEdgeGrowth;
        meshgentest::DrawDomain(domain, d);
        return MeshDrawnDomain(crossing);
    }
    // Generate Mesh in quadrilaterals on the domain drawn already.
    bool MeshDrawnDomain(bool crossing) {
        if (crossing) {
            document->GetPreferences().domainCanIntersect = true;
            domain->SetAllowIntersectionChangeable(1);
            if (domain->SetAllowIntersection(1, 1) != 1) return false;
        }
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), quads, nullptr, 0);
        command.SetGenerators(&plainGenerator, &crossingGenerator);
        return kit::CatchFrame([&] { command.DoIt(); });
    }

    // The number of triangles in the layer; every quadrilateral checked by
    // its angles and edges, and the warning checked against the count
    // (beside `notes` other alerts, such as the note that an island has no
    // density of its own to be meshed by).
    std::int32_t ExpectValidQuadrilaterals(const meshvalidity::Mesh& m, std::size_t notes = 0) {
        std::int32_t triangles = 0;
        for (const std::vector<std::int32_t>& e : m.elements) {
            if (e.size() == 3) {
                ++triangles;
                continue;
            }
            const QuadShape shape = ShapeOf(m, e);
            const double longest = *std::max_element(shape.edge, shape.edge + 4);
            for (std::size_t k = 0; k < 4; ++k) {
                const ARealPoint& p = m.nodes[static_cast<std::size_t>(e[k])];
                EXPECT_GT(shape.angle[k], 0.0) << "at " << p.x << ", " << p.y;
                EXPECT_LT(shape.angle[k], 179.9) << "at " << p.x << ", " << p.y;
                EXPECT_GE(shape.edge[k], 1e-3 * longest) << "at " << p.x << ", " << p.y;
            }
        }
        const auto& alerts = kit::testing::Alerts();
        EXPECT_EQ(alerts.size(), notes + (triangles > 0 ? 1U : 0U));
        const auto warnings = std::count_if(alerts.begin(), alerts.end(), [&](const auto& alert) {
            return alert.text == TrianglesWarning(triangles);
        });
        EXPECT_EQ(warnings, triangles > 0 ? 1 : 0) << triangles << " triangles";
        return triangles;
    }

    OkToAll okToAll;
    Unasked<AQuendAMG> plainGenerator;
    Unasked<AQuendMWAMG> crossingGenerator;
};

enum class Shape { Wedge1, Wedge2, Wedge5, Wedge10, Wedge15, Spike2Every10, Spike1Every50 };
// The tip well's share of the density (0: none), at map coordinates, with
// the second generator on regions.
using Case = std::tuple<Shape, double, bool, bool>;

class QuadShapeFamily : public QuadShapeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(QuadShapeFamily, EveryQuadrilateralIsAValidElementAndEveryTriangleIsCounted) {
    const auto [shape, wellShare, map, regions] = GetParam();
    const double degrees[] = {1.0, 2.0, 5.0, 10.0, 15.0, 2.0, 1.0};
    const double angle = degrees[static_cast<int>(shape)];
    meshgentest::HardDomain d = shape == Shape::Spike2Every10   ? meshgentest::SpikeDomain(angle, 10.0, 23.66)
                                : shape == Shape::Spike1Every50 ? meshgentest::SpikeDomain(angle, 50.0, 23.66)
                                                                : Wedge(angle, wellShare);
    if (regions) AddDensitySquare(d);
    if (map) d = Moved(d, meshgentest::kMapX, meshgentest::kMapY);
    ASSERT_TRUE(GenerateQuads(d, regions)) << AErrorState::MessageId() << " " << AErrorState::Argument(1);

    const meshvalidity::Mesh m = meshvalidity::FromMesh(quads->GetGraphicMesh());
    ASSERT_GT(m.elements.size(), 100U);
    const std::int32_t triangles = ExpectValidQuadrilaterals(m);
    // Triangles only in the tip, where the domain is narrower than an
    // element.
    const ARealPoint tip = TipOf(d);
    const double reach = d.size / std::tan(angle * kPi / 180.0);
    for (const std::vector<std::int32_t>& e : m.elements) {
        if (e.size() != 3) continue;
        const ARealPoint& p = m.nodes[static_cast<std::size_t>(e[0])];
        EXPECT_LT(std::hypot(p.x - tip.x, p.y - tip.y), reach) << "a triangle at " << p.x << ", " << p.y;
    }
    EXPECT_LE(triangles, 6);
    // And the mesh is a valid mesh of its domain.
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    for (const std::string& fault : meshvalidity::Faults(m, sizes.CheckedDomain(), limits, 5)) ADD_FAILURE() << fault;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const auto [shape, wellShare, map, regions] = info.param;
    const char* names[] = {"Wedge1", "Wedge2", "Wedge5", "Wedge10", "Wedge15", "Spike2Every10", "Spike1Every50"};
    std::string name = names[static_cast<int>(shape)];
    if (wellShare > 0.0) name += "WellE" + std::to_string(static_cast<int>(std::lround(-std::log10(wellShare))));
    return name + (map ? "AtMap" : "AtOrigin") + (regions ? "Regions" : "Plain");
}

INSTANTIATE_TEST_SUITE_P(Wedges, QuadShapeFamily,
                         ::testing::Combine(::testing::Values(Shape::Wedge1, Shape::Wedge2, Shape::Wedge5, Shape::Wedge10,
                                                              Shape::Wedge15),
                                            ::testing::Values(0.0, 1e-3, 1e-5), ::testing::Bool(), ::testing::Bool()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Spikes, QuadShapeFamily,
                         ::testing::Combine(::testing::Values(Shape::Spike2Every10, Shape::Spike1Every50),
                                            ::testing::Values(0.0), ::testing::Bool(), ::testing::Bool()),
                         CaseName);

// The 1 500 m wedge of 5 degrees at a density of 20: a trapezoid between
// its sides fits wherever it is narrower than an element, so it is meshed
// in quadrilaterals all the way (14 of its 437 elements were triangles,
// 28-92 m from the tip).
class FiveDegreeWedge : public QuadShapeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FiveDegreeWedge, HoldsFewerThanOnePercentTriangles) {
    meshgentest::HardDomain d;
    d.name = "Wedge";
    d.size = 20.0;
    d.outline = {{0, 0}, {1500, 0}, {1494.29, 130.734}, {0, 0}};
    ASSERT_TRUE(GenerateQuads(d, GetParam())) << AErrorState::MessageId();
    const meshvalidity::Mesh m = meshvalidity::FromMesh(quads->GetGraphicMesh());
    const std::int32_t triangles = ExpectValidQuadrilaterals(m);
    EXPECT_LT(100.0 * triangles, static_cast<double>(m.elements.size())) << triangles << " of " << m.elements.size();
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, FiveDegreeWedge, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Crossing" : "Plain"; });

// The cases of the round's report at their own sizes and growth: the
// 5-degree wedge of a quadrilateral and the 2-degree spike digitised every
// 10 m (one quadrilateral straight at a corner, to 9-13 decimals, in each),
// and a slit from an outline corner (refused by the second generator for a
// quadrilateral that the layer's clean-up had merged across the slit).
struct Reported {
    const char* file;
    bool map;
    bool crossing;
};

class ReportedDomain : public QuadShapeTest, public ::testing::WithParamInterface<Reported> {};

TEST_P(ReportedDomain, MeshesInValidQuadrilaterals) {
    const Reported c = GetParam();
    const meshgentest::DomainFile file = meshgentest::ReadDomainFile(c.file);
    const meshgentest::HardDomain d = c.map ? Moved(file.domain, meshgentest::kMapX, meshgentest::kMapY) : file.domain;
    ASSERT_TRUE(GenerateQuads(d, c.crossing, file.MaxEdgeGrowth()))
        << AErrorState::MessageId() << " " << AErrorState::Argument(1);
    const meshvalidity::Mesh m = meshvalidity::FromMesh(quads->GetGraphicMesh());
    ASSERT_GT(m.elements.size(), 1000U);
    const std::int32_t triangles = ExpectValidQuadrilaterals(m);
    EXPECT_LT(100.0 * triangles, static_cast<double>(m.elements.size()));
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    for (const std::string& fault : meshvalidity::Faults(m, sizes.CheckedDomain(), limits, 5)) ADD_FAILURE() << fault;
}

std::string ReportedName(const ::testing::TestParamInfo<Reported>& info) {
    std::string name;
    for (const char* c = info.param.file; *c != '\0'; ++c) {
        if (*c != '_') name += *c;
    }
    return name + (info.param.map ? "AtMap" : "AtOrigin") + (info.param.crossing ? "Crossing" : "Plain");
}

INSTANTIATE_TEST_SUITE_P(Files, ReportedDomain,
                         ::testing::Values(Reported{"wedge5_nowell", false, false}, Reported{"wedge5_nowell", true, true},
                                           Reported{"spike_2deg_d10", false, false},
                                           Reported{"spike_2deg_d10", true, true},
                                           Reported{"slit_from_corner_45", false, true},
                                           Reported{"slit_from_corner_45", true, true}),
                         ReportedName);

// Slits 500 m long from a corner of a 2 000 x 1 200 rectangle at 10 to 80
// degrees from its side, from the middle of its lower side at 10 to 90
// degrees (600 m long, and 550 m), and two slits in a T, with no island,
// an island beside the slit's middle or one just past its free end, the
// rectangle digitised every 50 m or not, at the origin and at map
// coordinates, at about a thousand elements.  The second generator meshes
// every one in valid quadrilaterals, none across a slit: the clean-up had
// joined a flat quadrilateral of fixed corners at the slit's start with
// its neighbour across the slit, and an odd polygon carried through the
// quadrilaterals had taken one in across it (or, kept from that, found no
// way on through midpoints laid along one side).  The first generator
// takes only contours that stay apart: it meshes one valid or refuses it,
// naming where the contours meet.
struct SlitCase {
    std::string name;
    meshgentest::HardDomain domain;
};

std::vector<ARealPoint> RectangleOutline(bool digitised) {
    std::vector<ARealPoint> ring;
    const ARealPoint corners[] = {{0, 0}, {2000, 0}, {2000, 1200}, {0, 1200}};
    for (int k = 0; k < 4; ++k) {
        const ARealPoint& a = corners[k];
        const ARealPoint& b = corners[(k + 1) % 4];
        const int steps = digitised ? static_cast<int>(std::lround(std::hypot(b.x - a.x, b.y - a.y) / 50.0)) : 1;
        for (int i = 0; i < steps; ++i) ring.push_back({a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
    }
    ring.push_back(ring.front());
    return ring;
}

enum class Island { None, Beside, PastTheEnd };

// The rectangle with a slit from `start` in the direction of the unit
// vector `along`, and the island: a 40 m square beside the slit's middle,
// 70 m to its left (`left`) or right, or 30 m past its end.
meshgentest::HardDomain SlitDomain(ARealPoint start, ARealPoint along, double length, Island island, bool left,
                                   bool digitised) {
    meshgentest::HardDomain d;
    d.name = "Rectangle";
    d.size = 74.44;  // about a thousand elements
    d.outline = RectangleOutline(digitised);
    const ARealPoint end{start.x + length * along.x, start.y + length * along.y};
    d.slits.push_back({start, end});
    const auto square = [&d](ARealPoint c) {
        d.islands.push_back({{c.x - 20, c.y - 20}, {c.x + 20, c.y - 20}, {c.x + 20, c.y + 20}, {c.x - 20, c.y + 20},
                             {c.x - 20, c.y - 20}});
    };
    const double side = left ? 70.0 : -70.0;
    if (island == Island::Beside) {
        square({(start.x + end.x) / 2.0 - side * along.y, (start.y + end.y) / 2.0 + side * along.x});
    } else if (island == Island::PastTheEnd) {
        square({end.x + 50.0 * along.x, end.y + 50.0 * along.y});
    }
    return d;
}

std::vector<SlitCase> MakeSlitFamily() {
    std::vector<SlitCase> cases;
    const char* islandNames[] = {"", "IslandBeside", "IslandPastTheEnd"};
    const auto add = [&cases](const std::string& name, const meshgentest::HardDomain& d) {
        cases.push_back({name + "AtOrigin", d});
        cases.push_back({name + "AtMap", Moved(d, meshgentest::kMapX, meshgentest::kMapY)});
    };
    for (const int degrees : {10, 20, 30, 45, 60, 80}) {
        const double a = degrees * kPi / 180.0;
        for (const Island island : {Island::None, Island::Beside, Island::PastTheEnd}) {
            for (const bool digitised : {false, true}) {
                // The island beside the slit lies in the wider of the two
                // corners it leaves.
                const bool left = degrees < 45;
                const std::string name = "Corner" + std::to_string(degrees) + islandNames[static_cast<int>(island)] +
                                         (digitised ? "Digitised" : "");
                add(name + "UpperRight",
                    SlitDomain({2000, 1200}, {-std::cos(a), -std::sin(a)}, 500.0, island, left, digitised));
                add(name + "LowerLeft", SlitDomain({0, 0}, {std::cos(a), std::sin(a)}, 500.0, island, left, digitised));
            }
        }
    }
    for (int degrees = 10; degrees <= 90; degrees += 10) {
        const double a = degrees * kPi / 180.0;
        for (const int length : {600, 550}) {
            for (const Island island : {Island::None, Island::Beside}) {
                add("Edge" + std::to_string(degrees) + "Long" + std::to_string(length) +
                        islandNames[static_cast<int>(island)],
                    SlitDomain({1013, 0}, {std::cos(a), std::sin(a)}, length, island, true, false));
            }
        }
    }
    // A T: the bar with a vertex where the stem ends on it, and without.
    meshgentest::HardDomain tee = SlitDomain({1013, 0}, {0, 1}, 600.0, Island::None, true, false);
    tee.slits.push_back({{813, 600}, {1013, 600}, {1213, 600}});
    add("TeeJoined", tee);
    tee.slits.back() = {{813, 600}, {1213, 600}};
    add("Tee", tee);
    return cases;
}

class SlitFamily : public QuadShapeTest, public ::testing::WithParamInterface<SlitCase> {};

TEST_P(SlitFamily, MeshesInValidQuadrilateralsNoneAcrossASlit) {
    const meshgentest::HardDomain& d = GetParam().domain;
    meshgentest::DrawDomain(domain, d);
    // The first generator.
    if (MeshDrawnDomain(false)) {
        const meshgentest::HardDomainSizes sizes(d);
        meshvalidity::Limits limits;
        limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
        const meshvalidity::Mesh m = meshvalidity::FromMesh(quads->GetGraphicMesh());
        ExpectValidQuadrilaterals(m, d.islands.size());
        for (const std::string& fault : meshvalidity::Faults(m, sizes.CheckedDomain(), limits, 5)) {
            ADD_FAILURE() << "first generator: " << fault;
        }
        quads->GetGraphicMesh().RemoveAll();
    } else {
        EXPECT_EQ(AErrorState::MessageId(), AQuendAMG::kContoursMeetMessage) << AErrorState::Argument(1);
    }
    kit::dialogs::ClearRecords();
    // The second.
    ASSERT_TRUE(MeshDrawnDomain(true)) << AErrorState::MessageId() << " " << AErrorState::Argument(1);
    const meshvalidity::Mesh m = meshvalidity::FromMesh(quads->GetGraphicMesh());
    ASSERT_GT(m.elements.size(), 400U);
    // Beside the word on triangles, the note that the island has no
    // density to be meshed by.
    const std::int32_t triangles = ExpectValidQuadrilaterals(m, d.islands.size());
    EXPECT_LT(100.0 * triangles, static_cast<double>(m.elements.size()));
    const meshgentest::HardDomainSizes sizes(d);
    meshvalidity::Limits limits;
    limits.size = [&sizes](const ARealPoint& p, int contour) { return sizes(p, contour); };
    for (const std::string& fault : meshvalidity::Faults(m, sizes.CheckedDomain(), limits, 5)) ADD_FAILURE() << fault;
}

INSTANTIATE_TEST_SUITE_P(Slits, SlitFamily, ::testing::ValuesIn(MakeSlitFamily()),
                         [](const ::testing::TestParamInfo<SlitCase>& info) { return info.param.name; });

// The first generator takes only contours that stay apart: a slit from an
// outline corner is refused at once, naming both contours and the corner.
TEST_F(QuadShapeTest, TheFirstGeneratorRefusesASlitFromACornerNamingThePlace) {
    const meshgentest::DomainFile file = meshgentest::ReadDomainFile("slit_from_corner_45");
    EXPECT_FALSE(GenerateQuads(file.domain, false));
    EXPECT_EQ(AErrorState::MessageId(), AQuendAMG::kContoursMeetMessage);
    EXPECT_EQ(AErrorState::Argument(3), "(2000, 1200)");
    EXPECT_EQ(quads->GetGraphicMesh().ElementCount(), 0);
}

}  // namespace

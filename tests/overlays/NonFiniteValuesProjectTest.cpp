// Charts over values that are no number or infinite (a square root of a
// negative number, exp(1000)): a cross section and a 3D chart skip those
// samples, keep a finite extent, colour and scale, draw without an
// undefined conversion, and the project saves and opens again with them.
#include "document/layers/ALayerManager.h"
#include "kit/testing/testing.h"
#include "meshlayers/AMeshLayer.h"
#include "overlays/A3DOverlay.h"
#include "overlays/ACrossSectionOverlay.h"
#include "overlays/AOverlayKindRegistry.h"
#include "picture/APictLayer.h"
#include "picture/APictPostProc.h"
#include "tests/overlays/ChartPictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const ARealRect kSectionChart(0.5, 8.5, 13.0, 3.3);
const ARealRect kThreeDChart(0.5, 4.6, 6.3, 3.7);

bool IsFinite(const ARealRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

class NonFiniteValuesProjectTest : public projecttest::ProjectTest {};

TEST_F(NonFiniteValuesProjectTest, ChartsSkipThemAndTheProjectSavesAndOpensAgain) {
    // Over the 6 x 4 cells of "Aquifer": "A" is what the chart shows, "B"
    // an ordinary second parameter.
    const struct {
        const char* name;
        const char* formula;
        // Whether any sample of "A" is finite.
        bool someFinite;
    } cases[] = {
        {"no number left of x = 0.5", "sqrt(X() - 0.5)", true},
        {"infinite everywhere", "exp(1000)", false},
        {"infinite right of x = 3", "exp(1000 * (X() - 3))", true},
        {"minus infinity and no number", "-exp(1000 * (X() - 4)) + sqrt(3 - Y())", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AMeshDocument* project = NewProject();
        AMeshLayer* mesh = nullptr;
        APictLayer* maps = overlaytest::AquiferProject(*project, {{"A", c.formula}, {"B", "X() + Y()"}}, mesh);
        ASSERT_NE(maps, nullptr);

        auto* section = new ACrossSectionOverlay(0);
        section->SetLayer(maps);
        section->SetSourceLayerName("Aquifer");
        APolygon path;
        path.AppendVertex({-0.5, 0.3});
        path.AppendVertex({6.5, 0.3});
        section->SetSectionPath(path);
        section->AddParameter("A");
        section->AddParameter("B");
        section->StoreBoundRect(kSectionChart);
        section->Compute(maps, 1, nullptr);
        maps->AddToContainer(NewPictPostProcForOverlay(maps, section));

        auto* chart = dynamic_cast<A3DOverlay*>(NewOverlayOfKind(A3DOverlay::kKindName, maps));
        ASSERT_NE(chart, nullptr);
        chart->SetSourceLayerName("Aquifer");
        chart->AddValueParameter("A");
        chart->SetColorParameter("A");
        chart->StoreBoundRect(kThreeDChart);
        chart->Compute(maps, 1, nullptr);
        maps->AddToContainer(NewPictPostProcForOverlay(maps, chart));

        // The samples stay, the extent holds only the finite ones.
        ASSERT_EQ(section->CountCurves(), 2);
        bool nonFinite = false;
        for (const double v : section->GetCurve(0)) nonFinite = nonFinite || !std::isfinite(v);
        EXPECT_TRUE(nonFinite) << "the case has samples that are no finite number";
        EXPECT_TRUE(IsFinite(section->GetExtent()));
        // "B" runs from 0.3 to 6.3 where the path crosses the mesh.
        EXPECT_LE(section->GetExtent().y, 0.3 + 1e-9);
        EXPECT_GE(section->GetExtent().y + section->GetExtent().height, 6.3 - 1e-9);
        // The 3D chart keeps the triangles of finite values only, and its
        // extent, scale and colour classes are numbers.
        EXPECT_TRUE(IsFinite(chart->GetExtent()));
        EXPECT_TRUE(std::isfinite(chart->GetVerticalScale()));
        EXPECT_EQ(chart->CountTriangles() > 0, c.someFinite);
        for (std::int32_t t = 0; t < chart->CountTriangles(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const AHomogeneousPoint& p = chart->GetPoints()[static_cast<std::size_t>(chart->TriangleCorner(t, k))];
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
            }
        }
        for (const std::int32_t colorClass : chart->GetColorClasses()) {
            EXPECT_GE(colorClass, 0);
            EXPECT_LE(colorClass, 10);
        }

        // Drawn (the sanitizers watch every conversion to pixels), saved and
        // opened again.
        overlaytest::ShowDrawing(*project);
        kit::testing::Drain();
        AMeshDocument* reopened = Open(Save(*project));
        ASSERT_NE(reopened, nullptr) << "the saved project opens";
        auto* readMaps = dynamic_cast<APictLayer*>(reopened->GetLayerManager()->FindLayerByName("Charts"));
        ASSERT_NE(readMaps, nullptr);
        ASSERT_EQ(readMaps->GetContainer().Count(), 2);
        std::vector<ARealRect> extents;
        for (APictObject* object : readMaps->GetContainer().Objects()) {
            auto* frame = dynamic_cast<APictPostProc*>(object);
            ASSERT_NE(frame, nullptr);
            auto* overlay = dynamic_cast<AOverlay*>(frame->GetOverlay());
            ASSERT_NE(overlay, nullptr);
            extents.push_back(overlay->GetExtent());
        }
        EXPECT_EQ(extents, (std::vector<ARealRect>{section->GetExtent(), chart->GetExtent()}));
        overlaytest::ShowDrawing(*reopened);
        kit::testing::Drain();
    }
}

}  // namespace

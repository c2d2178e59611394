// Screen geometry and looks of drawn elements, on a layer of a fixed scale.
#include "meshlayers/AGraphicElement.h"

#include <gtest/gtest.h>

#include <string>

#include "meshlayers/AMeshLayer.h"
#include "tests/meshlayers/MeshTestSupport.h"

using meshtest::Node;
using meshtest::Tri;

inline void PrintTo(const AElementLook& look, std::ostream* os) {
    *os << look.foreground << "/" << look.background << "/" << look.pattern;
}

namespace {

// Ten pixels a unit, y growing upward from pixel row 100.
class ScaledMeshLayer : public AMeshLayer {
public:
    void RealToScreen(const ARealPoint& real, ALocalPoint& pixel) override {
        pixel = ALocalPoint{static_cast<std::int32_t>(real.x * 10.0), static_cast<std::int32_t>(100.0 - real.y * 10.0)};
    }
    void ScreenToReal(const ALocalPoint& pixel, ARealPoint& real) override {
        real = ARealPoint(pixel.x / 10.0, (100.0 - pixel.y) / 10.0);
    }
};

TEST(AGraphicElementDrawing, ShapeBoundsCentroidAndHitsFollowTheScreen) {
    ScaledMeshLayer layer;
    AGraphicMesh mesh;
    AGraphicTriElement* t = Tri(Node(0, 0), Node(3, 0), Node(0, 3));
    mesh.AddElement(t);
    const ALocalRect shape = t->GetShapeBounds(layer);
    EXPECT_EQ(shape.x, 0);
    EXPECT_EQ(shape.y, 70);
    EXPECT_EQ(shape.width, 30);
    EXPECT_EQ(shape.height, 30);
    const ALocalPoint c = t->GetScreenCentroid(layer);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 90);
    // Room for node icons of 32 pixels and the selection circles.
    ALocalRect bounds{};
    t->GetBounds(&layer, bounds);
    EXPECT_EQ(bounds.x, -20);
    EXPECT_EQ(bounds.y, 65);
    EXPECT_EQ(bounds.width, 70);
    EXPECT_EQ(bounds.height, 72);
    EXPECT_EQ(t->ContainsScreenPoint(layer, ALocalPoint{5, 95}), 1);
    // Inside the bounds, beyond the hypotenuse.
    EXPECT_EQ(t->ContainsScreenPoint(layer, ALocalPoint{25, 75}), 0);
    EXPECT_EQ(t->ContainsScreenPoint(layer, ALocalPoint{200, 200}), 0);
    // Moving a node clears the cached shape.
    t->GetGraphicNode(1)->SetPosition(ARealPoint(6, 0));
    EXPECT_EQ(t->GetShapeBounds(layer).width, 60);
}

TEST(AGraphicElementDrawing, AFlatElementStillCoversAPixel) {
    ScaledMeshLayer layer;
    AGraphicMesh mesh;
    AGraphicTriElement* t = Tri(Node(0, 0), Node(0.01, 0), Node(0.02, 0.01));
    mesh.AddElement(t);
    const ALocalRect shape = t->GetShapeBounds(layer);
    EXPECT_EQ(shape.width, 1);
    EXPECT_EQ(shape.height, 1);
}

struct FitCase {
    const char* name;
    ALocalSize label;
    bool fits;
};

class LabelFit : public testing::TestWithParam<FitCase> {};

// An element 40 by 30 pixels takes labels narrower than 18 and lower than 13.
TEST_P(LabelFit, ALabelIsDrawnOnlyWithinHalfTheElementLessTwo) {
    const ALocalRect shape{0, 0, 40, 30};
    EXPECT_EQ(AGraphicElement::LabelFits(GetParam().label, shape), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelFit,
                         testing::Values(FitCase{"Small", {17, 12}, true}, FitCase{"Wide", {18, 12}, false},
                                         FitCase{"High", {17, 13}, false}, FitCase{"Empty", {0, 0}, true}),
                         [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct BatchCase {
    const char* name;
    bool highlighted;
    bool opaque;
    bool coloured;
    bool keep;
    AElementLook look;
};

class BatchLook : public testing::TestWithParam<BatchCase> {};

// Without two-coloured patterns an opaque element gets one colour twice,
// unless asked to keep both or highlighted and coloured.
TEST_P(BatchLook, OneColourTwiceWithoutTwoColouredPatterns) {
    const BatchCase& c = GetParam();
    EXPECT_EQ(AGraphicElement::BatchLookFor(c.highlighted, c.opaque, c.coloured, c.keep, false), c.look);
    EXPECT_EQ(AGraphicElement::BatchLookFor(c.highlighted, c.opaque, c.coloured, c.keep, true),
              AGraphicElement::LookFor(c.highlighted, c.opaque, c.coloured, true));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchLook,
    testing::Values(
        BatchCase{"HighlightedUncoloured", true, true, false, false, {"OpaqueFGColor", "OpaqueFGColor", "OpaqueSelectedPattern"}},
        BatchCase{"HighlightedColoured", true, true, true, false, {"OpaqueFGColor", "V", "OpaqueSelectedColoredPattern"}},
        BatchCase{"Coloured", false, true, true, false, {"V", "V", "OpaqueNonSelectedPattern"}},
        BatchCase{"Uncoloured", false, true, false, false, {"OpaqueBGColor", "OpaqueBGColor", "OpaqueNonSelectedPattern"}},
        BatchCase{"KeepsBoth", false, true, false, true, {"OpaqueFGColor", "OpaqueBGColor", "OpaqueNonSelectedPattern"}},
        // The outline shows in batches even where the layer hides it.
        BatchCase{"SeeThrough", false, false, false, false, {"FGColor", "BGColor", "NonSelectedPattern"}}),
    [](const testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

}  // namespace

// What plug-ins reach of an information layer's contours: counting and
// handing them out, their values, contours made from points, their
// vertices by handle, and a plug-in import into a real layer.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "document/layers/AScaleManager.h"
#include "document/layers/XPlugInObjects.h"
#include "expression/AExpression.h"
#include "framework/Commands.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "tests/infolayers/ContourLayerFixture.h"
#include "tests/support/HostCallbackSlots.h"
#include "tests/shell/SamplePlugInFixture.h"

namespace {

using contourtest::Square;
using hostcbtest::I;
using hostcbtest::P;

// The sample plug-in's import command in the layer menu.
constexpr std::int32_t kSampleImport = 15155;

class ContourPlugInTest : public contourtest::ContourInLayerTest {
protected:
    void SetUp() override {
        ContourInLayerTest::SetUp();
        std::memset(&context, 0, sizeof context);
        context.layer = layer;
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        layer->AddParameter(ALayer::kLayerParameters, "Depth", "", real, new AExpression(layer, real));
        layer->GetParameterExpression(ALayer::kLayerParameters, 1)->SetText("3");
        layer->SyncOverrideTables(nullptr);
        first = Add(Square(0, 0, 1));
        second = Add(Square(5, 5, 1));
        third = Add(Square(10, 10, 1));
    }
    template <typename... Slots>
    std::intptr_t Call(std::int32_t code, Slots... slots) {
        return hostcbtest::Call(context, code, slots...);
    }
    std::string Message() { return hostcbtest::TakeMessage(context); }
    double Value(AGraphicContour* contour, int p) {
        GeneralValue value;
        family->ValueForContour(value, layer, layer->GetParameterExpression(ALayer::kLayerParameters, p), contour, 1);
        return value.RealValue();
    }

    APIEHostContext context{};
    AGraphicContour* first = nullptr;
    AGraphicContour* second = nullptr;
    AGraphicContour* third = nullptr;
};

TEST_F(ContourPlugInTest, ContoursAreCountedAndHandedOutWithinTheirRange) {
    const struct {
        std::int32_t kind;
        std::int32_t index;
        int expected;  // the contour's place in the family; -1 for none
        const char* message;
    } cases[] = {
        {ALayer::kPlugInContours, 0, 0, ""},
        {ALayer::kPlugInContours, 2, 2, ""},
        {ALayer::kPlugInContours, -1, -1, "Contour object index (-1) must be between 0 and 2."},
        {ALayer::kPlugInContours, 3, -1, "Contour object index (3) must be between 0 and 2."},
        {ALayer::kPlugInNodes, 0, -1, "Information layers may only handle Contour objects."},
        {ALayer::kPlugInPictureObjects, 0, -1, "Information layers may only handle Contour objects."},
    };
    for (const auto& c : cases) {
        void* got = layer->GetPlugInObject(&context, c.kind, c.index);
        EXPECT_EQ(got, c.expected >= 0 ? family->GraphicContourAt(c.expected) : nullptr) << c.kind << " " << c.index;
        EXPECT_EQ(Message(), c.message) << c.kind << " " << c.index;
    }
    EXPECT_EQ(layer->CountPlugInObjects(&context, ALayer::kPlugInContours), 3);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(layer->CountPlugInObjects(&context, ALayer::kPlugInNodes), 0);
    EXPECT_EQ(Message(), "Information layers may only handle Contour objects.");
    // Through the host callback, as a plug-in asks.
    EXPECT_EQ(Call(kPIECountObjects, P(static_cast<ALayer*>(layer)), I(ALayer::kPlugInContours)), 3);
    EXPECT_EQ(reinterpret_cast<void*>(Call(kPIEObjectAt, P(static_cast<ALayer*>(layer)), I(1), I(1))), second);
}

TEST_F(ContourPlugInTest, ValuesAreSetAndReadInThePlugInsTypesAndBadEntriesArePassedOver) {
    const std::int32_t types[] = {valuetype::kReal, valuetype::kReal, valuetype::kReal};
    const std::int16_t parameters[] = {0, 7, 1};
    double in[] = {12.5, 99.0, -4.0};
    const void* const ins[] = {&in[0], &in[1], &in[2]};
    EXPECT_EQ(layer->SetObjectParameterValues(&context, ALayer::kPlugInContours, second, 3, types, parameters, ins),
              0);
    EXPECT_EQ(Value(second, 0), 12.5);
    EXPECT_EQ(Value(second, 1), -4.0);
    EXPECT_EQ(Value(first, 1), 3.0);
    // Effective values come back, the parameter's own where not overridden.
    const std::int16_t good[] = {1, 0};
    double out[] = {0.0, 0.0};
    void* const outs[] = {&out[0], &out[1]};
    EXPECT_EQ(layer->GetObjectParameterValues(&context, ALayer::kPlugInContours, second, 2, types, good, outs), 1);
    EXPECT_EQ(out[0], -4.0);
    EXPECT_EQ(out[1], 12.5);
    EXPECT_EQ(layer->GetObjectParameterValues(&context, ALayer::kPlugInContours, first, 2, types, good, outs), 1);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], 0.0);
    // A handle that is no contour of this layer is never read or written.
    int stranger = 0;
    out[0] = out[1] = -1.0;
    EXPECT_EQ(layer->GetObjectParameterValues(&context, ALayer::kPlugInContours, &stranger, 2, types, good, outs), 0);
    EXPECT_EQ(Message(), pieobjects::kNotAContour);
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(layer->SetObjectParameterValues(&context, ALayer::kPlugInContours, &stranger, 1, types, good, ins), 0);
    EXPECT_EQ(Message(), pieobjects::kNotAContour);
}

// Which values a contour holds of its own is what the layer stores, not
// what they are: one given the parameter's own value holds it, one never
// given a value holds none.
TEST_F(ContourPlugInTest, AContourTellsWhichValuesItHoldsOfItsOwn) {
    const std::int32_t types[] = {valuetype::kReal};
    const std::int16_t depth[] = {1};
    const double own = 3.0;  // Depth's own value
    const void* const ins[] = {&own};
    ASSERT_EQ(layer->SetObjectParameterValues(&context, ALayer::kPlugInContours, second, 1, types, depth, ins), 1);
    ALayer* asLayer = layer;
    const struct Case {
        AGraphicContour* contour;
        std::vector<std::int16_t> parameters;
        std::intptr_t answer;
        std::vector<std::int32_t> owns;
    } cases[] = {
        {second, {0, 1}, 1, {0, 1}},
        {first, {0, 1}, 1, {0, 0}},
        {second, {1, 7}, 0, {1, -1}},  // a parameter that is none: passed over
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> owns(c.parameters.size(), -1);
        EXPECT_EQ(Call(kPIEObjectOwnValues, P(asLayer), I(ALayer::kPlugInContours), P(c.contour),
                       I(static_cast<std::int64_t>(c.parameters.size())), P(c.parameters.data()), P(owns.data())),
                  c.answer);
        EXPECT_EQ(owns, c.owns);
    }
    // A handle that is no contour of the layer tells nothing.
    int stranger = 0;
    std::int32_t owns[1] = {-1};
    EXPECT_EQ(Call(kPIEObjectOwnValues, P(asLayer), I(ALayer::kPlugInContours), P(&stranger), I(1), P(depth),
                   P(owns)),
              0);
    EXPECT_EQ(Message(), pieobjects::kNotAContour);
    EXPECT_EQ(owns[0], -1);
}

TEST_F(ContourPlugInTest, PointsMakeAHiddenContourOrNoneAndLeaveTheLayerAsItWas) {
    const struct {
        std::vector<ARealPoint> points;
        bool made;
        bool point;
        bool closed;
    } cases[] = {
        {{{20, 20}}, true, true, false},
        {{{20, 20}, {22, 20}, {21, 22}, {20, 20}}, true, false, true},
        {{{20, 20}, {22, 20}, {21, 22}}, true, false, false},
        // A bow tie crosses itself; a line across the first square crosses it.
        {{{20, 20}, {22, 22}, {22, 20}, {20, 22}, {20, 20}}, false, false, false},
        {{{-1, 0.5}, {2, 0.5}}, false, false, false},
        {{{20, 20}, {std::numeric_limits<double>::infinity(), 20}}, false, false, false},
    };
    for (const auto& c : cases) {
        ARealRect extent;
        AGraphicContour* made = layer->CreateContourFromPoints(static_cast<std::int32_t>(c.points.size()),
                                                               c.points.data(), extent);
        ASSERT_EQ(made != nullptr, c.made) << c.points.size();
        if (!c.made) {
            EXPECT_EQ(family->ContourCount(), 3);
            continue;
        }
        EXPECT_EQ(made->IsPoint(), c.point);
        EXPECT_EQ(made->IsClosed(), c.closed);
        EXPECT_EQ(made->IsVisible(), 0);
        EXPECT_EQ(family->ContourCount(), 4);
        EXPECT_EQ(extent.x, 20.0);
        EXPECT_EQ(extent.y, 20.0);
        EXPECT_EQ(extent.width, c.point ? 0.0 : 2.0);
        // Shown and selected when the plug-in's command lands.
        layer->InsertPlugInObject(ALayer::kPlugInContours, made, 0);
        EXPECT_EQ(made->IsVisible(), 1);
        EXPECT_EQ(made->IsSelected(), 1);
        layer->RemovePlugInObject(ALayer::kPlugInContours, made, 0);
        EXPECT_EQ(family->ContourCount(), 3);
        layer->DeletePlugInObject(ALayer::kPlugInContours, made);
    }
}

// Contours a plug-in makes one by one in a domain layer are nested as
// they come, before its command lands: each is refused where the rule
// over the whole nesting refuses it (a contour may not hold an inner one),
// and the owners are those that a full rearrangement gives.
class DomainPlugInContoursTest : public contourtest::ContourInLayerTest {
protected:
    bool Domain() const override { return true; }
};

TEST_F(DomainPlugInContoursTest, ContoursMadeOneByOneAreNestedAsTheyCome) {
    const struct {
        APolygon polygon;
        bool made;
    } cases[] = {
        {Square(2, 2, 1), true},
        // Drawn round the first, which becomes its inner contour.
        {Square(0, 0, 10), true},
        {Square(1.5, 1.5, 2), false},
        // Drawn inside the outline, whose inner contour it becomes.
        {Square(5, 5, 1), true},
        {Square(4.5, 4.5, 2), false},
        {Square(20, 20, 1), true},
    };
    std::vector<AGraphicContour*> made;
    for (const auto& c : cases) {
        ARealRect extent;
        std::vector<ARealPoint> points;
        for (int i = 0; i < c.polygon.VertexCount(); ++i) points.push_back(c.polygon.GetVertex(i));
        AGraphicContour* contour =
            layer->CreateContourFromPoints(static_cast<std::int32_t>(points.size()), points.data(), extent);
        EXPECT_EQ(contour != nullptr, c.made) << points[0].x;
        if (contour != nullptr) made.push_back(contour);
    }
    ASSERT_EQ(made.size(), 4u);
    std::vector<const AContour*> owners;
    for (const AGraphicContour* contour : made) owners.push_back(contour->GetParent());
    EXPECT_EQ(owners, (std::vector<const AContour*>{made[1], nullptr, made[1], nullptr}));
    layer->RearrangeContours();
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->GetParent(), owners[i]) << i;
}

TEST_F(ContourPlugInTest, VertexCodesAnswerForContoursOfAnyLayerAndRefuseOtherHandles) {
    double x = -1.0, y = -1.0;
    EXPECT_EQ(Call(kPIEContourVertexCount, P(second)), 5);
    Call(kPIEContourVertex, P(second), I(2), P(&x), P(&y));
    EXPECT_EQ(x, 6.0);
    EXPECT_EQ(y, 6.0);
    EXPECT_EQ(Message(), "");
    x = y = -1.0;
    for (std::int64_t bad : {-1, 5}) {
        Call(kPIEContourVertex, P(second), I(bad), P(&x), P(&y));
        EXPECT_EQ(Message(), "Object index (" + std::to_string(bad) + ") must be between 0 and 4.");
    }
    int stranger = 0;
    EXPECT_EQ(Call(kPIEContourVertexCount, P(&stranger)), 0);
    EXPECT_EQ(Message(), pieobjects::kNotAContour);
    Call(kPIEContourVertex, P(&stranger), I(0), P(&x), P(&y));
    EXPECT_EQ(Message(), pieobjects::kNotAContour);
    // A contour taken out of its layer is no longer reachable.
    layer->RemoveContour(third, false);
    EXPECT_EQ(Call(kPIEContourVertexCount, P(third)), 0);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, -1.0);
    delete third;
}

// The sample plug-in's import command makes its contours in the menu's
// information layer: shown, selected, one "Undo Import".
TEST_F(ContourPlugInTest, ASampleImportLandsSelectedAndUndoesAsOne) {
    // The sample's contours start at the origin, where the first square is.
    layer->RemoveContour(first, false);
    delete first;
    first = nullptr;
    sampletest::SampleHost sample;
    sample.State().contours = 2;
    sample.State().result = 1;
    document->GetLayerManager()->SetCurrentLayer(layer);
    static_cast<AScaleManager*>(document->GetScaleManager())->SetDrawingArea(ARealRect(-10.0, -10.0, 100.0, 100.0));
    layer->DoMenuCommand(kSampleImport);
    while (!application->QueueIsEmpty()) application->RunNextEvent();
    ASSERT_EQ(sample.State().created, 2);
    ASSERT_EQ(family->ContourCount(), 4);
    for (int i = 0; i < family->ContourCount(); ++i) {
        AGraphicContour* contour = family->GraphicContourAt(i);
        const bool imported = contour != second && contour != third;
        EXPECT_EQ(contour->IsVisible(), 1);
        EXPECT_EQ(contour->IsSelected(), imported ? 1 : 0);
    }
    document->DoMenuCommand(cmd::kUndo);
    while (!application->QueueIsEmpty()) application->RunNextEvent();
    EXPECT_EQ(family->ContourCount(), 2);
    document->DoMenuCommand(cmd::kUndo);
    while (!application->QueueIsEmpty()) application->RunNextEvent();
    EXPECT_EQ(family->ContourCount(), 4);
}

}  // namespace

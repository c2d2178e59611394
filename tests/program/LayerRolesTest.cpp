// The kinds' registry holds what it says: every kind of the program, made
// by its record's factory, takes on each role its record names and answers
// as the role promises.  A kind that names a role and lacks it, or answers
// it short (an overlay source that gives no values for a kind of parameter
// it offers), fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XLayerColoring.h"
#include "document/layers/XLayerPlugInObjects.h"
#include "document/layers/XObjectContext.h"
#include "document/layers/XOverlaySource.h"
#include "document/layers/XStoredData.h"
#include "document/layers/XValuesTable.h"
#include "document/project/AValuesWindowState.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ProgramEntry.h"
#include "tests/document/ProjectTestSupport.h"

namespace {

using projecttest::ProjectTest;

// The parameter kinds the overlays draw: layer, node and block.
constexpr std::int32_t kOverlayKinds = AParameterInfo::kLayerKind | AParameterInfo::kNodeKind |
                                       AParameterInfo::kBlockKind;

// The parameter kinds a layer of the kind carries, as its record says.
std::int32_t OfferedParameterKinds(const ALayerTypeInfo& kind) {
    if (!kind.parameters) return 0;
    if (kind.valueSource) return AParameterInfo::kLayerKind;
    std::int32_t kinds = AParameterInfo::kLayerKind | kind.cellKind;
    if (kind.cellKind == AParameterInfo::kElementKind) kinds |= AParameterInfo::kNodeKind;
    return kinds;
}

class LayerRolesTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        RunStartupFunctions();
        project = NewProject();
    }

    // A layer of every kind with a factory, each given one real parameter
    // of every kind it carries ("P16", "P64", ...).
    std::vector<std::pair<std::string, ALayer*>> EveryKind() {
        std::vector<std::pair<std::string, ALayer*>> layers;
        for (const auto& [type, record] : LayerTypes()) {
            if (record->factory == nullptr) continue;
            ALayer* layer = project->GetLayerManager()->AddLayer("Kind " + type, type, nullptr);
            EXPECT_NE(layer, nullptr) << type;
            if (layer == nullptr) continue;
            const std::int32_t offered = OfferedParameterKinds(*record);
            for (std::int32_t bit = AParameterInfo::kLayerKind; bit <= AParameterInfo::kBlockKind; bit <<= 1) {
                if ((offered & bit) == 0) continue;
                auto* expression = new AExpression(layer, expr::RealHandler());
                expression->SetText("X() + 2 * Y()");
                layer->AddParameter(bit, "P" + std::to_string(bit), "m", expr::RealHandler(), expression);
            }
            layers.emplace_back(type, layer);
        }
        return layers;
    }

    AMeshDocument* project = nullptr;
};

TEST_F(LayerRolesTest, EveryKindTakesOnTheRolesItsRecordNames) {
    const auto layers = EveryKind();
    ASSERT_GE(layers.size(), 8u);
    for (const auto& [type, layer] : layers) {
        SCOPED_TRACE(type);
        const ALayerRoles& roles = layer->GetLayerInfoConst().Kind().roles;
        if (roles.overlaySource != nullptr) {
            EXPECT_NE(OverlaySourceOf(layer), nullptr);
        }
        if (roles.objectContext != nullptr) {
            EXPECT_NE(ObjectContextOf(layer), nullptr);
        }
        if (roles.plugInObjects != nullptr) {
            EXPECT_NE(PlugInObjectsOf(layer), nullptr);
        }
        if (roles.coloring != nullptr) {
            EXPECT_NE(ColoringOf(layer), nullptr);
        }
        if (roles.valuesWindow != nullptr) {
            EXPECT_NE(ValuesTableOf(layer), nullptr);
        }
        // The values windows it names run through its values-table role,
        // each keeping a state of its own.
        const std::vector<AValuesWindowCommand>& windows = layer->GetLayerInfoConst().Kind().valuesWindows;
        if (!windows.empty()) {
            ASSERT_NE(ValuesTableOf(layer), nullptr) << "values windows without the values-table role";
        }
        std::vector<const AValuesWindowState*> states;
        for (const AValuesWindowCommand& window : windows) {
            const AValuesWindowState* state = &ValuesTableOf(layer)->ValuesWindowState(window.word);
            EXPECT_EQ(std::count(states.begin(), states.end(), state), 0) << "window " << window.command;
            states.push_back(state);
        }
        if (roles.storedData != nullptr) {
            EXPECT_NE(StoredDataOf(layer), nullptr);
        }
    }
}

// An overlay source gives one value per sample point for every kind of
// parameter it carries that an overlay offers, and leaves the values alone
// for a name it does not have.
TEST_F(LayerRolesTest, AnOverlaySourceAnswersEveryKindOfParameterItOffers) {
    std::int32_t sources = 0;
    for (const auto& [type, layer] : EveryKind()) {
        XOverlaySource* source = OverlaySourceOf(layer);
        if (source == nullptr) continue;
        SCOPED_TRACE(type);
        ++sources;
        ARealBlock xs;
        ARealBlock ys;
        source->BuildTopology(xs, ys, nullptr);
        ASSERT_EQ(xs.Count(), ys.Count());
        EXPECT_NE(source->GetTopologyHandler(), nullptr);
        const std::vector<double> x(xs.begin(), xs.end());
        const std::vector<double> y(ys.begin(), ys.end());
        const std::int32_t offered = OfferedParameterKinds(layer->GetLayerInfoConst().Kind()) & kOverlayKinds;
        for (std::int32_t bit = AParameterInfo::kLayerKind; bit <= AParameterInfo::kBlockKind; bit <<= 1) {
            if ((offered & bit) == 0) continue;
            std::vector<double> values{-1.0};
            source->GetParameterValuesAt("P" + std::to_string(bit), x, y, values);
            EXPECT_EQ(values.size(), x.size()) << "parameter kind " << bit;
        }
        std::vector<double> untouched{-1.0};
        source->GetParameterValuesAt("No such parameter", x, y, untouched);
        EXPECT_EQ(untouched, std::vector<double>{-1.0});
    }
    EXPECT_GE(sources, 4);
}

// The object context counts each object kind the kind holds and no other,
// and refuses an object it does not hold without touching the context.
TEST_F(LayerRolesTest, AnObjectContextPlacesOnlyObjectsItHolds) {
    std::int32_t holders = 0;
    for (const auto& [type, layer] : EveryKind()) {
        XObjectContext* objects = ObjectContextOf(layer);
        if (objects == nullptr) continue;
        SCOPED_TRACE(type);
        ++holders;
        const std::int32_t kinds = objects->ContextObjectKinds();
        EXPECT_NE(kinds, 0);
        for (std::int32_t kind = ALayer::kPlugInContours; kind <= ALayer::kPlugInDataPoints; kind <<= 1) {
            const std::int32_t count = objects->CountContextObjects(kind);
            if ((kinds & kind) == 0) {
                EXPECT_EQ(count, 0) << "object kind " << kind;
            }
            AEvaluateContext context(layer->GetEvaluateContext());
            context.fX = 12.5;
            context.fKey1 = 77;
            EXPECT_FALSE(objects->PlaceContextOn(context, kind, count)) << "object kind " << kind;
            EXPECT_FALSE(objects->PlaceContextOn(context, kind, -1)) << "object kind " << kind;
            EXPECT_EQ(context.fX, 12.5);
            EXPECT_EQ(context.fKey1, 77);
        }
    }
    EXPECT_GE(holders, 4);
}

// What may colour a kind's layer: its layer parameters always, and the
// kinds its colouring role names; the layer's colouring list follows.
TEST_F(LayerRolesTest, TheColouringRoleNamesWhatMayColourTheLayer) {
    for (const auto& [type, layer] : EveryKind()) {
        XLayerColoring* coloring = ColoringOf(layer);
        if (coloring == nullptr) continue;
        SCOPED_TRACE(type);
        const std::int32_t colorable = coloring->ColorableParameterKinds();
        EXPECT_NE(colorable & AParameterInfo::kLayerKind, 0);
        std::vector<std::string> listed;
        layer->ListColorableParameters(listed);
        const std::int32_t offered = OfferedParameterKinds(layer->GetLayerInfoConst().Kind());
        for (std::int32_t bit = AParameterInfo::kLayerKind; bit <= AParameterInfo::kBlockKind; bit <<= 1) {
            if ((offered & bit) == 0) continue;
            const std::string name = "P" + std::to_string(bit);
            const bool expected = (colorable & bit) != 0;
            EXPECT_EQ(layer->IsColorableParameter(name) != 0, expected) << name;
            EXPECT_EQ(std::find(listed.begin(), listed.end(), name) != listed.end(), expected) << name;
        }
    }
}

// The block parameters colour a grid's blocks.
TEST_F(LayerRolesTest, AGridIsColouredByItsBlockParameters) {
    ALayer* grid = project->GetLayerManager()->AddLayer("Heads", "Grid", nullptr);
    ASSERT_NE(grid, nullptr);
    auto* expression = new AExpression(grid, expr::RealHandler());
    expression->SetText("1");
    grid->AddParameter(AParameterInfo::kBlockKind, "Head", "m", expr::RealHandler(), expression);
    EXPECT_EQ(grid->IsColorableParameter("Head"), 1);
    grid->SetColoringParameter("Head");
    EXPECT_EQ(grid->GetColoringExpression(), expression);
}

// An empty layer's tables: no plug-in objects of the kinds it holds, a
// values table with its corner cell empty, stored data from nowhere.
TEST_F(LayerRolesTest, EmptyLayersAnswerTheirOtherRolesWithNothing) {
    for (const auto& [type, layer] : EveryKind()) {
        SCOPED_TRACE(type);
        if (XLayerPlugInObjects* objects = PlugInObjectsOf(layer)) {
            for (std::int32_t kind = ALayer::kPlugInContours; kind <= ALayer::kPlugInDataPoints; kind <<= 1) {
                APIEHostContext context{};
                EXPECT_EQ(objects->CountPlugInObjects(&context, kind), 0) << "object kind " << kind;
                EXPECT_EQ(objects->GetPlugInObject(&context, kind, 0), nullptr) << "object kind " << kind;
            }
        }
        if (XValuesTable* table = ValuesTableOf(layer)) {
            std::string corner = "unset";
            table->GetValuesCellText(corner, 0, 0, 0);
            EXPECT_EQ(corner, "");
            for (const AValuesWindowCommand& window : layer->GetLayerInfoConst().Kind().valuesWindows) {
                EXPECT_EQ(table->DescribeValuesTable(window.word).rows, 0) << "window " << window.command;
                EXPECT_EQ(table->ValuesWindowState(window.word).window, nullptr);
            }
        }
        if (XStoredData* data = StoredDataOf(layer)) {
            EXPECT_EQ(data->GetDataSource(), "< No Data >");
            EXPECT_EQ(data->CountDataParameters(), 0);
        }
    }
}

}  // namespace

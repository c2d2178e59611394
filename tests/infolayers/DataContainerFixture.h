// A project with a layer that stands where a data layer will: it owns a
// topology handler and answers for it, so that the data containers can be
// stored into it, attached and evaluated.
#pragma once

#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XOverlaySource.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AErrorState.h"
#include "geometry/ATopologyHandler.h"
#include "infolayers/AScatteredDataCont.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/support/ScopedLayerTypes.h"

namespace datatest {

inline constexpr const char* kKind = "TopologyTest";

class TopologyLayer : public ALayer, public XOverlaySource {
public:
    using ALayer::ALayer;
    void BuildTopology(ARealBlock& xs, ARealBlock& ys, AObject*) override {
        xs.Clear();
        ys.Clear();
    }
    XTopologyHandler* GetTopologyHandler() override { return &topology_; }
    void GetParameterValuesAt(const std::string& name, std::span<const double> xs, std::span<const double> ys,
                              std::vector<double>& values) override {
        LayerParameterValuesAt(name, xs, ys, values);
    }
    ATopologyHandler& Topology() { return topology_; }

private:
    ATopologyHandler topology_;
};

inline ALayer* MakeTopologyLayer(ACommandHandler* next, ALayer* parent, const std::string& type,
                                 ALayerManager* manager) {
    return new TopologyLayer(next, parent, ALocalPoint{}, type, manager);
}

inline ALayerTypeInfo& TopologyKind() {
    static ALayerTypeInfo record{.factory = &MakeTopologyLayer,
                                 .displayName = "Topology Test",
                                 .roles = {.overlaySource = &layerrole::Of<TopologyLayer, XOverlaySource>},
                                 .parameters = true};
    return record;
}

// The parameter names of a layer, over all kinds.
inline std::vector<std::string> ParameterNames(ALayer& layer) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < layer.CountParameters(ALayer::kAllParameters); ++i) {
        std::string name;
        layer.GetParameterName(name, ALayer::kAllParameters, i);
        names.push_back(name);
    }
    return names;
}

// The texts of the alerts shown so far.
inline std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const auto& alert : kit::testing::Alerts()) texts.push_back(alert.text);
    return texts;
}

class DataContainerTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RegisterLayerType(kKind, &TopologyKind());
        layer = dynamic_cast<TopologyLayer*>(document->GetLayerManager()->AddLayer("Wells", kKind, nullptr));
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    // Gives the layer parameters of these names (and no others).
    void NameParameters(const std::vector<std::string>& names) {
        while (layer->CountParameters(ALayer::kAllParameters) > 0) layer->GetLayerInfo().DeleteParameter(0, 0);
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        for (const std::string& name : names) {
            layer->AddParameter(ALayer::kLayerParameters, name, "", real, new AExpression(layer, real));
        }
    }

    // The value of the layer's parameter at a position, as a data layer
    // asks its container.
    double ValueAt(ADataContainer& container, std::int32_t parameter, double x, double y) {
        AEvaluateContext context(x, y, 1);
        context.SetLayer(layer);
        context.SetParameterExpression(layer->GetParameterExpression(ALayer::kAllParameters, parameter));
        return container.Evaluate(context);
    }

    ScopedLayerTypes types;
    TopologyLayer* layer = nullptr;
};

}  // namespace datatest

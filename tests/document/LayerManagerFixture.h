// A layer manager with layers of the registered kinds, for the tests of the
// manager, the group layer and the layer description text.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layertest {

class LayerManagerTest : public ::testing::Test {
protected:
    void TearDown() override { DeleteTree(manager); }

    static void DeleteTree(ALayerManager& owner) { owner.DeleteLayerTree(); }

    // Layers of the type, named in order.
    void Add(const std::vector<std::string>& names, const std::string& type = "Information") {
        for (const std::string& name : names) manager.AddLayer(name, type, nullptr);
    }

    // The names in logical order, joined by blanks.
    static std::string Order(const ALayerManager& owner) {
        std::string names;
        for (std::int32_t i = 0; i < owner.CountLayers(); ++i) {
            if (!names.empty()) names += ' ';
            names += owner.GetLayer(i)->GetName();
        }
        return names;
    }
    std::string Order() const { return Order(manager); }

    std::string CurrentName() const {
        return manager.GetCurrentLayer() != nullptr ? manager.GetCurrentLayer()->GetName() : "<none>";
    }

    ALayerManager manager;
};

}  // namespace layertest

// What the automatic grid tests share: the new project's grid layer with
// the domain and density layers it is linked to.
#pragma once

#include <gtest/gtest.h>

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "grid/AGridLayer.h"
#include "infolayers/AContourLayer.h"

namespace autogridtest {

struct ProjectLayers {
    AGridLayer* grid = nullptr;
    AContourLayer* domain = nullptr;
    AContourLayer* density = nullptr;

    // Finds "Grid", "Domain Outline" and "Density"; a fatal failure when one
    // is missing.
    void Find(AMeshDocument& document) {
        ALayerManager* manager = document.GetLayerManager();
        grid = dynamic_cast<AGridLayer*>(manager->FindLayerByName("Grid"));
        domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
        density = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Density"));
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(domain, nullptr);
        ASSERT_NE(density, nullptr);
    }
};

}  // namespace autogridtest

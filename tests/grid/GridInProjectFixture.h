// The grid layer of a new project with one block parameter "K", for the
// tests of the grid functions and the grid text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "document/layers/ALayerManager.h"
#include "expression/AExpression.h"
#include "framework/ProgramEntry.h"
#include "framework/base/ADataHandlerManager.h"
#include "grid/AGridLayer.h"
#include "tests/document/NewProjectFixture.h"

namespace gridtest {

class GridInProjectTest : public projecttest::NewProjectTest {
protected:
    static constexpr std::int32_t kBlockParameters = 128;

    // K's expression.
    explicit GridInProjectTest(std::string formula) : formula_(std::move(formula)) {}

    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        layer->AddParameter(kBlockParameters, "K", "", real, new AExpression(layer, real));
        K()->SetText(formula_);
    }

    AExpression* K() { return layer->GetParameterExpressionByName(kBlockParameters, "K"); }

    AGridLayer* layer = nullptr;

private:
    std::string formula_;
};

}  // namespace gridtest

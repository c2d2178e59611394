// The "Grid" layer of a new project with a grid given to it and parameters
// added by name, for the tests of the layer's evaluation, plug-in access and
// selection.
#pragma once

#include "document/layers/ALayerManager.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ACommand.h"
#include "framework/ProgramEntry.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/GridTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridtest {

class GridProjectTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        layer = dynamic_cast<AGridLayer*>(document->GetLayerManager()->FindLayerByName("Grid"));
        ASSERT_NE(layer, nullptr);
    }

    // Lines at the given positions from the origin, given to the layer.
    AGraphicGrid* Give(const std::vector<double>& columns, const std::vector<double>& rows, ARealPoint origin = {},
                       std::int32_t centred = 0) {
        layer->SetGraphicGrid(MakeGrid(columns, rows, centred, origin, layer).release());
        return layer->GetGraphicGrid();
    }

    // The grid's unrotated extent on screen, and a real point's pixel.
    ALocalRect Frame() {
        ALocalRect f;
        layer->RealRectToScreen(layer->GetGraphicGrid()->GetExtent(), f);
        return f;
    }
    ALocalPoint Pixel(double x, double y) {
        ALocalPoint p;
        layer->RealToScreen({x, y}, p);
        return p;
    }

    // A real parameter of the kind with the formula; answers its expression.
    AExpression* AddParameter(const std::string& name, const std::string& formula,
                              std::int32_t kind = ALayer::kLayerParameters) {
        auto* expression = new AExpression(layer, nullptr);
        expression->SetText(formula);
        layer->AddParameter(kind, name, "m", expr::RealHandler(), expression);
        layer->SyncBlockTables(nullptr);
        return expression;
    }

    // The index of the named parameter among the parameters of the mask.
    std::int32_t IndexOf(const std::string& name, std::int32_t mask = ALayer::kAllParameters) {
        for (std::int32_t i = 0; i < layer->CountParameters(mask); ++i) {
            std::string text;
            layer->GetParameterName(text, mask, i);
            if (text == name) return i;
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    // The commands the layer posted, in order, taken from the queue.
    std::vector<ACommand*> Posted() {
        std::vector<ACommand*> commands;
        while (!application->QueueIsEmpty()) commands.push_back(dynamic_cast<ACommand*>(application->NextEvent()));
        return commands;
    }
    // Drops whatever the project posted while it was made.
    void DropPosted() {
        while (!application->QueueIsEmpty()) delete application->NextEvent();
    }

    void Override(AExpression* parameter, ABlockKey block, const GeneralValue& value) {
        layer->GetGraphicGrid()->GetValues().SetCellValue(parameter, block, value);
    }

    AGridLayer* layer = nullptr;
};

}  // namespace gridtest

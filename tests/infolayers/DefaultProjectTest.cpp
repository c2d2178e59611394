// The default project with its information layer "Density", and contours
// with values saved and read back.  The stored project file is compared by
// the program's own tests, where every layer kind is linked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/infolayers/ContourTestSupport.h"

namespace {

using projecttest::ProjectTest;

AContourLayer* Density(AMeshDocument& document) {
    return dynamic_cast<AContourLayer*>(document.GetLayerManager()->FindLayerByName("Density"));
}

TEST_F(ProjectTest, DensityIsAnInformationLayerThroughTheFile) {
    AMeshDocument* document = NewProject();
    AContourLayer* density = Density(*document);
    ASSERT_NE(density, nullptr);
    std::string name;
    density->GetParameterName(name, ALayer::kLayerParameters, 0);
    EXPECT_EQ(name, "Density");
    EXPECT_EQ(density->CountParameters(ALayer::kLayerParameters), 1);
    const std::vector<char> bytes = Save(*document);
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    EXPECT_NE(Density(*reopened), nullptr);
    EXPECT_EQ(Save(*reopened), bytes);
}

TEST_F(ProjectTest, DensityContoursKeepTheirValuesThroughTheFile) {
    AMeshDocument* document = NewProject();
    AContourLayer* density = Density(*document);
    ASSERT_NE(density, nullptr);
    AExpression* parameter = density->GetParameterExpression(ALayer::kLayerParameters, 0);
    AGraphicContour* square = contourtest::NewContour(contourtest::Square(0, 0, 10));
    density->AddContour(square, true);
    density->GetContourFamily()->SetContourValue(parameter, square, GeneralValue::Real(2.5));
    density->SetFillClosedContours(1);
    const std::vector<char> bytes = Save(*document);
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    AContourLayer* read = Density(*reopened);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetContourFamily()->ContourCount(), 1);
    EXPECT_EQ(read->FillsClosedContours(), 1);
    AEvaluateContext context(5, 5, 1);
    GeneralValue value;
    read->EvaluateAt(value, context);
    EXPECT_EQ(value.RealValue(), 2.5);
    EXPECT_EQ(Save(*reopened), bytes);
}

// Every layer below the root, depth first.
void CollectLayers(ALayer* layer, std::vector<ALayer*>& out) {
    for (std::int32_t i = 0; i < layer->CountSubLayers(); ++i) {
        out.push_back(layer->GetSubLayer(i));
        CollectLayers(layer->GetSubLayer(i), out);
    }
}

// An information or domain layer is coloured by its first parameter from
// the start; every layer made from the description text carries the spare
// flag; and a new project is not changed by either.
TEST_F(ProjectTest, ANewProjectColoursItsContourLayersByTheFirstParameterAndMarksItsLayers) {
    AMeshDocument* document = NewProject();
    std::vector<ALayer*> layers;
    CollectLayers(document->GetLayerManager()->GetRootLayer(), layers);
    ASSERT_FALSE(layers.empty());
    int contourLayers = 0;
    for (ALayer* layer : layers) {
        SCOPED_TRACE(layer->GetLayerInfoConst().GetName());
        EXPECT_EQ(layer->GetLayerInfoConst().GetSpare(), 1);
        if (dynamic_cast<AContourLayer*>(layer) == nullptr) continue;
        ++contourLayers;
        EXPECT_EQ(layer->GetColoringParameterName(), ALayer::kFirstParameter);
        EXPECT_EQ(layer->HasColoringParameter(), 1);
        EXPECT_EQ(layer->GetColoringExpression(), layer->GetParameterExpression(ALayer::kLayerParameters, 0));
    }
    EXPECT_EQ(contourLayers, 2);  // "Domain Outline" and "Density"
    EXPECT_EQ(document->GetChangeCount(), 0);
}

}  // namespace

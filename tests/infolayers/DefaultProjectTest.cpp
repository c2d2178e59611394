// The default project with its information layer "Density": the stored
// project file, and contours with values saved and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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

TEST_F(ProjectTest, DensityIsAnInformationLayerAndTheProjectSavesAsTheStoredFile) {
    AMeshDocument* document = NewProject();
    AContourLayer* density = Density(*document);
    ASSERT_NE(density, nullptr);
    std::string name;
    density->GetParameterName(name, ALayer::kLayerParameters, 0);
    EXPECT_EQ(name, "Density");
    EXPECT_EQ(density->CountParameters(ALayer::kLayerParameters), 1);
    const std::vector<char> bytes = Save(*document);
    if (std::getenv("VELMO_WRITE_GOLDEN") != nullptr) {
        std::ofstream(projecttest::GoldenPath(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(bytes, projecttest::ReadBytes(projecttest::GoldenPath())) << "the default project's bytes changed";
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

}  // namespace

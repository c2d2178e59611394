// A project with a mesh, a grid and an information layer for the search
// tests, and the search commands made as the layers' Find command makes them.
#pragma once

#include "dialogs/ADialogServices.h"
#include "dialogs/ASearchCommand.h"
#include "document/layers/AParameterRequest.h"
#include "document/project/XDialogServices.h"
#include "expression/AExpression.h"
#include "framework/ProgramEntry.h"
#include "framework/base/ADataHandlerManager.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "kit/events/event.h"
#include "kit/testing/testing.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/grid/GridTestSupport.h"

#include <memory>
#include <string>

namespace searchtest {

// What a person does in the search dialog of an information layer whose
// only parameter is "Density": the density between 2 and 5 (typed after the
// fields' "0"), the name ending with "well"; touching a row's controls
// switches its check box on.  The dialog is pictured in `shot` before
// "Search" is pressed.
inline std::string DensityAndWellScript(const std::string& shot) {
    return "wait window dSearchDBox\n"
           "popup Density\n"
           "click dSearchDBox/Param1Label*CBox\n"
           "click dSearchDBox/Param1From*TField\n"
           "type dSearchDBox/Param1From*TField \"2\"\n"
           "click dSearchDBox/Param1To*TField\n"
           "type dSearchDBox/Param1To*TField \"5\"\n"
           "popup \"end with\"\n"
           "click dSearchDBox/NameMatch*CBox\n"
           "click dSearchDBox/Name*TField\n"
           "type dSearchDBox/Name*TField \"well\"\n"
           "wait 300\n"
           "snapshot dSearchDBox " + shot + "\n"
           "click dSearchDBox/Ok*TButton\n";
}

class SearchTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        RunStartupFunctions();
        ADialogServices::InstallOnce();
    }
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        NewProjectTest::TearDown();
    }

    AMeshLayer* AddMeshLayer() {
        auto* added = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Mesh", "Mesh", nullptr));
        EXPECT_NE(added, nullptr);
        return added;
    }
    // A grid layer with a grid of the column and row lines.
    AGridLayer* AddGridLayer(const std::vector<double>& columns, const std::vector<double>& rows) {
        auto* added = dynamic_cast<AGridLayer*>(document->GetLayerManager()->AddLayer("Grid", "Grid", nullptr));
        EXPECT_NE(added, nullptr);
        added->SetGraphicGrid(gridtest::MakeGrid(columns, rows, 0, {}, added).release());
        return added;
    }
    AContourLayer* AddContourLayer() {
        auto* added =
            dynamic_cast<AContourLayer*>(document->GetLayerManager()->AddLayer("Wells", "Information", nullptr));
        EXPECT_NE(added, nullptr);
        added->EnsureContourFamily();
        return added;
    }
    AGraphicContour* AddContour(AContourLayer* owner, const APolygon& polygon, const std::string& name) {
        AGraphicContourFamily& family = owner->EnsureContourFamily();
        AGraphicContour* contour = family.NewContour(polygon);
        contour->SetName(name);
        family.AddLayerContour(owner, contour, false);
        return contour;
    }

    // A parameter of the kind (16 layer, 32 element, 64 node, 128 block)
    // with the expression text and the handler of that type name.
    AExpression* AddParameter(ALayer* owner, std::int32_t kind, const std::string& name, const std::string& text,
                              const char* type = "Real") {
        ADataHandler* handler = ADataHandlerManager::FindByName(type);
        auto* expression = new AExpression(owner, handler);
        owner->AddParameter(kind, name, "", handler, expression);
        expression->SetText(text);
        if (auto* mesh = dynamic_cast<AMeshLayer*>(owner)) {
            mesh->GetGraphicMesh().SyncOverrideTables(*mesh, mesh->GetLayerInfo().GetParameterList(), {});
        }
        return expression;
    }

    // The layer's search command as its Find command makes it.
    std::unique_ptr<ASearchCommand> Command(ALayer* layer, XSelectionHandler* owner, std::int32_t kind) {
        auto* made = dynamic_cast<ASearchCommand*>(XDialogServices::MakeSearchCommand(layer, owner, kind));
        EXPECT_NE(made, nullptr);
        return std::unique_ptr<ASearchCommand>(made);
    }
};

}  // namespace searchtest

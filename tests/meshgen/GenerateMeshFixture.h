// "Generate mesh" on every domain of a new project, through its layers at
// the all-domains dialog's defaults, and the validity check of what the
// layer then holds.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "framework/AEventHandler.h"
#include "framework/base/AErrorState.h"
#include "infolayers/AContourLayer.h"
#include "kit/core/err.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"
#include "kit/testing/testing.h"
#include "meshgen/AAMGCommand.h"
#include "meshgen/AQuendAMG.h"
#include "meshgen/MeshValidity.h"
#include "meshlayers/AGraphicMesh.h"
#include "meshlayers/AMeshLayer.h"
#include "tests/document/NewProjectFixture.h"

namespace meshgentest {

// Presses OK in the all-domains dialog, leaving its choices as they open.
class AllDomainsOk : public kit::InputSupplier {
public:
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Input) return false;
        auto* dialog = dynamic_cast<ADialogBox*>(WrapperOf(WIN_FindOpen("dMeshAllDBox")));
        if (dialog == nullptr) return false;
        kit::testing::Click(dialog->FindChild("Ok*TButton")->GetKitWidget());
        return true;
    }
};

// OK in the all-domains dialog and in every alert (such as the word on the
// triangles a quadrilateral mesh holds).
class OkToAll : public AllDomainsOk {
public:
    bool Supply(kit::Need need) override {
        if (need != kit::Need::Alert) return AllDomainsOk::Supply(need);
        kit::testing::AnswerAlert(1);
        return true;
    }
};

// A generator that asks no element-count question.
template <class Generator>
class Unasked : public Generator {
public:
    std::int32_t ConfirmElementCount(AMGState&, std::int32_t, std::int32_t) override { return AQuendAMG::kDone; }
};

// The new project's triangle and quadrilateral mesh layers and its domain
// layer, with the user at the all-domains dialog.
class GenerateMeshTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ALayerManager* manager = document->GetLayerManager();
        mesh = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("TriMesh"));
        quads = dynamic_cast<AMeshLayer*>(manager->FindLayerByName("QuadMesh"));
        domain = dynamic_cast<AContourLayer*>(manager->FindLayerByName("Domain Outline"));
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(quads, nullptr);
        ASSERT_NE(domain, nullptr);
        gAbortRequested = 0;
        AErrorState::Clear();
        kit::SetInputSupplier(&user);
    }
    void TearDown() override {
        kit::SetInputSupplier(nullptr);
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    // Generate Mesh on every domain into the layer, OK at the dialog's
    // defaults: true when the command ended without an error.
    bool Generate(AMeshLayer* layer) {
        AErrorState::Clear();
        AAMGCommand command(616, document.get(), layer, nullptr, layer == quads ? 0 : 1);
        return kit::CatchFrame([&] { command.DoIt(); });
    }

    AMeshLayer* mesh = nullptr;
    AMeshLayer* quads = nullptr;
    AContourLayer* domain = nullptr;
    AllDomainsOk user;
};

// Every fault the validity check finds in the mesh against the domain, at
// the one size everywhere, as a failure of the test.
inline void ExpectValid(const AGraphicMesh& m, const meshvalidity::Domain& domain, double size) {
    meshvalidity::Limits limits;
    limits.size = [size](const ARealPoint&, int) { return size; };
    for (const std::string& fault : meshvalidity::Faults(meshvalidity::FromMesh(m), domain, limits)) {
        ADD_FAILURE() << fault;
    }
}

}  // namespace meshgentest

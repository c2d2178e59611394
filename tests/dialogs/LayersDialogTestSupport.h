// The layers dialog opened on a new project (its seven default layers),
// headless, with the names and widgets the tests ask about.
#pragma once

#include "dialogs/ADialogServices.h"
#include "dialogs/ALayersDialog.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "framework/base/AErrorState.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/testing/testing.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layersdialogtest {

// Drives a layers dialog over a new project's document and reads back both sides of it. SetUp
// takes the layer manager from the document; a test then calls Open, after which the helpers that
// use the dialog may run. RowNamed and Select work on the dialog's rows, while LayerNames, Layer
// and ParameterNames ask the manager, so comparing the two shows what has reached the project.
class LayersDialogTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        ADialogServices::InstallOnce();
        manager = document->GetLayerManager();
    }
    void TearDown() override {
        // The supplier goes first, so that closing the dialog takes no more input from a test's
        // script; the base class comes last because the dialog was built on its document.
        kit::SetInputSupplier(nullptr);
        Close();
        AErrorState::Clear();
        NewProjectTest::TearDown();
    }

    ALayersDialog& Open() {
        // Overwrites the pointer, so call Close before opening a second time.
        dialog = new ALayersDialog(document.get());
        dialog->OpenWindow();
        dialog->Show();
        kit::testing::Drain();
        return *dialog;
    }
    // Closing without OK: what earlier applies carried stays.
    void Close() {
        if (dialog != nullptr) dialog->Close(0);
        dialog = nullptr;
    }

    // The row of the dialog's copy of that name; 0 when none has it.
    std::int32_t RowNamed(const std::string& name) const {
        // Rows count from 1, which leaves 0 free for "none"; of two equal names the upper row
        // wins.
        for (std::int32_t r = 1; r <= dialog->CountRows(); ++r)
            if (dialog->Row(r).GetName() == name) return r;
        return 0;
    }
    // The row made the layer row.
    void Select(const std::string& name) {
        const std::int32_t row = RowNamed(name);
        // A failed assertion leaves only Select, and the calling test runs on.
        ASSERT_GT(row, 0) << name;
        dialog->SelectLayerRow(row);
    }
    std::vector<std::string> LayerNames() const {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < manager->CountLayers(); ++i) names.push_back(manager->GetLayer(i)->GetName());
        return names;
    }
    ALayer* Layer(const std::string& name) const { return manager->FindLayerByName(name); }
    std::vector<std::string> ParameterNames(const std::string& layer) const {
        std::vector<std::string> names;
        // The layer must exist in the project, as the lookup's result is used directly.
        const ALayerInfo& info = Layer(layer)->GetLayerInfoConst();
        for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i)
            names.push_back(info.GetParameterName(ALayerInfo::kAllKinds, i));
        return names;
    }
    kit::Widget* Child(const char* name) const { return kit::testing::FindChild(dialog->GetKitWindow(), name); }
    bool Enabled(const char* name) const {
        kit::Widget* child = Child(name);
        // A missing child fails the test and also reads as false.
        EXPECT_NE(child, nullptr) << name;
        return child != nullptr && WGT_IsEnabled(child);
    }
    bool Shown(const char* name) const {
        kit::Widget* child = Child(name);
        EXPECT_NE(child, nullptr) << name;
        return child != nullptr && WGT_IsVisible(child);
    }
    std::string LastAlert() const {
        const auto& alerts = kit::testing::Alerts();
        // An empty string also stands for no alert at all.
        return alerts.empty() ? std::string() : alerts.back().text;
    }

    ALayerManager* manager = nullptr;
    ALayersDialog* dialog = nullptr;
};

}  // namespace layersdialogtest

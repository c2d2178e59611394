// File > Revert: the project comes back from its file into the open main
// window, and the rulers and the drawing view paint with the managers read
// from the file, never with the ones the revert replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ProjectTestSupport.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ALoomwrightFile.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "framework/AFile.h"
#include "framework/ARulerBase.h"
#include "framework/AScroller.h"
#include "kit/testing/Capture.h"

namespace projecttest {
namespace {

class ProjectRevertTest : public ProjectTest {
protected:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        ProjectTest::TearDown();
    }

    // A set-up project whose file holds the project as it is now.
    AMeshDocument* SavedProject() {
        auto* document = new AMeshDocument;
        documents.emplace_back(document);
        auto* file = new ALoomwrightFile(0);
        file->SetName(path.string());
        document->InitDocument(application.get(), file, nullptr);
        document->SetUpNewDocument(0);
        document->GetProjectScaleManager()->SetZoom(2.0, nullptr, nullptr, 0);
        const std::vector<char> bytes = Save(*document);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // As after opening it: the project has its file.
        EXPECT_EQ(file->OpenForReading(), 1);
        file->Close();
        return document;
    }

    static AScroller* View(AMeshDocument& document) { return document.GetDrawingScroller(); }

    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("velmo-revert-" + std::to_string(::getpid()) + ".lwb");
};

TEST_F(ProjectRevertTest, TheRulersAndTheViewDrawWithTheScaleReadFromTheFile) {
    AMeshDocument* document = SavedProject();
    AScaleManager* before = document->GetProjectScaleManager();
    before->SetZoom(0.5, nullptr, nullptr, 0);
    ASSERT_NE(View(*document), nullptr);
    ASSERT_NE(View(*document)->GetHorizontalRuler(), nullptr);

    document->Revert();

    AScaleManager* after = document->GetProjectScaleManager();
    ASSERT_NE(after, nullptr);
    EXPECT_DOUBLE_EQ(after->GetZoom(), 2.0);
    for (ARulerBase* ruler : {View(*document)->GetHorizontalRuler(), View(*document)->GetVerticalRuler()}) {
        ASSERT_NE(ruler, nullptr);
        EXPECT_EQ(ruler->GetScaleManager(), after);
    }
    // The read layers are in the open window's drawing view again.
    ALayer* root = document->GetLayerManager()->GetRootLayer();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetSuperView(), View(*document));
    EXPECT_EQ(root->GetScaleManager(), after);
    EXPECT_EQ(document->GetLayerManager()->CountLayers(), 7);
    // Painting the whole window reaches the rulers and every layer.
    kit::testing::CaptureWindow(document->GetMainWindow()->GetKitWindow());
    EXPECT_EQ(document->GetChangeCount(), 0);
}

TEST_F(ProjectRevertTest, ADamagedFileGivesBackTheProjectAsItWas) {
    AMeshDocument* document = SavedProject();
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write("82\0\0\0\0\0", 7);
    }
    document->GetProjectScaleManager()->SetZoom(0.5, nullptr, nullptr, 0);
    bool failed = false;
    kit::CatchFrame([&] { document->Revert(); },
                    [&] {
                        failed = true;
                        return kit::FrameEnd::Recover;
                    });
    ERR_Clear();
    EXPECT_TRUE(failed);
    AScaleManager* manager = document->GetProjectScaleManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_DOUBLE_EQ(manager->GetZoom(), 0.5);
    EXPECT_EQ(View(*document)->GetHorizontalRuler()->GetScaleManager(), manager);
    EXPECT_EQ(document->GetLayerManager()->GetRootLayer()->GetSuperView(), View(*document));
    kit::testing::CaptureWindow(document->GetMainWindow()->GetKitWindow());
}

}  // namespace
}  // namespace projecttest

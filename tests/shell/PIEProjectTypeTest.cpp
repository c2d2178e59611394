// The sample plug-in as the program meets it: its document type "T" from the
// new-project command to save, reopening and closing; its layer export
// command; and start-up with the sample beside a broken file.
#include "shell/ALoomwrightApplication.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/project/AMeshDocument.h"
#include "document/commands/ExportByTemplateMaker.h"
#include "framework/ACommand.h"
#include "framework/AMenuManager.h"
#include "framework/SystemServices.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/framework/ScopedEnv.h"
#include "tests/shell/SamplePlugInFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kNewProjectOfTypeT = 4200;
constexpr std::int32_t kSampleExport = 15360;
constexpr std::int32_t kSampleImport = 15155;

// Set-up and tear-down leave the process-wide test state and settings reset on both sides of each
// test. A failed ASSERT returns from the test body early, but TearDown still runs, so projects
// left open are cleaned up there.
class SampleApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        ForgetSystemSettings();
    }
    void TearDown() override {
        // The loop walks a copy of the list, so it stays valid if deleting a project changes
        // Documents().
        for (ADocument* project : std::vector<ADocument*>(Application().Documents().begin(),
                                                          Application().Documents().end())) {
            delete project;
        }
        // The application goes after its projects and before the libraries are closed, so nothing
        // it owns outlives the code it may call.
        application_.reset();
        kit::res::CloseAllLibraries();
        kit::testing::Reset();
        ForgetSystemSettings();
    }
    // Built on first use and then kept. TearDown calls this too, so even a test that never asks
    // for the application gets one there.
    ALoomwrightApplication& Application() {
        if (application_ == nullptr) {
            application_ = std::make_unique<ALoomwrightApplication>(sample.Manager());
            application_->LoadResources();
        }
        return *application_;
    }
    // The project that the menu command opens.
    AMeshDocument* NewProject(std::int32_t command) {
        // The queue is run until empty before the list is read, so that work the command posts is
        // finished too.
        Application().DoMenuCommand(command);
        while (!Application().QueueIsEmpty()) Application().RunNextEvent();
        EXPECT_FALSE(Application().Documents().empty());
        // EXPECT_FALSE records the failure but carries on, so this return keeps back() off an
        // empty list. Null also comes back when the last document is no AMeshDocument; callers
        // check for it.
        if (Application().Documents().empty()) return nullptr;
        return dynamic_cast<AMeshDocument*>(Application().Documents().back());
    }
    std::unique_ptr<AMeshDocument> Open(const std::vector<char>& bytes) {
        std::unique_ptr<AMeshDocument> project = projecttest::ReadProject(&Application(), bytes);
        project->SetUpNewDocument(0);
        return project;
    }
    // A byte search, so zeros in either argument are ordinary characters and do not end the
    // comparison.
    static bool Holds(const std::vector<char>& bytes, const std::string& text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }

    // Declared before application_, so it is constructed first and destroyed last: the host is
    // installed for the application's whole life. Each test gets a new one, which zeroes the
    // plug-in's counters, so the counts below are per test.
    sampletest::SampleHost sample;
    std::unique_ptr<ALoomwrightApplication> application_;
};

TEST_F(SampleApplicationTest, ProjectOfTypeTFromNewProjectToSaveReopenAndClose) {
    AMeshDocument* project = NewProject(kNewProjectOfTypeT);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(sample.State().newProjects, 1);
    ALayerManager* layers = project->GetLayerManager();
    ASSERT_EQ(layers->CountLayers(), 2);
    EXPECT_NE(layers->FindLayerByName("T Contours"), nullptr);
    EXPECT_NE(layers->FindLayerByName("T Maps"), nullptr);
    EXPECT_GT(project->GetChangeCount(), 0);

    const std::vector<char> bytes = projecttest::SavedBytes(*project);
    EXPECT_EQ(sample.State().saves, 1);
    // The type's name and the plug-in's text, each after its length.
    const std::string saved = SAMPLE_SAVED_TEXT;
    // The expected bytes below write the length as one byte and three zeros, which is right only
    // under 256.
    ASSERT_LT(saved.size(), 256u);
    // Lengths are four bytes, lowest first: "T" gives 1, 0, 0, 0, then the letter. The explicit 5
    // is needed because a string built from the bare literal would stop at its first zero, after
    // one byte.
    EXPECT_TRUE(Holds(bytes, std::string("\1\0\0\0T", 5) + static_cast<char>(saved.size()) +
                                 std::string(3, '\0') + saved));

    // The first project is still open here, so the two frees can be told apart below: the count
    // goes to 1, then 2.
    std::unique_ptr<AMeshDocument> reopened = Open(bytes);
    EXPECT_EQ(sample.State().opens, 1);
    EXPECT_STREQ(sample.State().openedText, SAMPLE_SAVED_TEXT);
    EXPECT_EQ(reopened->GetDocumentTypePIEName(), "T");
    EXPECT_EQ(reopened->GetLayerManager()->CountLayers(), 2);

    delete project;
    EXPECT_EQ(sample.State().projectFrees, 1);
    EXPECT_EQ(sample.State().lastFreedData, SAMPLE_PROJECT_DATA);
    reopened.reset();
    EXPECT_EQ(sample.State().projectFrees, 2);
}

// What the layer asked the export-by-template maker for.
struct ExportRequest : ACommand {
    ExportRequest(ALayer* layer, std::string text, std::int32_t askOptions, std::int32_t askFile)
        : layer(layer), text(std::move(text)), askOptions(askOptions), askFile(askFile) {}
    // Not owned; the request only remembers which layer asked.
    ALayer* layer;
    std::string text;
    std::int32_t askOptions;
    std::int32_t askFile;
};

// Has to match the AExportByTemplateMaker signature. The new request belongs to whoever takes it
// from the queue.
ACommand* MakeExportRequest(std::int32_t, ACommandHandler*, ALayer* layer, const std::string& text,
                            std::int32_t askOptions, std::int32_t askFile) {
    return new ExportRequest(layer, text, askOptions, askFile);
}

TEST_F(SampleApplicationTest, ExportCommandPostsTheTemplateExportOfItsTextOrNothing) {
    const AExportByTemplateMaker before = SetExportByTemplateMaker(&MakeExportRequest);
    AMeshDocument* project = NewProject(1520);
    ASSERT_NE(project, nullptr);
    ALayer* layer = project->GetLayerManager()->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);

    sample.State().exportText = "Write: @layer";
    layer->DoMenuCommand(kSampleExport);
    ASSERT_FALSE(Application().QueueIsEmpty());
    // The request is taken out without being run, which also leaves the queue empty for the check
    // after the second command.
    std::unique_ptr<AEvent> posted(Application().NextEvent());
    auto* run = dynamic_cast<ExportRequest*>(posted.get());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text, "Write: @layer");
    EXPECT_EQ(run->layer, layer);
    EXPECT_EQ(run->askOptions, 0);
    EXPECT_EQ(run->askFile, 0);

    // With no text the plug-in is still called, so exports reaches 2, but no request is posted.
    sample.State().exportText = nullptr;
    layer->DoMenuCommand(kSampleExport);
    EXPECT_TRUE(Application().QueueIsEmpty());
    EXPECT_EQ(sample.State().exports, 2);
    SetExportByTemplateMaker(before);
}

// Start-up with the sample and a file that is no library: one alert names
// the broken file, and a new project's layer menu offers the sample's import.
TEST(SampleStartUpTest, OneLoadAlertNamesTheBrokenFileAndTheLayerMenuOffersTheImport) {
    kit::testing::Reset();
    ForgetSystemSettings();
    shelltest::PlugInFolder folder;
    folder.Add("sample", "sample.pie");
    folder.AddText("broken.pie", "not a library\n");
    // Set before the application starts, since the test never calls LoadPIEs itself.
    fwtest::ScopedEnv pieFolder("VELMO_PIE_FOLDER", folder.Path());
    APIEManager manager;
    APlugInHost host(manager);
    XPlugInHost* previous = XPlugInHost::Install(&host);
    {
        ALoomwrightApplication application(manager);
        application.LoadResources();
        application.StartUp();
        // An ASSERT, because the next line reads the first alert.
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        const std::string& text = kit::testing::Alerts()[0].text;
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // alert begins with this text.
        EXPECT_EQ(text.rfind("Some problem encounted during PIE loading:\n", 0), 0u) << text;
        EXPECT_NE(text.find("broken.pie"), std::string::npos) << text;
        EXPECT_EQ(text.find("sample.pie"), std::string::npos) << text;

        application.DoMenuCommand(1520);
        while (!application.QueueIsEmpty()) application.RunNextEvent();
        ASSERT_EQ(application.Documents().size(), 1u);
        auto* project = dynamic_cast<AMeshDocument*>(application.Documents().front());
        ASSERT_NE(project, nullptr);
        project->GetMainWindow()->Show();
        kit::testing::Drain();
        application.MenuManager().RefreshMenus();
        const AMenuItemRecord* item = application.MenuManager().FindRecord(kSampleImport);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label, "Sample Import");
        EXPECT_EQ(item->visible, 1);
        delete project;
    }
    // The previous host goes back while the local one still exists, and after the inner scope has
    // ended the application that used it.
    XPlugInHost::Install(previous);
    kit::res::CloseAllLibraries();
    kit::testing::Reset();
    ForgetSystemSettings();
}

}  // namespace

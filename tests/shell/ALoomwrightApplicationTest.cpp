// The program's application: fonts, the splash and the about box over the
// loaded plug-ins, the help pages and the new-project commands.
#include "shell/ALoomwrightApplication.h"

#include "document/layers/ALayerManager.h"
#include "document/layers/ALoomwrightFile.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "framework/SystemServices.h"
#include "kit/core/time.h"
#include "kit/draw/DrawResources.h"
#include "kit/draw/font.h"
#include "kit/platform/process.h"
#include "kit/res/res.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "pluginapi/PlugInInterface.h"
#include "shell/APIEManager.h"
#include "tests/framework/ScopedEnv.h"
#include "tests/shell/PlugInFolder.h"
#include "tests/support/StoredSnapshots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fwtest::ScopedEnv;

// A fresh kit and the application over its own plug-in manager and folder.
class LoomwrightApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        // The fixture's members, pieFolder_ among them, are made before SetUp runs, so settings
        // read from here on see the test's plug-in folder.
        ForgetSystemSettings();
    }
    void TearDown() override {
        // The application goes first, while the resource libraries and the kit state it was
        // started with are still there.
        application_.reset();
        kit::res::CloseAllLibraries();
        kit::testing::Reset();
        // A ScopedEnv local to a test body has ended by now, so forgetting here keeps its value
        // from reaching the next test.
        ForgetSystemSettings();
    }
    // The application is made here and not in SetUp, so that a test can first fill the plug-in
    // folder and set its environment variables.
    ALoomwrightApplication& Start() {
        application_ = std::make_unique<ALoomwrightApplication>(manager_);
        application_->LoadResources();
        return *application_;
    }
    // The splash and the about box both show their module list in the field "PIEs", so one helper
    // reads either.
    std::string Field(ADialogBox* dialog) {
        std::string text;
        dialog->GetFieldText("PIEs", text);
        return text;
    }

    // The order of these members matters: the variable takes its value from folder_, and
    // application_, which is built over manager_, comes last and so is destroyed before it.
    shelltest::PlugInFolder folder_;
    ScopedEnv pieFolder_{"VELMO_PIE_FOLDER", folder_.Path()};
    APIEManager manager_;
    std::unique_ptr<ALoomwrightApplication> application_;
};

// The modules are added in the order three, doctypes and must be listed by name. Splash field and
// ModulesText have to agree on the same text, with a line break between names and none at the end.
TEST_F(LoomwrightApplicationTest, SplashListsEachModuleOnceAndStaysTwoSecondsOfKitTime) {
    folder_.Add("three", "three.pie");
    folder_.Add("doctypes", "doctypes.pie");
    ALoomwrightApplication& application = Start();
    application.OpenSplash();
    application.LoadPlugIns();
    ADialogBox* splash = ALoomwrightApplication::Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(Field(splash), "doctypes.pie\nthree.pie");
    EXPECT_EQ(application.ModulesText(), "doctypes.pie\nthree.pie");
    const std::string shot = ::testing::TempDir() + "/SplashTwoModules.png";
    kit::testing::SaveWindowPng(splash->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "shell/snapshots/SplashTwoModules.png");

    // The time is taken after the plug-ins are loaded, so only the wait itself is measured.
    const std::int64_t loaded = kit::clock::Now();
    application.WaitForSplash();
    // The comparison is exact because it reads the kit's clock; the wait may move that clock
    // neither less nor more than the constant.
    EXPECT_EQ(kit::clock::Now() - loaded, ALoomwrightApplication::kSplashMilliseconds);
    application.CloseSplash();
    // Splash() must no longer hand out the closed dialog, since callers reach it through this
    // static access.
    EXPECT_EQ(ALoomwrightApplication::Splash(), nullptr);
    EXPECT_EQ(kit::testing::FindWindow("dAboutDBox"), nullptr);

    // The about box is filled from the loaded plug-ins again, so closing the splash must not lose
    // the list.
    ADialogBox* about = application.OpenAboutBox();
    EXPECT_EQ(Field(about), "doctypes.pie\nthree.pie");
    about->Close(0);
}

// StartUp goes through the whole sequence in one call. Even with an empty plug-in folder it takes
// the full splash time.
TEST_F(LoomwrightApplicationTest, WithoutPlugInsSplashAndAboutBoxListNothing) {
    ALoomwrightApplication& application = Start();
    const std::int64_t started = kit::clock::Now();
    application.StartUp();
    EXPECT_EQ(kit::clock::Now() - started, ALoomwrightApplication::kSplashMilliseconds);
    EXPECT_EQ(application.ModulesText(), "");
    ADialogBox* about = application.OpenAboutBox();
    EXPECT_EQ(Field(about), "");
    EXPECT_NE(kit::testing::FindChild(about->GetKitWindow(), "Ok*TButton"), nullptr);
    about->Close(0);
}

// The expected sizes for one state of the Hebrew setting: standard holds for five of the fonts,
// fancy for fStdFancyFont alone. An empty hebrew means that the variable is not set at all, which
// differs from the value "no".
struct FontCase {
    const char* name;
    std::optional<std::string> hebrew;
    int standard;
    int fancy;
};

class StandardFontsTest : public LoomwrightApplicationTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(StandardFontsTest, SizesFollowTheHebrewSetting) {
    const ScopedEnv hebrew("VELMO_HEBREW", GetParam().hebrew);
    // SetUp forgot the settings before this variable was set, so they are forgotten again; this
    // has to happen before Start loads the resources.
    ForgetSystemSettings();
    Start();
    for (const char* name : {"fStdTextFont", "fStdTitleFont", "fStdHelpFont", "fStdSmallTextFont",
                             "fStdSmallTitleFont", "fStdFancyFont"}) {
        kit::Font* font = FONT_Load("CommonResources", name);
        ASSERT_NE(font, nullptr) << name;
        const bool fancy = std::string(name) == "fStdFancyFont";
        // With "yes", for example, fStdTextFont must give 100 and fStdFancyFont 120.
        EXPECT_EQ(FONT_QueryPtSize(font), fancy ? GetParam().fancy : GetParam().standard) << name;
        // The reference that FONT_Load returned is given back in each round.
        kit::Unref(font);
    }
}

// Unset and "no" expect the same sizes; only "yes" makes every font larger, by 20.
INSTANTIATE_TEST_SUITE_P(Cases, StandardFontsTest,
                         ::testing::Values(FontCase{"Unset", std::nullopt, 80, 100},
                                           FontCase{"Yes", "yes", 100, 120},
                                           FontCase{"No", "no", 80, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoomwrightApplicationTest, HelpAndUpdateCommandsOpenTheirPages) {
    const std::string home = folder_.Path() + "/home";
    const ScopedEnv homeFolder("VELMO_HOME_FOLDER", home);
    ForgetSystemSettings();
    // The help pages are looked up two folders of the same name below the home folder, so the test
    // builds exactly that path.
    const std::string help = home + "/VelmoHelp/VelmoHelp/";
    std::filesystem::create_directories(help);
    // The pages have to exist as files, because a missing page ends in an alert and not in an
    // opening. Their content doesn't matter.
    for (const char* page : {"Intro.html", "Functions.html", "index.html", "support_frames.html"}) {
        std::ofstream(help + page) << "<html></html>";
    }
    std::vector<std::string> opened;
    // The hook notes the target in place of opening it and reports a successful start, so that the
    // command takes its normal path.
    kit::SetOpenActionHook([&](const std::string& target) {
        opened.push_back(target);
        return kit::StartResult{.started = true};
    });
    ALoomwrightApplication& application = Start();
    const struct {
        std::int32_t command;
        std::string target;
    } cases[] = {
        {904, help + "Intro.html"},
        {914, help + "Functions.html"},
        {8010, help + "index.html"},
        {8020, help + "support_frames.html"},
        {8005, "https://velmo.org/CheckForUpdate.html#?4.2.0w"},
    };
    for (const auto& c : cases) {
        // Clearing for each case makes the comparison cover one command only: no opening or a
        // second one fails it.
        opened.clear();
        application.DoMenuCommand(c.command);
        EXPECT_EQ(opened, std::vector<std::string>{c.target}) << c.command;
    }
    // The hook refers to the local vector opened, so it is taken out before the test body ends.
    kit::SetOpenActionHook({});
    // A page that is not there is reported, not opened.
    opened.clear();
    // The answer is laid down before the command runs, as the alert comes up during the command
    // and needs it then.
    kit::testing::AnswerAlert(1);
    application.DoMenuCommand(906);
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    // Only the page's file name is looked for, so the wording around it may change freely.
    EXPECT_NE(kit::testing::Alerts()[0].text.find("LayersDialogBox.html"), std::string::npos);
}

// Whether a resource's block holds a help button, at any depth.
bool HasHelpButton(const kit::res::Node& node) {
    // The search goes depth first and looks at the children only; the name of the node passed in
    // is not tested.
    for (const kit::res::Node& child : node.children) {
        if (child.name == "Help*TButton" || HasHelpButton(child)) return true;
    }
    return false;
}

// Every help button of the resource file and every page of the Help menu
// opens a page that ships with the program.
TEST_F(LoomwrightApplicationTest, EveryHelpButtonAndHelpItemOpensAShippedPage) {
    // The home folder is the source tree's own resources here, so the files checked are the real
    // help pages and not ones made by the test.
    const std::string home = std::string(VELMO_SOURCE_DIR) + "/resources";
    const ScopedEnv homeFolder("VELMO_HOME_FOLDER", home);
    ForgetSystemSettings();
    std::vector<std::string> opened;
    kit::SetOpenActionHook([&](const std::string& target) {
        opened.push_back(target);
        return kit::StartResult{.started = true};
    });
    ALoomwrightApplication& application = Start();
    // Called once after each click or command. It demands exactly one opening since the last call
    // and then empties the list for the next one. A failed ASSERT leaves just this lambda, so the
    // loops go on to the next page.
    const auto expectShipped = [&](const std::string& what) {
        ASSERT_EQ(opened.size(), 1u) << what;
        EXPECT_TRUE(std::filesystem::is_regular_file(opened[0])) << what << ": " << opened[0] << " does not ship";
        opened.clear();
    };

    const std::string path = home + "/Velmo.dat";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    int buttons = 0;
    // The dialogs are taken from the parsed resource file and not from a fixed list, so a dialog
    // added there later with a help button is tested as well.
    for (const kit::res::Resource& r : kit::res::ParseText(text.str(), path, "Check")) {
        if ((r.node.kind != "dialog" && r.node.kind != "window") || !HasHelpButton(r.node)) continue;
        // The dialog is built from its resource's module and name alone, with no parent, and is
        // ended by Close with no delete here.
        auto* dialog = new ADialogBox(nullptr, 0, r.module, r.node.name);
        dialog->OpenWindow();
        dialog->Show();
        AOIWidget* help = dialog->FindChild("Help*TButton");
        ASSERT_NE(help, nullptr) << r.node.name;
        kit::testing::Click(help->GetKitWidget());
        kit::testing::Drain();
        dialog->Close(0);
        expectShipped(r.node.name);
        ++buttons;
    }
    // Without a lower bound, a file that failed to open or parse would give no buttons and the
    // test would pass without checking anything.
    EXPECT_GE(buttons, 7);

    int pages = 0;
    for (const kit::res::Resource& r : kit::res::ParseText(text.str(), path, "Check")) {
        if (r.node.kind != "menubar") continue;
        for (const kit::res::Node& menu : r.node.children) {
            // The ampersand is part of the name as the resource file writes it.
            if (menu.name != "&Help") continue;
            for (const kit::res::Node& item : menu.children) {
                // The update page lies on the web; the about box is no page.
                if (item.kind != "item" || item.name.rfind("About", 0) == 0 || item.name.rfind("Check", 0) == 0)
                    continue;
                // The item's id is the menu command, so this takes the same path as choosing the
                // item from the menu.
                application.DoMenuCommand(static_cast<std::int32_t>(item.Int("id")));
                expectShipped(item.name);
                ++pages;
            }
        }
    }
    // As with the buttons, this guards against a loop that found no Help menu.
    EXPECT_GE(pages, 7);
    kit::SetOpenActionHook({});
}

// Plug-in document types are numbered by their place in the registry: 4202 gives the third type,
// Type C, and 4203, one past the end, gives none.
TEST_F(LoomwrightApplicationTest, DocumentTypesFollowTheRegistryAndCommandsBeyondThemDoNothing) {
    folder_.Add("doctypes", "doctypes.pie");
    ALoomwrightApplication& application = Start();
    application.LoadPlugIns();
    EXPECT_EQ(application.PlugInDocumentTypes(), (std::vector<std::string>{"Type A", "Type B", "Type C"}));
    ASSERT_NE(application.DocumentTypeFor(4202), nullptr);
    EXPECT_STREQ(application.DocumentTypeFor(4202)->name, "Type C");
    EXPECT_EQ(application.DocumentTypeFor(4203), nullptr);
    // 1520 is the program's own new-project command, so it must not be taken for a plug-in type.
    EXPECT_EQ(application.DocumentTypeFor(1520), nullptr);
    EXPECT_EQ(application.NewDocument(4203, nullptr), nullptr);
    application.DoMenuCommand(4221);
    // An unknown command must not even post an event, which would show up in the queue.
    EXPECT_TRUE(application.QueueIsEmpty());
}

TEST_F(LoomwrightApplicationTest, NewProjectCommandOpensAProjectOfTheDefaultLayers) {
    ALoomwrightApplication& application = Start();
    application.DoMenuCommand(1520);
    // The command only posts an event; the project doesn't exist until RunNextEvent has run it.
    ASSERT_FALSE(application.QueueIsEmpty());
    application.RunNextEvent();
    ASSERT_EQ(application.Documents().size(), 1u);
    auto* project = dynamic_cast<AMeshDocument*>(application.Documents().front());
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetLayerManager()->CountLayers(), 7);
    // NewFile hands the file over to the caller, so the unique_ptr deletes it.
    std::unique_ptr<AFile> file(application.NewFile(1510));
    EXPECT_NE(dynamic_cast<ALoomwrightFile*>(file.get()), nullptr);
    // The project is deleted while the application still stands, since TearDown destroys the
    // application afterwards.
    delete project;
}

}  // namespace

// The program's start-up as a whole, the requests from other processes and
// the Hebrew fonts.
#include "framework/ProgramEntry.h"

#include "TestApplication.h"
#include "framework/SystemServices.h"
#include "kit/start/startup.h"
#include "kit/core/args.h"
#include "kit/core/env.h"
#include "kit/draw/DrawResources.h"
#include "kit/draw/font.h"
#include "kit/platform/msw.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"
#include "tests/framework/ScopedEnv.h"
#include "tests/kit/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fwtest::ScopedEnv;
using velmo_test::TestApplication;
using velmo_test::TestDocument;

// ---------------------------------------------------------------------------
// Requests

class NativeMessageHookTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        MSW_SetNonOiMswEventProcDS(&NativeMessageHook, nullptr);
    }
    void TearDown() override {
        // The hook goes first, so that no request can arrive while the documents are being
        // deleted.
        MSW_SetNonOiMswEventProcDS(nullptr, nullptr);
        // Walks a copy, so that the application's own list may change as each document is deleted.
        for (ADocument* d : std::vector<ADocument*>(app.Documents().begin(), app.Documents().end())) {
            delete d;
        }
        kit::testing::Reset();
    }

    // Made before SetUp and destroyed after TearDown, so the documents are gone before their
    // application.
    TestApplication app;
};

TEST_F(NativeMessageHookTest, OpenRequestOpensTheFileOrBringsItToTheFront) {
    // Everything after the first blank is the file name, so a path with a blank in it needs no
    // quotes.
    ASSERT_TRUE(kit::requests::Deliver("open /models/pit lake.lwb"));
    EXPECT_EQ(app.fileKinds, (std::vector<std::int32_t>{1510}));
    // The request only puts work on the queue. The document appears when Drain runs it.
    ASSERT_EQ(app.Queue().Count(), 1);
    app.Drain();
    EXPECT_EQ(app.documentKinds, (std::vector<std::int32_t>{1510}));
    ASSERT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(static_cast<TestDocument*>(app.Documents().front())->Name(), "/models/pit lake.lwb");

    app.log.clear();
    // The same file again, now with a line end that must not count as part of the name. No second
    // document is made; the first comes to the front.
    ASSERT_TRUE(kit::requests::Deliver("open /models/pit lake.lwb\n"));
    app.Drain();
    EXPECT_EQ(app.Documents().size(), 1u);
    EXPECT_EQ(app.log, (std::vector<std::string>{"front /models/pit lake.lwb"}));
}

TEST_F(NativeMessageHookTest, OpenRequestWithoutAFileDoesNothing) {
    // Calls the hook directly with an empty name. It must stop before asking for the file's kind
    // and before queueing anything.
    NativeMessageHook(MSW_Message{MSW_MsgOpenFile, "", nullptr});
    EXPECT_TRUE(app.fileKinds.empty());
    EXPECT_EQ(app.Queue().Count(), 0);
}

TEST_F(NativeMessageHookTest, ShowRequestShowsEveryWindowOfTheFrontDocument) {
    // Without a front document nothing happens.
    ASSERT_TRUE(kit::requests::Deliver("show windows"));

    // Runs off whatever the first request may have queued, before there is a document that it
    // could act on.
    app.Drain();
    app.NewDocumentOfKind(1520);
    ASSERT_EQ(app.Documents().size(), 1u);
    ADocument* document = app.Documents().front();
    // The document that the menu bar belongs to counts as the front one, so it is set here by
    // hand.
    app.MenuManager().SetMenuBar(nullptr, document, nullptr);
    app.log.clear();
    ASSERT_TRUE(kit::requests::Deliver("show windows"));
    // Seen without a Drain: unlike an open request, this one is carried out as it arrives.
    EXPECT_EQ(app.log, (std::vector<std::string>{"show 1"}));
    // TearDown deletes the document, so the menu manager must let go of it first.
    app.MenuManager().SetMenuBar(nullptr, nullptr, nullptr);
}

TEST_F(NativeMessageHookTest, OtherMessagesAreLeftAlone) {
    // A usable file name with another message type: the type alone decides, so nothing is looked
    // up, logged or queued.
    NativeMessageHook(MSW_Message{7, "/models/x.lwb", nullptr});
    EXPECT_TRUE(app.fileKinds.empty());
    EXPECT_TRUE(app.log.empty());
    EXPECT_EQ(app.Queue().Count(), 0);
}

// ---------------------------------------------------------------------------
// Hebrew fonts

constexpr const char* kFonts = R"(
module CommonResources
font fStdTextFont family "Hebrew Test Text" size 80
module Contour
font NumberFont family "Hebrew Test Numbers" size 70 style 1
font NumberFontPrint family "Hebrew Test Numbers" size 140
module Mesh
font NodeNumberFont family "Hebrew Test Nodes" size 70
font NodeNumberFontPrint family "Hebrew Test Nodes" size 140
module Element
font NumberFont family "Hebrew Test Elements" size 70 style 2
)";

TEST(HebrewFontsTest, MiriamForTheTextFamilyAndTheNumberFonts) {
    kit::testing::Reset();
    // The font definitions are given as text, so the sizes and styles below do not depend on the
    // shipped resources.
    kit::res::OpenLibraryText("HebrewFontsTest", kFonts, "fonts.dat");
    ApplyHebrewFonts();

    kit::Font* text = FONT_Load("CommonResources", "fStdTextFont");
    ASSERT_NE(text, nullptr);
    const kit::FontFamily* family = FONT_GetFamily(text);
    // All the names of the family change, while the text font keeps its size of 80.
    EXPECT_EQ(family->name, "Miriam");
    EXPECT_EQ(family->macFamily, "Miriam");
    EXPECT_EQ(family->xFamily, "Miriam");
    EXPECT_EQ(family->mswFacename, "Miriam");
    EXPECT_EQ(FONT_QuerySpec(text).sizeTenths, 80);
    kit::Unref(text);

    struct Case {
        const char* module;
        const char* name;
        kit::FontSpec expected;
    };
    // Size 70 becomes 110 and the print size 140 becomes 220, while the styles 1 and 2 stay as
    // defined. NumberFont exists in two modules, so both the module and the name are needed to
    // find a font.
    const Case cases[] = {
        {"Contour", "NumberFont", {"Miriam", 110, 1}},
        {"Contour", "NumberFontPrint", {"Miriam", 220, 0}},
        {"Mesh", "NodeNumberFont", {"Miriam", 110, 0}},
        {"Mesh", "NodeNumberFontPrint", {"Miriam", 220, 0}},
        {"Element", "NumberFont", {"Miriam", 110, 2}},
    };
    for (const Case& c : cases) {
        kit::Font* font = FONT_Load(c.module, c.name);
        ASSERT_NE(font, nullptr) << c.module << " " << c.name;
        EXPECT_EQ(FONT_QuerySpec(font), c.expected) << c.module << " " << c.name;
        kit::Unref(font);
    }
    // "Element"/"NumberFontPrint" is missing from this file: nothing to set.
    kit::res::CloseLibrary("HebrewFontsTest");
    kit::testing::Reset();
}

// ---------------------------------------------------------------------------
// The whole start-up

struct StartupSeen {
    // What held at the moment the start-up function ran. It has to be noted then, because the
    // program has ended by the time the test can look.
    int runs = 0;
    bool resourcesOpen = false;
    bool applicationSet = false;
    bool hebrewApplied = false;
};
StartupSeen gSeen;

void RecordStartup() {
    ++gSeen.runs;
    gSeen.resourcesOpen = kit::res::IsLibraryOpen("Loomwright");
    gSeen.applicationSet = gApplication != nullptr;
    kit::Font* text = FONT_Load("CommonResources", "fStdTextFont");
    gSeen.hebrewApplied = text != nullptr && FONT_GetFamily(text)->name == "Miriam";
    kit::Unref(text);
}
// Registered before main begins, so it runs in each start that gets as far as the start-up
// functions. SetUp clears gSeen to keep the tests apart.
const RegisterStartupFunction gRecordStartup(&RecordStartup);

class StartupApplication : public TestApplication {
public:
    StartupApplication() {
        refuseDocuments = true;
        gApplication = nullptr;  // the resources make it the application
    }
    // Counted so that the test can tell that ProgramEntry deletes the application, and does so
    // once.
    ~StartupApplication() override { ++deleted; }
    void Run() override {
        // Noted before the base class runs, when the environment translation and the arguments
        // must already be in place.
        ranWithNdPath = ENV_Translate("ND_PATH").value_or("");
        argumentCount = ARGS_GetNum();
        TestApplication::Run();
    }

    // Static because the object itself is gone when the test reads them.
    static inline std::string ranWithNdPath;
    static inline int argumentCount = 0;
    static inline int deleted = 0;
};

// Handed to SetApplicationMaker and called by ProgramEntry, which then owns the result. Opening
// the resources here is what sets gApplication, before the start-up functions run.
AApplication* MakeStartupApplication() {
    auto* application = new StartupApplication;
    application->OpenResources("Loomwright", "Velmo.dat");
    return application;
}

class ProgramEntryTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        ForgetSystemSettings();
        ForgetEnvironmentTranslation();
        // With KIT_SCRIPT naming this file the program quits by itself instead of waiting for a
        // user.
        kittest::WriteText(dir / "quit.kit", "quit\n");
        gSeen = StartupSeen();
    }
    void TearDown() override {
        // ProgramEntry leaves its hook, translation function, request socket and kit in place when
        // it returns, and a start that throws may leave some of them too. All are undone here so
        // that the next test begins from nothing.
        SetApplicationMaker(nullptr);
        MSW_SetNonOiMswEventProcDS(nullptr, nullptr);
        ENV_UnregisterTranslateProc(&TranslateEnvironmentName);
        kit::requests::Close();
        kit::Shutdown();
        kit::res::CloseAllLibraries();
        kit::testing::Reset();
        ForgetSystemSettings();
        ForgetEnvironmentTranslation();
    }

    kittest::TempFolder dir;
};

TEST_F(ProgramEntryTest, StartsTheKitTheApplicationAndTheStartupFunctionsInTurn) {
    // The settings are read once and then remembered, so the variables must be set before
    // ProgramEntry runs.
    ScopedEnv script("KIT_SCRIPT", dir / "quit.kit");
    ScopedEnv hebrew("VELMO_HEBREW", "1");
    const std::string resources = std::string(VELMO_SOURCE_DIR) + "/resources";
    ScopedEnv path("ND_PATH", resources);
    SetApplicationMaker(&MakeStartupApplication);
    StartupApplication::deleted = 0;

    // Blanks split inside quotes too: the words are -x, "My and Models/a.lwb", which with the
    // program's file makes 4 arguments. It is an array because the words are cut in place.
    char line[] = "-x  \"My Models/a.lwb\"";
    EXPECT_EQ(ProgramEntry(nullptr, nullptr, line, 0), 0);

    EXPECT_EQ(StartupApplication::argumentCount, 4);
    EXPECT_EQ(StartupApplication::ranWithNdPath, resources + ";" + GetProgramFolder());
    EXPECT_EQ(gSeen.runs, 1);
    // Shows the order of the start: the maker has opened the resources and set the application
    // before the start-up functions run.
    EXPECT_TRUE(gSeen.resourcesOpen);
    EXPECT_TRUE(gSeen.applicationSet);
    // The start-up functions run before the Hebrew fonts are applied.
    EXPECT_FALSE(gSeen.hebrewApplied);
    // The kit is still up after ProgramEntry returns, so the font can be loaded. Its family is
    // Miriam by now, so the fonts were applied after the start-up functions had run.
    kit::Font* text = FONT_Load("CommonResources", "fStdTextFont");
    ASSERT_NE(text, nullptr);
    kit::FontFamily* family = FONT_GetFamily(text);
    EXPECT_EQ(family->name, "Miriam");
    // The kit keeps its families for the whole process: give it back as it was.
    FFAM_SetSpec(family, "name \"DejaVu Sans\"\n");
    kit::Unref(text);
    EXPECT_EQ(StartupApplication::deleted, 1);
    EXPECT_EQ(gApplication, nullptr);
    // Requests from other processes reach the program.
    EXPECT_FALSE(kit::requests::SocketPath().empty());
}

// No maker is set here, as TearDown takes back the one from the test above. The start must end
// with an exception and not with a return value.
TEST_F(ProgramEntryTest, WithoutAnApplicationTheStartFails) {
    ScopedEnv script("KIT_SCRIPT", dir / "quit.kit");
    char line[] = "";
    EXPECT_THROW(ProgramEntry(nullptr, nullptr, line, 0), kit::StartupError);
}

}  // namespace

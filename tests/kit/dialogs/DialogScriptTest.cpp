// The kit's dialogs worked end to end by the script player, as the real
// program is driven headless: the script clicks and types at the dialog's
// window, and its snapshots are compared with stored pictures
// (scripts/store-expected stores them again on purpose).
#include "../KitFixture.h"
#include "DialogTree.h"
#include "tests/support/ExpectedFiles.h"

#include "kit/dialogs/alrtw.h"
#include "kit/dialogs/filew.h"
#include "kit/draw/CairoSurface.h"
#include "kit/objects/win.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Content that comes back empty is not handed to the decoder; a default surface stands for it, and
// ExpectLikeStored checks IsNull before it touches pixels.
kit::CairoSurface ReadPng(const std::string& path) {
    const std::string bytes = kittest::ReadText(path);
    return bytes.empty() ? kit::CairoSurface()
                         : kit::CairoSurface::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                        bytes.size());
}

// Compares a snapshot with its stored picture, all but the box `ignored`
// (where the temporary folder's path shows).
void ExpectLikeStored(const std::string& shot, const std::string& name, kit::Rect ignored = {}) {
    const std::string stored = std::string(VELMO_SOURCE_DIR) + "/tests/data/kit/snapshots/" + name;
    kit::CairoSurface actual = ReadPng(shot);
    // ASSERT leaves this helper, not the calling test, so the remaining pictures are still
    // compared.
    ASSERT_FALSE(actual.IsNull()) << shot;
    // The box is overwritten with one fixed colour, so the result no longer depends on what was
    // drawn there. A box of no size leaves the picture as it is.
    for (int y = ignored.y; y < ignored.y + ignored.h; ++y)
        for (int x = ignored.x; x < ignored.x + ignored.w; ++x) actual.SetPixel(x, y, 0xFFFF00FF);
    ::testsupport::ExpectPictureLikeStored(actual, stored);
}

// Covers x 76 to 427 and y 40 to 61 of the snapshot, where the folder's path changes from run to
// run.
const kit::Rect kFolderField{76, 40, 352, 22};

class DialogScriptTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // The tree has to exist before the dialog opens, since the dialog lists whatever is in the
        // current folder at that time.
        kittest::MakeDialogTree(tree.Path());
        FILEW_SetCurrentDir(tree.Path().string());
    }
    kittest::TempFolder tree;
    // Kept apart from the tree, so that pictures written while the script runs do not turn up as
    // rows under the "All Files" filter.
    kittest::TempFolder shots;
};

TEST_F(DialogScriptTest, AScriptNavigatesFiltersIsRefusedAMissingNameAndChooses) {
    FILEW_SearchPattern pattern;
    FILEW_SearchPatternAddFilter(&pattern, "Velmo Projects (*.lwb)", "*.lwb", "LWkd");
    FILEW_SearchPatternAddFilter(&pattern, "All Files (*.*)", "*.*", "LWkd");
    // Operator / binds tighter than +, so each picture's path is complete before it is joined to
    // the script text.
    const std::string script = "snapshot FileDialog \"" + shots / "open.png" + "\"\n" +
                               "doubleclick FileDialog/Files*LBox at 40 9   # into Alpha\n"
                               "snapshot FileDialog \"" + shots / "alpha.png" + "\"\n" +
                               "click FileDialog/Up*TButton\n"
                               "click FileDialog/Filter*CBox\n"
                               "popup \"All Files (*.*)\"\n"
                               "type FileDialog/Name*TField missing.lwb\n"
                               "key FileDialog Return\n"
                               "snapshot FileDialog \"" + shots / "refused.png" + "\"\n" +
                               "key FileDialog/Name*TField Ctrl+A\n"
                               "type FileDialog/Name*TField c.exp\n"
                               "key FileDialog Return\n";
    // The whole script is handed over before the dialog opens, because the call below does not
    // return until the dialog has ended. The missing name is refused with the dialog still open,
    // which is why the script can go on, replace it with c.exp and get that as the result.
    kit::testing::PlayScriptText(script, "filedialog.script");
    EXPECT_EQ(FILEW_GetFileName("Choose file to open:", "", &pattern, FILEW_Open), tree / "c.exp");
    kit::testing::StopScript();
    EXPECT_EQ(WIN_GetNumOpen(), 0);
    ExpectLikeStored(shots / "open.png", "FileDialogOpen.png", kFolderField);
    ExpectLikeStored(shots / "alpha.png", "FileDialogInAlpha.png", kFolderField);
    ExpectLikeStored(shots / "refused.png", "FileDialogRefused.png", kFolderField);
}

TEST_F(DialogScriptTest, AScriptAnswersTheFolderDialogByItsButtons) {
    // The folder dialog lists Alpha and beta, without files or the hidden folder. A click at y 9
    // would meet Alpha, and y 27 meets beta in the second row.
    const std::string script = "click FolderDialog/Files*LBox at 40 27\n"
                               "click FolderDialog/Ok*TButton\n";
    kit::testing::PlayScriptText(script, "folder.script");
    EXPECT_EQ(FILEW_GetDirectoryName("Choose a folder:", 0), tree / "beta");
    kit::testing::StopScript();
}

// One row of the table: name becomes the suffix of the test's name, and answer is the number of
// the button that key must press in that alert.
struct KeyCase {
    const char* name;
    kit::AlertWindow* alert;
    const char* key;
    int answer;
};

class AlertKeys : public kittest::KitTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(AlertKeys, AScriptPressesTheDefaultOrCancelButtonByKey) {
    const KeyCase& c = GetParam();
    kit::testing::PlayScriptText(std::string("key Alert ") + c.key + "\n", "alert.script");
    EXPECT_EQ(ALRTW_Process(c.alert, "Save changes?"), c.answer);
    kit::testing::StopScript();
    // The number alone would not prove that the key arrived: a confirm alert that nobody answers
    // gives 3 as well, but with answered false.
    EXPECT_TRUE(kit::testing::Alerts().at(0).answered);
}

// Return and Enter press the default button. Escape presses Cancel where there is one, 3, and
// otherwise the single button of the info alert, 1.
INSTANTIATE_TEST_SUITE_P(Table, AlertKeys,
                         testing::Values(KeyCase{"ReturnSaysYes", ALRTW_DefConfirmAlrtW, "Return", 2},
                                         KeyCase{"EnterConfirms", ALRTW_DefWarningAlrtW, "Enter", 4},
                                         KeyCase{"EscapeCancels", ALRTW_DefConfirmAlrtW, "Escape", 3},
                                         KeyCase{"EscapeEndsAnInfo", ALRTW_DefInfoAlrtW, "Escape", 1}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(DialogScriptTest, AlertsShowTheirIconsAndALongTextWrapsInAGrownAlert) {
    struct Shot {
        kit::AlertWindow* alert;
        std::string text;
        std::string file;
    };
    kit::AlertWindow* critical = ALRTW_Create();
    ALRTW_SetInfo(critical, "OK", 3);
    std::string longText = "The mesh could not be written because the folder";
    // Twelve repeats of 38 characters add 456 to the first paragraph, too much for one line; the
    // line break after it starts a second paragraph.
    for (int i = 0; i < 12; ++i) longText += " is full and the disk has no room left";
    longText += ".\nSecond paragraph.";
    // shots_ lists the alerts to show, while the fixture's shots is the folder that their pictures
    // go to.
    const std::vector<Shot> shots_ = {
        {ALRTW_DefInfoAlrtW, "Done.", "AlertInformation.png"},
        {ALRTW_DefWarningAlrtW, "Delete the layer?", "AlertWarning.png"},
        {ALRTW_DefConfirmAlrtW, "Save changes?", "AlertQuestion.png"},
        {critical, "Error -998 occured", "AlertCritical.png"},
        {ALRTW_DefInfoAlrtW, longText, "AlertLongText.png"},
    };
    // One script serves all the alerts, two lines for each: the snapshot comes first, since Escape
    // closes the window. The loop that runs the alerts must go through the same list in the same
    // order, or pictures would get the wrong names.
    std::string script;
    for (const Shot& s : shots_)
        script += "snapshot Alert \"" + shots / s.file + "\"\nkey Alert Escape\n";
    kit::testing::PlayScriptText(script, "alerts.script");
    for (const Shot& s : shots_) ALRTW_Process(s.alert, s.text);
    kit::testing::StopScript();
    // The alert made by this test is given up only after its run, as shots_ still points to it
    // until then.
    ALRTW_Terminate(critical);
    for (const Shot& s : shots_) ExpectLikeStored(shots / s.file, s.file);

    // The long text made the alert wider and taller, within bounds.
    const kit::CairoSurface small = ReadPng(shots / "AlertInformation.png");
    const kit::CairoSurface grown = ReadPng(shots / "AlertLongText.png");
    EXPECT_GT(grown.Width(), small.Width());
    EXPECT_LE(grown.Width(), 560);
    // The short alert holds a single line, so growing by more than 56 pixels shows that the long
    // text was broken into several.
    EXPECT_GT(grown.Height(), small.Height() + 4 * 14);
    EXPECT_EQ(kit::testing::Alerts().back().text, longText);  // recorded as given, unwrapped
}

}  // namespace

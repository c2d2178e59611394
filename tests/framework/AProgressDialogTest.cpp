/*
 * Checks the progress dialog, its shared instance and how both behave inside commands and modal
 * runs. SetRange opens a phase with a share of the bar in percent, SetValue and Step move the
 * value within it, and GetBarEnd tells how far the bar has been drawn. Redraws are limited by the
 * kit's clock, which the tests move by hand, so the order of advances and calls decides what is
 * drawn. Some tests also capture the window and read pixels. The later tests go through the global
 * functions and send keys while work is running.
 */
#include "framework/AProgressDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "kit/core/time.h"
#include "kit/draw/color.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/widgets/tarea.h"

namespace {

// Opaque black, with the alpha in the top byte; compared with whole pixels of a captured picture.
constexpr std::uint32_t kBlack = 0xFF000000u;

class AProgressDialogTest : public windows_test::WindowsTest {
protected:
    static bool Shown(AProgressDialog* dialog, const std::string& name) {
        return WGT_IsVisible(Kit(dialog, name));
    }
    static std::string Text(AProgressDialog* dialog, const std::string& name) {
        return TAREA_GetLabel(Kit(dialog, name));
    }
    // The animation frame that shows, -1 when none or several do.
    static int ShownFrame(AProgressDialog* dialog) {
        int shown = -1;
        for (int frame = 0; frame < AProgressDialog::kFrameCount; ++frame) {
            if (!Shown(dialog, "Progress" + std::to_string(frame) + "*Wgt")) continue;
            // A second visible frame makes the answer -1, so a frame left showing after the next
            // one appears fails the test.
            if (shown >= 0) return -1;
            shown = frame;
        }
        return shown;
    }
};

TEST_F(AProgressDialogTest, TwoPhasesOfHalfTheBarFillItsBox) {
    auto* dialog = new AProgressDialog("Meshing", 1, 0);
    EXPECT_EQ(Text(dialog, "Title*TArea"), "Meshing");
    EXPECT_EQ(Text(dialog, "Break*TArea"), "Press Ctrl-C to abort.");
    EXPECT_TRUE(Shown(dialog, "Break*TArea"));
    EXPECT_TRUE(Shown(dialog, "User*Wgt"));
    EXPECT_FALSE(Shown(dialog, "Progress*Panel"));
    const kit::Rect box = dialog->GetBarBox();
    EXPECT_EQ(box, WGT_GetResBox(Kit(dialog, "User*Wgt"))) << "the box of the first child";
    const int right = box.x + box.w;

    dialog->SetRange(0, 100, 50);
    dialog->SetValue(50, 1);
    // The bar end is a share of the box's right edge, not of its width: half the range in a phase
    // of 50 percent is a quarter of right.
    EXPECT_EQ(dialog->GetBarEnd(), right / 4);
    dialog->SetValue(100, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right / 2);
    // The new phase starts at the 50 percent where the first one ended, so its own 50 percent
    // carries the bar to the right edge.
    dialog->SetRange(0, 10, 50);
    dialog->SetValue(10, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right);

    // The bar is black from the box's left to its right, inside the box.
    const kit::CairoSurface picture = kit::testing::CaptureWindow(dialog->GetKitWindow());
    const int middle = box.y + box.h / 2;
    EXPECT_EQ(picture.Pixel(box.x + 2, middle), kBlack);
    EXPECT_EQ(picture.Pixel(right - 2, middle), kBlack);
    // One pixel past the right edge, and below one pixel above the top: the bar must not spill out
    // of its box.
    EXPECT_NE(picture.Pixel(right + 1, middle), kBlack);
    EXPECT_NE(picture.Pixel(box.x + 2, box.y - 1), kBlack);
    dialog->Close(0);
}

// Before any work is done the box shows the whole way the bar has to go.
TEST_F(AProgressDialogTest, AnEmptyBarShowsItsFrame) {
    auto* dialog = new AProgressDialog("Meshing", 1, 0);
    dialog->SetRange(0, 100, 100);
    const kit::Rect box = dialog->GetBarBox();
    // Narrower than this, the centre pixel could fall on the frame and the last check would mean
    // nothing.
    ASSERT_GT(box.w, 4);
    const kit::CairoSurface picture = kit::testing::CaptureWindow(dialog->GetKitWindow());
    const int middle = box.y + box.h / 2;
    const int centre = box.x + box.w / 2;
    EXPECT_EQ(picture.Pixel(box.x, middle), kBlack) << "left edge";
    EXPECT_EQ(picture.Pixel(box.x + box.w - 1, middle), kBlack) << "right edge";
    EXPECT_EQ(picture.Pixel(centre, box.y), kBlack) << "top edge";
    EXPECT_EQ(picture.Pixel(centre, box.y + box.h - 1), kBlack) << "bottom edge";
    EXPECT_NE(picture.Pixel(centre, middle), kBlack) << "nothing filled yet";
    dialog->Close(0);
}

TEST_F(AProgressDialogTest, TheBarRedrawsAtMostEveryHalfSecondUnlessForced) {
    auto* dialog = new AProgressDialog("Saving", 0, 0);
    EXPECT_FALSE(Shown(dialog, "Break*TArea"));
    const int right = dialog->GetBarBox().x + dialog->GetBarBox().w;
    dialog->SetRange(0, 100, 100);
    // The bar end before any value is set, for comparison with the calls that are held back.
    const std::int32_t start = dialog->GetBarEnd();

    dialog->SetValue(10, 0);
    kit::clock::Advance(499);
    dialog->SetValue(20, 0);
    EXPECT_EQ(dialog->GetBarEnd(), start) << "within 500 ms of the last redraw";
    // Completes 500 ms with the 499 before it, so the limit itself already permits a redraw.
    kit::clock::Advance(1);
    dialog->SetValue(30, 0);
    EXPECT_EQ(dialog->GetBarEnd(), right * 30 / 100);
    dialog->SetValue(40, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right * 40 / 100) << "forced at once";
    // The forced redraw has just restarted the interval. The value goes to 50 at once, while the
    // bar stays at 40 until 500 ms have passed.
    dialog->Step(10);
    EXPECT_EQ(dialog->GetValue(), 50);
    EXPECT_EQ(dialog->GetBarEnd(), right * 40 / 100);
    kit::clock::Advance(500);
    dialog->Step(10);
    EXPECT_EQ(dialog->GetBarEnd(), right * 60 / 100);

    // A phase without extent starts where the last phase ended, and its
    // bar does not move.
    dialog->SetRange(5, 5, 50);
    dialog->SetValue(5, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right);
    dialog->SetValue(6, 1);
    dialog->SetValue(5, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right);
    dialog->Close(0);
}

// Work that steps once past its maximum, then the window is repainted: the
// repaint shows the bar drawn so far, and the next phase still starts where
// the bar ended.
TEST_F(AProgressDialogTest, ARepaintKeepsTheBarAndWhereTheNextPhaseStarts) {
    auto* dialog = new AProgressDialog("Triangulating", 0, 0);
    const kit::Rect box = dialog->GetBarBox();
    const int right = box.x + box.w;
    const int middle = box.y + box.h / 2;
    dialog->SetRange(0, 10, 50);
    dialog->SetValue(10, 1);
    // One past the maximum of 10: the bar stays at the phase's end, half of right, and does not
    // run into the next phase's share.
    dialog->SetValue(11, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right / 2);

    // Marks the whole window for repainting, so the capture shows what the dialog draws again by
    // itself.
    WGT_Inval(dialog->GetKitWindow(), nullptr);
    const kit::CairoSurface picture = kit::testing::CaptureWindow(dialog->GetKitWindow());
    EXPECT_EQ(picture.Pixel(box.x + 2, middle), kBlack);
    EXPECT_EQ(picture.Pixel(right / 2 - 2, middle), kBlack);
    EXPECT_NE(picture.Pixel(right / 2 + 2, middle), kBlack);

    // Had the repaint or the extra step moved the starting point, this phase would not end exactly
    // at right.
    dialog->SetRange(0, 10, 50);
    dialog->SetValue(10, 1);
    EXPECT_EQ(dialog->GetBarEnd(), right);
    dialog->Close(0);
}

TEST_F(AProgressDialogTest, DrawingTheBarKeepsNoReferenceToItsColour) {
    auto* dialog = new AProgressDialog("Contouring", 0, 0);
    dialog->SetRange(0, 100, 100);
    dialog->SetValue(50, 1);
    // Loading takes a reference of its own, given back below. The count is read after that, so the
    // baseline includes it.
    kit::Color* black = COLOR_LoadById(3);
    const int references = black->RefCount();
    // Fifty forced redraws: a reference kept by each would raise the count by 50.
    for (int value = 51; value <= 100; ++value) dialog->SetValue(value, 1);
    EXPECT_EQ(black->RefCount(), references);
    kit::Unref(black);
    dialog->Close(0);
}

TEST_F(AProgressDialogTest, BusyWorkCyclesTheFramesAtMostEveryHalfSecond) {
    auto* dialog = new AProgressDialog("Working", 0, 1);
    EXPECT_FALSE(Shown(dialog, "User*Wgt"));
    EXPECT_TRUE(Shown(dialog, "Progress*Panel"));
    EXPECT_EQ(ShownFrame(dialog), 0);
    std::vector<int> frames;
    // Each round lasts 500 ms. The step at its start may change the frame, the one right after it
    // and the one at 250 ms may not. The first step still shows frame 0, and the eighth round
    // returns to 0 after frame 6.
    for (int step = 0; step < 8; ++step) {
        dialog->Step(25);
        dialog->Step(25);  // too soon: no frame
        frames.push_back(ShownFrame(dialog));
        kit::clock::Advance(250);
        dialog->Step(25);
        EXPECT_EQ(ShownFrame(dialog), frames.back());
        kit::clock::Advance(250);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0}));
    dialog->Refresh();
    EXPECT_EQ(dialog->GetBarEnd(), AProgressDialog::kNothingDrawn) << "no bar in busy mode";
    dialog->Close(0);
}

TEST_F(AProgressDialogTest, ClosingKeepsTheFinishedBarInSightAndIgnoresTheCloseBox) {
    auto* dialog = new AProgressDialog("Export in progress...", 1, 0);
    kit::Window* window = dialog->GetKitWindow();
    // The window refuses to close: the status is 0 and it stays open until the dialog's own Close.
    EXPECT_EQ(WIN_TerminateGetStatus(window), 0);
    EXPECT_TRUE(WIN_IsOpen(window));
    EXPECT_EQ(gBreakAllowed, 1);
    const std::int64_t start = TIME_GetCurMillisecs();
    dialog->Close(0);
    // Close lets at least kCloseDelay pass on the kit's clock, during which the finished bar stays
    // visible.
    EXPECT_GE(TIME_GetCurMillisecs(), start + AProgressDialog::kCloseDelay);
    EXPECT_FALSE(WIN_IsOpen(window));
    EXPECT_EQ(gBreakAllowed, 0);
}

TEST_F(AProgressDialogTest, TheSharedDialogIsOpenedOnceAndAnsweredWithoutOne) {
    // Without a shared dialog these calls do nothing and answer 0, so code that reports progress
    // can run where none was opened. For UpdateProgress this is the same answer as after an abort.
    EXPECT_EQ(UpdateProgress(1, 1), 0);
    EXPECT_EQ(StepProgress(1), 0);
    SetProgressRange(0, 10, 100);
    SetProgressTitle("nothing");
    CloseProgressDialog();

    AProgressDialog* shared = OpenProgressDialog("Loading a.vlm", 0, 0);
    // An inner open gets the dialog already there, and its arguments are ignored: IsBusy stays 0
    // although 1 was asked for.
    EXPECT_EQ(OpenProgressDialog("Inner", 1, 1), shared);
    EXPECT_EQ(shared->IsBusy(), 0);
    SetProgressTitle("Loading b.vlm");
    EXPECT_EQ(Text(shared, "Title*TArea"), "Loading b.vlm");
    SetProgressRange(0, 4, 100);
    EXPECT_EQ(UpdateProgress(2, 1), 1);
    EXPECT_EQ(shared->GetValue(), 2);
    // The two answers have opposite senses: UpdateProgress gives 1 to carry on, StepProgress gives
    // 1 when the work is to stop. Here nothing was aborted, so 1 and then 0.
    EXPECT_EQ(StepProgress(1), 0);
    EXPECT_EQ(shared->GetValue(), 3);
    CloseProgressDialog();
    // The global pointer is cleared, so the next open makes a new dialog.
    EXPECT_EQ(gProgressDialog, nullptr);
}

// Long work inside a command: a Ctrl-C pressed while it runs reaches the
// work through the shared dialog.
class LongWork : public ACommand {
public:
    // The answers are kept by reference because the command is handed to the application; the
    // vector must live until the command has run.
    LongWork(int breakAllowed, std::vector<int>& answers) : fBreakAllowed(breakAllowed), fAnswers(answers) {
        InitCommand(4000, nullptr, false, false, nullptr);
    }
    void DoIt() override {
        OpenProgressDialog("Meshing", fBreakAllowed, 0);
        SetProgressRange(0, 10, 100);
        // Pushes three answers in a fixed order: UpdateProgress, StepProgress, the abort flag. An
        // abort reads 0, 1, 1 and an undisturbed run 1, 0, 0.
        fAnswers.push_back(UpdateProgress(1, 1));
        fAnswers.push_back(StepProgress(1));
        fAnswers.push_back(gAbortRequested);
        CloseProgressDialog();
    }

private:
    int fBreakAllowed;
    std::vector<int>& fAnswers;
};

TEST_F(AProgressDialogTest, CtrlCAbortsWorkOnlyWhereBreakingIsAllowed) {
    const struct {
        int breakAllowed;
        std::vector<int> answers;
    } cases[] = {
        {1, {0, 1, 1}},
        {0, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breakAllowed);
        windows_test::RecordingDocument document;
        auto* window = new AWindow(&document, nullptr, 0, windows_test::kModule, "wPlain");
        window->OpenWindow();
        window->Show();
        // Character 3 with Control is Ctrl-C. It is sent before the command is posted, so it is
        // already waiting when the work first reports progress.
        kit::testing::Key(window->GetKitWindow(), kit::kKeyChar, 3, kit::kModControl);
        std::vector<int> answers;
        application->PostCommand(new LongWork(c.breakAllowed, answers));
        application->Drain();
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(gAbortRequested, 0) << "cleared when the command ends";
        // Where breaking is allowed the key is used up by the abort. Otherwise it stays an
        // ordinary key and reaches the document after the work, giving one log entry.
        EXPECT_EQ(document.log.size(), c.breakAllowed != 0 ? 0u : 1u) << "an ordinary key without breaking";
        window->Close(0);
    }
}

// A modal dialog whose key Alt+P starts work with a progress dialog, during
// which the user presses Return and Escape; after the work the user presses
// Escape in the dialog.  (Alt: the dialog's focused text field takes a plain
// letter.)
class StartsWork : public ADialogBox {
public:
    StartsWork() : ADialogBox(nullptr, 0, windows_test::kModule, "dNoOk") {}
    int HandleDialogKey(int character, int keyCode, int modifiers) override {
        // Keys other than the character p go to the base class, which is how the final Escape can
        // end the modal run.
        if (keyCode != kit::kKeyChar || character != 'p') return ADialogBox::HandleDialogKey(character, keyCode, modifiers);
        auto* progress = new AProgressDialog("Working", 1, 0);
        // Sent to the progress window while it is open, nested in the modal run. Neither key may
        // be taken as an answer to the dialog below.
        kit::testing::Key(progress->GetKitWindow(), kit::kKeyReturn);
        kit::testing::Key(progress->GetKitWindow(), kit::kKeyEscape);
        progress->Refresh();
        progress->Close(0);
        // Sent after the progress dialog has closed and addressed to this dialog, so this is the
        // key that ends the run.
        kit::testing::Key(GetKitWindow(), kit::kKeyEscape);
        return 1;
    }
};

TEST_F(AProgressDialogTest, ReturnAndEscapeInTheProgressDialogLeaveTheModalRunAlone) {
    auto* dialog = new StartsWork;
    dialog->OpenWindow();
    dialog->Show();
    // Has to be sent before RunModal, which does not return until the run is over; the work then
    // starts from inside it.
    kit::testing::Key(dialog->GetKitWindow(), kit::kKeyChar, 'p', kit::kModAlt);
    EXPECT_EQ(dialog->RunModal(), 0) << "the run ends with the dialog's own Escape";
    dialog->Close(0);
}

}  // namespace

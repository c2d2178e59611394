// The kit's looks: every look draws a window's widgets in its own colours
// and frames, choosing one redraws the open windows, and coming back to the
// plain look gives the very pixels it gave before.
#include "../KitFixture.h"
#include "../TempFolder.h"

#include "kit/backend/dsply.h"
#include "kit/draw/Look.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "tests/support/StoredSnapshots.h"

#include <string>
#include <vector>

namespace {

class LookTest : public kittest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        const std::string text = "module LookTest\n"
                                 "window wLooks box 20 20 220 150 label \"Looks\" status 1 {\n"
                                 "  textarea Words*TArea box 10 8 90 18 label \"Name\"\n"
                                 "  textfield Name*TField box 100 8 110 22 text \"well\"\n"
                                 "  button Check*TButton box 10 38 90 20 label \"Check\" value 1 style 2\n"
                                 "  button Off*TButton box 110 38 90 22 label \"Off\" enabled 0\n"
                                 "  listbox List*LBox box 10 66 110 50 style 2\n"
                                 "  button Ok*TButton box 130 90 80 24 label \"OK\"\n"
                                 "}\n";
        kit::res::OpenLibraryText("LookTest", text, folder / "looktest.dat");
        window = WIN_Load("LookTest", "wLooks");
        WIN_Show(window);
        kit::testing::Drain();
    }
    // What the window shows now, after the updates that wait.
    kit::CairoSurface Shown() {
        kit::testing::Drain();
        return kit::testing::CaptureWindow(window);
    }

    kittest::TempFolder folder;
    kit::Window* window = nullptr;
};

TEST_F(LookTest, EachLookDrawsTheWindowItsOwnWayAndThePlainLookComesBackWhole) {
    ASSERT_EQ(DSPLY_GetLook(), kit::look::kStartLook);
    const kit::CairoSurface plain = Shown();
    std::vector<kit::CairoSurface> looks;
    for (int look = kit::look::kFirstLook; look <= kit::look::kLastLook; ++look) {
        SCOPED_TRACE(look);
        DSPLY_SetLook(look);
        EXPECT_EQ(DSPLY_GetLook(), look);
        // The window draws again by itself: nothing else asks it to.
        looks.push_back(Shown());
        for (int other = 0; other < look; ++other) {
            EXPECT_GT(looks[static_cast<std::size_t>(other)].CountDifferences(looks.back()), 200)
                << "the look is drawn as look " << other;
        }
    }
    EXPECT_EQ(looks[kit::look::kStartLook].CountDifferences(plain), 0);
    DSPLY_SetLook(kit::look::kStartLook);
    EXPECT_EQ(Shown().CountDifferences(plain), 0) << "the plain look changes no pixel";

    // Looks outside 0-5 are not taken.
    for (const int wrong : {-1, 6}) {
        DSPLY_SetLook(wrong);
        EXPECT_EQ(DSPLY_GetLook(), kit::look::kStartLook) << wrong;
    }
}

// Two looks as a person sees them: the plain one, flat, and Motif's, whose
// button and panels stand out and whose field is sunken.
TEST_F(LookTest, ThePlainAndTheMotifLookAsStored) {
    const struct {
        int look;
        const char* stored;
    } cases[] = {{0, "kit/snapshots/LookPlain.png"}, {3, "kit/snapshots/LookMotif.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DSPLY_SetLook(c.look);
        const std::string shot = testing::TempDir() + "/look-" + std::to_string(c.look) + ".png";
        ASSERT_TRUE(Shown().WritePng(shot));
        testsupport::ExpectLikeStored(shot, c.stored);
    }
}

}  // namespace

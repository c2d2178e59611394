// The scroller: its extent fitted to the content, scrolling, the status at
// the pointer at most every 200 ms, the first press that only focuses, and
// the presses and drawing of the ruler margins; its overview.
#include <gtest/gtest.h>

#include <string>
#include <vector>


#include <chrono>
#include <memory>
#include <thread>

#include "WindowsTestSupport.h"
#include "kit/backend/SdlBackend.h"
#include "tests/kit/backend/Xvfb.h"
#include "framework/ARulerBase.h"
#include "framework/ASOverView.h"
#include "framework/AScroller.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/sarea.h"
#include "kit/widgets/sover.h"
#include "tests/support/NeededTools.h"
#include "tests/support/Polling.h"
#include "tests/support/RealPointer.h"

namespace {

// One log shared by the rulers, the content views and the tests, so that the order of calls across
// these objects can be compared. It outlives each test, which is why SetUp clears it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The entries of the log that are not drawing.
std::vector<std::string> Presses() {
    std::vector<std::string> presses;
    for (const std::string& entry : Log()) {
        // A ruler's drawing entry starts with the ruler's name, so the word is searched for inside
        // the entry, while the overview's entry is compared whole.
        if (entry.find("draw") == std::string::npos && entry != "overview") presses.push_back(entry);
    }
    return presses;
}

std::string Pt(std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// A ruler that records what the scroller asks of it.
class RecordingRuler : public ARulerBase {
public:
    using ARulerBase::ARulerBase;
    void Draw(const kit::Rect& part, ALocalPoint origin) override {
        Log().push_back(Name() + " draw " + Pt(part.x, part.y) + " " + Pt(part.w, part.h) + " at " +
                        Pt(origin.x, origin.y));
    }
    void DrawPrintAreaMarkers(const kit::Rect&, ALocalPoint) override {}
    void DrawHorizontalTick(const kit::Rect&, ALocalPoint, double, std::int32_t, int) override {}
    void DrawVerticalTick(const kit::Rect&, ALocalPoint, double, std::int32_t, int) override {}
    // The point is logged as it arrives, in port pixels; the content view below converts its
    // points to content pixels before logging them.
    void MouseDown(kit::Point p) override { Log().push_back(Name() + " press " + Pt(p.x, p.y)); }
    void DoubleClick(kit::Point p) override { Log().push_back(Name() + " double " + Pt(p.x, p.y)); }
    std::string Name() { return GetOrientation() == 0 ? "horizontal" : "vertical"; }
};

// Has the plain function signature that ARulerBase::SetMaker takes. The new ruler is handed to the
// caller, and the fixture never deletes it.
ARulerBase* MakeRecordingRuler(std::int32_t orientation, AScroller* scroller) {
    return new RecordingRuler(orientation, scroller);
}

// A view of the content with a fixed visible rectangle, that records the
// presses, the status requests and its overview drawing.
class ContentView : public AView {
public:
    explicit ContentView(ALocalRect rect) : rect_(rect) {}
    // The rectangle given to the constructor stands for the size of the content, from which the
    // scroller works out its extent.
    void GetVisibleRect(ALocalRect& rect) override { rect = rect_; }
    int MouseDown(kit::Point p) override {
        ALocalPoint local;
        PortToLocal(p, local);
        Log().push_back("press " + Pt(local.x, local.y));
        // Needs the super view to be the scroller, which AddContent sees to. The press is logged
        // before the hand scroll starts.
        if (handScroll) dynamic_cast<AScroller*>(GetSuperView())->HandScroll();
        return 1;
    }
    int DoubleClick(kit::Point p) override {
        ALocalPoint local;
        PortToLocal(p, local);
        Log().push_back("double " + Pt(local.x, local.y));
        return 1;
    }
    // Counted and not logged, so that pointer moves do not disturb the tests that compare the
    // whole log.
    int ShowStatusAtPoint(kit::Point, int) override {
        ++statusShown;
        return 1;
    }
    void DrawOverview() override { Log().push_back("overview"); }

    int statusShown = 0;
    bool handScroll = false;

private:
    ALocalRect rect_;
};

// Opens a window from the test's resource library and keeps pointers to its scroller, its overview
// and the kit widget of the scroll area. Tests add a content view, send pointer events to that
// widget in port pixels, drain the events and then read the log, the scroll position or the view's
// counter. Time stands still unless a test advances the clock.
class AScrollerTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        Log().clear();
        // A clock moved by hand lets the 200 ms throttle be tested to the millisecond without
        // waiting.
        kit::clock::UseManual(1000);
        // Must be set before the window is opened, so that the scroller's rulers come from this
        // maker and write to the log.
        ARulerBase::SetMaker(&MakeRecordingRuler);
        kit::res::OpenLibrary("ScrollTest", windows_test::DataPath("Scroll.dat"));
        document = new windows_test::RecordingDocument;
        OpenScrollWindow();
    }
    // The window with its scroller and overview, shown.
    void OpenScrollWindow() {
        window = new AWindow(document, nullptr, 0, "ScrollTestMod", "wScroll");
        window->OpenWindow();
        scroller = dynamic_cast<AScroller*>(window->FindChild("A*Scroller"));
        overview = dynamic_cast<ASOverView*>(window->FindChild("A*SOver"));
        ASSERT_NE(scroller, nullptr);
        ASSERT_NE(overview, nullptr);
        // The link between the two is made here by hand, before the window is shown, and the tests
        // of the overview depend on it.
        overview->SetScroller(scroller);
        window->Show();
        area = scroller->GetScrollArea();
        // Lets the events of showing the window run, so that a test starts with nothing left to
        // handle.
        kit::testing::Drain();
    }
    void TearDown() override {
        // The window was built on the document, so it goes first. The maker is reset so that later
        // tests do not get recording rulers.
        delete window;
        delete document;
        ARulerBase::SetMaker(nullptr);
        WindowsTest::TearDown();
    }
    ContentView* AddContent(ALocalRect rect) {
        auto* view = new ContentView(rect);
        // At the content part's corner, as the program places its root view.
        ALocalPoint corner;
        scroller->GetContentPartOrigin(corner);
        view->InitView(document, scroller, corner);
        return view;
    }
    static kit::testing::Pointer At(int x, int y, bool twice = false) {
        kit::testing::Pointer p;
        // Callers pass plain ints, while the kit's points hold 16-bit coordinates, hence the
        // casts.
        p.at = kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        p.doubleClick = twice;
        return p;
    }
    void ClickAt(int x, int y, bool twice = false) {
        kit::testing::Press(area, At(x, y, twice));
        // Only the press carries the double click mark; the release is a plain one.
        kit::testing::Release(area, At(x, y));
        kit::testing::Drain();
    }

    windows_test::RecordingDocument* document = nullptr;
    AWindow* window = nullptr;
    AScroller* scroller = nullptr;
    ASOverView* overview = nullptr;
    kit::Widget* area = nullptr;
};

// ---- the extent

struct ExtentCase {
    const char* name;
    ALocalRect content;
    // Passed on to SetScrollArea: 1 adds 20 pixels to the content's size, 0 adds none.
    int addMargin;
    // The expected extent, which is never smaller than the 300 by 200 view.
    std::int32_t extentWidth, extentHeight;
};

// Found by GoogleTest through the argument's namespace, so that a failure shows the case's name
// and not the bytes of the struct.
void PrintTo(const ExtentCase& c, std::ostream* os) { *os << c.name; }

class ScrollerExtentTest : public AScrollerTest, public testing::WithParamInterface<ExtentCase> {};

TEST_P(ScrollerExtentTest, TheExtentFitsTheContentAndTheScrollStaysWithinIt) {
    const ExtentCase& c = GetParam();
    AddContent(c.content);
    scroller->ScrollTo(ALocalPoint{5000, 5000}, 0);  // limited by the extent before the fit
    scroller->SetScrollArea(nullptr, c.addMargin);
    const kit::ScrollInfo info = SAREA_QueryInfo(area);
    EXPECT_EQ(info.extentWidth, c.extentWidth);
    EXPECT_EQ(info.extentHeight, c.extentHeight);
    scroller->ScrollTo(ALocalPoint{5000, 5000}, 0);
    ALocalPoint at;
    scroller->GetScrollPosition(at);
    // The farthest scroll is the extent less the view. With the content of 500 by 150 and the
    // margin, the extent is 520 by 200, so a request for (5000, 5000) ends at (220, 0).
    EXPECT_EQ(at.x, c.extentWidth - 300);
    EXPECT_EQ(at.y, c.extentHeight - 200);
    scroller->ScrollTo(ALocalPoint{-40, -1}, 0);
    scroller->GetScrollPosition(at);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
}

// In the second case the width is 500 + 20 = 520, while the height, even with 20 added, is 170 and
// so is raised to the view's 200. In the third both sides exceed the view and are taken as they
// are.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrollerExtentTest,
    testing::Values(ExtentCase{"SmallerThanTheViewIsTheView", {0, 0, 120, 80}, 1, 300, 200},
                    ExtentCase{"WiderWithTheMarginAddsTwenty", {0, 0, 500, 150}, 1, 520, 200},
                    ExtentCase{"WithoutTheMarginIsTheContent", {0, 0, 500, 450}, 0, 500, 450}),
    [](const testing::TestParamInfo<ExtentCase>& info) { return std::string(info.param.name); });

TEST_F(AScrollerTest, ACentreScrollsItToTheMiddleOfTheView) {
    AddContent(ALocalRect{0, 0, 1000, 800});
    const ALocalPoint centre{600, 500};
    // The centre (600, 500) in a 300 by 200 view means the position (450, 400). The limits are
    // 1020 - 300 = 720 and 820 - 200 = 620, so the centre can be met exactly.
    scroller->SetScrollArea(&centre, 1);
    ALocalPoint at;
    scroller->GetViewCenter(at);
    EXPECT_EQ(at.x, 600);
    EXPECT_EQ(at.y, 500);
}

// ---- the pointer

TEST_F(AScrollerTest, TheStatusFollowsTheMovesAtMostEvery200Ms) {
    ContentView* view = AddContent(ALocalRect{0, 0, 1000, 800});
    // Moves every 50 ms for a second: the throttle lets one in four through.
    for (int i = 0; i < 20; ++i) {
        kit::clock::Advance(50);
        kit::testing::Move(area, At(100 + i, 100));
        kit::testing::Drain();
    }
    // Twenty moves of 50 ms span 1000 ms, which holds five periods of 200 ms.
    EXPECT_EQ(view->statusShown, 5);
    // After a rest of two seconds the next moves all show the status until
    // the throttle has caught up with the clock: from 2000 past 4000 in
    // eleven steps of 200 ms.
    kit::clock::Advance(2000);
    view->statusShown = 0;
    for (int i = 0; i < 14; ++i) {
        kit::clock::Advance(1);
        // The x coordinate alternates between 150 and 151, so that each event is a real change of
        // position.
        kit::testing::Move(area, At(150 + i % 2, 100));
        kit::testing::Drain();
    }
    // The throttle's own time goes forward by 200 ms for each status shown and does not jump to
    // the present. After eleven it stands at 4200, so the last three moves, at 4012 to 4014, show
    // nothing.
    EXPECT_EQ(view->statusShown, 11);
}

TEST_F(AScrollerTest, MovesOverTheRulersShowNoStatus) {
    ContentView* view = AddContent(ALocalRect{0, 0, 1000, 800});
    // A full second passes first, so that the count of zero comes from the place of the moves and
    // not from the throttle.
    kit::clock::Advance(1000);
    // The margins are 16 pixels wide: y 5 lies in the horizontal ruler and x 5 in the vertical
    // one.
    kit::testing::Move(area, At(100, 5));
    kit::testing::Move(area, At(5, 100));
    kit::testing::Drain();
    EXPECT_EQ(view->statusShown, 0);
}

TEST_F(AScrollerTest, TheFirstPressOnlyFocusesThenPressesReachTheContent) {
    AddContent(ALocalRect{0, 0, 1000, 800});
    scroller->SetScrollArea(nullptr, 1);
    scroller->ScrollTo(ALocalPoint{100, 50}, 0);
    // The area does not have the focus yet, so this click is used up in taking it and leaves no
    // entry in the log.
    ClickAt(26, 36);
    EXPECT_TRUE(Presses().empty()) << testing::PrintToString(Log());
    EXPECT_TRUE(WGT_HasFocus(area, 0));
    // Part 1 begins at (16, 16): the port point (26, 36) shows (110, 70).
    kit::clock::Advance(1000);
    ClickAt(26, 36);
    kit::clock::Advance(1000);
    ClickAt(40, 40, true);
    // A content point is the port point less the corner plus the scroll. The double click at (40,
    // 40) gives 40 - 16 + 100 = 124 and 40 - 16 + 50 = 74.
    EXPECT_EQ(Presses(), (std::vector<std::string>{"press 110,70", "double 124,74"}));
}

TEST_F(AScrollerTest, PressesInTheMarginsReachTheRulers) {
    // Without the focus the first click would only focus the area, and the first ruler press would
    // be lost.
    scroller->TakeFocus();
    ClickAt(100, 5);
    kit::clock::Advance(1000);
    ClickAt(5, 100);
    kit::clock::Advance(1000);
    ClickAt(100, 5, true);
    EXPECT_EQ(Presses(), (std::vector<std::string>{"horizontal press 100,5", "vertical press 5,100",
                                               "horizontal double 100,5"}));
}

TEST_F(AScrollerTest, TheRulersDrawTheirMarginsAtTheScrollPosition) {
    AddContent(ALocalRect{0, 0, 1000, 800});
    scroller->SetScrollArea(nullptr, 1);
    scroller->ScrollTo(ALocalPoint{100, 50}, 0);
    // Drops what was logged during the set-up, so that the comparison covers just the drawing done
    // by the next Drain.
    Log().clear();
    kit::testing::Drain();
    // Each ruler starts 16 pixels in, leaving the corner between them free, and spans the full 300
    // or 200 of the view. Both get the scroll position as their origin.
    EXPECT_EQ(Log(), (std::vector<std::string>{"horizontal draw 16,0 300,16 at 100,50",
                                               "vertical draw 0,16 16,200 at 100,50", "overview"}));
}

TEST_F(AScrollerTest, RulerAndContentPixelsConvertThroughTheScrollPosition) {
    AddContent(ALocalRect{0, 0, 1000, 800});
    scroller->SetScrollArea(nullptr, 1);
    scroller->ScrollTo(ALocalPoint{100, 50}, 0);
    ALocalPoint content;
    scroller->GetHorizontalRuler()->RulerToContent(content, kit::Point{16, 5});
    // The same sum as for a press: 16 - 16 + 100 = 100 and 5 - 16 + 50 = 39. A point in the margin
    // thus lies above the visible content, and its y is not limited to 50.
    EXPECT_EQ(content.x, 100);
    EXPECT_EQ(content.y, 39);
    kit::Point ruler;
    scroller->GetVerticalRuler()->ContentToRuler(ruler, ALocalPoint{100, 50});
    // The way back: the content point at the scroll position lands on the corner of the content
    // part, (16, 16).
    EXPECT_EQ(ruler, (kit::Point{16, 16}));
}

// ---- the overview

TEST_F(AScrollerTest, TheOverviewIsLinkedAndDrawsTheContentReduced) {
    AddContent(ALocalRect{0, 0, 1000, 800});
    // The scroller knows its companion twice: as the kit's widget and as the framework object
    // behind it.
    EXPECT_EQ(scroller->GetCompanion(), overview->GetKitWidget());
    EXPECT_EQ(scroller->GetCompanionClient(), overview);
    EXPECT_EQ(scroller->GetSubView(0)->GetScrollerCompanion(), overview);
    Log().clear();
    scroller->SetScrollArea(nullptr, 1);  // the overview is drawn again
    kit::testing::Drain();
    EXPECT_NE(std::find(Log().begin(), Log().end(), "overview"), Log().end()) << testing::PrintToString(Log());
    EXPECT_EQ(overview->MouseDown(kit::Point{10, 10}), 0);
}

// ---- on a real display

// The scroller in an SDL window under a private Xvfb server, worked by the
// real pointer: xdotool moves and presses it while the kit takes the
// display's events.
class ScrollerUnderXvfb : public AScrollerTest {
protected:
    void SetUp() override {
        // Checked before anything is started, so that a skip leaves env null, and TearDown relies
        // on that.
        if (!kit::testsupport::HaveProgram("Xvfb") || !kit::testsupport::HaveProgram("xdotool")) {
            VELMO_SKIP_WITHOUT_TOOL() << "Xvfb or xdotool is not installed: the scroller is not tried on a display";
        }
        std::string why;
        ASSERT_TRUE(server.StartDesktop(800, 600, &why)) << why;
        // The display has to be named in the environment before the SDL backend is made, since SDL
        // looks there for the server.
        env = std::make_unique<kit::testsupport::ScopedDisplayEnv>(server.Display());
        AScrollerTest::SetUp();
        delete window;
        std::unique_ptr<kit::SdlBackend> made = kit::SdlBackend::Make(&why);
        ASSERT_NE(made, nullptr) << why;
        kit::InstallBackend(std::move(made));
        // The base class has set the manual clock, but xdotool works in real time.
        kit::clock::UseReal();
        // The window of the base class was made before the SDL backend was installed, so a new one
        // is opened on the display. This also fetches the scroller, the overview and the area
        // again, as the earlier pointers went with the first window.
        OpenScrollWindow();
        content = AddContent(ALocalRect{0, 0, 1000, 800});
        // No margin is added, so the extent is exactly 1000 by 800; the numbers in the drag tests
        // are worked out from that.
        scroller->SetScrollArea(nullptr, 0);
        // Otherwise the press that begins a drag would only focus the area.
        scroller->TakeFocus();
        kit::testing::Drain();
    }
    void TearDown() override {
        if (!env) return;  // skipped, or failed before the display came up
        // The window must go while its display still runs, so the server is stopped last.
        AScrollerTest::TearDown();
        env.reset();
        server.Stop();
    }
    static void DragAlong(kit::Widget* w, const std::vector<kit::Point>& points) {
        realpointer::DragAlong(w, points);
    }
    static void MoveTo(std::vector<std::string>& args, kit::Widget* w, kit::Point p) {
        realpointer::MoveTo(args, w, p);
    }
    static void RunXdotool(std::vector<std::string> args) { realpointer::Run(std::move(args)); }
    ALocalPoint Scroll() {
        ALocalPoint at;
        scroller->GetScrollPosition(at);
        return at;
    }

    // Members are destroyed in reverse order, so the server, declared first, outlasts env.
    kit::testsupport::XvfbServer server;
    std::unique_ptr<kit::testsupport::ScopedDisplayEnv> env;
    ContentView* content = nullptr;
};

// The horizontal bar is 300 long: its thumb 81 of the 272 of the trough, so
// 50 pixels of thumb are 50 x 700 / 191 content pixels.
TEST_F(ScrollerUnderXvfb, DraggingTheThumbScrollsTheContent) {
    DragAlong(area, {{70, 223}, {95, 223}, {120, 223}});
    // The thumb moves from 70 to 120. It has 272 - 81 = 191 pixels to travel for 1000 - 300 = 700
    // of content, and 50 x 700 / 191 is 183.2.
    EXPECT_EQ(Scroll().x, 183);
    EXPECT_EQ(Scroll().y, 0);
}

// The overview shows 0.0975 pixels for each content pixel.
TEST_F(ScrollerUnderXvfb, DraggingTheOverviewFrameScrollsTheContent) {
    DragAlong(overview->GetKitWidget(), {{10, 10}, {20, 15}, {30, 20}});
    // The frame moves by (20, 10): 20 / 0.0975 is 205.1 and 10 / 0.0975 is 102.6, rounded to 205
    // and 103.
    EXPECT_EQ(Scroll().x, 205);
    EXPECT_EQ(Scroll().y, 103);
}

// Two notches of the real wheel (X buttons 5) scroll six line steps.
TEST_F(ScrollerUnderXvfb, TheWheelScrollsTheContent) {
    std::vector<std::string> args;
    MoveTo(args, area, kit::Point{150, 100});
    args.insert(args.end(), {"click", "5", "sleep", "0.1", "click", "5"});
    RunXdotool(args);
    EXPECT_EQ(Scroll().x, 0);
    // Six line steps of 16 pixels each.
    EXPECT_EQ(Scroll().y, 96);
}

TEST_F(ScrollerUnderXvfb, TheHandScrollFollowsThePointer) {
    scroller->ScrollTo(ALocalPoint{100, 100}, 0);
    // Makes the press that opens the drag start the scroller's hand scroll.
    content->handScroll = true;
    DragAlong(area, {{150, 100}, {130, 90}, {110, 70}});
    // The content goes with the pointer, so the scroll changes the opposite way: the pointer moves
    // by (-40, -30), and (100, 100) becomes (140, 130).
    EXPECT_EQ(Scroll().x, 140);
    EXPECT_EQ(Scroll().y, 130);
}

}  // namespace

/*
 * Exercises the view tree: coordinate conversion, routing of pointer, key and menu traffic,
 * subview order, ownership, frames and drawing. TestView logs the calls that reach it and then
 * answers itself or lets AView pass them on, so the log shows the order in which the tree was
 * walked. Views placed earlier are nearer the front, and a superview deletes the views placed in
 * it. ViewTest uses bare trees without a port, while ViewDrawTest hangs its views under a loaded
 * window with a clip. The log must outlive the views, whose destructors write to it.
 */
#include "framework/AView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewsTestSupport.h"
#include "framework/AWindow.h"
#include "kit/draw/draw.h"

namespace {

using views_test::kModule;
using Log = std::vector<std::string>;

std::string Text(const ALocalRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

// A view that records what reaches it and answers what it is told.
class TestView : public AView {
public:
    TestView(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // Written before the AView destructor deletes the subviews, so a superview's entry comes ahead
    // of theirs.
    ~TestView() override { log_.push_back(name_ + " deleted"); }

    // Places the view under a superview with a frame of its own.
    TestView* Place(AView* super, ALocalPoint location, ALocalPoint origin = {}, ALocalSize size = {}) {
        // InitView enters the view in the list of super, which owns it from then on; a view placed
        // with a null super stays with its creator. Origin and size are set directly afterwards,
        // and returning this lets a test go on to set the answer in the same statement.
        InitView(nullptr, super, location);
        fOrigin = origin;
        fSize = size;
        return this;
    }

    void Draw(const ALocalRect& area) override { log_.push_back(name_ + " draw " + Text(area)); }
    int MouseDown(kit::Point p) override { return Answer("MouseDown", p, [&] { return AView::MouseDown(p); }); }
    int MouseUp(kit::Point p) override { return Answer("MouseUp", p, [&] { return AView::MouseUp(p); }); }
    int DoubleClick(kit::Point p) override {
        return Answer("DoubleClick", p, [&] { return AView::DoubleClick(p); });
    }
    int ShowStatusAtPoint(kit::Point p, int flag) override {
        return Answer("ShowStatusAtPoint", p, [&] { return AView::ShowStatusAtPoint(p, flag); });
    }
    int UpdateCursorAndStatus() override {
        return Answer("UpdateCursorAndStatus", {}, [&] { return AView::UpdateCursorAndStatus(); });
    }
    int HandleKey(int code, int ch) override {
        return Answer("HandleKey " + std::to_string(code) + " " + std::to_string(ch), {},
                      [&] { return AView::HandleKey(code, ch); });
    }
    void DoMenuCommand(std::int32_t number) override {
        // The base class passes the command to the active subviews first, so the entry of a
        // superview follows those of its subviews.
        AView::DoMenuCommand(number);
        log_.push_back(name_ + " command " + std::to_string(number));
    }
    void SetUpMenus() override {
        AView::SetUpMenus();
        log_.push_back(name_ + " set-up");
    }
    void DoIdle() override { log_.push_back(name_ + " idle"); }
    int IsActive() override { return active; }
    void SubViewRemoved(AView* view) override {
        // Logged before the base class hands the notice to the superview, so the entries run from
        // the inner view out to the root.
        log_.push_back(name_ + " heard removal");
        AView::SubViewRemoved(view);
    }
    void GetContentOrigin(ALocalPoint& origin) override {
        // With no origin set, AView answers, which gives (0, 0) for a plain view.
        if (contentOrigin) origin = *contentOrigin;
        else AView::GetContentOrigin(origin);
    }
    void GetContentSize(ALocalSize& size) override {
        // When no size is set, the caller's value stays untouched, and that is how a subview keeps
        // its own size in UpdateFrame.
        if (contentSize) size = *contentSize;
    }
    // A marked view answers with itself whatever directOnly says; others leave the search to
    // AView.
    AView* FindScroller(int directOnly) override { return isScroller ? this : AView::FindScroller(directOnly); }
    AView* GetCompanionClient() override { return companion; }

    int answer = 0;   // what the view answers to pointer and key traffic itself
    int active = 1;
    bool isScroller = false;
    // Not owned: the companion has to live as long as lookups may return it.
    AView* companion = nullptr;
    std::optional<ALocalPoint> contentOrigin;
    std::optional<ALocalSize> contentSize;

private:
    // Logs the call; a view that answers non-zero itself does not pass on.
    int Answer(const std::string& what, kit::Point, const std::function<int()>& passOn) {
        log_.push_back(name_ + " " + what);
        // Zero means "not taken", so only then are the subviews asked, and their answer becomes
        // this view's.
        return answer != 0 ? answer : passOn();
    }

    std::string name_;
    Log& log_;
};

class ViewTest : public testing::Test {
protected:
    // The caller must find an owner for the view, either a unique_ptr for a root or a superview
    // through Place.
    TestView* Make(const std::string& name) { return new TestView(name, log); }

    Log log;
};

TEST_F(ViewTest, LocalToPortAddsTheOffsetsAlongTheChainAndPortToLocalTakesThemAway) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    root->Place(nullptr, {5, 7}, {1, 1});
    TestView* a = Make("a")->Place(root.get(), {10, 20}, {3, 4});
    TestView* b = Make("b")->Place(a, {100, 200}, {-50, -60});

    struct Case {
        ALocalPoint local;
        kit::Point port;
    };
    // Sum of (location - origin): (4, 6) + (7, 16) + (150, 260) = (161, 282).
    const std::vector<Case> cases = {
        {{0, 0}, {161, 282}},
        {{1, 2}, {162, 284}},
        {{-161, -282}, {0, 0}},
        {{-500, 1000}, {-339, 1282}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text({c.local.x, c.local.y, 0, 0}));
        kit::Point port;
        b->LocalToPort(c.local, port);
        EXPECT_EQ(port, c.port);
        ALocalPoint back;
        b->PortToLocal(c.port, back);
        EXPECT_EQ(back, c.local);
    }
    kit::Rect portRect;
    b->LocalRectToPort({1, 2, 30, 40}, portRect);
    // Only the corner is shifted, by (161, 282); width and height pass through unchanged.
    EXPECT_EQ(portRect, (kit::Rect{162, 284, 30, 40}));
    ALocalRect localRect;
    b->PortRectToLocal(portRect, localRect);
    EXPECT_EQ(localRect, (ALocalRect{1, 2, 30, 40}));

    ALocalPoint rootLocation;
    b->GetRootLocation(rootLocation);
    // The root location is the sum of the origins alone: 1 + 3 - 50 = -46 and 1 + 4 - 60 = -55.
    EXPECT_EQ(rootLocation, (ALocalPoint{-46, -55}));
    ALocalPoint inB{110, 220};  // a point of a's coordinates
    b->SuperToLocal(inB);
    // One level down, the location is subtracted and the origin added: 110 - 100 - 50 = -40 and
    // 220 - 200 - 60 = -40.
    EXPECT_EQ(inB, (ALocalPoint{-40, -40}));
}

TEST_F(ViewTest, PortCoordinatesWrapAt16Bits) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    kit::Point port;
    root->LocalToPort({40000, -40000}, port);
    // The root was not placed, so no offset is involved: 40000 - 65536 = -25536, and -40000 +
    // 65536 = 25536.
    EXPECT_EQ(port, (kit::Point{-25536, 25536}));
    ALocalPoint local;
    root->PortToLocal({-32768, 32767}, local);
    EXPECT_EQ(local, (ALocalPoint{-32768, 32767}));
}

// A press and the other "first taker wins" traffic go to the front-most
// subview first and stop at the first that takes it.
TEST_F(ViewTest, FirstTakerWinsFromTheFront) {
    using Call = std::function<int(AView&)>;
    struct Case {
        std::string name;
        Call call;
    };
    const std::vector<Case> cases = {
        {"MouseDown", [](AView& v) { return v.MouseDown({3, 4}); }},
        {"MouseUp", [](AView& v) { return v.MouseUp({3, 4}); }},
        {"ShowStatusAtPoint", [](AView& v) { return v.ShowStatusAtPoint({3, 4}, 0); }},
        {"UpdateCursorAndStatus", [](AView& v) { return v.UpdateCursorAndStatus(); }},
        {"HandleKey 22 0", [](AView& v) { return v.HandleKey(22, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the "deleted" entry that the empty view of the previous round wrote when it went
        // out of scope.
        log.clear();
        auto root = std::unique_ptr<TestView>(Make("root"));
        Make("front")->Place(root.get(), {});
        // The first non-zero answer ends the search, so the 9 of the view behind is not returned
        // and that view does not appear in the log.
        Make("middle")->Place(root.get(), {})->answer = 7;
        Make("back")->Place(root.get(), {})->answer = 9;
        EXPECT_EQ(c.call(*root), 7);
        EXPECT_EQ(log, (Log{"root " + c.name, "front " + c.name, "middle " + c.name}));

        // The tree goes before the log is cleared, since its destructors add entries of their own.
        root.reset();
        log.clear();
        TestView empty("empty", log);
        // Without subviews there is no taker, and the base class answers 0.
        EXPECT_EQ(c.call(empty), 0);
    }
}

TEST_F(ViewTest, DoubleClickReachesEverySubviewAndKeepsTheLastAnswer) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    EXPECT_EQ(root->DoubleClick({1, 1}), 0);
    Make("a")->Place(root.get(), {})->answer = 5;
    Make("b")->Place(root.get(), {});
    log.clear();
    // The 5 from a is replaced by the 0 from b, which is asked last; unlike the calls above, a
    // taker does not stop the round.
    EXPECT_EQ(root->DoubleClick({1, 1}), 0);
    EXPECT_EQ(log, (Log{"root DoubleClick", "a DoubleClick", "b DoubleClick"}));
}

// root -> a -> a1, and b (inactive) -> b1.
TEST_F(ViewTest, MenuTrafficSkipsInactiveViewsAndTheirSubviews) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    TestView* a = Make("a")->Place(root.get(), {});
    Make("a1")->Place(a, {});
    TestView* b = Make("b")->Place(root.get(), {});
    Make("b1")->Place(b, {});
    // b1 stays active itself, but it is reached through b and so is left out as well.
    b->active = 0;

    root->DoMenuCommand(42);
    EXPECT_EQ(log, (Log{"a1 command 42", "a command 42", "root command 42"}));
    log.clear();
    root->UpdateMenus();
    EXPECT_EQ(log, (Log{"a1 set-up", "a set-up", "root set-up"}));
    log.clear();
    root->active = 0;
    root->UpdateMenus();
    // The direct DoMenuCommand would log even on an inactive root, because the test view does not
    // look at active there. DoMenuCommandAgain checks it first, as UpdateMenus does.
    root->DoMenuCommandAgain(42);
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewTest, MoveSubViewReordersAndAnswersTheOldIndex) {
    struct Case {
        int moved;  // index of the view to move
        int to;
        int answer;
        std::string order;
    };
    // The target is the index the view has afterwards, so moving a to 2 gives "bcad". Negative
    // targets count from the end: -1 is the last place and -2 the one before it, which is index 2
    // of four. For a view that is not a subview the answer is -1 and the order stays.
    const std::vector<Case> cases = {
        {0, 2, 0, "bcad"},
        {3, 0, 3, "dabc"},
        {1, -1, 1, "acdb"},
        {0, -2, 0, "bcad"},
        {-1, 0, -1, "abcd"},  // a view that is not a subview
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps one move from affecting the next; the root deletes its
        // four subviews when the round ends.
        TestView root("root", log);
        std::vector<AView*> views;
        for (const char* name : {"a", "b", "c", "d"}) views.push_back(Make(name)->Place(&root, {}));
        TestView stranger("x", log);
        AView* moved = c.moved < 0 ? &stranger : views[c.moved];
        EXPECT_EQ(root.MoveSubView(moved, c.to), c.answer);
        std::string order;
        for (int i = 0; i < root.CountSubViews(); ++i) {
            for (int k = 0; k < 4; ++k)
                if (root.GetSubView(i) == views[k]) order += char('a' + k);
        }
        EXPECT_EQ(order, c.order) << "move " << c.moved << " to " << c.to;
    }
}

TEST_F(ViewTest, RemovingASubviewDetachesItAndTellsTheRoot) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    TestView* middle = Make("middle")->Place(root.get(), {});
    // Removal does not delete the leaf, so the test keeps its own owner. The leaf must be detached
    // before the root goes, or it would be deleted twice.
    auto leaf = std::unique_ptr<TestView>(Make("leaf")->Place(middle, {}));
    EXPECT_EQ(leaf->GetSuperView(), middle);

    middle->RemoveSubView(leaf.get());
    EXPECT_EQ(leaf->GetSuperView(), nullptr);
    EXPECT_EQ(middle->CountSubViews(), 0);
    EXPECT_EQ(log, (Log{"middle heard removal", "root heard removal"}));

    log.clear();
    // A second removal finds no such subview, so no view hears of it.
    middle->RemoveSubView(leaf.get());
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewTest, DestroyingAViewDeletesItsSubtree) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    TestView* a = Make("a")->Place(root.get(), {});
    Make("a1")->Place(a, {});
    Make("b")->Place(root.get(), {});
    root.reset();
    // Depth first and front to back: the subtree of a is gone before b is deleted.
    EXPECT_EQ(log, (Log{"root deleted", "a deleted", "a1 deleted", "b deleted"}));
}

TEST_F(ViewTest, IdleWorkRunsBackToFrontSubviewsFirst) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    TestView* a = Make("a")->Place(root.get(), {});
    Make("a1")->Place(a, {});
    Make("b")->Place(root.get(), {});
    root->IdleAll();
    // The reverse of the pointer order: the back view b comes first, and each view does its own
    // work after its subviews.
    EXPECT_EQ(log, (Log{"b idle", "a1 idle", "a idle", "root idle"}));
}

TEST_F(ViewTest, UpdateFrameTakesTheSuperviewsContentOriginAndSize) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    root->contentOrigin = ALocalPoint{30, 40};
    root->contentSize = ALocalSize{500, 400};
    // The frame differs from the root's content in both origin and size, so the checks show which
    // values UpdateFrame replaces; the location (7, 8) has to stay.
    TestView* child = Make("child")->Place(root.get(), {7, 8}, {1, 1}, {10, 10});
    TestView* grandchild = Make("grandchild")->Place(child, {}, {2, 2}, {20, 20});
    root->UpdateFrame();
    EXPECT_EQ(child->GetOrigin(), (ALocalPoint{30, 40}));
    EXPECT_EQ(child->GetSize(), (ALocalSize{500, 400}));
    EXPECT_EQ(child->GetLocation(), (ALocalPoint{7, 8}));
    // The child sets no content origin, so the grandchild's (2, 2) gives way to the (0, 0) that
    // AView supplies.
    EXPECT_EQ(grandchild->GetOrigin(), (ALocalPoint{0, 0}));
    EXPECT_EQ(grandchild->GetSize(), (ALocalSize{20, 20})) << "a plain view gives no content size";
}

TEST_F(ViewTest, ScrollerLookup) {
    auto root = std::unique_ptr<TestView>(Make("root"));
    TestView* scroller = Make("scroller")->Place(root.get(), {});
    // Lives on the stack outside the tree, as the scroller merely points to it.
    TestView overview("overview", log);
    scroller->isScroller = true;
    scroller->companion = &overview;
    TestView* layer = Make("layer")->Place(scroller, {});
    TestView* sublayer = Make("sublayer")->Place(layer, {});

    EXPECT_EQ(layer->FindScroller(1), scroller);
    EXPECT_EQ(sublayer->FindScroller(0), scroller);
    // With directOnly set, the immediate superview alone counts, and for the sublayer that is a
    // plain layer.
    EXPECT_EQ(sublayer->FindScroller(1), nullptr);
    // The companion is found through the scroller even two levels up.
    EXPECT_EQ(sublayer->GetScrollerCompanion(), &overview);
    EXPECT_EQ(root->FindScroller(0), nullptr);
    EXPECT_EQ(root->GetScrollerCompanion(), nullptr);
    EXPECT_EQ(root->GetPort(), nullptr);
    EXPECT_EQ(root->Redraw(), 0) << "no port, nothing to draw into";
}

// Drawing into a loaded window: the window wrapper is the port.
class ViewDrawTest : public views_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        window = std::make_unique<AWindow>(nullptr, nullptr, 0, kModule, "wCanvas");
        port = window->GetPort();
        // A fatal check, because the drawing tests pass the port straight to the DRAW calls.
        ASSERT_NE(port, nullptr);
    }
    void TearDown() override {
        // Deletes the placed views while the log still exists and the kit is still up. Left to the
        // members' destruction, log would go first, being declared last, and the views would write
        // to it afterwards.
        window.reset();
        KitTest::TearDown();
    }
    TestView* Make(const std::string& name) { return new TestView(name, log); }

    std::unique_ptr<AWindow> window;
    kit::Widget* port = nullptr;
    Log log;
};

TEST_F(ViewDrawTest, AViewWhollyOutsideTheClipDrawsNothing) {
    // Each clip opened here needs its DRAW_ClipEnd at the end of the test.
    ASSERT_TRUE(DRAW_ClipRect(port, kit::Rect{0, 0, 100, 100}));
    const kit::Rect clipBefore = DRAW_QueryClipRgnBounds(port);
    // The view covers port (120, 110) to (150, 130), clear of the 100 by 100 clip.
    TestView* outside = Make("outside")->Place(window.get(), {120, 110}, {}, {30, 20});
    // The subview alone would lie inside the clip.
    Make("inner")->Place(outside, {-100, -100}, {}, {10, 10});

    // The view's own frame is tested before its subviews are visited, so inner is skipped too,
    // although it would lie at port (20, 10).
    EXPECT_EQ(outside->Redraw(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(DRAW_QueryClipRgnBounds(port), clipBefore) << "the clip is given back";
    DRAW_ClipEnd(port);
}

TEST_F(ViewDrawTest, AVisibleViewDrawsItsClippedPartThenItsSubviewsBackToFront) {
    ASSERT_TRUE(DRAW_ClipRect(port, kit::Rect{0, 0, 100, 100}));
    TestView* view = Make("view")->Place(window.get(), {80, 90}, {10, 10}, {50, 40});
    Make("front")->Place(view, {0, 0}, {}, {5, 5});
    Make("back")->Place(view, {5, 5}, {}, {5, 5});
    // Its corner falls at port (120, 120), so it gets no draw entry although its superview is
    // partly visible.
    Make("hidden")->Place(view, {40, 30}, {}, {5, 5});  // beyond the clip

    EXPECT_EQ(view->Redraw(), 1);
    // Visible: port (80, 90) to (100, 100), that is local (10, 10, 20, 10).
    // A subview's frame lies at the sum of the locations, where its local
    // coordinates are the sum of the origins, (10, 10).
    EXPECT_EQ(log, (Log{"view draw 10,10,20,10", "back draw 10,10,5,5", "front draw 10,10,5,5"}));
    // Redraw narrows the clip for the views it draws and must leave the caller's clip as it was.
    EXPECT_EQ(DRAW_QueryClipRgnBounds(port), (kit::Rect{0, 0, 100, 100}));
    DRAW_ClipEnd(port);
}

}  // namespace

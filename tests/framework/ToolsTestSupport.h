// Shared set-up of the tests of tools, trackers and palette buttons: the
// tool window of tests/data/framework/Tools.dat open for a document, a test
// layer in its drawing area, and test records of tools and buttons.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowsTestSupport.h"
#include "framework/ACommandButton.h"
#include "framework/ALayerBase.h"
#include "framework/AScroller.h"
#include "framework/AToolButton.h"
#include "framework/AToolManager.h"
#include "framework/ATracker.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/testing/testing.h"
#include "kit/widgets/sarea.h"

namespace tools_test {

inline constexpr const char* kModule = "ToolsTestMod";

// What the tests' tools and trackers did, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline std::string Pt(const ALocalPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

class ToolsDocument : public windows_test::RecordingDocument {
public:
    AScroller* GetDrawingScroller() override { return scroller; }
    int SetToolbarButtonState(const std::string& id, int visible, int enabled, int selected) override {
        Log().push_back("toolbar " + id + " " + std::to_string(visible) + std::to_string(enabled) +
                        std::to_string(selected));
        return 2;
    }
    AScroller* scroller = nullptr;
};

// A layer of the drawing area: its visible rectangle is the part of the
// content that the area shows.
class TestLayer : public ALayerBase {
public:
    int TakesMouseInput() override { return takesInput; }
    AToolManager* GetToolManager() override { return manager; }
    AScaleManagerBase* GetScaleManager() override { return nullptr; }
    void PixelToReal(const ALocalPoint&, ARealPoint&) override {}
    void RealToPixel(const ARealPoint&, ALocalPoint&) override {}
    void RealRectToPixel(const ARealRect&, ALocalRect&) override {}
    void ToScreenRect(ALocalPoint& out, const ALocalPoint& pixel, const ALocalPoint&, double) override {
        out = pixel;
    }
    void GetVisibleRect(ALocalRect& rect) override {
        const kit::ScrollInfo info = SAREA_QueryInfo(GetPort());
        rect = ALocalRect{info.scrollX, info.scrollY, info.visibleWidth, info.visibleHeight};
    }
    void MouseMoved(ALocalPoint& position, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) override {
        Log().push_back("moved " + Pt(position));
    }

    int takesInput = 1;
    AToolManager* manager = nullptr;
};

// A rubber line from the anchor to the current point.  What happens to it
// is logged; `handOver` makes its first continuing step hand the gesture to
// a new tracker, `endWithNone` makes the end answer none.
class LineTracker : public ATracker {
public:
    LineTracker(TestLayer* layer, AView* scroller, ALocalPoint start) : layer_(layer) {
        InitTracker(0, layer, false, false, nullptr, layer, scroller, start);
        RegisterLayer(layer);
        ++alive;
    }
    ~LineTracker() override {
        --alive;
        Log().push_back("deleted " + std::to_string(id));
    }
    void DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&, const ALocalPoint& current, int,
                      int show) override {
        layer_->DrawLine(anchor, current);
        if (logDrawing) Log().push_back(std::string(show != 0 ? "draw " : "erase ") + Pt(anchor) + "-" + Pt(current));
    }
    ATracker* TrackStep(std::int32_t phase, ALocalPoint&, ALocalPoint& previous, ALocalPoint& current,
                        int) override {
        Log().push_back("step " + std::to_string(phase) + " " + Pt(previous) + " " + Pt(current) +
                        (HasMoved() ? " moved" : ""));
        if (phase == kContinue && handOver) {
            auto* next = new LineTracker(layer_, GetScroller(), GetStartPoint());
            next->id = id + 1;
            next->endWithNone = endWithNone;
            next->fail = fail;
            return next;
        }
        if (phase == kEnd && endWithNone) return nullptr;
        if (phase == kEnd && fail) {
            kit::Raise(0, -998, 0);
        }
        return this;
    }
    void DoIt() override { Log().push_back("done " + std::to_string(id) + " " + Pt(GetCurrent())); }

    void SetHysteresis(int x, int y) { fHysteresis = ALocalPoint{x, y}; }
    void SetClipToView(bool on) { fClipToView = on ? 1 : 0; }
    void SetAutoScroll(bool on) { fAutoScroll = on ? 1 : 0; }

    static inline int alive = 0;
    int id = 1;
    bool handOver = false;
    bool endWithNone = false;
    bool fail = false;
    bool logDrawing = false;

private:
    TestLayer* layer_;
};

class ToolsTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kit::res::OpenLibrary("ToolsTest", windows_test::DataPath("Tools.dat"));
        Log().clear();
        LineTracker::alive = 0;
        document = MakeDocument();
        OpenToolWindow();
    }
    virtual ToolsDocument* MakeDocument() { return new ToolsDocument; }
    // The tool window with a layer in its drawing area, whose extent is
    // larger than what it shows.
    void OpenToolWindow() {
        window = new AWindow(document, nullptr, 0, kModule, "wTools");
        window->OpenWindow();
        window->Show();
        scroller = dynamic_cast<AScroller*>(window->FindChild("Drawing*Scroller"));
        ASSERT_NE(scroller, nullptr);
        document->scroller = scroller;
        area = scroller->GetScrollArea();
        layer = new TestLayer;
        layer->InitView(document, scroller, ALocalPoint{});
        kit::ScrollInfo info = SAREA_QueryInfo(area);
        info.extentWidth = 1000;
        info.extentHeight = 800;
        SAREA_SetInfo(area, info);
        scroller->UpdateFrame();
        kit::testing::Drain();
    }
    void TearDown() override {
        delete window;
        delete document;
        WindowsTest::TearDown();
    }

    // Pointer input on the drawing area at a port point.
    static kit::testing::Pointer At(int x, int y, int mods = 0) {
        kit::testing::Pointer p;
        p.at = kit::Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        p.mods = mods;
        return p;
    }
    // Delivers the queued press (the drawing area's default handling only
    // records the button), leaving the rest of the gesture queued.
    void PressAt(int x, int y) {
        layer->takesInput = 0;
        kit::testing::Press(area, At(x, y));
        EVENT_ProcessNext();
        layer->takesInput = 1;
    }

    ToolsDocument* document = nullptr;
    AWindow* window = nullptr;
    AScroller* scroller = nullptr;
    kit::Widget* area = nullptr;
    TestLayer* layer = nullptr;
};

// Feeds a track pass one action at a time when the queue runs dry: a
// pointer event (a move, a release, or a press for trackers that follow
// several clicks), or an idle step (the pointer rests), in order; a capture
// hook may run at a chosen call.  Actions from `gateFrom` on wait until
// `gate` answers true, as a person waits for what the program shows; once
// every action is given, `dialogStep` answers the window `dialogName` the
// first time it is up.
class StepSupplier : public kit::InputSupplier {
public:
    struct Action {
        enum Kind { Move, Release, Idle, Press, Key } kind;
        int x = 0;  // an idle step: milliseconds to pass (0: one track delay); a key: its code
        int y = 0;  // a key: its character
        // A pointer event on another widget than the target, at its centre.
        kit::Widget* on = nullptr;
    };
    StepSupplier(kit::Widget* target, std::vector<Action> actions) : target_(target), actions_(std::move(actions)) {
        kit::SetInputSupplier(this);
    }
    ~StepSupplier() override { kit::SetInputSupplier(nullptr); }
    bool Supply(kit::Need need) override {
        if (need == kit::Need::PopUp && onPopUp) return onPopUp();
        if (need != kit::Need::Input) return false;
        if (next_ >= actions_.size()) return AnswerDialog();
        if (next_ >= gateFrom && gate && !gate()) return false;
        if (beforeAction && next_ == hookAt) beforeAction();
        const Action a = actions_[next_++];
        kit::testing::Pointer p;
        if (a.on == nullptr) p.at = kit::Point{static_cast<std::int16_t>(a.x), static_cast<std::int16_t>(a.y)};
        kit::Widget* target = a.on != nullptr ? a.on : target_;
        if (a.kind == Action::Move) kit::testing::Move(target, p);
        if (a.kind == Action::Release) kit::testing::Release(target, p);
        if (a.kind == Action::Press) kit::testing::Press(target, p);
        if (a.kind == Action::Key) kit::testing::Key(target, a.x, a.y);
        // An idle step with a time lets that much kit time pass.
        kit::clock::Advance(a.kind == Action::Idle && a.x > 0 ? a.x : kit::kDefaultTrackDelayMs);
        return true;
    }
    std::function<void()> beforeAction;
    std::size_t hookAt = 0;
    // A pop-up menu opens: this may look at it and queue its answer.
    std::function<bool()> onPopUp;
    std::size_t gateFrom = 0;
    std::function<bool()> gate;
    std::string dialogName;
    std::function<void(kit::Window*)> dialogStep;
    bool DialogAnswered() const { return dialogAnswered_; }

private:
    bool AnswerDialog() {
        if (!dialogStep || dialogAnswered_) return false;
        kit::Window* window = kit::testing::FindWindow(dialogName);
        if (window == nullptr) return false;
        dialogAnswered_ = true;
        dialogStep(window);
        return true;
    }

    kit::Widget* target_;
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    bool dialogAnswered_ = false;
};

}  // namespace tools_test

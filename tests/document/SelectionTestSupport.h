// Shared set-up of the selection, tracker and tool tests of the document
// library: a container of rectangles on the tools' test layer, with snapshot,
// clear and drag records of its own, and a scale manager of half a real unit
// per pixel (y downwards, like the pixels).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/layers/ADragSelectInfo.h"
#include "document/layers/XGraphicObject.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/AScaleManagerBase.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "kit/core/err.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "tests/framework/ToolsTestSupport.h"

namespace selection_test {

using tools_test::Log;
using tools_test::Pt;

// Formats as "x,y wxh", so a log line can be compared as text: ALocalRect{5, 5, 70, 30} gives "5,5
// 70x30".
inline std::string Rect(const ALocalRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Pixel and real coordinates differ only by the factor scale, with no origin offset, so points and
// deltas convert alike. The print area setters and ZoomTo do nothing, which keeps the factor fixed
// unless a test writes the field.
class TestScaleManager : public AScaleManagerBase {
public:
    double GetScale() override { return scale; }
    double GetMaxScale() override { return 100.0; }
    void ZoomTo(double, AScroller*, const ARealPoint*) override {}
    double GetXYRatio() override { return ratio; }
    void PixelToReal(const ALocalPoint& p, ARealPoint& r) override { r = ARealPoint(p.x * scale, p.y * scale); }
    void RealToPixel(const ARealPoint& r, ALocalPoint& p) override {
        // Adding 0.5 before the cut to int rounds non-negative coordinates to the nearest pixel:
        // real 7.6 becomes 15.2, then 15.7, then 15.
        p = ALocalPoint{static_cast<int>(r.x / scale + 0.5), static_cast<int>(r.y / scale + 0.5)};
    }
    // A drag offset of 30,30 pixels becomes 15,15 real, which is the pair that
    // RectContainer::MoveBy logs.
    void PixelDeltaToReal(const ALocalPoint& d, ARealPoint& r) override { r = ARealPoint(d.x * scale, d.y * scale); }
    void PixelRectToReal(const ALocalRect& p, ARealRect& r) override {
        r = ARealRect(p.x * scale, p.y * scale, p.width * scale, p.height * scale);
    }
    void RealRectToPixel(const ARealRect& r, ALocalRect& p) override {
        ALocalPoint a, b;
        RealToPixel(r.Origin(), a);
        RealToPixel(r.Corner(), b);
        // min and abs make the result independent of which corner comes first. The extra 1 counts
        // both end pixels: corners at pixels 10 and 30 give a width of 21.
        p = ALocalRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1};
    }
    double PixelsPerUnit(int) override { return 1.0 / scale; }
    std::string UnitName() override { return "m"; }
    // No print area.
    ARealRect GetPrintArea() const override { return {}; }
    void SetPrintArea(const ARealRect&, AScroller*) override {}
    ARealRect GetPrintAreaBounds() override { return {}; }
    ARealPoint GetPrintAreaTolerance() override { return {}; }
    std::int16_t GetMinPrintAreaSpan() override { return 0; }
    double PrintAreaLeft(const ARealRect& r) override { return r.x; }
    double PrintAreaRight(const ARealRect& r) override { return r.x + r.width; }
    double PrintAreaTop(const ARealRect& r) override { return r.y; }
    double PrintAreaBottom(const ARealRect& r) override { return r.y + r.height; }
    void MovePrintAreaLeft(ARealRect&, double) override {}
    void MovePrintAreaRight(ARealRect&, double) override {}
    void MovePrintAreaTop(ARealRect&, double) override {}
    void MovePrintAreaBottom(ARealRect&, double) override {}
    std::unique_ptr<AScaleManagerStateInfoBase> NewStateInfo(AScroller*) override { return nullptr; }

    // Real units per pixel, the inverse of PixelsPerUnit: 0.5 here means 2 pixels per unit. It
    // must not be zero, since RealToPixel divides by it.
    double scale = 0.5;
    double ratio = 1.0;
};

// A rectangle in the layer's pixels.
class RectObject : public XGraphicObject {
public:
    explicit RectObject(ALocalRect r, std::string objectName = {}) : rect(r), name(std::move(objectName)) {}
    ~RectObject() override { ++destroyed; }
    void GetBounds(AView*, ALocalRect& bounds) override { bounds = rect; }
    void Redraw(AView* view) override {
        // Counted before the base class runs, so the count rises even when the view is null, as in
        // the selection tests that pass no view.
        ++redraws;
        XGraphicObject::Redraw(view);
    }
    void Draw(AView* view, const ALocalRect&, int) override {
        if (auto* layer = dynamic_cast<ALayerBase*>(view)) {
            ALocalRect frame = rect;
            // One less each way, because the far edge of the frame is drawn at x + width: a
            // rectangle at 10 with width 20 gets its right line at 29, inside its own bounds.
            frame.width -= 1;
            frame.height -= 1;
            layer->DrawRect(frame);
        }
    }
    void DrawDragFeedback(AView* view, ALocalPoint offset) override {
        if (auto* layer = dynamic_cast<ALayerBase*>(view)) {
            // Draws the outline at the offset without touching rect; only MoveObjects of the drag
            // record changes the position.
            layer->DrawRect(ALocalRect{rect.x + offset.x, rect.y + offset.y, rect.width - 1, rect.height - 1});
        }
    }
    // Inside when its centre is.
    int IsInsidePolygon(AView* view, const APolygon& polygon) override {
        ARealPoint centre;
        // The cast is unchecked, so the view must be a layer here, unlike in Draw. For the
        // rectangle 10,10 20x20 the centre is pixel 20,20, which the test scale turns into real
        // 10,10.
        static_cast<ALayerBase*>(view)->PixelToReal(ALocalPoint{rect.x + rect.width / 2, rect.y + rect.height / 2},
                                                    centre);
        // The polygon is in real units. Any classification other than kInside counts as outside.
        return polygon.ClassifyPoint(centre) == APolygon::kInside ? 1 : 0;
    }

    ALocalRect rect;
    std::string name;
    int redraws = 0;
    // One counter shared by all rectangles of the process. SelectionTest::SetUp sets it to zero,
    // so a test there sees only destructions that follow.
    static inline int destroyed = 0;
};

// The selected objects.
class RectSnapshot : public AObject {
public:
    // Plain pointers that the snapshot does not own. RestoreSnapshot only compares them with the
    // objects now in the container and never follows them.
    std::vector<XGraphicObject*> selected;
};

class RectContainer;

// Takes the cleared objects out of the container and puts them back.
class RectClearRecord : public ADragSelectInfo {
public:
    explicit RectClearRecord(AGraphicObjectPtrBlock* source) : ADragSelectInfo(source) {}
    int Accepts(AView*, ALocalPoint) override { return 1; }
    void MoveObjects(AView*, ALocalPoint, const ARealPoint&, int) override {}
    void DetachObject(AView*, XGraphicObject* object) override {
        const int i = fSource->IndexOf(object);
        // An object that is not in the container is passed over, so detaching it twice does no
        // harm.
        if (i >= 0) fSource->RemoveAt(i);
    }
    // The index -1 appends, as in RectContainer::Add, so an object comes back at the end and not
    // in its old place: with a taken out of a, b, c and put back, the order is b, c, a.
    void AttachObject(AView*, XGraphicObject* object) override { fSource->InsertAt(object, -1); }
    // While an object is detached the container's DeleteAll no longer reaches it, so it is freed
    // through the record.
    void DeleteObject(XGraphicObject* object) override { delete object; }
};

// Moves the dragged rectangles by the pixel offset.
class RectDragRecord : public ADragSelectInfo {
public:
    explicit RectDragRecord(AGraphicObjectPtrBlock* source) : ADragSelectInfo(source) {}
    int Accepts(AView*, ALocalPoint) override { return 1; }
    void MoveObjects(AView*, ALocalPoint offset, const ARealPoint&, int) override {
        // Works on the objects gathered by CollectSelected when the drag began, whatever is
        // selected now. The offset is relative, so undoing is the same call with the signs turned:
        // b at x 50 goes to 80 with 30 and back to 50 with -30. Redrawing is left to
        // MoveWithRedraw.
        for (XGraphicObject* object : fObjects) {
            auto* r = static_cast<RectObject*>(object);
            r->rect.x += offset.x;
            r->rect.y += offset.y;
        }
    }
};

// The handler that owns the rectangles.  Parts are the objects, of kind 1.
class RectContainer : public XSelectionHandler {
public:
    // Deletes what is still in the list, which also raises RectObject::destroyed once for each
    // rectangle.
    ~RectContainer() override { objects.DeleteAll(); }

    // The container owns the new object; the returned pointer is for the test to look at and must
    // not be deleted. Later additions lie above earlier ones, both in drawing and in HitTest.
    RectObject* Add(ALocalRect r, const std::string& name = {}) {
        auto* object = new RectObject(r, name);
        objects.InsertAt(object, -1);
        return object;
    }
    RectObject* At(int i) { return static_cast<RectObject*>(objects[i]); }
    // Joins the names in container order, not in the order of selecting, so selecting b and then a
    // still gives "ab".
    std::string Selected() const {
        std::string names;
        for (XGraphicObject* o : objects) {
            if (o->IsSelected() != 0) names += static_cast<RectObject*>(o)->name;
        }
        return names;
    }

    void HitTest(AView*, ALocalPoint p, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override {
        Log().push_back("hit " + std::to_string(hitKind) + " " + Pt(p));
        // Comes after the log entry and before the results are set, so a failing hit test is still
        // recorded while owner, part and partKind stay as the caller had them.
        if (failHitTest) kit::Raise(3, -1, 0);
        // Set before the search so that a miss is also a full answer: this container as owner,
        // with part 0 and kind 0.
        owner = this;
        part = 0;
        partKind = 0;
        // Goes from last to first because the layer draws in list order, so the topmost of
        // overlapping rectangles is hit.
        for (int i = objects.Count() - 1; i >= 0; --i) {
            const ALocalRect& r = At(i)->rect;
            // The right and bottom edges are exclusive: a rectangle at 10 with width 20 is hit
            // from 10 to 29, and 30 misses.
            if (p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height) {
                part = PartOfObject(objects[i]);
                partKind = 1;
                return;
            }
        }
    }
    void DeselectAll(AView* view, int) override {
        for (XGraphicObject* o : objects) o->Deselect(view);
    }
    void SelectAll(AView* view) override {
        for (XGraphicObject* o : objects) o->Select(view);
    }
    // Adds to the selection and deselects nothing; a caller that wants a fresh selection must
    // clear the old one first. A rectangle must lie wholly inside: the band 5,5 70x30 takes a and
    // b, but not c, which starts at 90.
    void SelectInRect(AView* view, const ALocalRect& r, AObject*) override {
        Log().push_back("select in " + Rect(r));
        for (XGraphicObject* o : objects) {
            if (o->IsInsideRect(view, r) != 0) o->Select(view);
        }
    }
    void ToggleInRect(AView* view, const ALocalRect& r, AObject*) override {
        Log().push_back("toggle in " + Rect(r));
        for (XGraphicObject* o : objects) {
            if (o->IsInsideRect(view, r) != 0) o->ToggleSelect(view);
        }
    }
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& path, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect&, int toggle, AObject*) override {
        Log().push_back("polygon " + std::to_string(path.size()) + " " + std::to_string(polygon.VertexCount()) + " " +
                        Rect(screenBounds) + (toggle != 0 ? " toggle" : ""));
        for (XGraphicObject* o : objects) {
            // Both tests must hold. The bounds test asks for the whole rectangle in pixels, the
            // polygon test only for its centre in real units, so a rectangle may stick out of the
            // polygon but not out of screenBounds.
            if (o->IsInsideRect(view, screenBounds) == 0 || o->IsInsidePolygon(view, polygon) == 0) continue;
            if (toggle != 0) {
                o->ToggleSelect(view);
            } else {
                o->Select(view);
            }
        }
    }
    int CountObjects() override { return objects.Count(); }
    int CountSelected() override {
        return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                              [](XGraphicObject* o) { return o->IsSelected() != 0; }));
    }
    // Returns a new object and keeps no pointer to it. It holds the selection only, not positions.
    AObject* TakeSnapshot(AObject*) override {
        auto* snapshot = new RectSnapshot;
        for (XGraphicObject* o : objects) {
            if (o->IsSelected() != 0) snapshot->selected.push_back(o);
        }
        return snapshot;
    }
    void RestoreSnapshot(AView* view, AObject* snapshot) override {
        const auto& selected = static_cast<RectSnapshot*>(snapshot)->selected;
        // Goes over the present objects, so one added after the snapshot ends up deselected, and
        // one removed since is not touched.
        for (XGraphicObject* o : objects) {
            if (std::find(selected.begin(), selected.end(), o) != selected.end()) {
                o->Select(view);
            } else {
                o->Deselect(view);
            }
        }
    }
    ADragSelectInfo* MakeClearRecord(AView* view, ADragSelectInfo* record) override {
        // The first call gets null and gathers the selection. A call with an existing record
        // applies it again to the same objects, whatever is selected by then.
        if (record == nullptr) {
            record = new RectClearRecord(&objects);
            record->CollectSelected();
        }
        record->Apply(view);
        return record;
    }
    // Leaves the record in place after reverting, so it can be handed to MakeClearRecord again.
    void UndoClear(AView* view, ADragSelectInfo*& record) override { record->Revert(view); }
    void ClearDone(AView*, ADragSelectInfo*, int undoing) override {
        Log().push_back("clear done " + std::to_string(undoing));
    }
    ADragSelectInfo* NewDragInfo(AView*, ASelectionPart, int, ALocalPoint start) override {
        Log().push_back("drag from " + Pt(start));
        auto* record = new RectDragRecord(&objects);
        // The selection is fixed here for the whole drag; part and kind are not looked at, so the
        // caller must have selected the pressed object before.
        record->CollectSelected();
        return record;
    }
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override { return info->GetBounds(view); }
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int) override {
        info->DrawDragged(view, offset);
    }
    int AcceptMove(AView*, ADragSelectInfo*, ALocalPoint) override { return acceptMoves; }
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixel, const ARealPoint& real, int undoing) override {
        // Logged before the move. std::to_string writes six decimals, so expected lines must read
        // like "move 30,30 real 15.000000,15.000000".
        Log().push_back("move " + Pt(pixel) + " real " + std::to_string(real.x) + "," + std::to_string(real.y) +
                        (undoing != 0 ? " undoing" : ""));
        static_cast<ADragSelectInfo*>(info)->MoveWithRedraw(view, pixel, real, undoing);
    }
    void EndDrag(AView*, ADragSelectInfo*, int undoing) override {
        Log().push_back("end drag " + std::to_string(undoing));
    }
    // The move cross over a rectangle, the default cursor elsewhere.
    ACursor GetCursor(AView* view, ASelectionPart part, int partKind) override {
        return part != 0 ? ACursor(7) : XSelectionHandler::GetCursor(view, part, partKind);
    }
    void ClickPart(AView*, ASelectionPart part, int, ALocalPoint p) override {
        Log().push_back("click part " + NameOf(part) + " " + Pt(p));
    }
    void DoubleClickPart(AView*, ASelectionPart part, int, ALocalPoint p) override {
        Log().push_back("double click part " + NameOf(part) + " " + Pt(p));
    }
    static std::string NameOf(ASelectionPart part) {
        // Part 0 is what HitTest reports on a miss and has no object behind it, so it must be
        // caught before the cast.
        return part == 0 ? "none" : static_cast<RectObject*>(ObjectOfPart(part))->name;
    }

    AGraphicObjectPtrBlock objects;
    // The answer that AcceptMove gives for every position; a test changes it to steer a drag.
    int acceptMoves = 1;
    bool failHitTest = false;
};

// The tools' test layer as a selection handler that delegates to its
// rectangles, with the test scale manager; it draws its rectangles.
class SelectionLayer : public tools_test::TestLayer, public XSelectionHandler {
public:
    // Runs in the constructor body, when the container member is already built.
    SelectionLayer() { SetDelegate(&container); }
    AScaleManagerBase* GetScaleManager() override { return &scale; }
    // This and the next two conversions go through the same manager that GetScaleManager returns,
    // so the layer and its tools agree on coordinates even after a test changes the scale.
    void PixelToReal(const ALocalPoint& p, ARealPoint& r) override { scale.PixelToReal(p, r); }
    void RealToPixel(const ARealPoint& r, ALocalPoint& p) override { scale.RealToPixel(r, p); }
    void RealRectToPixel(const ARealRect& r, ALocalRect& p) override { scale.RealRectToPixel(r, p); }
    void Draw(const ALocalRect& area) override {
        kit::Widget* port = GetPort();
        if (port == nullptr) return;
        // The pen, pattern and colours are set once for both loops, since RectObject::Draw sets
        // none of its own.
        DRAW_SetPen(port, PEN_Solid());
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetColors(port, COLOR_Black, COLOR_Transparent);
        for (XGraphicObject* o : container.objects) o->DrawIfInRect(this, 0, area, 0);
        // A selected rectangle shows a second frame inside.
        for (XGraphicObject* o : container.objects) {
            if (o->IsSelected() == 0) continue;
            const ALocalRect& r = static_cast<RectObject*>(o)->rect;
            // Two pixels inside the outer frame on each side: for width 20 the outer frame is
            // drawn with 19, and 19 less 2 on both sides leaves 15, which is width - 5.
            DrawRect(ALocalRect{r.x + 2, r.y + 2, r.width - 5, r.height - 5});
        }
    }

    RectContainer container;
    TestScaleManager scale;
};

}  // namespace selection_test

namespace selection_test {

// The tool window with a selection layer in its drawing area in place of the
// tools' plain test layer.
class SelectionTest : public tools_test::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        RectObject::destroyed = 0;
        UseSelectionLayer();
    }
    void UseSelectionLayer() {
        // The old layer leaves the scroller before it is deleted, so the scroller keeps no pointer
        // to it.
        scroller->RemoveSubView(layer);
        delete layer;
        sel = new SelectionLayer;
        sel->InitView(document, scroller, ALocalPoint{});
        // The inherited pointer has to follow, or it would still name the deleted layer.
        layer = sel;
        kit::testing::Drain();
    }

    SelectionLayer* sel = nullptr;
};

// Three rectangles "a", "b" and "c" side by side.
class ThreeRectsTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // Gaps of 20 pixels separate the three: they cover x 10 to 29, 50 to 69 and 90 to 109, all
        // at y 10 to 29.
        a = sel->container.Add(ALocalRect{10, 10, 20, 20}, "a");
        b = sel->container.Add(ALocalRect{50, 10, 20, 20}, "b");
        c = sel->container.Add(ALocalRect{90, 10, 20, 20}, "c");
    }
    RectObject* a = nullptr;
    RectObject* b = nullptr;
    RectObject* c = nullptr;
};

// Gestures on the three rectangles: modifiers held, presses delivered, and
// the commands posted run in order.
class GestureTest : public ThreeRectsTest {
protected:
    void Select(const std::string& names) {
        for (RectObject* r : {a, b, c}) {
            // Each letter names one rectangle, so "ac" selects a and c. Those not named keep their
            // state.
            if (names.find(r->name) != std::string::npos) r->Select(sel);
        }
        kit::testing::Drain();
    }
    // Makes the modifiers current, as the next pointer event brings them.
    void Hold(int mods) {
        // The queue must be empty first, so that the single EVENT_ProcessNext below takes this
        // move and not an older event. The point 300,190 is clear of all three rectangles.
        kit::testing::Drain();
        kit::testing::Move(area, At(300, 190, mods));
        EVENT_ProcessNext();
    }
    // A press delivered with the modifiers, the rest of the gesture queued.
    void PressWith(ALocalPoint at, int mods) {
        kit::testing::Drain();
        // Zero only while this one press is delivered, then back to 1 for the events that follow.
        sel->takesInput = 0;
        kit::testing::Press(area, At(at.x, at.y, mods));
        EVENT_ProcessNext();
        sel->takesInput = 1;
    }
    // The commands posted, by name, and then run.
    std::vector<std::string> RunPosted() {
        std::vector<std::string> names;
        // Fetches anew after each event, so commands posted while another runs are also named and
        // run. Other events are processed without leaving a name.
        while (AEvent* event = application->NextEvent()) {
            if (auto* command = dynamic_cast<ACommand*>(event)) {
                std::string name;
                // The name is read before the event is handed to ProcessEvent, as the command is
                // not used again after that.
                command->GetName(name, false);
                names.push_back(name);
            }
            application->ProcessEvent(event);
        }
        return names;
    }
};

// Records the change codes that an object hears.
class ChangeRecorder : public AObject {
public:
    // Keeps the codes in order of arrival, repeats included, and drops the sender and the data.
    void Update(std::int32_t what, AObject*, AChangeData) override { codes.push_back(what); }
    std::vector<std::int32_t> codes;
};

}  // namespace selection_test

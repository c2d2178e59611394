/*
 * Builds a polygon from successive presses and keys, one tracking step at a time. TrackStep
 * compares the button with its state in the step before, so only a change from up to down counts
 * as a press, and turns it into a vertex, a removal or an end. Vertices are held twice, in real
 * coordinates in fPolygon and in pixels in fScreenVertices, and code that adds or removes one must
 * change both. The fixed sides are drawn from the pixel list, while the moving sides go through
 * the line feedback of the base class. Tracking is over once fFinished or fCancelled is set.
 */
#include "document/tools/AStretchPolygon.h"

#include <algorithm>
#include <cstdlib>

#include "framework/AGraphicContext.h"
#include "framework/AKitResources.h"
#include "framework/ALayerBase.h"
#include "framework/AStretchRect.h"
#include "kit/backend/dsply.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/pen.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"

namespace {

// The toolkit's "2x2Solid" pen.
constexpr int kOutlinePen = 6;
// The key codes with which a layer also runs its Clear command.
constexpr int kClearKey1 = 4;
constexpr int kClearKey2 = 5;
// The margin repainted around a removed vertex.
constexpr int kRemoveMargin = 4;
// Added to the distance between the two vertices. With x at 10 and 30 the rectangle starts at 6
// and is 20 + 10 = 30 wide, so it reaches past the vertex marks, which extend 3 pixels from their
// centres.
constexpr int kRemoveExtent = 1 + 9;

// Around the sides and vertex marks drawn so far: what an abandoned
// polygon repaints.
constexpr int kDrawnMargin = 6;

// The time of the last key that a polygon tracker acted on, for every
// polygon tracker: one key event seen in two steps acts once.
std::int64_t gLastKeyTime = -1;

// Left squared to avoid a root. Against kCloseDistanceSquared an offset of (2, 2) gives 8 and
// meets the vertex, while (3, 1) gives 10 and does not.
int SquaredDistance(const ALocalPoint& a, const ALocalPoint& b) {
    const int dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

AStretchPolygon::AStretchPolygon(ALayerBase* layer, ALocalPoint startPoint, bool closed, bool validate, bool canUndo,
                                 bool causesChange)
    : fClosed(closed ? 1 : 0), fValidate(validate ? 1 : 0), fOutlinePen(std::make_unique<APen>(APen::APenById(kOutlinePen))) {
    InitForLayer(layer, startPoint, canUndo, causesChange);
    fConstrainEnabled = 1;
    fClickMode = 1;
    RegisterLayer(layer);
}

// Defined here because the header only declares APen, and destroying the unique_ptr needs the
// complete type.
AStretchPolygon::~AStretchPolygon() = default;

std::int64_t AStretchPolygon::KeyEventTime() { return EVENT_GetTime(EVENT_GetCurEvent()); }

int AStretchPolygon::CanAddVertex(const ARealPoint&) { return 1; }

ARealPoint AStretchPolygon::ScreenToReal(ALocalPoint pixel) {
    ARealPoint real;
    if (fLayer != nullptr) fLayer->PixelToReal(pixel, real);
    return real;
}

kit::Pen* AStretchPolygon::GetClosingPen() { return PEN_Solid(); }

kit::Pen* AStretchPolygon::GetOutlinePen() { return fOutlinePen->Get(); }

kit::Pen* AStretchPolygon::GetFeedbackPen() { return fDrawingExtraSide != 0 ? GetClosingPen() : GetOutlinePen(); }

void AStretchPolygon::DrawFixedNow() {
    // When the clip cannot be begun, nothing is drawn and EndFeedbackClip is not called; the two
    // calls must stay paired.
    if (BeginFeedbackClip() == 0) return;
    ALocalRect visible;
    if (fLayer != nullptr) fLayer->GetVisibleRect(visible);
    DrawFixedFeedback(fLayer, visible);
    EndFeedbackClip();
}

// Both tests come before the pixel list and fLastVertex change, so a refused point leaves them as
// they were. Without validation only CanAddVertex can refuse.
int AStretchPolygon::AddVertex(ALocalPoint pixel) {
    const ARealPoint real = ScreenToReal(pixel);
    if (CanAddVertex(real) == 0) return 0;
    if (fValidate != 0) {
        if (fPolygon.AddVertexChecked(real) == 0) return 0;
    } else {
        fPolygon.AppendVertex(real);
    }
    fLastVertex = pixel;
    fScreenVertices.push_back(pixel);
    DrawFixedNow();
    return 1;
}

void AStretchPolygon::ConstrainPoint(std::int32_t phase, const ALocalPoint&, const ALocalPoint& previous,
                                     ALocalPoint& current, int changed) {
    // The constraint is measured from the last vertex, not from the anchor, which stays at the
    // first vertex for the whole polygon. With no vertex yet the point is left alone.
    if (fPolygon.VertexCount() >= 1) AStretchLine::ConstrainPoint(phase, fLastVertex, previous, current, changed);
}

void AStretchPolygon::RemoveLastVertex() {
    if (fPolygon.VertexCount() == 0) {
        Abandon();
        return;
    }
    // Kept because fLastVertex is about to move back to the vertex before, and the repaint must
    // span both ends of the removed side.
    const ALocalPoint old = fLastVertex;
    fPolygon.RemoveLastVertex();
    if (!fScreenVertices.empty()) fScreenVertices.pop_back();
    // When no vertex remains, fLastVertex keeps the removed position, and the rectangle below
    // shrinks to 10 by 10 pixels around it.
    if (fPolygon.VertexCount() > 0 && fLayer != nullptr) {
        fLayer->RealToPixel(fPolygon.GetVertex(fPolygon.VertexCount() - 1), fLastVertex);
    }
    if (fLayer != nullptr) {
        fLayer->InvalidateRect(ALocalRect{std::min(old.x, fLastVertex.x) - kRemoveMargin,
                                          std::min(old.y, fLastVertex.y) - kRemoveMargin,
                                          std::abs(old.x - fLastVertex.x) + kRemoveExtent,
                                          std::abs(old.y - fLastVertex.y) + kRemoveExtent});
        EVENT_Update();
    }
    // Removing the only vertex cancels at once. The pixel list is normally empty by then, so
    // Abandon skips its own repaint; the one above has covered the mark.
    if (fPolygon.VertexCount() == 0) Abandon();
}

void AStretchPolygon::Abandon() {
    if (fLayer != nullptr && !fScreenVertices.empty()) {
        int left = fScreenVertices.front().x, right = left;
        int top = fScreenVertices.front().y, bottom = top;
        for (const ALocalPoint& v : fScreenVertices) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
        // Nothing of it is drawn again when the layer repaints.
        fScreenVertices.clear();
        // The box of all vertices grown by the margin on each side. For x from 10 to 30 it starts
        // at 4 and is 20 + 12 + 1 = 33 wide, so it covers 4 to 36.
        fLayer->InvalidateRect(ALocalRect{left - kDrawnMargin, top - kDrawnMargin,
                                          right - left + 2 * kDrawnMargin + 1, bottom - top + 2 * kDrawnMargin + 1});
        EVENT_Update();
    }
    // Also reached without a layer, when the block above has not cleared the list.
    fScreenVertices.clear();
    fPolygon = APolygon();
    fCancelled = 1;
    // An abandoned polygon is no command: the last one stays to undo.
    SetCanUndo(false);
    SetCausesChange(false);
}

void AStretchPolygon::EndByUser(const ALocalPoint& first) {
    if (fClosed == 0) {
        fFinished = 1;
    } else if (fPolygon.VertexCount() >= 3 && AddVertex(first) != 0) {
        fFinished = 1;
    } else {
        DSPLY_Beep();
    }
}

// Tests from the outside in: the window of the event, the visible rectangle of the layer, then
// that of the scroller. Without a current press event or a layer the answer is false, and
// TrackStep treats the press as one on the drawing.
bool AStretchPolygon::PressIsOffTheDrawing() {
    const kit::Event* event = EVENT_GetCurEvent();
    if (event == nullptr || event->type != kit::kEvPress || fLayer == nullptr) return false;
    kit::Widget* port = fLayer->GetPort();
    if (port == nullptr || event->window != port->GetWindow()) return true;
    // The right and bottom edges are exclusive: with x 0 and width 100, pixel 99 is inside and
    // pixel 100 outside.
    const auto outside = [](const ALocalPoint& p, const ALocalRect& r) {
        return p.x < r.x || p.y < r.y || p.x >= r.x + r.width || p.y >= r.y + r.height;
    };
    ALocalPoint at;
    fLayer->PortToLocal(WGT_QueryUserEventLoc(port), at);
    ALocalRect drawing;
    fLayer->GetVisibleRect(drawing);
    if (outside(at, drawing)) return true;
    // The drawing goes on beyond what the scroller shows (its bars, its
    // rulers lie there).
    AView* scroller = GetScroller();
    if (scroller == nullptr) return false;
    ALocalPoint shown = at;
    // Layer and scroller have their own coordinates, so the point goes through absolute ones
    // before it is compared with the scroller's rectangle.
    fLayer->LocalToAbs(shown);
    scroller->AbsToLocal(shown);
    ALocalRect visible;
    scroller->GetVisibleRect(visible);
    return outside(shown, visible);
}

ATracker* AStretchPolygon::TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint&, ALocalPoint& current,
                                     int) {
    if (phase == kBegin) {
        // The first vertex is entered directly, without asking CanAddVertex and without drawing
        // the fixed part here.
        fScreenVertices.push_back(anchor);
        fPolygon.AddVertexChecked(ScreenToReal(anchor));
        fLastVertex = anchor;
    }
    const bool buttonDown = IsButtonReleased() == 0;
    const bool drawing = fFinished == 0 && fCancelled == 0;
    // fButtonWasDown and fIgnorePress both start at 1, so the press that started the tracker adds
    // no second vertex. The first release clears both, and the next press acts.
    if (drawing && fButtonWasDown == 0 && buttonDown && fIgnorePress == 0) {
        if (PressIsOffTheDrawing()) {
            // A press on the palette, a menu or anywhere off the drawing
            // adds no vertex: it ends the polygon and goes on to what it
            // was made on.
            Abandon();
            EVENT_RepostCurrent();
        } else if (PressedButton() == 3) {
            RemoveLastVertex();
        } else if (EVENT_MouseUserIsClickDouble()) {
            // The first click of the two placed the last vertex.
            EndByUser(anchor);
        } else if (SquaredDistance(fLastVertex, current) <= kCloseDistanceSquared) {
            if (fClosed == 0) {
                fFinished = 1;
            } else if (AddVertex(anchor) != 0) {
                fFinished = 1;
            } else {
                DSPLY_Beep();
            }
        } else {
            // Snapping makes the equality test below exact. With the anchor at (100, 100), a press
            // at (102, 101) has squared distance 5, becomes (100, 100) and ends the polygon once
            // the vertex is accepted.
            if (SquaredDistance(anchor, current) <= kCloseDistanceSquared) current = anchor;
            if (AddVertex(current) != 0) {
                if (current == anchor) fFinished = 1;
            } else {
                DSPLY_Beep();
            }
        }
    }
    int code = 0, character = 0, modifiers = 0;
    // Asked again instead of reusing drawing, because the press handled above may have ended the
    // polygon in this same step.
    if (fFinished == 0 && fCancelled == 0 && GetKeyEvent(code, character, modifiers) != 0) {
        const bool remove = code == kClearKey1 || code == kClearKey2 || character == 'd';
        const bool escape = code == kit::kKeyEscape;
        const bool end = code == kit::kKeyReturn || code == kit::kKeyEnter;
        const std::int64_t time = KeyEventTime();
        if ((remove || escape || end) && time != gLastKeyTime) {
            gLastKeyTime = time;
            if (remove) RemoveLastVertex();
            if (escape) Abandon();
            if (end) EndByUser(anchor);
        }
    }
    // Must follow the press handling and precede the update of fButtonWasDown, which still holds
    // the state of the previous step here.
    if (fButtonWasDown != 0 && !buttonDown) fIgnorePress = 0;
    fButtonWasDown = buttonDown ? 1 : 0;
    return this;
}

void AStretchPolygon::DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                                   const ALocalPoint& current, int remember, int show) {
    // The start point and count are taken only when showing. A call with show 0 then uses the same
    // ones, even if a vertex was added or removed in between.
    if (show != 0) {
        fSavedLast = fLastVertex;
        fSavedCount = fPolygon.VertexCount();
    }
    AStretchLine::DrawFeedback(phase, fSavedLast, previous, current, remember, show);
    if (fClosed != 0 && fSavedCount > 1) {
        // While this is set, GetFeedbackPen returns the closing pen. It must go back to 0 so that
        // the next moving side gets the outline pen.
        fDrawingExtraSide = 1;
        AStretchLine::DrawFeedback(phase, current, previous, anchor, remember, show);
        fDrawingExtraSide = 0;
    }
}

void AStretchPolygon::DrawFixedFeedback(AView*, const ALocalRect&) {
    if (fLayer == nullptr) return;
    kit::Widget* port = fLayer->GetPort();
    if (port == nullptr) return;
    // Colours and pen are changed below for the sides and again for the marks; Restore at the end
    // puts the layer's state back.
    AGraphicContext saved(fLayer);
    DRAW_SetColors(port, COLOR_Black, COLOR_Transparent);
    fLayer->SetPen(GetOutlinePen());
    // The sides clicked so far: an open line until the last click closes
    // it (the closing side is the rubber band's until then).
    fLayer->DrawPolyline(fScreenVertices);
    if (ShowsVertexMarks() != 0) {
        DRAW_SetColors(port, COLOR_White, COLOR_Black);
        fLayer->SetPen(PEN_Solid());
        for (const ALocalPoint& v : fScreenVertices) fLayer->DrawRect(ALocalRect{v.x - 3, v.y - 3, 6, 6});
    }
    saved.Restore(fLayer);
}

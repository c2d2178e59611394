// A polygon clicked vertex by vertex: every press adds a vertex; a second
// click on the last vertex, a double click or Return ends an open polygon,
// a click on the first vertex (a double click or Return, from three
// vertices on) closes and ends a closed one.  The right button, the Clear
// keys or "d" remove the last vertex; removing from an empty polygon
// cancels.  Escape abandons the polygon, and so does a press off the
// drawing (on the palette, a menu, another window), which then goes on to
// what it was made on: an abandoned polygon leaves nothing drawn and is no
// command to undo.  What a finished or cancelled polygon does belongs to
// the subclass's DoIt.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/AStretchLine.h"
#include "geometry/APolygon.h"

class APen;

class AStretchPolygon : public AStretchLine {
public:
    // Squared pixel distance within which a click meets a vertex.
    static constexpr int kCloseDistanceSquared = 9;

    AStretchPolygon(ALayerBase* layer, ALocalPoint startPoint, bool closed, bool validate, bool canUndo,
                    bool causesChange);
    ~AStretchPolygon() override;

    // Whether a vertex may go there; 1 here.
    virtual int CanAddVertex(const ARealPoint& real);
    // Adds a vertex at a pixel point; 0 when it is refused.
    virtual int AddVertex(ALocalPoint pixel);
    virtual ARealPoint ScreenToReal(ALocalPoint pixel);
    virtual kit::Pen* GetClosingPen();
    virtual kit::Pen* GetOutlinePen();
    virtual int ShowsVertexMarks() { return 1; }

    // The outline pen for the moving side, the closing pen for the side back
    // to the first vertex.
    kit::Pen* GetFeedbackPen() override;
    int IsTrackingDone() override { return fFinished != 0 || fCancelled != 0 ? 1 : 0; }
    void ConstrainPoint(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                        ALocalPoint& current, int changed) override;
    ATracker* TrackStep(std::int32_t phase, ALocalPoint& anchor, ALocalPoint& previous, ALocalPoint& current,
                        int changed) override;
    void DrawFeedback(std::int32_t phase, const ALocalPoint& anchor, const ALocalPoint& previous,
                      const ALocalPoint& current, int remember, int show) override;
    void DrawFixedFeedback(AView* view, const ALocalRect& area) override;

    const APolygon& GetPolygon() const { return fPolygon; }
    const std::vector<ALocalPoint>& GetScreenVertices() const { return fScreenVertices; }
    bool IsFinished() const { return fFinished != 0; }
    bool IsCancelled() const { return fCancelled != 0; }

protected:
    // Removes the last vertex and repaints around it; cancels when none is
    // left.
    void RemoveLastVertex();
    // Cancels: what was drawn is repainted away and the command will
    // neither change the document nor be kept for undo.
    void Abandon();
    // The user's end of the polygon (Return, a double click): an open one
    // ends; a closed one of three vertices or more is closed at the first
    // vertex and ends; otherwise a beep.
    void EndByUser(const ALocalPoint& first);
    // Whether the event being tracked is a press outside the part of the
    // layer that the user sees.
    bool PressIsOffTheDrawing();
    // Draws the fixed part within the feedback clip.
    void DrawFixedNow();
    // The time of the key event being handled.
    virtual std::int64_t KeyEventTime();

    APolygon fPolygon;
    std::int32_t fButtonWasDown = 1;
    std::int32_t fIgnorePress = 1;
    ALocalPoint fLastVertex;
    std::int32_t fFinished = 0;
    std::int32_t fClosed = 0;
    std::int32_t fValidate = 0;
    std::int32_t fCancelled = 0;
    std::vector<ALocalPoint> fScreenVertices;
    ALocalPoint fSavedLast;
    std::int32_t fSavedCount = 0;

private:
    std::unique_ptr<APen> fOutlinePen;
};

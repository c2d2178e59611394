// A polygon clicked vertex by vertex: every press adds a vertex; a second
// click on the last vertex ends an open polygon, a click on the first vertex
// closes and ends a closed one.  The right button, the Clear keys or "d"
// remove the last vertex; removing from an empty polygon cancels.  What a
// finished or cancelled polygon does belongs to the subclass's DoIt.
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

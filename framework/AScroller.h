// The wrapper of a kit scroll area: the scrolled drawing area of a document
// window.  Its subviews (the layers of a project) live in content
// coordinates; it passes presses, double clicks, keys and drawing of the
// content part to them, scrolls on request, fits its scrollable extent to
// its content, and computes the automatic scrolling of the mouse trackers.
// It owns the two rulers drawn in the margins of the area (parts 2 and 3)
// and reports the status at the pointer at most every 200 ms.
#pragma once

#include <cstdint>

#include "framework/AOIPanel.h"
#include "kit/core/time.h"

class ARulerBase;

class AScroller : public AOIPanel {
public:
    // How often the status at the pointer is shown, at most.
    static constexpr std::int64_t kStatusIntervalMs = 200;

    // Makes both rulers (none when no ruler maker is installed).
    AScroller();
    ~AScroller() override;
    AScroller(const AScroller&) = delete;
    AScroller& operator=(const AScroller&) = delete;

    std::intptr_t Notify(int code) override;
    AView* FindScroller(int directOnly) override;
    // Part 1's size plus 2 each way.
    void GetContentSize(ALocalSize& size) override;
    // The content point at the port's origin: the scroll position minus
    // the origin of part 1, as the kit draws the area in its own
    // coordinates.
    void GetContentOrigin(ALocalPoint& origin) override;
    // The right and bottom edges of part 1.
    void ComputeSize(ALocalSize& size) override;
    void InvalidatePortRect(const kit::Rect& portRect) override;

    virtual void Attach(ACommandHandler* nextHandler, AView* superView, kit::Widget* kitObject);
    virtual void TakeFocus();
    // Limited to the extent (never below 0); with update the area is drawn
    // at once.
    virtual void ScrollTo(ALocalPoint point, int update);
    virtual void ScrollBy(ALocalPoint delta, int update);
    virtual void GetScrollPosition(ALocalPoint& point);
    // The scroll position plus half the visible size.
    virtual void GetViewCenter(ALocalPoint& point);
    // The scroll needed towards a point outside the visible rectangle
    // (scroller coordinates).
    virtual void ComputeAutoScroll(ALocalPoint point, ALocalPoint& delta);
    virtual void GetContentPartOrigin(ALocalPoint& point);
    virtual void HandScroll();
    virtual void InvalidateContent();
    // The two ruler margins, drawn again (the print area marks on the rulers).
    virtual void InvalidateRulerParts();
    virtual ARulerBase* GetHorizontalRuler() { return fHorizontalRuler; }
    virtual ARulerBase* GetVerticalRuler() { return fVerticalRuler; }
    // The overview that the kit links to the area, and its wrapper.
    virtual kit::Widget* GetCompanion();
    AView* GetCompanionClient() override;
    // The distance rounded to the nearest multiple of the step, at least one
    // step, at most the room; 0 without a step.
    virtual std::int32_t AutoScrollAmount(std::int32_t distance, std::int32_t step, std::int32_t room);
    // The line steps of the two scroll bars (x, then y).
    virtual void GetScrollSteps(ALocalPoint& steps);
    virtual kit::Widget* GetScrollArea() { return fKitWidget; }
    // Fits the scrollable extent to the subviews' visible rectangles; with a
    // centre, scrolls it to the middle of the visible part.
    virtual void SetScrollArea(const ALocalPoint* center, int addMargin);

    // The status throttle's times (tests).
    TIME_Val GetNextStatusTime() const { return fNextStatusTime; }
    std::int32_t GetLastStatusTime() const { return fLastStatusTime; }

private:
    // Pointer over the area (101, 102).
    void PointerOver(int code);
    void Press();

    ARulerBase* fHorizontalRuler = nullptr;
    ARulerBase* fVerticalRuler = nullptr;
    std::int32_t fLastStatusTime = 0;
    TIME_Val fNextStatusTime;
};

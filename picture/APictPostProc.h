// The picture object that places a post-processing overlay on a "Maps"
// layer: a rectangle that owns exactly one overlay and hands it the
// drawing, moving, resizing, handle hits, the information dialog, the
// picture description and the project record.  Saved under "pppo".
//
// A frame without overlay (one whose stored reference was null) is a plain
// rectangle that writes nothing into a picture description.
#pragma once

#include "picture/ARectangularPictObject.h"

class XFramedOverlay;

class APictPostProc : public ARectangularPictObject {
public:
    // Empty, for the stream: no overlay until Read.
    APictPostProc() = default;
    // Takes the overlay.
    APictPostProc(ALayer* layer, XFramedOverlay* overlay, const ARealRect& rect);
    // Deletes the overlay.
    ~APictPostProc() override;

    XFramedOverlay* GetOverlay() const { return fOverlay; }

    using ARectangularPictObject::Draw;
    using ARectangularPictObject::MoveBy;
    ADragSelectInfo* MakeOwnDragInfo(ALayer* layer, ALocalPoint pixel, XSelectionHandler* container) override;
    // The rectangle, then the overlay's offset and layout (bounds kept).
    void MoveBy(ALayer* layer, const ARealPoint& offset) override;
    // Only as a picture description, never as a plain polygon.
    bool CanExport(std::int32_t form, std::int32_t selectedOnly) override;
    void WriteDescriptionBegin(std::ostream& out) override;
    void WriteDescriptionBody(std::ostream& out) override;
    void WriteDescriptionEnd(std::ostream& out) override;
    void Compute(ALayer* layer) override;
    void AdaptToLayer(ALayer* layer) override;
    // The overlay's own handle first, then the four corners.
    std::int32_t HitTestHandle(ALayer* layer, ALocalPoint pixel) override;
    // The overlay's dialog; the frame takes the chart's rectangle after it.
    bool InfoDialog(ALayer* layer) override;
    bool HasInfoDialog() override { return true; }
    void RenameLayerReference(const std::string& oldName, const std::string& newName) override;
    std::int32_t KindCode() const override { return kPostProcKind; }
    bool HandlesOwnSelection() override;
    void AttachToLayer(ALayer* layer) override;

    ACursorId GetCursor(AView* view, ASelectionPart part, int partKind) override;
    // The overlay's bound rectangle in pixels.
    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    // Resizing: the rectangle, then the overlay's bounds, mapping and layout.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // The overlay's drawing, then the frame and its handles.
    void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) override;
    // Only when the overlay draws its bounding box.
    void DrawDragFeedback(AView* view, ALocalPoint offset) override;
    void InvalidateBounds(AView* view) override;
    void Redraw(AView* view) override;

    // The rectangle part, then the overlay by reference.
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("pppo"); }

private:
    XFramedOverlay* fOverlay = nullptr;
};

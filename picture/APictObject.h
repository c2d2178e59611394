// The base of every drawing on a "Maps" layer (polygons, arcs, circles,
// texts, images, post-processing frames, chart widgets): a drawable and
// selectable object with a colour index, an optional extra-info text, a kind
// code for plug-ins, a project record and a picture description.
//
// Geometry is kept in real (picture) coordinates; pixels are the layer's
// screen coordinates through its scale manager.
#pragma once

#include "document/layers/XGraphicObject.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealPoint.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class ADragSelectInfo;
class ALayer;
class APictObjectExtraData;

// What a colour index draws with: a kit stock colour, or an entry of the
// layer's 51 colour-scale colours.
struct APictColorChoice {
    std::int32_t stockColor = 3;   // used when scaleEntry < 0
    std::int32_t scaleEntry = -1;  // 0 to 50, or -1
    bool operator==(const APictColorChoice&) const = default;
};

class APictObject : public AObject, public XGraphicObject, public XSelectionHandler {
public:
    // Kind codes, as plug-ins see them: the object kind "picture object"
    // (0x10) and one bit of the kind.
    static constexpr std::int32_t kPictureObject = 0x10;
    static constexpr std::int32_t kPolygonKind = 0x10010;
    static constexpr std::int32_t kCircleKind = 0x20010;
    static constexpr std::int32_t kArcKind = 0x40010;
    static constexpr std::int32_t kTextKind = 0x80010;
    static constexpr std::int32_t kPostProcKind = 0x100010;
    static constexpr std::int32_t kImageKind = 0x200010;

    // Export forms of CanExport.
    static constexpr std::int32_t kPlainPolygons = 0;
    static constexpr std::int32_t kDescription = 1;

    // Files of these versions and older hold no extra data, no colour index.
    static constexpr int kLastVersionWithoutExtraData = 26;
    static constexpr int kLastVersionWithoutColorIndex = 32;

    // Pixels of the selection handles and of their hit squares.
    static constexpr std::int32_t kHandleSize = 4;
    static constexpr std::int32_t kHandleRedrawSize = 6;
    // Pixels that GetBounds adds on every side of the screen rectangle.
    static constexpr std::int32_t kBoundsMargin = 5;

    APictObject();
    APictObject(const APictObject&) = delete;
    APictObject& operator=(const APictObject&) = delete;
    // Deletes the extra data.
    ~APictObject() override;

    // --- The picture object's own operations ---
    // True when the pixel lies in the screen rectangle (half-open); the real
    // point and the pick tolerance serve the kinds' own tests.
    virtual bool HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance);
    using XSelectionHandler::HitTest;
    virtual bool HitTestExact(ALayer* layer, ALocalPoint pixel, const ARealPoint& real,
                              const ARealPoint& tolerance);
    // The kind's drawing; nothing here.
    using XGraphicObject::Draw;
    virtual void Draw(ALayer* layer, std::int32_t noHandles);
    // Four 4 x 4 squares centred on the corners of the screen rectangle.
    virtual void DrawSelectionHandles(ALayer* layer, std::int32_t flag);
    // A drag record of the object's own, or null for the container's.
    virtual ADragSelectInfo* MakeOwnDragInfo(ALayer* layer, ALocalPoint pixel, XSelectionHandler* container);
    using XSelectionHandler::MoveBy;
    virtual void MoveBy(ALayer* layer, const ARealPoint& offset);
    virtual bool CanExport(std::int32_t form, std::int32_t selectedOnly);
    // The plain polygon list: here only the extra-info text.
    virtual void ExportPlain(std::ostream& out, ALayer* layer, std::int32_t flag, std::int32_t selectedOnly);
    // "{"; the extra-info and colour lines; "}" and a line end.
    virtual void WriteDescriptionBegin(std::ostream& out);
    virtual void WriteDescriptionBody(std::ostream& out);
    virtual void WriteDescriptionEnd(std::ostream& out);
    virtual bool IsValid() { return true; }
    virtual void Compute(ALayer*) {}
    virtual void AdaptToLayer(ALayer*) {}
    // 0, or the corner handle 1 to 4 under the pixel.
    virtual std::int32_t HitTestHandle(ALayer* layer, ALocalPoint pixel);
    virtual bool InfoDialog(ALayer*) { return false; }
    virtual bool HasInfoDialog() { return false; }
    virtual void RenameLayerReference(const std::string&, const std::string&) {}
    virtual void Refresh() {}
    // Makes the extra data on first use, then sets its text.
    virtual void SetExtraInfo(const std::string& text);
    // Takes the extra data (deleting the one held before).
    virtual void SetExtraData(APictObjectExtraData* data);
    virtual APictObjectExtraData* GetExtraData() { return fExtraData; }
    // The colour of the index as the layer's foreground, transparent behind.
    virtual void ApplyColorIndex(ALayer* layer);
    virtual std::int32_t GetColorIndex() { return fColorIndex; }
    virtual void SetColorIndex(std::int32_t index) { fColorIndex = index; }
    virtual std::int32_t KindCode() const { return kPictureObject; }
    virtual bool HandlesOwnSelection() { return false; }
    virtual void AttachToLayer(ALayer*) {}

    // The drawing sequence: the object's pen and pattern, ApplyColorIndex,
    // Draw, and the handles of a selected object unless noHandles is set.
    virtual void DrawObject(ALayer* layer, std::int32_t noHandles);

    // --- The drawable-object mixin ---
    // The screen rectangle grown by 5 pixels on every side.
    void GetBounds(AView* view, ALocalRect& bounds) override;
    // The object's screen rectangle; nothing here.
    void GetScreenBounds(AView* view, ALocalRect& bounds) override;
    // DrawObject with the plain flag as noHandles, when visible and the
    // bounds meet the update rectangle.
    void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) override;
    void Draw(AView* view, const ALocalRect& area, int flags) override;
    // The outline of the screen rectangle moved by the offset.
    void DrawDragFeedback(AView* view, ALocalPoint offset) override;
    using XSelectionHandler::DrawDragFeedback;
    // Invalidates the four 6 x 6 squares that cover the handles.
    void Redraw(AView* view) override;

    // --- Project file ---
    // Flags word, extra data by reference, colour index.
    // "the picture polygon "pond"": its kind, and its extra-info text.
    std::string NameForMessage() const override;
    void Write(AStream& stream) override;
    void Read(AStream& stream) override;

    // What a colour index draws with: 0 to 10 the fixed colours, -1 to -11
    // every fifth scale colour; above 10 as 0, below -11 as the last scale
    // colour.
    static APictColorChoice ColorOfIndex(std::int32_t index);
    // The layer a view stands for (null for any other view).
    static ALayer* LayerOf(AView* view);
    // The live picture object at the address a plug-in holds, or null.
    static APictObject* LiveObject(const void* address);

protected:
    // Invalidates squares of the size centred on the rectangle's corners.
    static void InvalidateCorners(ALayer* layer, const ALocalRect& rect, std::int32_t size);

public:

private:
    APictObjectExtraData* fExtraData = nullptr;
    std::int32_t fColorIndex = 0;
};

// The picture objects of one "Maps" layer in drawing order (first drawn
// first, the last on top), owned.  The container is itself a picture object
// that the layer embeds, and it is the layer's selection handler: clicks,
// rubber band and lasso, select all, clear, and dragging objects to move or
// resize them run here.  It writes the layer's export (plain polygon lists
// or a picture description) and is saved under "PcCo".
#pragma once

#include "geometry/ARealRect.h"
#include "picture/APictObject.h"

#include <cstddef>
#include <iosfwd>
#include <vector>

class APictContainer : public APictObject {
public:
    // Up to this many objects, an added one is checked to be none of them
    // (debug builds).
    static constexpr std::size_t kCheckedObjects = 4096;
    APictContainer();
    // Deletes every object.
    ~APictContainer() override;

    // --- The objects ---
    std::int32_t Count() const { return static_cast<std::int32_t>(fObjects.size()); }
    APictObject* GetObject(std::int32_t index) const;
    const std::vector<APictObject*>& Objects() const { return fObjects; }
    // The index of the object, or -1.
    std::int32_t IndexOf(const APictObject* object) const;
    // Replaces the order (the same objects; the order commands use it).
    void SetOrder(const std::vector<APictObject*>& order) { fObjects = order; }
    // The object under the point: a selected object's rectangle or handle
    // first, then the unselected ones; the topmost within each pass.
    APictObject* FindObjectAt(ALayer* layer, ALocalPoint pixel, const ARealPoint& real, const ARealPoint& tolerance);
    // Appends the object on top; with a layer, the layer hears change 4.
    void AddObject(ALayer* layer, APictObject* object);
    // Takes the object out (it is not deleted); with a layer, change 8.
    void RemoveObject(ALayer* layer, APictObject* object);
    // Whether some object (some selected one, when asked) can be written in
    // the form.
    bool HasObjectOfKind(std::int32_t form, std::int32_t selectedOnly);
    // A picture description as soon as one object needs it (when checked),
    // else the plain polygon list of the objects that have one.
    void ExportObjects(std::ostream& out, ALayer* layer, std::int32_t checkDescription, std::int32_t selectedOnly);
    // "*" and the description of every describable object.
    void WriteDescription(std::ostream& out, ALayer* layer, std::int32_t selectedOnly);
    void AdaptObjectsToLayer(ALayer* layer);
    std::int32_t CountSelectedWithInfoDialog();
    APictObject* FirstSelectedWithInfoDialog();
    // The real bounds of the objects (the selected ones, when asked); empty
    // without any.
    ARealRect RealBounds(std::int32_t selectedOnly);

    // --- Picture object ---
    void AdaptToLayer(ALayer* layer) override;
    void RenameLayerReference(const std::string& oldName, const std::string& newName) override;
    void Refresh() override;
    void AttachToLayer(ALayer* layer) override;
    bool HandlesOwnSelection() override { return true; }
    // Every object without handles, then the handles of the selected ones
    // above them all.
    void DrawObject(ALayer* layer, std::int32_t noHandles) override;

    // --- Drawable object ---
    ARealRect GetRealBounds(AView*) override;
    // Every object (the selected ones, when asked) in order; stops at the
    // first that fails.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;
    // The reach of every object Transform would move.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;
    // Each object tests its own visibility and bounds.
    void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) override;

    // --- Selection handler ---
    using APictObject::DrawDragFeedback;
    using APictObject::HitTest;
    using APictObject::MoveBy;
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                         AObject* snapshot) override;
    ACursorId GetCursor(AView* view, ASelectionPart part, int partKind) override;
    int CountObjects() override { return Count(); }
    int CountSelected() override;
    AObject* TakeSnapshot(AObject* previous) override;
    void RestoreSnapshot(AView* view, AObject* snapshot) override;
    ADragSelectInfo* MakeClearRecord(AView* view, ADragSelectInfo* record) override;
    void UndoClear(AView* view, ADragSelectInfo*& record) override;
    // A move, a resize by a corner handle, or the object's own record.
    ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) override;
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override;
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) override;
    void ConstrainDrag(ADragSelectInfo* info, std::int32_t phase, const ALocalPoint& anchor,
                       const ALocalPoint& previous, ALocalPoint& current, int changed) override;
    int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) override;
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                int undoing) override;
    void EndDrag(AView* view, ADragSelectInfo* info, int undoing) override;
    // Selects the object and opens its information dialog.
    void DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) override;

    // --- Project file ---
    // The base, the count, every object by reference.
    void Write(AStream& stream) override;
    // Objects that are not valid (a polygon without vertices) are dropped.
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("PcCo"); }

    // The picture object of a selection part, or null.
    static APictObject* ObjectOf(ASelectionPart part);

private:
    void DeleteObjects();

    std::vector<APictObject*> fObjects;
};

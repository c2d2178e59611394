/*
 * Runs selection, dragging, export and storage for a list of owned picture objects, mostly by
 * passing each request on to them in list order. A click goes through HitTest() and FindObjectAt()
 * and comes back as a selection part, which ObjectOf() turns into the object again for the cursor,
 * double click and drag calls. NewDragInfo() builds a record from that part, and the later drag
 * calls forward to the record. The order of the list decides both what is drawn on top and what is
 * hit first.
 */
#include "picture/APictContainer.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AStream.h"
#include "geometry/APolygon.h"
#include "picture/APictContainerResizeInformation.h"
#include "picture/APictContainerSelectionInformation.h"

#include <algorithm>
#include <cassert>
#include <ostream>

namespace {

XSaveable* MakeContainer() { return new APictContainer; }
const int registered = RegisterStreamFactory(&MakeContainer, AStreamTag("PcCo"));

// The change flags the layer hears when objects come and go.
constexpr std::int32_t kObjectsAdded = 4;
constexpr std::int32_t kObjectsRemoved = 8;
// The handle number that asks the object for its own drag record.
constexpr std::int32_t kOwnDragHandle = 5;
// The selection word of a container (other picture objects keep 0).
constexpr std::intptr_t kContainerWord = 1;

}  // namespace

APictContainer::APictContainer() {
    (void)registered;
    SetSelectionData(kContainerWord);
}

APictContainer::~APictContainer() { DeleteObjects(); }

// The list is emptied as well as its objects deleted, because Read() fills the same container
// again afterwards; stale pointers would otherwise stay in it.
void APictContainer::DeleteObjects() {
    for (APictObject* object : fObjects) delete object;
    fObjects.clear();
}

// Gives null for a part that stands for no picture object, so callers must test the result before
// using it.
APictObject* APictContainer::ObjectOf(ASelectionPart part) { return dynamic_cast<APictObject*>(ObjectOfPart(part)); }

APictObject* APictContainer::GetObject(std::int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return fObjects[static_cast<std::size_t>(index)];
}

std::int32_t APictContainer::IndexOf(const APictObject* object) const {
    const auto at = std::find(fObjects.begin(), fObjects.end(), object);
    return at == fObjects.end() ? -1 : static_cast<std::int32_t>(at - fObjects.begin());
}

APictObject* APictContainer::FindObjectAt(ALayer* layer, ALocalPoint pixel, const ARealPoint& real,
                                          const ARealPoint& tolerance) {
    // Four passes from the top down: a selected object's handle or shape
    // wins over any unselected object.
    auto search = [&](bool selected, bool exact) -> APictObject* {
        // Runs backwards because the last object is drawn on top and has to be found first.
        for (auto it = fObjects.rbegin(); it != fObjects.rend(); ++it) {
            APictObject* object = *it;
            if ((object->IsSelected() != 0) != selected) continue;
            const bool hit = exact ? object->HitTestExact(layer, pixel, real, tolerance)
                                   : object->HitTest(layer, pixel, real, tolerance);
            // Handles count in both passes over the selected objects. In the first pass, a handle
            // of an upper selected object therefore wins over an exact hit on a selected object
            // below it.
            if (hit || (selected && object->HitTestHandle(layer, pixel) != 0)) return object;
        }
        return nullptr;
    };
    // Exact hits are tried on selected and then unselected objects before the looser HitTest()
    // gets its turn. An unselected object hit exactly therefore wins over a selected one that only
    // HitTest() reports, unless the point is on a handle of a selected object.
    for (const auto& [selected, exact] : {std::pair{true, true}, {false, true}, {true, false}, {false, false}}) {
        if (APictObject* found = search(selected, exact)) return found;
    }
    return nullptr;
}

// The container owns the object from here on and deletes it in its destructor. A null object is
// ignored without a change notice, and a null layer adds the object silently, as Read() does.
void APictContainer::AddObject(ALayer* layer, APictObject* object) {
    if (object == nullptr) return;
    // An object is held once (checked where the search is cheap: an import
    // of hundreds of thousands would take quadratic time).
    assert(fObjects.size() > kCheckedObjects || IndexOf(object) < 0);
    fObjects.push_back(object);
    if (layer != nullptr) layer->Changed(kObjectsAdded);
}

// Ownership goes back to the caller, and the other objects keep their order. An object that is not
// in the list changes nothing and sends no notice.
void APictContainer::RemoveObject(ALayer* layer, APictObject* object) {
    const auto at = std::find(fObjects.begin(), fObjects.end(), object);
    if (at == fObjects.end()) return;
    fObjects.erase(at);
    if (layer != nullptr) layer->Changed(kObjectsRemoved);
}

// The selection filter is applied here and also handed on to CanExport(), so an object can take it
// into account for its own answer. An empty container answers false.
bool APictContainer::HasObjectOfKind(std::int32_t form, std::int32_t selectedOnly) {
    return std::any_of(fObjects.begin(), fObjects.end(), [&](APictObject* object) {
        return (selectedOnly == 0 || object->IsSelected() != 0) && object->CanExport(form, selectedOnly);
    });
}

// One form is chosen for the whole output, never a mixture. With checking on, two plain polygons
// and one circle that has only a description give a description of all three, provided the
// polygons can be described too.
void APictContainer::ExportObjects(std::ostream& out, ALayer* layer, std::int32_t checkDescription,
                                   std::int32_t selectedOnly) {
    auto taken = [&](APictObject* object) { return selectedOnly == 0 || object->IsSelected() != 0; };
    if (checkDescription != 0) {
        for (APictObject* object : fObjects) {
            // Only an object that lacks the plain form but has a description switches the form;
            // one that has neither does not.
            if (taken(object) && !object->CanExport(kPlainPolygons, selectedOnly) &&
                object->CanExport(kDescription, selectedOnly)) {
                WriteDescription(out, layer, selectedOnly);
                return;
            }
        }
    }
    // Also reached when checking is off; objects without a plain form are then left out of the
    // list.
    for (APictObject* object : fObjects) {
        if (taken(object) && object->CanExport(kPlainPolygons, selectedOnly)) {
            object->ExportPlain(out, layer, 0, selectedOnly);
        }
    }
}

void APictContainer::WriteDescription(std::ostream& out, ALayer*, std::int32_t selectedOnly) {
    // Written before any object is looked at, so the star appears even if no object passes the
    // filters below.
    out << "*";
    for (APictObject* object : fObjects) {
        if (selectedOnly != 0 && object->IsSelected() == 0) continue;
        if (!object->CanExport(kDescription, selectedOnly)) continue;
        // Begin, body and end must follow one another for the same object, because together they
        // make up one entry; a circle, for example, writes its "Circle:" in the first call.
        object->WriteDescriptionBegin(out);
        object->WriteDescriptionBody(out);
        object->WriteDescriptionEnd(out);
    }
}

void APictContainer::AdaptObjectsToLayer(ALayer* layer) {
    for (APictObject* object : fObjects) object->AdaptToLayer(layer);
}

std::int32_t APictContainer::CountSelectedWithInfoDialog() {
    return static_cast<std::int32_t>(std::count_if(fObjects.begin(), fObjects.end(), [](APictObject* object) {
        return object->IsSelected() != 0 && object->HasInfoDialog();
    }));
}

APictObject* APictContainer::FirstSelectedWithInfoDialog() {
    for (APictObject* object : fObjects) {
        if (object->IsSelected() != 0 && object->HasInfoDialog()) return object;
    }
    return nullptr;
}

ARealRect APictContainer::GetRealBounds(AView*) { return RealBounds(0); }

ARealRect APictContainer::RealBounds(std::int32_t selectedOnly) {
    ARealRect bounds;
    for (APictObject* object : fObjects) {
        if (selectedOnly == 0 || object->IsSelected() != 0) bounds.IncludeRect(object->GetRealBounds(nullptr));
    }
    return bounds;
}

void APictContainer::AdaptToLayer(ALayer* layer) {
    for (APictObject* object : fObjects) object->AdaptToLayer(layer);
}

void APictContainer::RenameLayerReference(const std::string& oldName, const std::string& newName) {
    for (APictObject* object : fObjects) object->RenameLayerReference(oldName, newName);
}

void APictContainer::Refresh() {
    for (APictObject* object : fObjects) object->Refresh();
}

void APictContainer::AttachToLayer(ALayer* layer) {
    for (APictObject* object : fObjects) object->AttachToLayer(layer);
}

void APictContainer::DrawObject(ALayer* layer, std::int32_t noHandles) {
    if (layer == nullptr) return;
    // The 1 keeps each object from drawing its handles now; a later object in the list would paint
    // over them.
    for (APictObject* object : fObjects) object->DrawObject(layer, 1);
    if (noHandles != 0) return;
    for (APictObject* object : fObjects) {
        if (object->IsSelected() != 0) object->DrawSelectionHandles(layer, 0);
    }
}

// Gathers a function from each chosen object and returns one that runs them all in list order. The
// selection is looked at now, not when the result is called, so a later change of selection does
// not alter which objects take part.
std::function<void()> APictContainer::KeepShape(int selectedOnly) {
    std::vector<std::function<void()>> kept;
    for (APictObject* object : fObjects) {
        if (selectedOnly != 0 && object->IsSelected() == 0) continue;
        // An object may give an empty function, which is left out because calling an empty
        // std::function throws.
        if (std::function<void()> shape = object->KeepShape(selectedOnly)) kept.push_back(std::move(shape));
    }
    // The list moves into the returned function, which therefore outlives this call. It is never
    // empty itself: with nothing kept, calling it does nothing.
    return [kept = std::move(kept)] {
        for (const std::function<void()>& shape : kept) shape();
    };
}

int APictContainer::Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) {
    newBounds = ARealRect();
    for (APictObject* object : fObjects) {
        if (selectedOnly != 0 && object->IsSelected() == 0) continue;
        ARealRect bounds;
        // Objects earlier in the list stay transformed when a later one fails, and newBounds then
        // covers just those earlier ones. If the third object fails, the first two have already
        // changed.
        if (object->Transform(matrix, selectedOnly, bounds) == 0) return 0;
        newBounds.IncludeRect(bounds);
    }
    return 1;
}

ARealRect APictContainer::TransformedReach(const AXformMatrix& matrix, int selectedOnly) {
    ARealRect reach;
    for (APictObject* object : fObjects) {
        // The same filter as in Transform(); the two must agree, or the reach would describe other
        // objects than the ones that move.
        if (selectedOnly != 0 && object->IsSelected() == 0) continue;
        reach.IncludeReach(object->TransformedReach(matrix, selectedOnly));
    }
    return reach;
}

void APictContainer::DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) {
    for (APictObject* object : fObjects) object->DrawIfInRect(view, plain, update, flags);
}

// --- Selection handler ---

void APictContainer::HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner,
                             ASelectionPart& part, int& partKind) {
    // The container answers for the click even when nothing is hit; part 0 then means an empty
    // place. These defaults also stand for hit kinds that are not about pointing and for views
    // without a layer.
    owner = this;
    part = 0;
    partKind = 0;
    ALayer* layer = LayerOf(view);
    const bool pointing = (hitKind >= kArrowClick && hitKind <= kPointerMoved) || hitKind == kPointerMovedTracking;
    if (layer == nullptr || !pointing) return;
    ARealPoint real;
    layer->ScreenToReal(point, real);
    ARealPoint tolerance;
    if (AScaleManager* scale = layer->GetScaleManager()) tolerance = scale->GetPickTolerance();
    APictObject* object = FindObjectAt(layer, point, real, tolerance);
    if (object == nullptr) return;
    // Set before the object is asked, because the call below may replace owner, part and partKind
    // with its own values.
    part = PartOfObject(object);
    // A selected frame lets its overlay take the click.
    if (object->IsSelected() != 0 && object->HandlesOwnSelection()) {
        // The cast picks the selection handler's HitTest(), which shares its name with the
        // geometric hit test of picture objects.
        static_cast<XSelectionHandler*>(object)->HitTest(view, point, hitKind, owner, part, partKind);
    }
}

void APictContainer::DeselectAll(AView* view, int) {
    for (APictObject* object : fObjects) object->Deselect(view);
}

void APictContainer::SelectAll(AView* view) {
    for (APictObject* object : fObjects) object->Select(view);
}

void APictContainer::SelectInRect(AView* view, const ALocalRect& rect, AObject*) {
    for (APictObject* object : fObjects) {
        if (object->IsInsideRect(view, rect) != 0) object->Select(view);
    }
}

void APictContainer::ToggleInRect(AView* view, const ALocalRect& rect, AObject*) {
    for (APictObject* object : fObjects) {
        if (object->IsInsideRect(view, rect) != 0) object->ToggleSelect(view);
    }
}

void APictContainer::SelectInPolygon(AView* view, const std::vector<ALocalPoint>&, const APolygon& polygon,
                                     const ALocalRect&, const ARealRect&, int toggle, AObject*) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    for (APictObject* object : fObjects) {
        ALocalRect pixels;
        // The test uses the box the object takes up on the screen, taken back to real coordinates
        // because the lasso polygon is real too.
        object->GetScreenBounds(view, pixels);
        ARealRect r;
        layer->ScreenRectToReal(pixels, r);
        // Five points for four corners: the first is repeated to close the ring. A box at (1, 2)
        // with width 3 and height 4 runs (1, 2), (4, 2), (4, 6), (1, 6), (1, 2).
        const APolygon box{ARealPoint(r.x, r.y), ARealPoint(r.x + r.width, r.y),
                           ARealPoint(r.x + r.width, r.y + r.height), ARealPoint(r.x, r.y + r.height),
                           ARealPoint(r.x, r.y)};
        // 2: the object's box lies inside the lasso.
        if (polygon.ClassifyPolygon(box) != 2) continue;
        if (toggle != 0) {
            object->ToggleSelect(view);
        } else {
            object->Select(view);
        }
    }
}

ACursorId APictContainer::GetCursor(AView* view, ASelectionPart part, int partKind) {
    if (APictObject* object = ObjectOf(part)) return object->GetCursor(view, part, partKind);
    return XSelectionHandler::GetCursor(view, part, partKind);
}

int APictContainer::CountSelected() {
    return static_cast<int>(
        std::count_if(fObjects.begin(), fObjects.end(), [](APictObject* o) { return o->IsSelected() != 0; }));
}

// Records which objects are selected now in a new object that is handed to the caller; the
// previous snapshot is not used.
AObject* APictContainer::TakeSnapshot(AObject*) {
    auto* snapshot = new APictContainerSelectionInformation(this);
    snapshot->CollectSelected();
    return snapshot;
}

void APictContainer::RestoreSnapshot(AView* view, AObject* snapshot) {
    // A null snapshot or one of another type is ignored and leaves the selection alone.
    if (auto* saved = dynamic_cast<APictContainerSelectionInformation*>(snapshot)) saved->Restore(view);
}

// A record that is handed in is applied again as it stands, so a repeated clear takes out the same
// objects even if the selection has changed since. Without one, a new record collects the objects
// selected now.
ADragSelectInfo* APictContainer::MakeClearRecord(AView* view, ADragSelectInfo* given) {
    auto* record = dynamic_cast<APictContainerSelectionInformation*>(given);
    if (record == nullptr) {
        record = new APictContainerSelectionInformation(this);
        record->CollectSelected();
    }
    // From now on the record owns the objects it took out.
    record->Apply(view);
    return record;
}

void APictContainer::UndoClear(AView* view, ADragSelectInfo*& record) {
    // The pointer is left set, so the same record can go back to MakeClearRecord() for a redo.
    if (record != nullptr) record->Revert(view);
}

ADragSelectInfo* APictContainer::NewDragInfo(AView* view, ASelectionPart part, int, ALocalPoint start) {
    ALayer* layer = LayerOf(view);
    APictObject* object = ObjectOf(part);
    // 0 when no object was grabbed or the press was not on a handle; both cases end in a plain
    // move below.
    const std::int32_t handle = object != nullptr ? object->HitTestHandle(layer, start) : 0;
    ADragSelectInfo* record = nullptr;
    // A handle other than 0 implies that an object was found, so it can be used here without
    // another test.
    if (handle == kOwnDragHandle) {
        record = object->MakeOwnDragInfo(layer, start, this);
    } else if (handle >= 1 && handle <= 4 && layer != nullptr) {
        // The object's own real rectangle, not its pixels taken back to real
        // coordinates: the corner that stays must stay exactly.
        const ARealRect rect = object->GetRealBounds(layer);
        record = new APictContainerSelectionInformationForResize(layer, handle, rect, this, object);
    }
    // Also reached when the object supplies no drag record of its own, so the caller always gets a
    // record.
    if (record == nullptr) record = new APictContainerSelectionInformationForMove(this);
    // Every record holds all the selected objects.
    if (auto* own = dynamic_cast<APictContainerSelectionInformation*>(record)) {
        // This kind of record gathers the selection through its container; other kinds are filled
        // object by object in the branch below.
        own->CollectSelected();
    } else {
        for (APictObject* selected : fObjects) {
            if (selected->IsSelected() != 0) record->AddObject(selected);
        }
    }
    return record;
}

ALocalRect APictContainer::GetDragBounds(AView* view, ADragSelectInfo* info) {
    return info != nullptr ? info->GetBounds(view) : ALocalRect{};
}

void APictContainer::DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int) {
    if (info != nullptr) info->DrawDragged(view, offset);
}

void APictContainer::ConstrainDrag(ADragSelectInfo* info, std::int32_t phase, const ALocalPoint& anchor,
                                   const ALocalPoint& previous, ALocalPoint& current, int changed) {
    if (info != nullptr) info->ConstrainDrag(phase, anchor, previous, current, changed);
}

int APictContainer::AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) {
    // Without a record the move is refused.
    return info != nullptr ? info->Accepts(view, offset) : 0;
}

void APictContainer::MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset,
                            const ARealPoint& realOffset, int undoing) {
    if (info != nullptr) info->MoveWithRedraw(view, pixelOffset, realOffset, undoing);
}

void APictContainer::EndDrag(AView* view, ADragSelectInfo*, int) {
    // Redraws the whole layer, whatever the record touched and whether the drag was done or
    // undone.
    if (ALayer* layer = LayerOf(view)) layer->InvalidateAll();
}

void APictContainer::DoubleClickPart(AView* view, ASelectionPart part, int, ALocalPoint) {
    APictObject* object = ObjectOf(part);
    if (object == nullptr) return;
    // Selects the object before its dialog opens and does not deselect the others here.
    object->Select(view);
    object->InfoDialog(LayerOf(view));
}

// --- Project file ---

void APictContainer::Write(AStream& stream) {
    // Base, count and references must keep this order, because Read() takes them back in the same
    // one.
    APictObject::Write(stream);
    stream.WriteInt(Count());
    for (APictObject* object : fObjects) WriteObjectRef(stream, object);
}

void APictContainer::Read(AStream& stream) {
    APictObject::Read(stream);
    // Drops the old objects before filling the list, so that a container read twice does not mix
    // both contents.
    DeleteObjects();
    std::int32_t count = 0;
    stream.ReadCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        APictObject* object = nullptr;
        ReadOwnedObjectRef(stream, object, [](APictObject* half) { delete half; });
        // A second reference to an object already held adds nothing.
        if (object == nullptr || IndexOf(object) >= 0) continue;
        // The test for a duplicate above has to come first: deleting an object that is already
        // held would leave a dangling pointer in the list.
        if (object->IsValid()) {
            // No layer is passed, so loading sends no change notices.
            AddObject(nullptr, object);
        } else {
            delete object;
        }
    }
}

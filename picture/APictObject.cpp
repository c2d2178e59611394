/*
 * Gives picture objects their common behaviour: a register of live addresses, colour indexes, hit
 * tests, bounds, invalidation and the stream record. Hit tests, bounds and handles all start from
 * GetScreenBounds, which fills in nothing here, so they depend on the rectangle a derived kind
 * supplies. Drawing requests for a view pass through DrawIfInRect or Draw, which find the layer
 * with LayerOf and go on to DrawObject. Write and Read must keep the same field order.
 */
#include "picture/APictObject.h"

#include "document/layers/ALayer.h"
#include "document/layers/AScaleManager.h"
#include "framework/base/AStream.h"
#include "picture/APictObjectExtraData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <unordered_set>

namespace {

// The kit stock colour of the fixed colour indexes 0 to 10.
constexpr std::array<std::int32_t, 11> kStockColors = {3, 5, 8, 6, 9, 7, 10, 3, 4, 4, 11};
// The scale colours that the negative indexes reach: -k is entry 5 (k - 1).
constexpr std::int32_t kScaleStep = 5;
constexpr std::int32_t kLastScaleIndex = 11;
constexpr std::int32_t kLastScaleEntry = 50;

// Every picture object alive: plug-ins name objects by address alone.
std::unordered_set<const void*>& LiveObjects() {
    // Built on the first call, so an object constructed during the static initialisation of
    // another source file already finds the set ready.
    static std::unordered_set<const void*> objects;
    return objects;
}

}  // namespace

APictObject::APictObject() : XGraphicObject(true, true, false) {
    SetFlags(GetFlags() | kNoDependents);
    LiveObjects().insert(this);
}

APictObject::~APictObject() {
    LiveObjects().erase(this);
    delete fExtraData;
}

// The address is only looked up, not followed, until it is found in the set. It must be the
// address of the APictObject part, as the constructor entered it: the class has several bases, and
// a pointer to another of them may differ and would not be found.
APictObject* APictObject::LiveObject(const void* address) {
    if (address == nullptr || !LiveObjects().contains(address)) return nullptr;
    return static_cast<APictObject*>(const_cast<void*>(address));
}

ALayer* APictObject::LayerOf(AView* view) { return dynamic_cast<ALayer*>(view); }

APictColorChoice APictObject::ColorOfIndex(std::int32_t index) {
    if (index >= 0) {
        // Index 4 gives stock colour 9; index 11 and above fall back to the first entry, colour 3.
        if (index < static_cast<std::int32_t>(kStockColors.size())) return {kStockColors[index], -1};
        return {kStockColors[0], -1};
    }
    // Indexes below -11 would reach past the 51 scale colours: the last one.
    if (index < -kLastScaleIndex) return {kStockColors[0], kLastScaleEntry};
    // Index -1 gives entry 0, -3 gives 10 and -11 gives 50, the last. The stock colour goes along
    // as a substitute for a layer that has no such scale colour.
    return {kStockColors[0], kScaleStep * (-index - 1)};
}

bool APictObject::HitTest(ALayer* layer, ALocalPoint pixel, const ARealPoint&, const ARealPoint&) {
    ALocalRect r;
    GetScreenBounds(layer, r);
    // The right and bottom edges are outside: a rectangle at x 10, 5 wide, takes pixels 10 to 14,
    // and one of width 0 is never hit.
    return r.x <= pixel.x && pixel.x < r.x + r.width && r.y <= pixel.y && pixel.y < r.y + r.height;
}

bool APictObject::HitTestExact(ALayer*, ALocalPoint, const ARealPoint&, const ARealPoint&) { return false; }

void APictObject::Draw(ALayer*, std::int32_t) {}

ADragSelectInfo* APictObject::MakeOwnDragInfo(ALayer*, ALocalPoint, XSelectionHandler*) { return nullptr; }

void APictObject::MoveBy(ALayer*, const ARealPoint&) {}

bool APictObject::CanExport(std::int32_t, std::int32_t) { return false; }

void APictObject::ExportPlain(std::ostream& out, ALayer*, std::int32_t, std::int32_t) {
    if (fExtraData != nullptr) fExtraData->WriteText(out);
}

void APictObject::WriteDescriptionBegin(std::ostream& out) { out << "{"; }

void APictObject::WriteDescriptionBody(std::ostream& out) {
    if (fExtraData != nullptr) fExtraData->WriteDescription(out);
    out << "Color: \"" << fColorIndex << "\"\r\n";
}

void APictObject::WriteDescriptionEnd(std::ostream& out) { out << "}\r\n"; }

std::int32_t APictObject::HitTestHandle(ALayer* layer, ALocalPoint pixel) {
    if (layer == nullptr) return 0;
    ALocalRect r;
    GetScreenBounds(layer, r);
    // These directions stand when the layer has no AScaleManager: real x grows to the right and
    // real y upwards.
    std::int32_t horizontal = 2;
    std::int32_t vertical = 1;
    if (auto* scale = dynamic_cast<AScaleManager*>(layer->GetScaleManager())) {
        horizontal = scale->GetHorizontalDirection();
        vertical = scale->GetVerticalDirection();
    }
    // The reference sides hold the corner of smallest real x and y.
    const std::int32_t left = r.x;
    const std::int32_t right = r.x + r.width;
    const std::int32_t top = r.y;
    const std::int32_t bottom = r.y + r.height;
    const std::int32_t referenceX = horizontal == -2 ? right : left;
    const std::int32_t otherX = horizontal == -2 ? left : right;
    const std::int32_t referenceY = vertical == 1 ? bottom : top;
    const std::int32_t otherY = vertical == 1 ? top : bottom;
    // Handle 1 is the reference corner, 2 differs from it in y, 3 in x and 4 in both. With the
    // default directions, a rectangle at (10, 20), 100 wide and 50 high, has handle 1 at (10, 70),
    // 2 at (10, 20), 3 at (110, 70) and 4 at (110, 20).
    const std::array<ALocalPoint, 4> corners = {ALocalPoint{referenceX, referenceY}, ALocalPoint{referenceX, otherY},
                                                ALocalPoint{otherX, referenceY}, ALocalPoint{otherX, otherY}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const ALocalPoint c = corners[i];
        // The hit square reaches 4 pixels to either side, twice the size of the drawn handle: a
        // corner at 100 takes 96 to 103. On a small rectangle the squares overlap, and the lowest
        // handle number wins.
        if (c.x - kHandleSize <= pixel.x && pixel.x < c.x + kHandleSize && c.y - kHandleSize <= pixel.y &&
            pixel.y < c.y + kHandleSize) {
            return static_cast<std::int32_t>(i) + 1;
        }
    }
    return 0;
}

void APictObject::SetExtraInfo(const std::string& text) {
    if (fExtraData == nullptr) fExtraData = new APictObjectExtraData;
    fExtraData->SetText(text);
}

void APictObject::SetExtraData(APictObjectExtraData* data) {
    // Without this test, passing in the data already held would delete it and keep a dangling
    // pointer.
    if (data == fExtraData) return;
    delete fExtraData;
    fExtraData = data;
}

void APictObject::GetBounds(AView* view, ALocalRect& bounds) {
    GetScreenBounds(view, bounds);
    // Held within the integers for an object far out.
    const auto moved = [](std::int32_t value, std::int64_t by) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value + by, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
    };
    // The origin moves by one margin and the size grows by two, so x 100 with width 40 becomes x
    // 95 with width 50.
    bounds.x = moved(bounds.x, -kBoundsMargin);
    bounds.y = moved(bounds.y, -kBoundsMargin);
    bounds.width = moved(bounds.width, 2 * kBoundsMargin);
    bounds.height = moved(bounds.height, 2 * kBoundsMargin);
}

void APictObject::GetScreenBounds(AView*, ALocalRect&) {}

void APictObject::DrawIfInRect(AView* view, int plain, const ALocalRect& update, int) {
    if (IsVisible() == 0) return;
    ALocalRect bounds;
    GetBounds(view, bounds);
    // In 64 bits: an object far out has edges beyond the integers.
    const auto before = [](std::int32_t a, std::int32_t b, std::int32_t extent) {
        return std::int64_t{a} < std::int64_t{b} + extent;
    };
    // Each axis needs both tests, and edges that merely touch do not count: bounds from 0, 10
    // wide, miss an update rectangle that starts at 10.
    const bool overlaps = before(bounds.x, update.x, update.width) && before(update.x, bounds.x, bounds.width) &&
                          before(bounds.y, update.y, update.height) && before(update.y, bounds.y, bounds.height);
    if (overlaps) DrawObject(LayerOf(view), plain);
}

// Unlike DrawIfInRect, this tests neither visibility nor the area.
void APictObject::Draw(AView* view, const ALocalRect&, int flags) { DrawObject(LayerOf(view), flags); }

void APictObject::DrawDragFeedback(AView* view, ALocalPoint offset) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    ALocalRect r;
    GetScreenBounds(layer, r);
    r.x += offset.x;
    r.y += offset.y;
    layer->DrawRect(r);
}

void APictObject::Redraw(AView* view) {
    ALayer* layer = LayerOf(view);
    if (layer == nullptr) return;
    ALocalRect r;
    GetScreenBounds(layer, r);
    // Only the corners are invalidated, not the inside of the rectangle. The squares exceed the
    // handles by a pixel on each side: for a corner at 100 they cover 97 to 102, the handle 98 to
    // 101.
    InvalidateCorners(layer, r, kHandleRedrawSize);
}

void APictObject::InvalidateCorners(ALayer* layer, const ALocalRect& r, std::int32_t size) {
    const std::int32_t half = size / 2;
    for (const ALocalPoint c : {ALocalPoint{r.x, r.y}, ALocalPoint{r.x, r.y + r.height},
                                ALocalPoint{r.x + r.width, r.y}, ALocalPoint{r.x + r.width, r.y + r.height}}) {
        layer->InvalidateScreenRect(ALocalRect{c.x - half, c.y - half, size, size});
    }
}

std::string APictObject::NameForMessage() const {
    std::string kind = "picture object";
    switch (KindCode()) {
        case kPolygonKind: kind = "picture polygon"; break;
        case kCircleKind: kind = "picture circle"; break;
        case kArcKind: kind = "picture arc"; break;
        case kTextKind: kind = "picture text"; break;
        case kPostProcKind: kind = "post-processing frame"; break;
        case kImageKind: kind = "picture image"; break;
        default: break;
    }
    if (fExtraData != nullptr && !fExtraData->GetText().empty()) {
        return "the " + kind + " \"" + fExtraData->GetText() + "\"";
    }
    return "a " + kind;
}

void APictObject::Write(AStream& stream) {
    WriteFlags(stream);
    WriteObjectRef(stream, fExtraData);
    stream.WriteInt(fColorIndex);
}

void APictObject::Read(AStream& stream) {
    ReadFlags(stream);
    const int version = stream.GetVersion().DataVersion();
    // Dropped before the version test, so that a file without extra data leaves the object with
    // none instead of its earlier text.
    SetExtraData(nullptr);
    // Version 26 and older skip both fields, 27 to 32 hold the extra data alone, and 33 onwards
    // hold the colour index too.
    if (version > kLastVersionWithoutExtraData) {
        ReadOwnedObjectRef(stream, fExtraData, [](APictObjectExtraData* half) { delete half; });
    }
    // Comes after ReadFlags, so the object ends up visible whatever the flags held.
    SetVisible(1);
    fColorIndex = 0;
    if (version > kLastVersionWithoutColorIndex) stream.ReadInt(fColorIndex);
}

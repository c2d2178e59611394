/*
 * Holds one grid, or none, as a layer of the document, and connects it to streams, parameters,
 * evaluation, transforms and properties. The layer owns the grid, and most methods have an answer
 * of their own for a layer without one. A grid has to be bound to the layer and its value tables
 * matched with the layer's parameters before use: SetGraphicGrid does this for a new grid, Attach
 * for one read from a stream. Blocks are numbered from 1 internally, and ApplyNumberingDirection
 * turns these numbers into those the user sees.
 */
#include "grid/AGridLayer.h"

#include "document/functions/ALayerFunCx.h"
#include "document/functions/ALayerStrMapFunCx.h"
#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/APreferences.h"
#include "document/layers/ASearchRequest.h"
#include "document/layers/ATransformRecord.h"
#include "document/layers/LayerKinds.h"
#include "framework/AWindow.h"
#include "framework/base/AVersion.h"
#include "geometry/APolygon.h"
#include "grid/ADeactivateCellsCommand.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridFunCx.h"
#include "grid/AGridLayerFunCx.h"
#include "grid/Commands.h"
#include "grid/GridResources.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>

namespace {

// Both keys are in capitals because they are compared with the result of Upper.
constexpr const char* kReverseXKey = "GRIDREVERSEXDIRECTION";
constexpr const char* kReverseYKey = "GRIDREVERSEYDIRECTION";

ALayer* MakeGridLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                      ALayerManager* manager) {
    return new AGridLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

const bool gRegistered = [] {
    // The record is static because its address is handed to the registry and has to stay valid
    // after this function returns.
    static ALayerTypeInfo record = layerkind::WithClass(layerkind::Grid(), &MakeGridLayer, GridMenuCommandTable(),
                             {.overlaySource = &layerrole::Of<AGridLayer, XOverlaySource>,
                              .objectContext = &layerrole::Of<AGridLayer, XObjectContext>,
                              .plugInObjects = &layerrole::Of<AGridLayer, XLayerPlugInObjects>,
                              .coloring = &layerrole::Of<AGridLayer, XLayerColoring>,
                              .valuesWindow = &layerrole::Of<AGridLayer, XValuesTable>},
                             {{cmd::kLockGrid},
                              {cmd::kSetGridAngle},
                              {cmd::kDeactivateBlocks},
                              {cmd::kGridLinesMenu},
                              {cmd::kGridDirectionMenu},
                              {cmd::kBlockValuesWindow},
                              {cmd::kGridColours},
                              {cmd::kGridValues},
                              {cmd::kBlockLabels},
                              {cmd::kBlockIcons},
                              {cmd::kBlockBullets},
                              {cmd::kGridLines},
                              {cmd::kGotoBlock},
                              {cmd::kGridInformation},
                              {cmd::kBlockInformation},
                              {cmd::kBlockIconMenu},
                              {cmd::kIconSizeMenu}},
                             {{cmd::kBlockValuesWindow, 0}});
    RegisterLayerType("Grid", &record);
    // The factory makes an empty layer for Read to fill. Its tag has to be the one StreamTag
    // gives, or a written layer would not find its factory again.
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AGridLayer()); },
                          AStreamTag("grdl"));
    return true;
}();

std::int32_t ReadFlag(AStream& stream) {
    bool flag = false;
    stream.ReadBool(flag);
    return flag ? 1 : 0;
}

// Changes only a to z, so other bytes keep their value whatever the locale. The unsigned char
// matters: toupper is not defined for negative values other than EOF.
std::string Upper(const std::string& text) {
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    });
    return upper;
}

}  // namespace

// --- Construction ---

AGridLayer::AGridLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                       const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {
    GetLayerInfo().SetTemplateText(DefaultGridExportTemplate());
    InitSearchRequest();
    // Colour scale and export by template on; the layer imports only while
    // it has no grid (UpdateMenuState).
    SetColoringAvailable(1);
    SetCapabilities(1, 1, 0, 0, 1);
    AddGridFunctionContexts();
}

// Made for reading from a stream: no function contexts are added yet, which Attach makes up for.
AGridLayer::AGridLayer() { InitSearchRequest(); }

// The grid is released here, while the layer's other members and its base still exist.
AGridLayer::~AGridLayer() { fGrid.reset(); }

void AGridLayer::InitSearchRequest() {
    // Makes a search in this layer look for the grid; a layer info without a search request is
    // left alone.
    if (ASearchRequest* request = GetLayerInfo().GetSearchRequest()) request->searchFor = ALayerTypeInfo::kSearchGrid;
}

void AGridLayer::AddGridFunctionContexts() {
    AddFunctionContext(new AGridLayerFunCx(this));
    AddFunctionContext(new AGridFunCx(this));
    AddFunctionContext(new ALayerStrMapFunCx(this));
    AddFunctionContext(new ALayerFunCx(this));
}

// --- Stream ---

void AGridLayer::Write(AStream& stream) {
    ALayer::Write(stream);
    // The order of the flags is the stream format: Read takes them in the same order, so a new
    // flag needs its place and a version test there.
    for (std::int32_t flag : {fColourFlag, fReservedFlag, fBlockLabels, fIcons, fBullets, fGridLines}) {
        stream.WriteBool(flag != 0);
    }
    // Read takes this as the flag that a grid reference follows; the reference is written in each
    // case.
    stream.WriteBool(true);
    WriteObjectRef(stream, fGrid.get());
    for (std::int32_t flag : {fEdgeLines, fReverseX, fReverseY}) stream.WriteBool(flag != 0);
    fWindow.Write(stream);
}

void AGridLayer::Read(AStream& stream) {
    ALayer::Read(stream);
    const int version = stream.GetVersion().DataVersion();
    fColourFlag = ReadFlag(stream);
    fReservedFlag = ReadFlag(stream);
    fBlockLabels = ReadFlag(stream);
    fIcons = ReadFlag(stream);
    // A flag that an older stream does not hold must not be read, since that would shift
    // everything after it. Such a stream gets no bullets but does get grid lines.
    fBullets = version >= kFirstVersionWithBullets ? ReadFlag(stream) : 0;
    fGridLines = version >= kFirstVersionWithGridLines ? ReadFlag(stream) : 1;
    // Streams older than the flag hold the grid reference without announcing it, so it is read
    // there in any case.
    const bool hasGrid = version >= kFirstVersionWithGridFlag ? ReadFlag(stream) != 0 : true;
    AGraphicGrid* grid = nullptr;
    if (hasGrid) ReadOwnedObjectRef(stream, grid, [](AGraphicGrid* half) { delete half; });
    fGrid.reset(grid);
    if (version >= kFirstVersionWithEdgeLines) fEdgeLines = ReadFlag(stream);
    if (version >= kFirstVersionWithDirections) {
        fReverseX = ReadFlag(stream);
        fReverseY = ReadFlag(stream);
    }
    fWindow.Read(stream, version, kFirstVersionWithWindowState);
}

AStreamTag AGridLayer::StreamTag() const { return AStreamTag("grdl"); }

// --- The grid ---

void AGridLayer::SetGraphicGrid(AGraphicGrid* grid) {
    // Noted before the reset, which would otherwise hide whether there was a grid. The layer takes
    // over the new grid; null removes the present one.
    const bool replaced = fGrid != nullptr;
    // The old grid's area has to be marked for redrawing while the grid still exists to tell its
    // bounds.
    if (fGrid) fGrid->InvalidateBounds(this);
    fGrid.reset(grid);
    if (fGrid) {
        fGrid->BindToLayer(this);
        SyncBlockTables(nullptr);
        fGrid->InvalidateBounds(this);
    }
    Changed(replaced ? kContentReplaced : kContentAdded);
}

void AGridLayer::SyncBlockTables(const ParametersInfoBlock* removed) {
    if (fGrid) SyncOverrideTable(GetLayerInfo().GetParameterList(), fGrid->GetValues(), removed);
}

void AGridLayer::RemoveBlockParameter(std::int32_t objectKind, AExpression* parameter) {
    // Calls for other kinds of objects arrive here as well and are ignored, as this layer keeps
    // value tables for blocks only.
    if (objectKind == ACellOverrideValues::kBlockKind && fGrid) fGrid->RemoveValueTable(parameter);
}

void AGridLayer::AddBlockParameter(std::int32_t objectKind, AExpression* parameter) {
    if (objectKind == ACellOverrideValues::kBlockKind && fGrid) fGrid->AddValueTable(parameter);
}

std::int32_t AGridLayer::HasBlockParameter(std::int32_t objectKind, AExpression* parameter) {
    if (objectKind != ACellOverrideValues::kBlockKind || !fGrid) return 0;
    return fGrid->HasValueTable(parameter) != 0 ? 1 : 0;
}

void AGridLayer::AssignLayerInfo(const ALayerInfo& info, std::int32_t flag) {
    // The parameters are noted before the base class replaces the layer info, since afterwards the
    // old list can no longer be asked for. The pointers serve only as keys here and are not
    // followed.
    std::vector<AExpression*> before;
    for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
        before.push_back(GetParameterExpression(kAllParameters, i));
    }
    ALayer::AssignLayerInfo(info, flag);
    // The assigned info can bring a search request of its own, so the target is set again.
    InitSearchRequest();
    if (!fGrid) return;
    std::vector<AExpression*> after;
    for (std::int32_t i = 0; i < CountParameters(kAllParameters); ++i) {
        after.push_back(GetParameterExpression(kAllParameters, i));
    }
    // Tables of parameters that are gone are dropped, then the rest is matched. With depth and age
    // before and age and cost after, the table of depth goes, that of age stays, and cost is left
    // to SyncBlockTables.
    for (AExpression* expression : before) {
        if (expression != nullptr && std::find(after.begin(), after.end(), expression) == after.end()) {
            fGrid->RemoveValueTable(expression);
        }
    }
    SyncBlockTables(nullptr);
}

XGraphicGridAccess* AGridLayer::GetGraphicGridAccess() { return fGrid.get(); }

void AGridLayer::ApplyNumberingDirection(std::int16_t& column, std::int16_t& row) const {
    // A reversed direction has no meaning without a grid to count in. Where asserts are off, the
    // numbers are then returned unchanged.
    assert((fReverseX == 0 && fReverseY == 0) || fGrid != nullptr);
    if (!fGrid) return;
    // Mirrors within 1 to the count: of 10 columns, 3 becomes 8 and 10 becomes 1. Applied twice it
    // gives the first number again, so it also leads from the user's numbers back to the internal
    // ones.
    if (fReverseX != 0) column = static_cast<std::int16_t>(fGrid->NumColumns() - column + 1);
    if (fReverseY != 0) row = static_cast<std::int16_t>(fGrid->NumRows() - row + 1);
}

void AGridLayer::SetGridFlags(std::int32_t reverseX, std::int32_t reverseY, std::int32_t blockCentered) {
    // Any non-zero value is stored as 1, which GetLayerProperty later hands out as it is. Nothing
    // is redrawn here.
    fReverseX = reverseX != 0 ? 1 : 0;
    fReverseY = reverseY != 0 ? 1 : 0;
    fEdgeLines = blockCentered != 0 ? 1 : 0;
}

// --- The layer framework ---

void AGridLayer::Attach(ACommandHandler* document, AView* parentView) {
    ALayer::Attach(document, parentView);
    if (fGrid) {
        fGrid->BindToLayer(this);
        SyncBlockTables(nullptr);
    }
    // A layer made by the full constructor has its contexts already; the count keeps them from
    // being added twice.
    if (CountFunctionContexts() == 0) AddGridFunctionContexts();
}

int AGridLayer::HandleKey(int keyCode, int character) {
    // The base class has the first say, so D deactivates blocks only when it has no use for the
    // key.
    if (ALayer::HandleKey(keyCode, character) != 0) return 1;
    if ((character != 'D' && character != 'd') || !fGrid) return 0;
    PostCommand(new ADeactivateCellsCommand(this));
    return 1;
}

ARealRect AGridLayer::GetBounds() {
    // The negative values mark an empty rectangle, which a point at the origin could not be told
    // from otherwise.
    if (!fGrid) return ARealRect(0.0, 0.0, -1.0, -1.0);
    // The outline is measured and not the extent, because a turned grid reaches beyond it: a
    // square of side 10 turned by 45 degrees is about 14.1 wide.
    APolygon outline;
    fGrid->BuildOutline(outline);
    return outline.Bounds();
}

void AGridLayer::GetObjectBounds(ARealRect& bounds, std::int32_t) { bounds = GetBounds(); }

double AGridLayer::GetRotatedFrame(ARealRect& frame) {
    // Without a grid the frame is left as the caller passed it.
    if (!fGrid) return 0.0;
    frame = fGrid->GetExtent();
    return fGrid->GetAngle();
}

double AGridLayer::GetRotationAngle(ALocalPoint& centre) {
    if (!fGrid) return 0.0;
    // The grid turns about the origin of its extent, so that point is given as the centre.
    RealToScreen(fGrid->GetExtent().Origin(), centre);
    return fGrid->GetAngle();
}

ARealRect AGridLayer::TransformedObjectReach(const AXformMatrix& matrix, std::int32_t selectedOnly) {
    return fGrid ? fGrid->TransformedReach(matrix, selectedOnly) : ARealRect();
}

std::int32_t AGridLayer::TransformObjects(AObject*& undoRecord, const AXformMatrix& matrix, std::int32_t selectedOnly,
                                          ARealRect& changedArea) {
    if (!fGrid) {
        changedArea = ARealRect(0.0, 0.0, -1.0, -1.0);
        return 1;
    }
    // The shape has to be kept before Transform changes it. The area is marked for redrawing on
    // both sides of the change, to clear the old place and draw the new one.
    std::function<void()> shape = fGrid->KeepShape(selectedOnly);
    fGrid->InvalidateBounds(this);
    const int answer = fGrid->Transform(matrix, selectedOnly, changedArea);
    fGrid->InvalidateBounds(this);
    // The undo step holds a pointer to this layer, so it may run only while the layer exists. It
    // looks at the grid afresh, as that can have been removed since.
    ATransformRecord::Keep(undoRecord, [this, shape = std::move(shape)] {
        if (!fGrid) return;
        fGrid->InvalidateBounds(this);
        shape();
        fGrid->InvalidateBounds(this);
    });
    return answer;
}

bool AGridLayer::HasOverrideValues(std::int32_t mask, std::int32_t index) {
    if (!fGrid) return false;
    AExpression* parameter = GetParameterExpression(mask, index);
    return parameter != nullptr && fGrid->GetValues().IsTableEmpty(parameter) == 0;
}

void AGridLayer::SetEvaluateContext(AEvaluateContext* context, std::int32_t copy, std::int32_t locate) {
    // A null context means the layer's own one.
    AEvaluateContext& target = context != nullptr ? *context : GetOwnEvaluateContext();
    ALayer::SetEvaluateContext(&target, copy, locate);
    if (!fGrid) return;
    // The values are linked even when no block is to be located, so an expression finds the
    // overrides in both cases.
    fGrid->LinkValues(target);
    if (locate != 0) {
        // The point is first brought into the grid's own unturned coordinates, where blocks are
        // found by column and row lines.
        const ABlockKey block = fGrid->BlockAtPoint(fGrid->WorldToGrid(ARealPoint(target.fX, target.fY)));
        target.fKey0 = 0;
        target.fKey1 = ABlockIdentifier(block).Word();
    }
}

std::string AGridLayer::GetInfoText(const ALocalPoint& point, AExpression* expression) {
    std::string text = ALayer::GetInfoText(point, expression);
    if (!fGrid) return text;
    ALocalRect frame;
    RealRectToScreen(fGrid->GetExtent(), frame);
    // One pixel is taken off each side, so the frame line itself gives no block: x = 100 with
    // width 50 leaves the pixels 101 to 148.
    frame = ALocalRect{frame.x + 1, frame.y + 1, frame.width - 2, frame.height - 2};
    // The pointer is turned into the grid's upright screen position, because the frame it is
    // compared with is not turned.
    const ALocalPoint p = fGrid->ScreenToGridScreen(this, point);
    if (p.x < frame.x || p.y < frame.y || p.x >= frame.x + frame.width || p.y >= frame.y + frame.height) return text;
    const ABlockKey block = fGrid->BlockAtScreenPoint(this, p);
    auto column = static_cast<std::int16_t>(block.Column());
    auto row = static_cast<std::int16_t>(block.Row());
    ApplyNumberingDirection(column, row);
    char line[64];
    // The numbers come from 16 bits and take six characters at most, so the text needs 23 and fits
    // the buffer.
    std::snprintf(line, sizeof line, "Row: %-6d Col: %-6d", row, column);
    return text + line;
}

std::int32_t AGridLayer::SetLayerProperty(const std::string& key, const GeneralValue& value) {
    const std::string upper = Upper(key);
    const bool x = upper == kReverseXKey;
    if (!x && upper != kReverseYKey) return ALayer::SetLayerProperty(key, value);
    // A value that is not boolean is refused with 0, and the direction stays as it was.
    if ((value.TypeCode() & 0xff0) != valuetype::kBoolean) return 0;
    const bool on = value.IntegerValue() != 0;
    // The direction is changed by the menu command and not by setting the flag here, so a property
    // set by name takes the same path as the user's choice.
    DoMenuCommand(x ? (on ? cmd::kColumnsFromRight : cmd::kColumnsFromLeft)
                    : (on ? cmd::kRowsReversed : cmd::kRowsForward));
    return 1;
}

std::int32_t AGridLayer::GetLayerProperty(const std::string& key, GeneralValue& value) {
    const std::string upper = Upper(key);
    if (upper == kReverseXKey) {
        value = GeneralValue::Integer(fReverseX);
        return 1;
    }
    if (upper == kReverseYKey) {
        value = GeneralValue::Integer(fReverseY);
        return 1;
    }
    return ALayer::GetLayerProperty(key, value);
}

std::int32_t AGridLayer::GetPlugInCellCorners(std::int32_t cellCode, double* xs, double* ys) {
    if (!fGrid) return 0;
    const ABlockKey block(ABlockIdentifier::FromWord(cellCode));
    // The code comes from the caller, so both numbers are checked against 1 to the count before a
    // polygon is built. On 0 the arrays stay untouched; otherwise each needs room for four values.
    if (block.Column() < 1 || block.Row() < 1 || block.Column() > fGrid->NumColumns() ||
        block.Row() > fGrid->NumRows()) {
        return 0;
    }
    APolygon polygon;
    fGrid->BuildBlockPolygon(block, polygon);
    for (int i = 0; i < 4; ++i) {
        const ARealPoint p = polygon.GetVertex(i);
        xs[i] = p.x;
        ys[i] = p.y;
    }
    return 1;
}

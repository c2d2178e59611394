/*
 * Lays a rectangular grid, turned by a chosen or searched angle, over a domain contour, with line
 * spacings taken from contour densities, and then switches off blocks that fall outside the
 * domain. Ask must run first: it stores the keep, automatic and angle answers that DoIt acts on.
 * For a new grid, DoIt has GenerateGrid compute rows and columns through ComputeGridLines, check
 * their number, fill a hidden grid and hand it to the layer; a kept grid skips all of that. Both
 * ways end in InactivateBlocks. The grid being worked on is reached through fGrid, while fNewGrid
 * owns a new one until the layer takes it.
 */
#include "grid/AAGGCommand.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/layers/ALayerInfo.h"
#include "document/layers/APreferences.h"
#include "document/layers/AScaleManager.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "framework/AOIResource.h"
#include "framework/AOIWidget.h"
#include "framework/AProgressDialog.h"
#include "framework/Alerts.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AScopeGuard.h"
#include "geometry/APolygon.h"
#include "geometry/AXformMatrix.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/GridResources.h"
#include "grid/GridToolSupport.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGeographicContour.h"
#include "infolayers/AGraphicContour.h"
#include "infolayers/AGraphicContourFamily.h"
#include "infolayers/ContourDensity.h"
#include "kit/core/err.h"
#include "kit/core/time.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"

namespace {

constexpr const char* kExistingGridDialog = "dInactivateWithGridAngleDBox";
constexpr const char* kAngleDialog = "dRotatedAGGDBox";
constexpr const char* kKeepAlert = "dInactivateOnlyAlert";
constexpr const char* kZeroDensityText = "sAGGZeroDensity";
constexpr const char* kAutomatic = "Automatic";
constexpr const char* kAutomaticButton = "Automatic*TButton";
// The Yes and No names are compared both with the alert's answer and with the name of the pressed
// button, so they must match the dialog resources exactly.
constexpr const char* kYesButton = "Yes*TButton";
constexpr const char* kNoButton = "No*TButton";
constexpr const char* kAngleField = "Angle";
constexpr const char* kManualPanel = "ActiveManual*Panel";
constexpr const char* kAutomaticPanel = "InactiveManual*Panel";
constexpr const char* kProgressTitle = "Auto-grid in progress...";
// The stored angle is in radians and the dialog's field in degrees: 0.5236 shows as about 30.
constexpr double kRadiansToDegrees = 57.29577951308232;
// A 5-per-cent phase of the progress bar, and the inactivation's share.
constexpr double kPhaseShare = 5.0;
constexpr double kInactivationShare = 80.0;
// Line positions this close to a grid edge, relative to the extent, are the
// edge itself.
constexpr double kEdgeTolerance = 1e-7;
// The angles searched span a quarter turn, from -45 to 45 degrees.
constexpr double kSearchSpan = 1.5707963267948966;

// Leaves by raising, not by returning: during DoIt the failure handler there drops the unfinished
// grid, closes the progress dialog and passes the error on.
[[noreturn]] void RaiseCancel() { AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0); }

AContourLayer* ContourLayerOf(XLayerInfoOwner* link) { return AContourLayer::Of(link); }

// The bounding box of the contour's vertices under the transform.
ARealRect BoxUnder(const AContour& contour, const AXformMatrix& transform) {
    // Transforms a copy, so that trying one angle after another leaves the document's contour
    // where it is.
    APolygon copy = contour.GetPolygon();
    return copy.Transform(transform);
}

// The first thing a contour family's contours are walked for: each contour
// with its layer, skipping empty slots.
template <class Visit>
void ForEachContour(AContourLayer* layer, Visit&& visit) {
    // A missing layer or family simply means no visits, so callers can pass the density layer
    // without checking that there is one.
    if (layer == nullptr) return;
    AGraphicContourFamily* family = layer->GetContourFamily();
    if (family == nullptr) return;
    for (int i = 0; i < family->ContourCount(); ++i) {
        if (AGraphicContour* contour = family->GraphicContourAt(i)) visit(*contour);
    }
}

// A geographic contour carries its own island flag; for other kinds, lying inside a parent contour
// is what makes an island.
bool IsIsland(const AContour& contour) {
    if (const auto* geographic = dynamic_cast<const AGeographicContour*>(&contour)) return geographic->IsIsland() != 0;
    return contour.GetParent() != nullptr;
}

// The boxes meet unless a gap wider than the margin parts them along x or y. With a ending at x =
// 10 and b starting at 10.5, a margin of 0.5 still lets them meet in x, a margin of 0.4 does not.
bool BoxesMeet(const ARealRect& a, const ARealRect& b, double margin) {
    return a.x - margin <= b.x + b.width && b.x - margin <= a.x + a.width && a.y - margin <= b.y + b.height &&
           b.y - margin <= a.y + a.height;
}

}  // namespace

AAGGCommand::AAGGCommand(std::int32_t number, AGridLayer* layer, AGraphicContour* domainContour)
    : fGridLayer(layer), fDomainContour(domainContour) {
    // Either contour layer may turn out null here. Ask and DoIt refuse to go on without the domain
    // layer, while a missing density layer just adds no spacings.
    assert(layer != nullptr);
    const ALayerInfo& info = layer->GetLayerInfo();
    fDomainLayer = ContourLayerOf(info.GetDomainLayer());
    fDensityLayer = ContourLayerOf(info.GetDensityLayer());
    ACommandHandler* document = layer->GetNextHandler();
    InitCommand(number, document, false, true, document);
}

AAGGCommand::~AAGGCommand() = default;

// ---------------------------------------------------------------- densities

int AAGGCommand::HasNonPositiveDensity(AContourLayer* layer) {
    int found = 0;
    ForEachContour(layer, [&](AGraphicContour& contour) {
        // Written as a negated comparison so that a density that is not a number is reported too.
        // After the first hit the remaining contours are passed over without computing their
        // densities.
        if (found == 0 && !(ContourDensity(contour, *layer) > 0.0)) found = 1;
    });
    return found;
}

// ---------------------------------------------------------------- spacing

ARealRect AAGGCommand::ComputeGridLines(double angle, double s, bool feedback) {
    // The search calls this once per candidate angle, so nothing of the previous candidate may
    // stay in the rows and columns.
    fRows.Clear();
    fColumns.Clear();
    fXYRatio = 1.0;
    if (AScaleManager* scale = fGridLayer->GetScaleManager()) fXYRatio = scale->GetXYRatio();

    // R turns the world back by the angle; the outline's box under R has
    // its origin o, which P, o turned forward, carries into the grid frame.
    AXformMatrix r;
    r.SetRotationZ(-angle);
    const ARealRect box = BoxUnder(*fDomainContour, r);
    const ARealPoint p = ARealPoint(box.x, box.y).RotatedAbout(ARealPoint(0.0, 0.0), -angle);
    AXformMatrix toOrigin;
    toOrigin.SetTranslationTo(p.x, p.y, 0.0);
    AXformMatrix back;
    back.SetTranslationTo(-p.x, -p.y, 0.0);
    // P is the fixed point of this transform, so the outline's box under it starts at P and keeps
    // the width and height measured under R. That is why the rectangle below needs no second
    // measurement, and why the other contours' boxes can be compared with it directly. At angle 0
    // the transform changes nothing and the rectangle is the outline's own box.
    const AXformMatrix t = toOrigin.Multiply(r).Multiply(back);
    fRect = ARealRect(p.x, p.y, box.width, box.height);
    fCandidateAngle = angle;

    if (feedback) DrawCandidate(true);

    // The whole extent starts with the domain contour's spacing s; the contours' own spacings are
    // laid over it next. The scale correction has to follow them, so that it reaches every spacing
    // and not just s.
    fRows.Start(p.y, p.y + box.height, s);
    fColumns.Start(p.x, p.x + box.width, s);
    ApplyContourSpacing(fDomainLayer, t);
    ApplyContourSpacing(fDensityLayer, t);
    AddContourSections(fDomainLayer, t);
    AddContourSections(fDensityLayer, t);
    if (fXYRatio != 1.0 && std::isfinite(fXYRatio) && fXYRatio > 0.0) {
        // Only one direction is corrected, and always towards wider spacing. With a ratio of 2, a
        // column spacing of 10 becomes 20 and rows stay at 10; with 0.5, a row spacing of 10
        // becomes 20 and columns stay.
        if (fXYRatio > 1.0) {
            for (double& spacing : fColumns.spacings) spacing *= fXYRatio;
        } else {
            for (double& spacing : fRows.spacings) spacing /= fXYRatio;
        }
    }
    PlaceLines();
    if (feedback) DrawCandidate(false);
    return fRect;
}

void AAGGCommand::ApplyContourSpacing(AContourLayer* layer, const AXformMatrix& transform) {
    ForEachContour(layer, [&](AGraphicContour& contour) {
        const double v = ContourDensity(contour, *layer);
        // Points have no extent to give a spacing to, and a density that is zero, negative or not
        // a number is no usable spacing.
        if (!(v > 0.0) || contour.IsPoint()) return;
        const ARealRect box = BoxUnder(contour, transform);
        // The spacing goes by the contour's box, not its shape, because a grid line runs across
        // the whole grid: the box's x range sets columns, its y range rows.
        autogrid::ApplySpacingInterval(box.x, box.x + box.width, fColumns, v);
        autogrid::ApplySpacingInterval(box.y, box.y + box.height, fRows, v);
    });
}

void AAGGCommand::AddContourSections(AContourLayer* layer, const AXformMatrix& transform) {
    ForEachContour(layer, [&](AGraphicContour& contour) {
        // The same test as in ApplyContourSpacing, so a contour gives both its spacing and its
        // section points, or neither.
        if (!(ContourDensity(contour, *layer) > 0.0) || contour.IsPoint()) return;
        const ARealRect box = BoxUnder(contour, transform);
        autogrid::AddSectionPoint(fColumns, box.x);
        autogrid::AddSectionPoint(fRows, box.y);
        autogrid::AddSectionPoint(fColumns, box.x + box.width);
        autogrid::AddSectionPoint(fRows, box.y + box.height);
    });
}

// Without a progress dialog there is nothing to abort through, so the answer is false outside
// DoIt's run.
bool AAGGCommand::Aborted() const { return fProgress != nullptr && fProgress->AbortRequested(); }

void AAGGCommand::PlaceLines() {
    // The predicate lets line placing be broken off partway, so the positions may be incomplete
    // afterwards; GenerateGrid asks Aborted() again before it gives the grid to the layer.
    const auto aborted = [this] { return Aborted(); };
    autogrid::PlaceLines(fRows, aborted);
    autogrid::PlaceLines(fColumns, aborted);
}

// ---------------------------------------------------------------- dialogs

void AAGGCommand::SetUpAngleDialog(AWindow& window, const APreferences& preferences, bool yesNo) {
    // The window must be the one fDialog already points to: the closing call to OnAutomatic reads
    // the button and sets the panels through fDialog, not through this argument.
    auto& dialog = static_cast<ADialogBox&>(window);
    dialog.SetButtonSelected(kAutomatic, 1);
    dialog.SetFieldReal(kAngleField, preferences.lastRotationAngle * kRadiansToDegrees, "%9lg");
    dialog.SetChildHandler(kAutomaticButton, this, &AAGGCommand::OnAutomatic, AOIWidget::kChildClick);
    if (yesNo) {
        dialog.SetChildHandler(kYesButton, this, &AAGGCommand::OnYesNo, AOIWidget::kChildClick);
        dialog.SetChildHandler(kNoButton, this, &AAGGCommand::OnYesNo, AOIWidget::kChildClick);
    }
    // The panels follow the box from the start.
    OnAutomatic(nullptr, 0);
}

void AAGGCommand::ReadAngleDialog(AWindow& window) {
    auto& dialog = static_cast<ADialogBox&>(window);
    // The angle is read even when Automatic is chosen; GenerateGrid then overwrites it with the
    // search's result.
    fAutomatic = dialog.IsButtonSelected(kAutomatic) != 0 ? 1 : 0;
    double degrees = 0.0;
    dialog.GetFieldReal(kAngleField, degrees);
    const double angle = degrees * autogrid::kDegree;
    // An angle that is no finite number turns nothing.
    fAngle = AGraphicGrid::IsUsableAngle(angle) ? angle : 0.0;
}

void AAGGCommand::OnYesNo(AOIWidget* button, std::intptr_t) {
    // A call without a button counts as No, which leads to a new grid.
    const bool yes = button != nullptr && button->GetName() == kYesButton;
    if (fDialog != nullptr) {
        WIN_ModalReturn(fDialog->GetKitWindow(), yes ? kKeep : kRegenerate);
    } else {
        WIN_ModalReturn(yes ? kKeep : kRegenerate);
    }
}

void AAGGCommand::OnAutomatic(AOIWidget*, std::intptr_t) {
    // Looks at the button's state instead of the event's arguments, so it serves both clicks and
    // the direct call made while the dialog is being set up.
    if (fDialog == nullptr) return;
    if (fDialog->IsButtonSelected(kAutomatic) != 0) {
        fDialog->DisableChild(kManualPanel);
        fDialog->ShowChild(kAutomaticPanel);
    } else {
        fDialog->EnableChild(kManualPanel);
        fDialog->HideChild(kAutomaticPanel);
    }
}

int AAGGCommand::AskAboutExistingGrid(const APreferences& preferences) {
    // Both branches give the same three answers. Where rotated grids are not allowed, a plain
    // alert is enough, since there is no angle to ask for.
    if (!preferences.allowRotatedGrid) {
        const std::string button = RunAlertWindow(gridres::kModule, kKeepAlert);
        if (button == kNoButton) return kRegenerate;
        if (button == kYesButton) return kKeep;
        return kLeave;
    }
    const int result = RunAngleDialog(kExistingGridDialog, preferences, true);
    // Any result other than the two button codes, such as 0, means the user backed out, and the
    // existing grid is left alone.
    return result == kRegenerate || result == kKeep ? result : kLeave;
}

bool AAGGCommand::AskForAngle(const APreferences& preferences) {
    return RunAngleDialog(kAngleDialog, preferences, false) != 0;
}

int AAGGCommand::RunAngleDialog(const char* resource, const APreferences& preferences, bool yesNo) {
    // fDialog has to be set before the dialog is set up and run, because the button handlers reach
    // the dialog through it.
    fDialog = new ADialogBox(nullptr, 0, gridres::kModule, resource);
    // The dialog is closed however its run ends.
    const AScopeGuard close([this] {
        ADialogBox* dialog = fDialog;
        // Cleared before closing, so that a handler called during Close finds null and does not
        // use a dialog that is going away.
        fDialog = nullptr;
        dialog->Close(0);
    });
    fDialog->OpenWindow();
    SetUpAngleDialog(*fDialog, preferences, yesNo);
    const int result = fDialog->RunModal();
    // The fields have to be read here, before the guard closes the dialog on return. A result of 0
    // leaves the earlier angle and automatic choice untouched.
    if (result != 0) ReadAngleDialog(*fDialog);
    return result;
}

// ---------------------------------------------------------------- the run

bool AAGGCommand::Ask() {
    if (fDomainContour == nullptr || fDomainLayer == nullptr) return false;
    auto* document = dynamic_cast<AMeshDocument*>(fGridLayer->GetDocument());
    // Stands in when the layer's document is not a mesh document; it must outlive the reference
    // below, which may be bound to it.
    const APreferences defaults{};
    const APreferences& preferences = document != nullptr ? document->GetPreferences() : defaults;
    // Reset so that answers from an earlier Ask do not carry over when no dialog sets them this
    // time.
    fKeep = 0;
    fAutomatic = 0;
    if (fGridLayer->GetGraphicGrid() != nullptr) {
        const int answer = AskAboutExistingGrid(preferences);
        if (answer == kKeep) {
            fKeep = 1;
        } else if (answer != kRegenerate) {
            return false;
        }
        // A new grid replaces the old one only once it is accepted.
    } else if (preferences.allowRotatedGrid && !AskForAngle(preferences)) {
        return false;
    }
    return true;
}

void AAGGCommand::DoIt() {
    if (fDomainContour == nullptr || fDomainLayer == nullptr) return;
    if (!Confirmed()) return;
    auto* document = dynamic_cast<AMeshDocument*>(fGridLayer->GetDocument());
    const APreferences defaults{};
    const APreferences& preferences = document != nullptr ? document->GetPreferences() : defaults;
    fGrid = nullptr;
    if (fKeep != 0) {
        fGrid = fGridLayer->GetGraphicGrid();
        // InactivateBlocks only switches blocks off, so blocks excluded earlier must come back on
        // first, or a changed domain could not regain them.
        fGrid->ActivateAllBlocks();
    }

    AProgressDialog* progress = new AProgressDialog(kProgressTitle, 1, 0);
    fProgress = progress;
    progress->SetRange(0.0, 1.0, kPhaseShare);
    // Shared by the normal end and the failure handler. fProgress goes null before the dialog
    // closes, so Aborted() no longer asks a closed dialog.
    const auto finish = [&] {
        fProgress = nullptr;
        progress->Close(0);
        if (!fDrawnArea.IsEmpty()) fGridLayer->InvalidateRealRect(fDrawnArea);
    };
    kit::CatchFrame(
        [&] {
            const bool ready = fKeep != 0 || GenerateGrid(*progress, document);
            if (!ready || Aborted()) return;
            // Blocks are switched off before the grid is made visible, so a new grid, hidden until
            // now, first shows with its final set of active blocks.
            InactivateBlocks(preferences.aggInactive);
            gridtools::RefreshLayers(*fGridLayer);
            fGrid->SetVisible(1);
            fGrid->Select(fGridLayer);
            fGrid->InvalidateBounds(fGridLayer);
        },
        [&] {
            // Frees a grid that the layer has not taken yet. After the handover fNewGrid is
            // already empty, so a failure during inactivation does not destroy the layer's grid.
            fNewGrid.reset();
            fGrid = nullptr;
            finish();
            return kit::FrameEnd::Propagate;
        });
    finish();
}

bool AAGGCommand::GenerateGrid(AProgressDialog& progress, AMeshDocument* document) {
    const double s = ContourDensity(*fDomainContour, *fDomainLayer);
    // The domain contour's density is the base spacing of the whole grid, so unlike a missing
    // density elsewhere it cannot be skipped. The negated test also stops a value that is not a
    // number.
    if (!(s > 0.0)) AErrorState::Raise(AErrorState::kCritical, 0, kNoDensityMessage);
    AGraphicContourFamily* family = fDomainLayer->GetContourFamily();
    AGraphicContour* first = family != nullptr && family->ContourCount() > 0 ? family->GraphicContourAt(0) : nullptr;
    // Such densities only call for a question, since the spacing steps pass over those contours.
    // Refusing cancels the command before anything is computed.
    if (HasNonPositiveDensity(fDensityLayer) != 0 ||
        (first != nullptr && ContourDensity(*first, *fDomainLayer) == 0.0)) {
        if (!WarningAlertResource(gridres::kModule, kZeroDensityText)) RaiseCancel();
        EVENT_Update();
    }

    progress.SetRange(0.0, 1.0, kPhaseShare);
    fLastDrawing = TIME_GetCurMillisecs();
    fSearched.clear();
    if (fAutomatic != 0) {
        // The bar follows the candidates, and through it Ctrl-C is seen
        // between them: once asked for, the other candidates are skipped
        // and no grid is made, as when the lines are broken off.
        fAngle = autogrid::SearchBestAngle([&](double angle) -> std::int64_t {
            // The largest possible count keeps a skipped candidate from looking like a grid with
            // few lines.
            if (Aborted()) return INT64_MAX;
            fSearched.push_back(angle);
            ComputeGridLines(angle, s, true);
            // Maps the angle to the bar: -45 degrees gives 0, 0 gives 0.5 and 45 gives 1. The
            // clamp holds rounding at the ends within the bar's range.
            progress.SetValue(std::clamp(0.5 + angle / kSearchSpan, 0.0, 1.0), 0);
            // Widened before multiplying: 100,000 rows by 50,000 columns make 5,000,000,000, too
            // many for 32 bits.
            return static_cast<std::int64_t>(fRows.positions.size()) *
                   static_cast<std::int64_t>(fColumns.positions.size());
        });
        if (Aborted()) return false;
    }
    // Needed after a search as well: rows, columns and rectangle still belong to the last
    // candidate tried, which need not be the best one.
    ComputeGridLines(fAngle, s, true);

    const std::int32_t blockCentred = fGridLayer->GetEdgeLinesFlag() == 0 ? 1 : 0;
    fNewGrid = std::make_unique<AGraphicGrid>(fGridLayer, fRect, blockCentred, 0.0, 0.0);
    fGrid = fNewGrid.get();
    fGrid->SetVisible(0);
    fGrid->SetAngle(fAngle);
    // Comes before any line is added, so a grid that is too large or declined costs no filling.
    // Refusal leaves by raising, not by a return value.
    CheckLimitsAndConfirm();

    progress.SetRange(0.0, 1.0, kPhaseShare);
    const ARealRect extent = fGrid->GetExtent();
    const auto addLines = [&](const std::vector<double>& positions, double origin, double length, bool rows) {
        const double tolerance = kEdgeTolerance * length;
        // The first and last positions are the grid's edges and are skipped. Writing i + 1 <
        // size() instead of subtracting from the unsigned size keeps an empty list from wrapping
        // round.
        for (std::size_t i = 1; i + 1 < positions.size() && !Aborted(); ++i) {
            const double at = positions[i] - origin;
            if (at <= tolerance || at >= length - tolerance) continue;
            if (rows) {
                fGrid->AddRowLine(fGridLayer, at, 0);
            } else {
                fGrid->AddColumnLine(fGridLayer, at, 0);
            }
        }
    };
    addLines(fRows.positions, extent.y, extent.height, true);
    addLines(fColumns.positions, extent.x, extent.width, false);
    // An abort stops the loops partway, so the grid may lack lines and must be discarded before
    // the layer sees it.
    if (Aborted()) {
        fNewGrid.reset();
        fGrid = nullptr;
        return false;
    }
    if (document != nullptr) document->IncludeInDrawingArea(fGrid->GridRectToWorldBounds(extent), 1);
    // Ownership passes to the layer here, while fGrid keeps pointing to the grid for the steps
    // that follow in DoIt.
    fGridLayer->SetGraphicGrid(fNewGrid.release());
    return true;
}

// A grid of the most rows or columns still holds every line.
static_assert(autogrid::kMaxRowsOrColumns + 1 == AGraphicGrid::kMaxLines);

void AAGGCommand::CheckLimitsAndConfirm() {
    const ARealRect extent = fGrid->GetExtent();
    const double rowEnd = fGrid->GetRowLine(fGrid->CountRowLines() - 1);
    const double columnEnd = fGrid->GetColumnLine(fGrid->CountColumnLines() - 1);
    // Line offsets are relative to the extent, so its origin is added to bring the last line into
    // the same coordinates as the positions.
    const std::int64_t rows = autogrid::IntervalsWithin(fRows.positions, extent.y, extent.y + rowEnd);
    const std::int64_t columns = autogrid::IntervalsWithin(fColumns.positions, extent.x, extent.x + columnEnd);
    const std::string refusal = autogrid::LimitMessage(rows, columns);
    if (!refusal.empty()) {
        InfoAlert(refusal);
        RaiseCancel();
    }
    const std::int64_t blocks = rows * columns;
    // The product is taken in 64 bits and only after the limits have passed; small grids go
    // through without a question.
    if (blocks > autogrid::kQuietBlockCount && !WarningAlert(autogrid::BlockCountQuestion(blocks))) RaiseCancel();
}

// ---------------------------------------------------------------- inactivation

void AAGGCommand::InactivateBlocks(std::int32_t mode) {
    if (fGrid == nullptr) return;
    const std::int32_t columns = fGrid->NumColumns();
    const std::int32_t rows = fGrid->NumRows();
    const double count = static_cast<double>(columns) * static_cast<double>(rows);
    if (fProgress != nullptr) {
        fProgress->SetRange(0.0, count, kInactivationShare);
        fProgress->SetMinLabel("0");
        fProgress->SetMaxLabel(std::to_string(static_cast<std::int64_t>(count)));
    }
    AGraphicContourFamily* family = fDomainLayer != nullptr ? fDomainLayer->GetContourFamily() : nullptr;
    // A mode other than these two leaves all blocks active.
    if (family == nullptr || (mode != kByCentre && mode != kByPolygon)) return;

    // The island flag and bounds are worked out once per contour, because the loops below need
    // them again for each block.
    struct Outline {
        AContour* contour;
        bool island;
        ARealRect bounds;
    };
    std::vector<Outline> outlines;
    if (mode == kByPolygon) {
        for (int i = 0; i < family->ContourCount(); ++i) {
            AContour* contour = family->GetContour(i);
            // Only areas count: a well or a line that touches or crosses a
            // block leaves it as it is.
            if (contour == nullptr || contour->IsPoint() || !contour->IsClosed()) continue;
            ARealRect bounds;
            contour->Bounds(bounds);
            outlines.push_back({contour, IsIsland(*contour), bounds});
        }
    }
    APolygon block;
    for (std::int32_t c = 1; c <= columns; ++c) {
        // Asked once per column; blocks switched off before the abort stay off.
        if (Aborted()) break;
        for (std::int32_t r = 1; r <= rows; ++r) {
            const ABlockKey key(c, r);
            bool outside = false;
            if (mode == kByCentre) {
                const AContour* inner = family->ContourAt(fGrid->GetBlockCentre(key), true);
                // A well or a line that the centre lies on is no area: the
                // contour around it decides.
                while (inner != nullptr && (inner->IsPoint() || !inner->IsClosed())) inner = inner->GetParent();
                // The innermost area decides alone: a centre in an island is outside even though
                // the domain surrounds the island, and so is a centre in no area.
                outside = inner == nullptr || IsIsland(*inner);
            } else {
                fGrid->BuildBlockPolygon(key, block);
                const ARealRect bounds = block.Bounds();
                // Scaled to the block's size and to its coordinates, where rounding grows. A 10 by
                // 10 block at (500000, 4000000) gets 0.00002 + 0.0000045 = 0.0000245.
                const double margin =
                    1e-6 * (bounds.width + bounds.height) + 1e-12 * (std::fabs(bounds.x) + std::fabs(bounds.y));
                // Inside some outline, crossing no contour and inside no
                // island.
                bool within = false;
                for (const Outline& outline : outlines) {
                    // The cheap box test spares most distant outlines the full polygon comparison;
                    // boxes that do not meet mean the shapes are apart.
                    const int relation = BoxesMeet(outline.bounds, bounds, margin)
                                             ? outline.contour->RelationToPolygon(block)
                                             : static_cast<int>(AContour::kApart);
                    // Either finding settles the block, so the loop can stop. Being within an
                    // outline settles nothing yet, because an island later in the list may still
                    // contain the block.
                    if (relation == AContour::kCrossing || (relation == AContour::kContains && outline.island)) {
                        outside = true;
                        break;
                    }
                    if (!outline.island && relation != AContour::kApart) within = true;
                }
                outside = outside || !within;
            }
            if (outside) fGrid->DeactivateBlock(key);
        }
        // Counts blocks, not columns: with 20 rows and 50 columns, finishing column 5 reports 100
        // of 1000.
        if (fProgress != nullptr) fProgress->SetValue(static_cast<double>(rows) * c, 0);
    }
}

/*
 * Makes picture objects from a dragged rectangle: rectangles, two kinds of text, arcs, circles and
 * overlay frames. The base command checks the drag, converts its ends to real coordinates and
 * passes them to the derived CreateObject, which returns a new object or null. An object goes to
 * the creation helper, which also serves undo; null makes the command leave no trace. Arc and
 * circle also draw a preview during the drag, using the same geometry functions as the final
 * object, so both agree.
 */
#include "picture/ACreatePictObjectCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "document/layers/AScaleManager.h"
#include "framework/ADialogBox.h"
#include "framework/AOIResource.h"
#include "framework/Alerts.h"
#include "picture/APictArc.h"
#include "picture/APictCircle.h"
#include "picture/APictLayer.h"
#include "picture/APictOverlayServices.h"
#include "picture/APictPolygon.h"
#include "picture/APictText.h"

namespace {

constexpr const char* kTextModule = "OverlayMod";
// The kit's pen of the circle and arc rubber bands.
constexpr int kFeedbackPen = 2;
constexpr const char* kVectorTextDialog = "dTextInfoDBox";
constexpr const char* kOffTheDrawingText =
    "An overlay is placed on the drawing: drag its rectangle over the drawing area, not beside it.";

// Accepts the corners in any order: (5,1) and (2,7) give origin (2,1), width 3 and height 6.
ARealRect SpannedRect(const ARealPoint& a, const ARealPoint& b) {
    return ARealRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace

ACreatePictObjectCommand::ACreatePictObjectCommand(APictLayer* layer, ALocalPoint start)
    : AStretchRect(0, layer->GetNextHandler(), true, true, layer, start), fCreation(layer) {}

void ACreatePictObjectCommand::DoIt() { CreateBetween(GetAnchor(), GetCurrent()); }

void ACreatePictObjectCommand::CreateBetween(ALocalPoint press, ALocalPoint release) {
    APictObject* object = nullptr;
    // Only the height of the drag counts.
    if (std::abs(release.y - press.y) >= kLeastPixels) {
        ARealPoint from, to;
        RealPoints(press, release, from, to);
        // The press stays the first point, since the arc and circle are built from that end of the
        // drag.
        object = CreateObject(from, to);
    }
    // Covers a drag that is too flat as well as a CreateObject that gave nothing, such as a
    // cancelled dialog.
    if (object == nullptr) {
        SetCanUndo(false);
        SetCausesChange(false);
        return;
    }
    fCreation.Add(object);
}

void ACreatePictObjectCommand::RealPoints(const ALocalPoint& press, const ALocalPoint& release, ARealPoint& from,
                                          ARealPoint& to) {
    GetPictLayer()->ScreenToReal(press, from);
    GetPictLayer()->ScreenToReal(release, to);
}

// The shape is a temporary of the caller and is drawn without any offset, straight from its real
// coordinates.
void ACreatePictObjectCommand::DrawShapeFeedback(const ALocalPoint& current, APictObject& shape) {
    APictLayer* layer = GetPictLayer();
    ShowLayerStatus(layer, current);
    const APen pen = APen::APenById(kFeedbackPen);
    layer->SetPen(pen.Get());
    shape.DrawDragFeedback(layer, ALocalPoint{0, 0});
}

// --- Rectangle ---

APictObject* ACreatePictRectCommand::CreateObject(const ARealPoint& p, const ARealPoint& q) {
    // The first corner is repeated at the end to close the outline.
    return new APictPolygon(APolygon({{p.x, p.y}, {p.x, q.y}, {q.x, q.y}, {q.x, p.y}, {p.x, p.y}}));
}

void ACreatePictRectCommand::GetName(std::string& name, bool) const { name = "Create Rectangle"; }

// --- Font text ---

APictObject* ACreatePictTextCommand::CreateObject(const ARealPoint& press, const ARealPoint& release) {
    auto text = std::make_unique<APictText>(std::string(), true);
    // On a cancelled dialog the unique pointer frees the text, and the null result ends the
    // command without a change.
    if (!text->InfoDialog(GetPictLayer())) return nullptr;
    text->SetBoundRect(SpannedRect(press, release));
    return text.release();
}

void ACreatePictTextCommand::GetName(std::string& name, bool) const { name = "Create Text"; }

// --- Vector text ---

APictObject* ACreateVectorPictTextCommand::CreateObject(const ARealPoint& press, const ARealPoint& release) {
    APictLayer* layer = GetPictLayer();
    auto* dialog = new ADialogBox(nullptr, 0, kTextModule, kVectorTextDialog);
    dialog->OpenWindow();
    dialog->SetFieldText("Angle", "0");
    dialog->SetFieldReal("Size", kStartSize);
    // Any result but 1 skips the block below and leaves the text null, yet the dialog is still
    // closed on the way out.
    const bool confirmed = dialog->RunModal() == 1;
    std::unique_ptr<APictText> text;
    if (confirmed) {
        std::string words;
        dialog->GetFieldText("Text", words);
        text = std::make_unique<APictText>(words, false);
        double angle = 0.0, size = kStartSize;
        dialog->GetFieldReal("Angle", angle);
        dialog->GetFieldReal("Size", size);
        auto* scale = dynamic_cast<AScaleManager*>(layer->GetScaleManager());
        // The entered size is divided by the points in one real unit to get a height in real
        // units: size 12 at 4 points per unit gives 3. Without a scale manager the size is used as
        // the height directly.
        const double perUnit = scale != nullptr ? scale->PointsPerRealUnit(1) : 1.0;
        text->SetAngle(std::isfinite(angle) ? angle : 0.0);
        // A size that is not finite, or a scale that is not positive, falls back to the default
        // height, so no division by zero reaches the text.
        text->SetHeight(std::isfinite(size) && perUnit > 0.0 ? size / perUnit : APictText::kDefaultHeight);
        const ARealRect rect = SpannedRect(press, release);
        text->SetBoundRect(rect);
        text->SetStartPoint(rect.Origin());
    }
    dialog->Close(0);
    return text.release();
}

void ACreateVectorPictTextCommand::GetName(std::string& name, bool) const { name = "Create Vector Text"; }

// --- Arc ---

void ACreatePictArcCommand::ArcBetween(const ARealPoint& p, const ARealPoint& q, ARealPoint& centre, double& radius,
                                       double& start, double& end) {
    // The smaller extent is the radius, so the quarter circle stays within the dragged rectangle.
    // It has one end at the press, and the other lies one radius away on both axes, towards the
    // release.
    radius = std::min(std::abs(q.x - p.x), std::abs(q.y - p.y));
    if (p.x >= q.x && p.y < q.y) {
        // Press (10,0) and release (4,8) give radius 6 and centre (10,6). Counting angles from the
        // x axis towards the y axis, the arc joins (4,6) at 180 degrees and the press at 270.
        centre = ARealPoint(p.x, p.y + radius);
        start = 180.0, end = 270.0;
    } else if (p.x >= q.x) {
        centre = ARealPoint(p.x - radius, p.y);
        start = 270.0, end = 360.0;
    } else if (p.y >= q.y) {
        centre = ARealPoint(p.x, p.y - radius);
        start = 0.0, end = 90.0;
    } else {
        centre = ARealPoint(p.x + radius, p.y);
        start = 90.0, end = 180.0;
    }
}

APictObject* ACreatePictArcCommand::CreateObject(const ARealPoint& press, const ARealPoint& release) {
    ARealPoint centre;
    double radius = 0.0, start = 0.0, end = 0.0;
    ArcBetween(press, release, centre, radius, start, end);
    return new APictArc(centre, radius, start, end);
}

void ACreatePictArcCommand::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                         const ALocalPoint& current, int, int) {
    ARealPoint from, to, centre;
    RealPoints(anchor, current, from, to);
    double radius = 0.0, start = 0.0, end = 0.0;
    ArcBetween(from, to, centre, radius, start, end);
    // A temporary arc is rebuilt for each feedback call and never enters the layer's objects.
    APictArc shape(centre, radius, start, end);
    DrawShapeFeedback(current, shape);
}

void ACreatePictArcCommand::GetName(std::string& name, bool) const { name = "Create Arc"; }

// --- Circle ---

void ACreatePictCircleCommand::CircleBetween(const ARealPoint& p, const ARealPoint& q, ARealPoint& centre,
                                             double& radius) {
    // The circle fills a square whose side is the smaller extent and which has one corner at the
    // press. The signs turn the square towards the release: (0,0) to (-6,4) gives d = 4, radius 2
    // and centre (-2,2).
    const double d = std::min(std::abs(q.x - p.x), std::abs(q.y - p.y));
    const double s = q.x - p.x > 0.0 ? 1.0 : -1.0;
    const double t = q.y - p.y > 0.0 ? 1.0 : -1.0;
    radius = d / 2.0;
    centre = ARealPoint(p.x + s * d / 2.0, p.y + t * d / 2.0);
}

APictObject* ACreatePictCircleCommand::CreateObject(const ARealPoint& press, const ARealPoint& release) {
    ARealPoint centre;
    double radius = 0.0;
    CircleBetween(press, release, centre, radius);
    return new APictCircle(centre, radius);
}

void ACreatePictCircleCommand::DrawFeedback(std::int32_t, const ALocalPoint& anchor, const ALocalPoint&,
                                            const ALocalPoint& current, int, int) {
    ARealPoint from, to, centre;
    RealPoints(anchor, current, from, to);
    double radius = 0.0;
    CircleBetween(from, to, centre, radius);
    APictCircle shape(centre, radius);
    DrawShapeFeedback(current, shape);
}

void ACreatePictCircleCommand::GetName(std::string& name, bool) const { name = "Create Circle"; }

// --- Post-processing frame ---

APictObject* ACreatePictPPCommand::CreateObject(const ARealPoint& press, const ARealPoint& release) {
    const APictOverlayServices& services = PictOverlayServices();
    // The function for new frames is installed from outside; until that has happened no frame can
    // be made.
    if (services.newFrame == nullptr) return nullptr;
    // An overlay outside the drawing would not be seen: it takes the part
    // of the rectangle that lies on the drawing, and none is refused.
    ARealRect rect = SpannedRect(press, release);
    // Clipping comes before the size test, so a rectangle wholly beside the drawing ends with no
    // width or height and is refused. Without a scale manager the rectangle is used unclipped.
    if (AScaleManager* scale = GetPictLayer()->GetScaleManager()) rect.IntersectWith(scale->GetDrawingArea());
    if (rect.width <= 0.0 || rect.height <= 0.0) {
        InfoAlert(kOffTheDrawingText);
        return nullptr;
    }
    // The result may still be null, as when the overlay's own dialog is cancelled, and the command
    // then ends without a change.
    return services.newFrame(*GetPictLayer(), fKindName, rect);
}

void ACreatePictPPCommand::GetName(std::string& name, bool) const { name = "Create Post Proc. Object"; }

// The contour map's drawing: the levels mapped to the screen at each layout,
// drawn level by level in the level's colour, with value labels along the
// lines when they are asked for, then the base chart.
#include "overlays/AContoursOverlay.h"

#include "document/layers/ALayer.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "framework/base/NumberText.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"
#include "overlays/OverlayLineThickness.h"
#include "picture/APictText.h"

#include <cmath>

namespace {

// 180 divided by pi: atan2 gives radians, while the label angles are rounded in degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
// A label every this many pixels along a line; lines shorter than a
// spacing get one at their middle.
constexpr double kLabelSpacing = 200.0;


// The segments of a screen line that carry a label: one a spacing apart,
// starting half a spacing in; the middle one of a shorter line.
std::vector<std::int32_t> LabelledSegments(const std::vector<ALocalPoint>& line) {
    std::vector<std::int32_t> segments;
    if (line.size() < 2) return segments;
    // Both lengths are in pixels. On a line of 500 pixels made of 10-pixel segments, the walk
    // reaches 100, 300 and 500 at the ends of segments 9, 29 and 49, and these three carry labels.
    double walked = 0.0;
    double next = kLabelSpacing / 2.0;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const double dx = line[k + 1].x - line[k].x;
        const double dy = line[k + 1].y - line[k].y;
        walked += std::sqrt(dx * dx + dy * dy);
        if (walked >= next) {
            segments.push_back(static_cast<std::int32_t>(k));
            // The next label is counted from the end of this segment, so a segment gets one label
            // at most, however long it is.
            next = walked + kLabelSpacing;
        }
    }
    // Reached when the whole line is shorter than 100 pixels. With four points, (4 - 2) / 2 picks
    // segment 1, the middle one of three.
    if (segments.empty()) segments.push_back(static_cast<std::int32_t>((line.size() - 2) / 2));
    return segments;
}

}  // namespace

void AContoursOverlay::UpdateLayout(ALayer* layer, std::int32_t boundsChanged) {
    AOverlay::UpdateLayout(layer, boundsChanged);
    // Both lists are emptied before the host is checked, so without a layer Draw finds no old
    // lines to draw.
    fPictureLevels.clear();
    fLabels.clear();
    ALayer* host = GetLayer();
    if (host == nullptr) return;
    fPictureLevels.reserve(fLevels.size());
    for (const Level& level : fLevels) {
        ScreenLevel screen;
        screen.reserve(level.size());
        for (const Polyline& line : level) {
            std::vector<ALocalPoint> points;
            points.reserve(static_cast<std::size_t>(line.Count()));
            // One screen point is made per data point, in the same order. DrawLabels relies on
            // this, since it uses segment numbers found on the screen line to index the data line.
            for (const ARealPoint& p : line) points.push_back(DataToScreen(host, p));
            screen.push_back(std::move(points));
        }
        fPictureLevels.push_back(std::move(screen));
    }
    // Without value labels fLabels stays empty, which is why Draw compares the level's index with
    // its size.
    if (fShowValues == 0) return;
    fLabels.reserve(fPictureLevels.size());
    for (const ScreenLevel& level : fPictureLevels) {
        std::vector<std::vector<std::int32_t>> labels;
        labels.reserve(level.size());
        for (const std::vector<ALocalPoint>& line : level) labels.push_back(LabelledSegments(line));
        fLabels.push_back(std::move(labels));
    }
}

// Writes the level's value at the middle of each labelled segment, turned along the line. The
// level must be a valid index into both fLevels and fLabels; Draw checks this before the call.
void AContoursOverlay::DrawLabels(ALayer* layer, std::size_t level) {
    const std::string text = numtext::PrintGeneral(LevelValue(level), -6, -1);
    const Level& lines = fLevels[level];
    const auto& labels = fLabels[level];
    for (std::size_t j = 0; j < lines.size() && j < labels.size(); ++j) {
        const Polyline& line = lines[j];
        const std::int32_t n = line.Count();
        for (const std::int32_t k : labels[j]) {
            if (k < 0 || k >= n) continue;
            const ARealPoint& a = line[k];
            const ARealPoint& b = line[(k + 1) % n];
            double angle = std::atan2(b.y - a.y, b.x - a.x) * kDegreesPerRadian;
            // atan2 gives -180 to 180 degrees; the shift brings the angle into 0 to 360 for the
            // rounding below.
            if (angle < 0.0) angle += 360.0;
            // The nearest multiple of 30 degrees, never upside down.
            angle = (angle + 15.0) - std::fmod(angle + 15.0, 30.0);
            // A direction of 50 becomes (65 - 5) = 60 and stays. 170 becomes 180 and is turned to
            // 0, and 280 becomes 270 and is turned to 90. From 300 to 360 the text already reads
            // upright and is left alone.
            if (angle > 145.0 && angle <= 270.0) angle -= 180.0;
            APictText label(text, false);
            label.AdaptToLayer(layer);
            label.SetStartPoint(DataToPicture((a.x + b.x) / 2.0, (a.y + b.y) / 2.0));
            label.SetAngle(angle);
            label.SetAlignment(APictText::kCenter | APictText::kMiddle);
            DRAW_SetPen(layer->GetPort(), PEN_LoadById(0));
            label.Draw(layer, 1);
        }
    }
}

void AContoursOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    // Without a port or source points the contour lines are skipped, but the base chart at the end
    // is still drawn.
    if (port != nullptr && GetSourceX().Count() > 0) {
        const SavedPortState saved(port);
        kit::Pen* pen = PEN_LoadById(overlaylines::PenOfThickness(fThickness));
        kit::Color* plain = COLOR_LoadById(overlaylines::kLineColor);
        DRAW_SetPen(port, pen);
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetColors(port, plain, COLOR_Transparent);
        ADataHandler* real = ADataHandlerManager::FindByName("Real");
        GeneralValue value;
        for (std::size_t i = 0; i < fPictureLevels.size(); ++i) {
            if (fShowColor != 0) {
                value.SetReal(LevelValue(i));
                const AColor* color = ColorOfValue(value, real);
                // A level whose value has no colour falls back to the plain line colour.
                DRAW_SetColors(port, color != nullptr ? color->Get() : plain, COLOR_Transparent);
            }
            for (const std::vector<ALocalPoint>& line : fPictureLevels[i]) layer->DrawSmoothPolyline(line, fSmooth);
            // The picture levels date from the last layout, so the index is checked against the
            // present levels and labels too.
            if (fShowValues != 0 && i < fLabels.size() && i < fLevels.size()) {
                DrawLabels(layer, i);
                // DrawLabels leaves its own pen in the port; without this the next level would not
                // be drawn in the chosen thickness.
                DRAW_SetPen(port, pen);
            }
        }
    }
    AOverlay::Draw(layer, update, selected, flag);
}

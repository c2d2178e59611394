// The cross section's drawing (the filled strata, the vertical lines at the
// samples, the curves and, while the frame is selected, the path on the
// map) and its settings dialog.
#include "overlays/ACrossSectionOverlay.h"

#include "document/layers/ALayer.h"
#include "framework/ADialogBox.h"
#include "framework/AListBox.h"
#include "framework/DialogFrame.h"
#include "framework/SystemServices.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/patt.h"
#include "kit/draw/pen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kThinPen = 0;
constexpr int kPathPen = 8;
constexpr int kLineColor = 3;
constexpr int kGridColor = 4;
// The marks on the path's vertices and the margin of its redrawn area.
constexpr std::int32_t kMarkSize = 4;
// A mark reaches 2 pixels to each side of its vertex, so 3 covers it with a pixel to spare; raise
// this together with kMarkSize, or parts of the marks fall outside the redrawn area.
constexpr std::int32_t kPathMargin = 3;

std::string CoordinateText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15lg", value);
    return text;
}

// What does not read as a number is 0.
double CoordinateOf(const std::string& text) {
    double value = 0.0;
    // The scan stops at the first character that does not fit, so "12 km" gives 12, while an empty
    // text gives 0.
    if (std::sscanf(text.c_str(), "%lg", &value) != 1) return 0.0;
    return value;
}

}  // namespace

std::vector<ALocalPoint> ACrossSectionOverlay::PathOnScreen(ALayer* layer) {
    std::vector<ALocalPoint> points;
    points.reserve(static_cast<std::size_t>(fSectionPath.VertexCount()));
    for (int i = 0; i < fSectionPath.VertexCount(); ++i) {
        ALocalPoint pixel;
        layer->RealToScreen(fSectionPath.GetVertex(i), pixel);
        points.push_back(pixel);
    }
    return points;
}

// Works from back to front: filled strata, vertical lines, curves, the path on the map, then the
// base class's drawing.
void ACrossSectionOverlay::Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) {
    ALayer* host = GetLayer() != nullptr ? GetLayer() : layer;
    kit::Widget* port = host != nullptr ? host->GetPort() : nullptr;
    if (port == nullptr) return AOverlay::Draw(layer, update, selected, flag);
    const SavedPortState saved(port);
    DRAW_SetPen(port, PEN_LoadById(kThinPen));
    DRAW_SetPattern(port, PATT_Empty());
    DRAW_SetColors(port, COLOR_LoadById(kLineColor), COLOR_Transparent);
    const std::size_t curves = fPictureCurves.size();
    if (!fDistances.empty() && curves > 0) {
        // The first curve gives the sample count for the fill and the vertical lines, so the other
        // curves, their shown flags and their values must have at least as many entries.
        const std::size_t samples = fPictureCurves.front().size();
        if (fUseFill != 0 && samples >= 2) {
            // The kit fills a polygon only under a pattern that is not empty.
            DRAW_SetPattern(port, PATT_Plain());
            ADataHandler* real = ADataHandlerManager::FindByName("Real");
            // An odd entry holds the values that colour the band between the entries on either
            // side of it. Five curves give i = 1 and 3, so bands between 0 and 2 and between 2 and
            // 4; with four curves the last has no following neighbour and fills nothing.
            for (std::size_t i = 1; i + 1 < curves; i += 2) {
                const std::vector<ALocalPoint>& top = fPictureCurves[i + 1];
                const std::vector<ALocalPoint>& bottom = fPictureCurves[i - 1];
                const std::vector<bool>& topShown = fPictureShown[i + 1];
                const std::vector<bool>& bottomShown = fPictureShown[i - 1];
                const std::vector<double>& values = fCurves[i];
                for (std::size_t j = 0; j + 1 < samples; ++j) {
                    // A band piece needs its four corners and its colour.
                    const double middle = (values[j] + values[j + 1]) * 0.5;
                    // A NaN at either sample makes the mean NaN, so this one test covers both
                    // values; with 2 and 4 the piece takes the colour of 3.
                    if (!topShown[j] || !topShown[j + 1] || !bottomShown[j] || !bottomShown[j + 1] ||
                        !std::isfinite(middle)) {
                        continue;
                    }
                    GeneralValue mean;
                    mean.SetReal(middle);
                    const AColor* color = ColorOfValue(mean, real);
                    if (color == nullptr) continue;
                    DRAW_SetColors(port, color->Get(), color->Get());
                    // The corners run along one curve and back along the other, so that the
                    // outline goes round the piece, and the first is repeated to close it.
                    host->DrawPolygon({top[j], top[j + 1], bottom[j + 1], bottom[j], top[j]});
                }
            }
            DRAW_SetPattern(port, PATT_Empty());
        }
        if (fShowVerticalLines != 0) {
            DRAW_SetColors(port, COLOR_LoadById(kGridColor), COLOR_Transparent);
            const std::vector<ALocalPoint>& first = fPictureCurves.front();
            const std::vector<ALocalPoint>& lowest = fPictureCurves[LowestCurve()];
            const std::vector<bool>& firstShown = fPictureShown.front();
            const std::vector<bool>& lowestShown = fPictureShown[LowestCurve()];
            for (std::size_t i = 0; i < samples; ++i) {
                if (firstShown[i] && lowestShown[i]) host->DrawPolyline({first[i], lowest[i]});
            }
        }
        DRAW_SetColors(port, COLOR_LoadById(kLineColor), COLOR_Transparent);
        SetLegendEntryCount(LegendEntryCount(0));
        // When filled, the odd entries are values and not boundaries, so only 0, 2, 4 and so on
        // are outlined.
        const std::size_t step = fUseFill != 0 ? 2 : 1;
        for (std::size_t k = 0; k < curves; k += step) {
            if (fUseColor != 0 && fUseFill == 0) {
                if (const AColor* color = LegendColor(static_cast<std::int32_t>(k)))
                    DRAW_SetColors(port, color->Get(), COLOR_Transparent);
            }
            // A curve breaks where a sample has no finite value.
            const std::vector<ALocalPoint>& curve = fPictureCurves[k];
            const std::vector<bool>& shown = fPictureShown[k];
            std::vector<ALocalPoint> run;
            // One turn past the end flushes the last run without a second drawing call after the
            // loop. Shown flags 1, 1, 0, 1 give one run of samples 0 and 1 and another of sample 3
            // alone.
            for (std::size_t i = 0; i <= curve.size(); ++i) {
                if (i < curve.size() && shown[i]) {
                    run.push_back(curve[i]);
                    continue;
                }
                if (!run.empty()) host->DrawPolyline(run);
                run.clear();
            }
        }
    }
    if (selected != 0 && fSectionPath.VertexCount() > 0) {
        DRAW_SetPen(port, PEN_LoadById(kPathPen));
        DRAW_SetPattern(port, PATT_Empty());
        DRAW_SetColors(port, COLOR_LoadById(kLineColor), COLOR_Transparent);
        const std::vector<ALocalPoint> path = PathOnScreen(host);
        host->DrawPolyline(path);
        DRAW_SetPen(port, PEN_LoadById(kThinPen));
        DRAW_SetColors(port, COLOR_LoadById(kLineColor), COLOR_LoadById(kLineColor));
        // Each mark is centred on its vertex: at x = 100 it starts at 98 and is 4 wide.
        for (const ALocalPoint& p : path)
            host->DrawRect(ALocalRect{p.x - kMarkSize / 2, p.y - kMarkSize / 2, kMarkSize, kMarkSize});
    }
    AOverlay::Draw(layer, update, selected, flag);
}

// Asks for a redraw of the path's bounding box. It uses the vertices as they are now, so a change
// of the path needs one call before it and one after.
void ACrossSectionOverlay::InvalidatePath(ALayer* layer) {
    if (layer == nullptr || fSectionPath.VertexCount() == 0) return;
    const std::vector<ALocalPoint> path = PathOnScreen(layer);
    std::int32_t left = path.front().x;
    std::int32_t right = left;
    std::int32_t top = path.front().y;
    std::int32_t bottom = top;
    for (const ALocalPoint& p : path) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The 1 counts the last pixel: a path from x = 10 to 30 gives a left edge of 7 and a width of
    // 27, which covers 7 to 33.
    layer->InvalidateScreenRect(ALocalRect{left - kPathMargin, top - kPathMargin, right - left + 2 * kPathMargin + 1,
                                           bottom - top + 2 * kPathMargin + 1});
}

void ACrossSectionOverlay::RedrawSelection(ALayer* layer) {
    AOverlay::RedrawSelection(layer);
    InvalidatePath(layer != nullptr ? layer : GetLayer());
}

// --- The dialog ---

void ACrossSectionOverlay::SelectAllParameters(ADialogBox& dialog) { dialog.SelectAllInList(kParametersList); }

void ACrossSectionOverlay::DeselectAllParameters(ADialogBox& dialog) { dialog.UnselectAllInList(kParametersList); }

void ACrossSectionOverlay::TakeSelectedParameters(ADialogBox& dialog) {
    std::vector<std::string> names;
    dialog.GetListStrings(kParametersList, names, 1);
    fParameterNames = std::move(names);
}

// The order matters: Compute needs the names and settings just taken from the open dialog, and
// SectionText the computed section. Coordinates edited in the list are not read here, so the text
// follows the path the overlay already holds. The names taken stay in the overlay even if the
// dialog is then cancelled.
void ACrossSectionOverlay::CopySection(ADialogBox& dialog) {
    TakeSelectedParameters(dialog);
    ChartDialogApply(dialog);
    Compute(GetLayer(), 1, nullptr);
    PutClipboardText(SectionText());
}

void ACrossSectionOverlay::SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) {
    ALayer* source = FindSourceLayer();
    // A new source or an empty choice selects every layer parameter of the source; otherwise the
    // earlier choice stays. Without a source the refilled list is empty.
    if (sourceChanged != 0 || fParameterNames.empty()) {
        fParameterNames.clear();
        const std::int32_t n = source != nullptr ? source->CountParameters(ALayer::kLayerParameters) : 0;
        for (std::int32_t i = 0; i < n; ++i) {
            std::string name;
            source->GetParameterName(name, ALayer::kLayerParameters, i);
            fParameterNames.push_back(name);
        }
    }
    // The source's parameters, the chosen ones selected.
    FillParameterList(dialog, kParametersList, &fParameterNames);
}

bool ACrossSectionOverlay::InfoDialog(ALayer* layer) {
    ALayer* host = layer != nullptr ? layer : GetLayer();
    bool ok = false;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kDialogModule, kDialogName), [&](ADialogBox& open) {
        ADialogBox* dialog = &open;
        const int click = AOIWidget::kChildClick;
        dialog->SetChildHandler(
            "All*TButton", this,
            AChildAction([this, dialog](AOIWidget*, std::intptr_t) { SelectAllParameters(*dialog); }), click);
        dialog->SetChildHandler(
            "None*TButton", this,
            AChildAction([this, dialog](AOIWidget*, std::intptr_t) { DeselectAllParameters(*dialog); }), click);
        dialog->SetChildHandler(
            "Copy*TButton", this,
            AChildAction([this, dialog](AOIWidget*, std::intptr_t) { CopySection(*dialog); }), click);
        ChartDialogSetUp(*dialog);
        std::vector<std::string> coordinates;
        // Each vertex takes two entries: (1, 2) and (3, 4) become 1, 2, 3, 4, the order in which
        // they are read back below.
        for (int i = 0; i < fSectionPath.VertexCount(); ++i) {
            const ARealPoint p = fSectionPath.GetVertex(i);
            coordinates.push_back(CoordinateText(p.x));
            coordinates.push_back(CoordinateText(p.y));
        }
        if (auto* list = dynamic_cast<AListBox*>(dialog->FindChild(std::string(kCoordinatesList) + "*ListBox")))
            list->SetEditable(1);
        dialog->SetListStrings(kCoordinatesList, coordinates);
        dialog->SetButtonSelected("Color", fUseColor);
        dialog->SetButtonSelected("Fill", fUseFill);
        dialog->SetButtonSelected("VLines", fShowVerticalLines);
        dialog->HideChild("Exclude*Panel");
        // Any answer but 1 skips everything below, so the edited coordinates and switches are
        // dropped.
        ok = dialog->RunModal() == 1;
        if (ok) {
            // The old path has to be invalidated before the vertices change; the second call below
            // does the same for the new one.
            RedrawSelection(host);
            ChartDialogApply(*dialog);
            fUseColor = dialog->IsButtonSelected("Color") != 0 ? 1 : 0;
            fUseFill = dialog->IsButtonSelected("Fill") != 0 ? 1 : 0;
            fShowVerticalLines = dialog->IsButtonSelected("VLines") != 0 ? 1 : 0;
            // Colour off takes the legend with it, while colour on leaves the legend's setting
            // alone.
            if (fUseColor == 0) SetShowLegend(0);
            TakeSelectedParameters(*dialog);
            std::vector<std::string> texts;
            dialog->GetListStrings(kCoordinatesList, texts, 0);
            fSectionPath.Clear();
            // A last entry without a partner is dropped, so five entries give two vertices.
            for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
                fSectionPath.AppendVertex(ARealPoint(CoordinateOf(texts[i]), CoordinateOf(texts[i + 1])));
            // Has to follow the changes above, since the section is computed from the new path and
            // names.
            Compute(host, 1, nullptr);
            RedrawSelection(host);
        }
    });
    return ok;
}

// The drawing of a picture text: stroked glyphs, or a kit font text in its
// box on an optional white ground and frame.
#include "picture/APictText.h"

#include "document/layers/ALayer.h"
#include "kit/draw/color.h"
#include "kit/draw/draw.h"
#include "kit/draw/font.h"

#include <vector>

// Notes the point size of the port's current font before the text's own font replaces it. The font
// is computed only if there is none yet, so a change of height, style or family needs its own
// RecomputeFont call.
void APictText::BeginFontDrawing(ALayer* layer) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port != nullptr && DRAW_GetFont(port) != nullptr) fSavedPointSize = FONT_QueryPtSize(DRAW_GetFont(port));
    if (fFont == nullptr) RecomputeFont(layer);
    if (port != nullptr && fFont != nullptr) DRAW_SetFont(port, fFont);
}

void APictText::EndFontDrawing(ALayer* layer) {
    kit::Widget* port = layer != nullptr ? layer->GetPort() : nullptr;
    if (port != nullptr && DRAW_GetFont(port) != nullptr && fSavedPointSize > 0)
        FONT_SetPtSize(DRAW_GetFont(port), fSavedPointSize);
}

// A vector text is finished after its polylines, which include the frame; the rest is for font
// texts.
void APictText::Draw(ALayer* layer, std::int32_t) {
    if (layer == nullptr) return;
    if (fFontMode == 0) {
        std::vector<std::vector<ALocalPoint>> lines;
        GlyphPolylines(layer, lines, fDrawFrame);
        for (const auto& line : lines) layer->DrawPolyline(line);
        return;
    }
    ConvertOldHeight(layer);
    BeginFontDrawing(layer);
    // SetStartPoint leaves a box without extent, so it is measured here before it is mapped to the
    // screen.
    if (fBoundRect.width == 0.0 || fBoundRect.height == 0.0) MeasureEmptyBox(layer);
    // Sums one horizontal value, one vertical value and 0x300: kTop | kLeft gives 1 + 16 + 768 =
    // 785. Alignments without a case, such as kFit, count as 1 horizontally and 64 vertically.
    int justification = 1;
    switch (fAlignment & kHorizontalMask) {
    case kCenter: justification = 4; break;
    case kRight: justification = 2; break;
    default: break;
    }
    switch (fAlignment & kVerticalMask) {
    case kBaseLine: justification += 128; break;
    case kBottom: justification += 32; break;
    case kTop: justification += 16; break;
    default: justification += 64; break;
    }
    justification += 0x300;
    ALocalRect frame;
    layer->RealRectToScreen(fBoundRect, frame);
    // The frame keeps the full rectangle while ground and string use the inset one: a 100 by 30
    // frame leaves 96 by 26.
    const ALocalRect box{frame.x + kTextMargin, frame.y + kTextMargin, frame.width - 2 * kTextMargin,
                         frame.height - 2 * kTextMargin};
    kit::Widget* port = layer->GetPort();
    // Painted before the string, which it would otherwise cover; the port's colours are put back
    // so that text and frame use them.
    if (fOpaque && port != nullptr) {
        kit::Color* on = DRAW_GetOnColor(port);
        kit::Color* off = DRAW_GetOffColor(port);
        kit::Rect portBox;
        layer->LocalRectToPort(box, portBox);
        DRAW_SetColors(port, COLOR_LoadById(2), off);
        DRAW_FillRect(port, portBox);
        DRAW_SetColors(port, on, off);
    }
    layer->DrawText(GetDisplayText(layer), box, justification);
    if (fDrawFrame) layer->DrawRect(frame);
    EndFontDrawing(layer);
}

// What the nodes and elements of a mesh layer share when they draw: text
// extents, uniting of screen rectangles, the printing flag and the
// document's object icons.
#include "meshlayers/AMeshLayer.h"

#include <algorithm>
#include <sstream>

#include "document/project/AMeshDocument.h"
#include "framework/AIcon.h"
#include "framework/AKitResources.h"
#include "kit/dialogs/print.h"
#include "kit/draw/draw.h"
#include "kit/draw/font.h"

// Thin helpers over the drawing kit and the document, each with a quiet fallback: no font or icon
// gives a zero size, and no port leaves the colours alone, so callers can measure and draw without
// checking first.
ALocalSize AMeshLayer::MeasureText(const AFont& font, const std::string& text) {
    if (font.Get() == nullptr) return ALocalSize{0, 0};
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
    std::int16_t leading = 0;
    FONT_QuerySize(font.Get(), &ascent, &descent, &leading);
    std::int32_t width = 0;
    std::int32_t lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        width = std::max<std::int32_t>(width, FONT_QueryTextWidth(font.Get(), line));
        ++lines;
    }
    // std::getline yields no final empty line after a closing break, so it is counted here: "12\n"
    // gives one pass of the loop but two lines of height, while an empty text keeps height 0.
    if (!text.empty() && text.back() == '\n') ++lines;
    return ALocalSize{width, lines * (ascent + descent + leading)};
}

void AMeshLayer::UniteBounds(ALocalRect& a, const ALocalRect& b) { UniteLocalRects(a, b); }

bool AMeshLayer::IsPrinting() { return PRINT_IsPrinting(); }

AIcon* AMeshLayer::GetObjectIcon(std::int32_t number) const {
    // The cast gives null both without a document and for one of another type, and ObjectIconSize
    // turns that null into a zero size.
    const auto* document = dynamic_cast<const AMeshDocument*>(GetDocument());
    return document != nullptr ? document->GetObjectIcon(number) : nullptr;
}

ALocalSize AMeshLayer::ObjectIconSize() const {
    // Icon 1 stands for all; the others are not measured.
    const AIcon* icon = GetObjectIcon(1);
    if (icon == nullptr) return ALocalSize{0, 0};
    std::int16_t w = 0;
    std::int16_t h = 0;
    icon->GetSize(w, h);
    return ALocalSize{w, h};
}

void AMeshLayer::UseStockColors(int foreground, int background) {
    kit::Widget* port = GetPort();
    if (port == nullptr) return;
    const AColor on = AColor::AColorById(foreground);
    const AColor off = AColor::AColorById(background);
    DRAW_SetColors(port, on.Get(), off.Get());
}

void AMeshLayer::DrawContents(const ALocalRect& area) { mesh_.DrawMesh(*this, IsActive() == 0 ? 1 : 0, area); }

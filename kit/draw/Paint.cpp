#include "kit/draw/Paint.h"

#include "kit/draw/WindowSurface.h"
#include "kit/core/keys.h"
#include "kit/objects/internal.h"

namespace kit {
namespace {

BarPainter gBarPainter = nullptr;

void PaintWidget(Widget* w, const Rect& area) {
    if (!w->visible) return;
    const PortTarget target = TargetOf(w);
    if (Intersect(target.visible, area).Empty()) {
        // Children lie inside their parent: none of them can need drawing.
        return;
    }
    Port* port = PortOf(w);
    const int depth = port->ClipDepth();
    port->ClipSurfaceRect(area);
    w->Notify(kNfyDraw);
    // Whatever the widget pushed and forgot, the pass ends with its clips.
    while (port->ClipDepth() > depth) port->ClipEnd();
    if (Panel* panel = w->AsPanel()) {
        for (const auto& child : panel->children) PaintWidget(child.get(), area);
    }
}

}  // namespace

void InstallBarPainter(BarPainter painter) { gBarPainter = painter; }

void PaintWindow(Window* window, const Rect& area) {
    if (!window) return;
    SurfaceOf(window);
    PaintWidget(window, Offset(area, 0, detail::MenuBarHeight(window)));
    if (gBarPainter && window->menuBar) gBarPainter(window);
}

bool PaintInvalid(Window* window) {
    if (!window || window->invalid.Empty()) return false;
    for (const Rect& part : detail::TakeInvalid(window)) PaintWindow(window, part);
    return true;
}

}  // namespace kit

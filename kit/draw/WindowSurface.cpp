/*
 * Keeps one pixel surface per window and works out where in it a widget draws. PortOf gives a
 * widget's port a callback to TargetOf, which climbs the parents to the window and has SurfaceOf
 * make or replace the surface. A print redirection, shared by the whole program, is looked for
 * first during that climb. The unshown mark travels the other way: ports get its address,
 * MoveSurfaceArea sets it, and TakeUnshownDrawing reads and clears it.
 */
#include "kit/draw/WindowSurface.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kit/draw/DisplayScale.h"
#include "kit/draw/Geometry.h"
#include "kit/objects/internal.h"

namespace kit {

// The answer points into the window's surface object, so it is good only until a change of size or
// scale replaces that object. The replacement starts with the window colour; the old pixels are
// not carried over.
CairoSurface* SurfaceOf(Window* window) {
    if (!window) return nullptr;
    // Sides are raised to at least 1, so a window of no size still gets a surface.
    const int w = std::max<int>(1, window->box.w);
    const int h = std::max<int>(1, window->box.h + detail::MenuBarHeight(window));
    const int scale = DisplayScale();
    auto* surface = dynamic_cast<WindowSurface*>(window->surface.get());
    if (!surface || surface->pixels.Width() != w || surface->pixels.Height() != h ||
        surface->pixels.Scale() != scale) {
        auto made = std::make_unique<WindowSurface>();
        // The image is made in device pixels, while Width and Height are compared above with
        // unscaled units.
        made->pixels = CairoSurface(w * scale, h * scale);
        made->pixels.SetScale(scale);
        made->pixels.Fill(kLookWindow);
        surface = made.get();
        window->surface = std::move(made);
    }
    return &surface->pixels;
}

namespace {

struct PrintRedirect {
    Widget* widget = nullptr;
    PortTarget target;
};

PrintRedirect& Printing() {
    static PrintRedirect redirect;
    return redirect;
}

}  // namespace

// The target is copied, and a second call replaces the first: redirections do not nest.
void RedirectToPrint(Widget* w, const PortTarget* target) {
    Printing() = target ? PrintRedirect{w, *target} : PrintRedirect{};
}

PortTarget TargetOf(Widget* w) {
    std::vector<Widget*> chain;  // w and its parents below the window
    Window* window = nullptr;
    bool visible = true;
    const PrintRedirect& printing = Printing();
    for (Object* o = w; o; o = o->parent) {
        Widget* widget = o->AsWidget();
        if (!widget) return {};
        if (printing.widget && widget == printing.widget) {
            // A widget printed, or one inside it: on the page.
            PortTarget t = printing.target;
            // The chain holds only what lies below the printed widget, whose own box is already in
            // the target's origin. A child at (10, 5) of a widget printed at (100, 40) draws from
            // (110, 45).
            for (Widget* inner : chain) {
                t.originX += inner->box.x;
                t.originY += inner->box.y;
            }
            return t;
        }
        if (Window* win = widget->AsWindow()) {
            window = win;
            visible = visible && win->visible;
            break;
        }
        visible = visible && widget->visible;
        chain.push_back(widget);
    }
    if (!window) return {};
    PortTarget t;
    CairoSurface* surface = SurfaceOf(window);
    t.surface = surface->Get();
    // The client area lies below the menu bar; nothing of it draws on the bar.
    const int top = detail::MenuBarHeight(window);
    Rect area = MakeRect(0, top, surface->Width(), surface->Height() - top);
    int x = 0, y = top;
    // Runs from the outermost parent down to w, since each box is relative to its parent. With a
    // 20 high menu bar, a panel at (10, 10) and a button in it at (5, 5), the button's origin is
    // (15, 35).
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        x += (*it)->box.x;
        y += (*it)->box.y;
        area = Intersect(area, MakeRect(x, y, (*it)->box.w, (*it)->box.h));
    }
    t.originX = x;
    t.originY = y;
    // SurfaceOf has just ensured that the surface is a WindowSurface, so the static cast holds.
    t.drawn = &static_cast<WindowSurface*>(window->surface.get())->unshown;
    t.visible = visible ? area : Rect{area.x, area.y, 0, 0};
    return t;
}

bool TakeUnshownDrawing(Window* window) {
    auto* surface = window ? dynamic_cast<WindowSurface*>(window->surface.get()) : nullptr;
    if (!surface || !surface->unshown) return false;
    surface->unshown = false;
    return true;
}

bool MoveSurfaceArea(Window* window, const Rect& area, int dx, int dy) {
    auto* surface = window ? dynamic_cast<WindowSurface*>(window->surface.get()) : nullptr;
    if (!surface || surface->pixels.IsNull() || area.Empty()) return false;
    const CairoSurface& pixels = surface->pixels;
    if (area.x < 0 || area.y < 0 || RightOf(area) > pixels.Width() || BottomOf(area) > pixels.Height()) return false;
    if (std::abs(dx) >= area.w || std::abs(dy) >= area.h) return true;  // nothing stays in view
    cairo_surface_t* raw = pixels.Get();
    // Cairo needs a flush before its pixels are touched directly and a dirty mark afterwards.
    cairo_surface_flush(raw);
    unsigned char* data = cairo_image_surface_get_data(raw);
    const int stride = cairo_image_surface_get_stride(raw);
    const int scale = pixels.Scale();
    // In pixels: the rows and columns that land inside the area.
    const int width = (area.w - std::abs(dx)) * scale;
    const int rows = (area.h - std::abs(dy)) * scale;
    // With area.x 10, width 100, dx -30 and scale 2, 140 pixels of each row move from column 80 to
    // column 20.
    const int fromX = (area.x + std::max(0, -dx)) * scale;
    const int toX = (area.x + std::max(0, dx)) * scale;
    const int fromY = (area.y + std::max(0, -dy)) * scale;
    const int toY = (area.y + std::max(0, dy)) * scale;
    constexpr int kPixelBytes = 4;
    // Moving down, the rows go bottom first so that none is read after it
    // was written over.
    for (int i = 0; i < rows; ++i) {
        const int row = dy > 0 ? rows - 1 - i : i;
        // Source and target overlap within a row when only dx moves them, which memmove allows.
        std::memmove(data + static_cast<std::ptrdiff_t>(toY + row) * stride + toX * kPixelBytes,
                     data + static_cast<std::ptrdiff_t>(fromY + row) * stride + fromX * kPixelBytes,
                     static_cast<std::size_t>(width) * kPixelBytes);
    }
    cairo_surface_mark_dirty_rectangle(raw, area.x * scale, area.y * scale, area.w * scale, area.h * scale);
    surface->unshown = true;
    return true;
}

Port* PortOf(Widget* w) {
    if (!w) return nullptr;
    // The widget's own settings are read only here, when the port is made; later changes to them
    // do not reach the port through this function.
    if (!w->port) {
        auto port = std::make_shared<Port>([w] { return TargetOf(w); });
        // A widget's own colours, pen and font are where its port starts.
        if (w->fgColor || w->bgColor)
            port->SetColors(w->fgColor ? w->fgColor : COLOR_Black,
                            w->bgColor ? w->bgColor : COLOR_White);
        if (w->pen) port->SetPen(w->pen);
        if (w->pattern) port->SetPattern(w->pattern);
        if (w->font) port->SetFont(w->font);
        w->port = port;
    }
    return static_cast<Port*>(w->port.get());
}

}  // namespace kit

// The pop-up palette: a window holding the palette "Palette*Palette" from
// which dialogs let the person pick one element (a colour, pattern or pen).
// A press picks (a press outside the window leaves the selection as it
// was), Escape cancels, and the selected element is framed.  One pop-up
// palette is in use at a time: its palette is kept in one static.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AWindow.h"

class APaletteWindow;

// Draws one element of the palette: (data, palette, index, rectangle).
using AElementDrawFunction = void (*)(AObject* data, kit::Widget* palette, int index, const kit::Rect& rect);

class APaletteWindow : public AWindow {
public:
    // The window's values as for AWindow; the elements are drawn by
    // DrawElementFrame until another callback is set.
    APaletteWindow(ACommandHandler* nextHandler, AWindow* parent, std::intptr_t unused, const std::string& module,
                   const std::string& resourceName);
    // Forgets the palette in use when it is this window's.
    ~APaletteWindow() override;

    // Opens the window and installs the palette's handlers.
    virtual void OpenPalette();
    // Runs the window modally at a screen point with `selected` selected;
    // answers the palette's selection then.
    virtual int RunAt(kit::Point point, int selected);
    // Shows the window beside the button and follows the pointer until the
    // person picks (or leaves); answers the palette's selection then.
    virtual int RunForButton(AOIWidget* button, int selected);
    virtual void SetDrawCallback(AObject* data, AElementDrawFunction function);
    // Frames the element when it is the selected one.
    virtual void DrawElementFrame(kit::Widget* palette, int index, const kit::Rect& rect);

    // The palette of the pop-up palette in use; none before one opened.
    static kit::Widget* GetPalette();
    // The modal answer of the last RunAt: 1 picked, 0 cancelled.
    int GetModalResult() const { return fModalResult; }

private:
    static std::intptr_t WindowPress(kit::Object* window, int code);
    static std::intptr_t PaletteDraw(kit::Object* palette, int code);
    static std::intptr_t PaletteKey(kit::Object* palette, int code);
    static std::intptr_t PalettePicked(kit::Object* palette, int code);
    static APaletteWindow* OwnerOf(kit::Object* object);
    void SetFollowStyle();

    AObject* fDrawData = nullptr;
    AElementDrawFunction fDrawFunction = nullptr;
    int fModalResult = 0;
};

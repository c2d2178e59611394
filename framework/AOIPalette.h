// The wrapper of a kit palette whose elements are colours: the palette asks
// for each element to be drawn (210) and this wrapper fills the element's
// rectangle with the element's colour; a pick (214) is told to the
// superview.
#pragma once

#include <cstdint>

#include "framework/AOIWidget.h"
#include "framework/base/ABlock.h"

class AOIPalette : public AOIWidget {
public:
    AOIPalette();

    std::intptr_t Notify(int code) override;

    virtual void SetElementCount(int count);
    virtual int GetElementCount();
    // Tells the superview that an element was picked (kind 2).
    virtual void NotifyActivated(int code);
    // The element of the notification being delivered.
    virtual int GetNotifiedElement();
    virtual void AppendColor(std::int32_t red, std::int32_t green, std::int32_t blue);
    virtual int GetColorCount();
    // The colour lists grow to index + 1 when needed.
    virtual void SetColor(int index, std::int32_t red, std::int32_t green, std::int32_t blue);
    // The element goes without a colour: it is not drawn.
    void ClearColor(int index);
    // The element's colour; false for an element without one.
    bool GetColor(int index, std::int32_t& red, std::int32_t& green, std::int32_t& blue);
    // Fills the element's rectangle with its colour; an element without a
    // colour is not drawn.
    virtual void DrawElement(int code, const kit::NotifyRecord& record);

private:
    AColor fWorkColor;
    ASortedBlock fReds;
    ASortedBlock fGreens;
    ASortedBlock fBlues;
};

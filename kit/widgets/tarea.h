// TAREA_ static text areas.
//
// A text area shows one text: the text given by the program, or, until the
// program gives one, the label of its resource.
#pragma once

#include "kit/objects/object.h"

#include <string>

namespace kit {

class TextArea : public Widget {
public:
    TextArea();
    // The text at the top left, in as many lines as it holds.
    void Draw() override;
};

}  // namespace kit

// The text the area shows.
std::string TAREA_GetLabel(kit::Widget* area);
// Replaces the text the area shows and redraws it.
void TAREA_SetLabel(kit::Widget* area, const std::string& text);

// Group boxes: a frame with its label that gathers the widgets drawn over it
// (style 0), a sunken field showing its label (style 1), and a column title
// over a list box (style 2).  They take no input: widgets listed after a
// group box in its panel lie above it.
#pragma once

#include "kit/objects/object.h"

#include <cstdint>

namespace kit {

inline constexpr std::uint32_t kGroupFrame = 0;
inline constexpr std::uint32_t kGroupSunken = 1;
inline constexpr std::uint32_t kGroupTitle = 2;

class GroupBox : public Widget {
public:
    GroupBox();
    void Draw() override;
};

}  // namespace kit

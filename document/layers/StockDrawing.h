// The stock drawing resources every layer kind's drawing uses, by their kit
// numbers: colours and text placement.  A kind's own pens, patterns and
// sizes stay in its drawing file.
#pragma once

namespace stock {

// Colours.
inline constexpr int kColorWhite = 0;
inline constexpr int kColorBlack = 1;
// The paper behind the drawing and the ink it is drawn with.
inline constexpr int kColorPaper = 2;
inline constexpr int kColorInk = 3;
inline constexpr int kColorGrey = 4;
inline constexpr int kColorBlue = 7;

// Text centred both ways on its point (the kit's centre and middle flags).
inline constexpr int kTextCentred = 68;

}  // namespace stock
